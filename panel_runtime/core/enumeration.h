// Enumerations written once. A list macro names each member in order, so
// that the C++ enumeration and the names a description uses come from the
// same list and cannot drift apart:
//
//   #define PANEL_WINDOW_STATES(X) X(wsNormal) X(wsMinimized) X(wsMaximized)
//   enum WindowState { PANEL_WINDOW_STATES(PANEL_ENUMERATOR) };
//   const EnumType windowStateType("TWindowState", {PANEL_WINDOW_STATES(PANEL_ENUM_NAME)});
//
// A member is named as the code spells it; a second argument gives the
// description's name where the two differ (X(bsNoBorder, bsNone)).
#pragma once

#define PANEL_ENUMERATOR(member, ...) member,
#define PANEL_ENUM_NAME(member, ...) PANEL_ENUM_FIRST_(__VA_OPT__(#__VA_ARGS__, ) #member)
#define PANEL_ENUM_FIRST_(name, ...) name,

// The members of a set as bits, member n being bit n: the list's ordinals
// are declared in `ordinals` first,
//   namespace ordinals { enum : int { PANEL_FONT_STYLES(PANEL_ENUMERATOR) }; }
//   enum FontStyle : int { PANEL_FONT_STYLES(PANEL_FLAG) };
#define PANEL_FLAG(member, ...) member = 1 << ordinals::member,
