// What a screen reader learns about a main window through Qt's accessibility
// layer: the program with its main window as its one window (the hidden
// application window of the taskbar entry is left out), the window by its
// title with the controls placed on it as its children (the scroll area
// around them is no node of its own), every windowed control by its kind
// and its caption, and the drawn controls with a role (labels, pictures,
// figures) as nodes of the group box or window that paints them (they have
// no widget of their own).
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace panel {

// Installs the runtime's accessibility factory once; later calls do nothing.
// It must come after the QApplication is made, so that it is asked before
// Qt's own widget factory.
void installAccessibility();

// The factory itself: interfaces for the main window and for the widgets of
// its controls; nothing for any other object.
QAccessibleInterface* panelAccessibleFactory(const QString& className, QObject* object);

}  // namespace panel
