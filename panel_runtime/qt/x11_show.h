// How a program shows itself under an X11 window manager, as one state
// machine: which stage the show is at, and for each thing the program does
// or the window manager answers, the next stage and what is to be done.
// Plain C++, no Qt and no X: qt/x11_desktop.cpp turns X events and the
// program's calls into `ShowEvent`s and carries out the `ShowStep`s, and the
// tests drive it through every order in which a window manager may answer.
//
// The window manager is asked how large the main window's frame will be
// (_NET_REQUEST_FRAME_EXTENTS) while the program still builds the window,
// so that it opens with its stored outer place and size. A manager that
// answers sets the frame on the still unmapped window; one that passes over
// the request takes its requests in order all the same, so its map of the
// taskbar entry's window (asked for after the question) says that no answer
// will come. A manager that does not list the request is not asked; the
// frame it sets as it maps the window, or later, is followed.
//
// The program is minimised and restored as a whole: the main window and the
// taskbar entry's window are two windows of their own to the window manager
// (a window transient for another is one that many managers will not
// minimise alone), so whichever of the two the manager minimises or brings
// back, the program does the same to the other. A manager that will not
// minimise a window left out of the taskbar says so in the actions it
// allows the main window; the main window then is the taskbar entry itself,
// labelled with the program's title where a taskbar reads a window's icon
// name, and the application window goes. Under a manager that leaves no
// window out of a taskbar, the main window is the entry from the start.
#pragma once

#include "core/enumeration.h"

#include <cstdint>
#include <vector>

namespace panel {

// The show command a program starts with, as the X11 side needs it.
enum class StartAs : std::uint8_t { Normal, Maximized, Minimized };

#define PANEL_SHOW_STAGES(X)                                                                          \
    X(Building)      /* the main window is being made; nothing is asked yet */                         \
    X(Asked)         /* the frame is asked about; the answer is still to come */                       \
    X(Answered)      /* the window manager has answered, or passed over the question */                \
    X(Unasked)       /* no window manager answers such a question: the window opens with no frame */   \
    X(AwaitingFrame) /* the taskbar entry shows; the main window opens with the answer */              \
    X(Opening)       /* the main window opens from the loop, as soon as the program gets there */      \
    X(EntryOnly)     /* only the taskbar entry shows, minimised: the first restore opens the window */ \
    X(Placing)       /* the main window is shown; its first map is checked against its real frame */   \
    X(PlacingHeld)   /* the manager holds the new window minimised; checked as it shows it */          \
    X(Shown)         /* the program shows: the main window and the taskbar entry */                   \
    X(Minimized)     /* minimised as a whole: only the taskbar entry, shown minimised */              \
    X(MinimizedEarly) /* minimised before the main window's first map was seen, then checked */       \
    X(Ended)         /* the taskbar entry is gone */

enum class ShowStage : std::uint8_t { PANEL_SHOW_STAGES(PANEL_ENUMERATOR) };
const char* nameOf(ShowStage stage);

#define PANEL_SHOW_EVENTS(X)                                                                          \
    X(Announce)      /* the main window exists, unmapped, with its frame's hints */                   \
    X(Show)          /* the program's run: show it as `startAs` says */                               \
    X(FrameAnswered) /* the window manager set the main window's frame */                             \
    X(EntryMapped)   /* the window manager mapped the taskbar entry's window */                       \
    X(Open)          /* the loop came to the open it was asked for */                                 \
    X(MainMapped)    /* the window manager mapped the main window */                                  \
    X(EntryActivated) /* the taskbar entry's window was activated (a click on the taskbar entry) */   \
    X(FocusOffered)  /* the window manager offered the focus to the taskbar entry's window */          \
    X(EntryRestored) /* the taskbar entry's window went from minimised to not minimised */             \
    X(EntryMinimized) /* the window manager minimised the taskbar entry's window (its menu, a click) */ \
    X(MainMinimized) /* the window manager minimised the main window (its title bar or menu) */        \
    X(MainRestored)  /* the window manager brought the main window back (a pager, a switcher) */       \
    X(MinimizeRefused) /* the manager allows no minimise of the main window left out of the taskbar */  \
    X(EntryUnwanted) /* the manager offers every window it manages: one window is the program's */    \
    X(EntryAsked)    /* the taskbar entry's window asks for the user's attention */                   \
    X(Minimize)      /* the program minimises itself */                                               \
    X(Restore)       /* the program restores itself */                                                \
    X(Withdraw)      /* the program ends before it showed: the window could not be built */           \
    X(End)           /* the program's loop ended */

enum class ShowEventKind : std::uint8_t { PANEL_SHOW_EVENTS(PANEL_ENUMERATOR) };
const char* nameOf(ShowEventKind kind);

struct ShowEvent {
    ShowEventKind kind;
    // Announce and Show: how the program starts.
    StartAs startAs = StartAs::Normal;
    // Announce: the window manager lists the frame request among those it
    // answers.
    bool managerAnswersFrames = false;
    // EntryActivated: the taskbar entry's window is minimised as Qt sees it
    // (the window manager activates it as it maps it while it still shows
    // it minimised).
    bool entryMinimized = false;
    // Announce: the window manager can leave a window out of a taskbar (it
    // lists _NET_WM_STATE_SKIP_TASKBAR), or no manager runs yet. A manager
    // that cannot keeps no taskbar to leave a window out of (a tiling one):
    // the main window is the program's one window there.
    bool managerHasTaskbar = true;
    // EntryActivated and FocusOffered: the main window has the input focus,
    // as the program last heard from the X server. A manager that minimises
    // the main window hands the focus on to the entry's window before it
    // says that the main window is minimised (kwin): an offer then is the
    // minimise under way, not a click on the taskbar entry.
    bool mainFocused = false;
};

#define PANEL_SHOW_ACTIONS(X)                                                                         \
    X(WriteFrameHints)  /* the main window's frame hints, before the manager reads them */            \
    X(AskFrame)         /* ask the window manager how large the frame will be */                      \
    X(SkipTaskbar)      /* the main window asks to be left out of the taskbar */                       \
    X(ShowEntry)        /* map the taskbar entry's window */                                          \
    X(MinimizeEntry)    /* the taskbar entry's window minimised, if it is not */                       \
    X(RestoreEntry)     /* the taskbar entry's window out of its minimised state, if it is in it */    \
    X(PlaceMain)        /* the main window at its stored outer place, around the frame set now */     \
    X(PlaceUnframed)    /* the main window at its stored outer place, no frame counted */             \
    X(MaximizeMain)     /* the main window maximised */                                               \
    X(OpenLater)        /* an Open from the loop, not from within the event at hand */                \
    X(ShowMain)         /* map the main window and activate it */                                     \
    X(CheckPlacement)   /* the main window's first map: place it again if its real frame differs */   \
    X(FollowFrame)      /* a frame set later: placed around it, unless the window was moved since */  \
    X(ActivateMain)     /* the main window, restored if it is minimised, takes the activation */      \
    X(MinimizeMain)     /* minimise the main window, if it is not */                                  \
    X(HideEntry)        /* unmap the taskbar entry's window: the program's end */                     \
    X(EntryToMain)      /* the main window becomes the taskbar entry, labelled with the title */       \
    X(CalmEntry)        /* take the taskbar entry's request for attention back */                       \
    X(DestroyEntry)     /* the taskbar entry goes as if it had never shown */

enum class ShowAction : std::uint8_t { PANEL_SHOW_ACTIONS(PANEL_ENUMERATOR) };
const char* nameOf(ShowAction action);

struct ShowStep {
    ShowStage next;
    std::vector<ShowAction> actions;
};

// The show of one program: its stage and the command it started with.
class ProgramShow {
public:
    ShowStage stage() const { return stage_; }
    // The main window has become the taskbar entry: the entry's window is
    // done with for good.
    bool mainIsEntry() const { return mainIsEntry_; }
    // Takes `event`: moves to the next stage and returns what is to be done,
    // in order.
    std::vector<ShowAction> handle(const ShowEvent& event);

private:
    ShowStage stage_ = ShowStage::Building;
    StartAs startAs_ = StartAs::Normal;
    bool noTaskbar_ = false;
    bool mainIsEntry_ = false;
};

// The transition function: from `stage`, for a program that starts as
// `startAs`, on `event`.
ShowStep nextStep(ShowStage stage, StartAs startAs, const ShowEvent& event);

}  // namespace panel
