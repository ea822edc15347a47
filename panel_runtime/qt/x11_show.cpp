#include "qt/x11_show.h"

#include <iterator>

namespace panel {

namespace {

using S = ShowStage;
using E = ShowEventKind;
using A = ShowAction;

const char* const stageNames[] = {PANEL_SHOW_STAGES(PANEL_ENUM_NAME)};
const char* const eventNames[] = {PANEL_SHOW_EVENTS(PANEL_ENUM_NAME)};
const char* const actionNames[] = {PANEL_SHOW_ACTIONS(PANEL_ENUM_NAME)};

template <typename Enum, std::size_t N>
const char* lookUp(const char* const (&names)[N], Enum value)
{
    const auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : "?";
}

ShowStep stay(ShowStage stage) { return {stage, {}}; }

bool touchesEntry(ShowAction action)
{
    switch (action) {
    case A::SkipTaskbar:
    case A::ShowEntry:
    case A::MinimizeEntry:
    case A::RestoreEntry:
    case A::HideEntry:
    case A::DestroyEntry:
    case A::CalmEntry:
        return true;
    default:
        return false;
    }
}

bool beforeShow(ShowStage stage)
{
    return stage == S::Building || stage == S::Asked || stage == S::Answered || stage == S::Unasked;
}

// The main window opens: at its stored place around the frame the window
// manager set, or with none counted where no manager answers (`place`), in
// the state it starts in.
ShowStep open(StartAs startAs, ShowAction place = A::PlaceMain)
{
    if (startAs == StartAs::Maximized)
        return {S::Placing, {place, A::MaximizeMain, A::ShowMain}};
    return {S::Placing, {place, A::ShowMain}};
}

// The program's run from `stage`: the answer about the frame is in, none
// will come, or it is still awaited.
ShowStep show(ShowStage stage, StartAs startAs)
{
    const ShowAction place = stage == S::Unasked ? A::PlaceUnframed : A::PlaceMain;
    if (startAs == StartAs::Minimized)
        // Only the taskbar entry, minimised; the main window is placed now
        // and appears at the first restore.
        return {S::EntryOnly, {A::SkipTaskbar, place, A::MinimizeEntry}};
    if (stage == S::Asked)
        return {S::AwaitingFrame, {A::SkipTaskbar, A::ShowEntry}};
    ShowStep step = open(startAs, place);
    step.actions.insert(step.actions.begin(), {A::SkipTaskbar, A::ShowEntry});
    return step;
}

// What the program and the taskbar do once the main window is shown.
ShowStep whileShown(ShowStage stage, const ShowEvent& event)
{
    const ShowStage minimized = stage == S::Placing ? S::MinimizedEarly : S::Minimized;
    switch (event.kind) {
    case E::Minimize:
        return {minimized, {A::MinimizeMain, A::MinimizeEntry}};
    case E::MainMinimized:
        // Before its first map is seen this is no user's: a manager may
        // hold a new window minimised until it shows it (mutter), and place
        // it only then.
        if (stage == S::Placing)
            return stay(S::PlacingHeld);
        return {minimized, {A::MinimizeEntry}};
    case E::EntryMinimized:
        return {minimized, {A::MinimizeMain}};
    case E::EntryActivated:
    case E::FocusOffered:
        // The main window has the focus already: this is the focus handed
        // on as the manager minimises it, and activating it would bring it
        // straight back.
        if (event.mainFocused)
            return stay(stage);
        return {stage, {A::ActivateMain}};
    case E::Restore:
        return {stage, {A::ActivateMain}};
    case E::End:
        return {S::Ended, {A::HideEntry}};
    case E::MinimizeRefused:
    case E::EntryUnwanted:
        return {stage, {A::EntryToMain}};
    case E::MainMapped:
        if (stage == S::Placing)
            return {S::Shown, {A::CheckPlacement}};
        // Mapped again, as at a restore: still around its frame.
        return {stage, {A::FollowFrame}};
    case E::FrameAnswered:
        // A frame set after the map: by a manager that answers no question
        // about it, or that came or came back while the program ran.
        if (stage == S::Placing)
            return stay(stage);
        return {stage, {A::FollowFrame}};
    default:
        // The other window's restore, which the program itself asked for.
        return stay(stage);
    }
}

// Minimised as a whole: whatever brings one of the two windows back brings
// the program back, its first map still to be checked if it was not yet.
ShowStep whileMinimized(ShowStage stage, const ShowEvent& event)
{
    const ShowStage shown = stage == S::MinimizedEarly ? S::Placing : S::Shown;
    switch (event.kind) {
    case E::EntryRestored:
        return {shown, {A::ActivateMain}};
    case E::MainRestored:
        return {shown, {A::RestoreEntry}};
    case E::Restore:
        return {shown, {A::RestoreEntry, A::ActivateMain}};
    case E::End:
        return {S::Ended, {A::HideEntry}};
    default:
        // The other window's minimise, which the program itself asked for;
        // the map of a show that the minimise overtook; a frame set while
        // nothing shows, which the map at the restore follows. The entry
        // activated or offered the focus restores nothing by itself: a
        // manager hands the focus to it as the main window goes, and a
        // click on the taskbar entry restores the entry first.
        return stay(stage);
    }
}

}  // namespace

const char* nameOf(ShowStage stage) { return lookUp(stageNames, stage); }
const char* nameOf(ShowEventKind kind) { return lookUp(eventNames, kind); }
const char* nameOf(ShowAction action) { return lookUp(actionNames, action); }

ShowStep nextStep(ShowStage stage, StartAs startAs, const ShowEvent& event)
{
    if (stage == S::Ended)
        return stay(stage);
    // The entry is the program's own, mapped as it shows, not a window
    // that wants the user: some managers mark it so as they map it without
    // activating it.
    if (event.kind == E::EntryAsked)
        return {stage, {A::CalmEntry}};
    if (event.kind == E::Withdraw) {
        if (beforeShow(stage))
            return {S::Ended, {A::DestroyEntry}};
        return stay(stage);
    }
    switch (stage) {
    case S::Building:
        if (event.kind == E::Announce && !event.managerHasTaskbar)
            // The main window is the program's one window: nothing is
            // asked (no entry's map could tell that no answer will come).
            return {S::Unasked, {A::EntryToMain, A::WriteFrameHints}};
        if (event.kind == E::Announce) {
            // The hints first: the window manager reads the frame from them
            // as they are when it takes the question. The taskbar entry
            // shows after the question, so that its map tells of a manager
            // that passed over it.
            ShowStep step{event.managerAnswersFrames ? S::Asked : S::Unasked, {A::WriteFrameHints}};
            if (event.managerAnswersFrames)
                step.actions.push_back(A::AskFrame);
            if (event.startAs != StartAs::Minimized)
                step.actions.push_back(A::ShowEntry);
            return step;
        }
        if (event.kind == E::Show) {
            // Shown without having been announced: no answer to wait for;
            // the check at the first map fits the frame.
            ShowStep step = show(S::Unasked, event.startAs);
            step.actions.insert(step.actions.begin(), A::WriteFrameHints);
            return step;
        }
        return stay(stage);
    case S::Asked:
        // A manager that maps the entry without having answered passes over
        // the question.
        if (event.kind == E::FrameAnswered || event.kind == E::EntryMapped)
            return stay(S::Answered);
        if (event.kind == E::Show)
            return show(stage, event.startAs);
        return stay(stage);
    case S::Answered:
    case S::Unasked:
        if (event.kind == E::Show)
            return show(stage, event.startAs);
        // A window manager that came after the question set a frame all
        // the same.
        if (event.kind == E::FrameAnswered)
            return stay(S::Answered);
        return stay(stage);
    case S::AwaitingFrame:
        switch (event.kind) {
        case E::FrameAnswered:
        case E::EntryMapped:
            // Opened from the loop, not from within the handling of the
            // window manager's event.
            return {S::Opening, {A::OpenLater}};
        case E::Minimize:
        case E::EntryMinimized:
            // Minimised before it opened: it appears at the restore, placed
            // around whatever frame is set by then.
            return {S::EntryOnly, {A::PlaceMain, A::MinimizeEntry}};
        case E::Restore:
            return {stage, {A::RestoreEntry}};
        case E::End:
            return {S::Ended, {A::HideEntry}};
        default:
            return stay(stage);
        }
    case S::Opening:
        switch (event.kind) {
        case E::Open:
            return open(startAs);
        case E::Minimize:
        case E::EntryMinimized:
            // The open on its way finds the program minimised and does
            // nothing: the main window appears at the restore.
            return {S::EntryOnly, {A::PlaceMain, A::MinimizeEntry}};
        case E::End:
            return {S::Ended, {A::HideEntry}};
        default:
            return stay(stage);
        }
    case S::EntryOnly:
        switch (event.kind) {
        case E::FrameAnswered:
            // Still hidden: it opens around the frame answered.
            return {stage, {A::PlaceMain}};
        case E::EntryRestored:
            return {S::Placing, {A::ShowMain}};
        case E::EntryActivated:
            // Activated as the window manager maps the entry while it still
            // shows it minimised: that restores nothing.
            if (event.entryMinimized)
                return stay(stage);
            return {S::Placing, {A::ShowMain}};
        case E::Restore:
            return {S::Placing, {A::RestoreEntry, A::ShowMain}};
        case E::Minimize:
            return {stage, {A::MinimizeEntry}};
        case E::End:
            return {S::Ended, {A::HideEntry}};
        default:
            // The focus offered to the minimised entry, an open that the
            // minimise overtook: the main window waits for the restore.
            return stay(stage);
        }
    case S::Placing:
    case S::Shown:
        return whileShown(stage, event);
    case S::PlacingHeld:
        switch (event.kind) {
        case E::MainRestored:
            return {S::Shown, {A::CheckPlacement}};
        case E::MainMapped:
        case E::MainMinimized:
        case E::FrameAnswered:
            return stay(stage);
        default:
            return whileShown(S::Placing, event);
        }
    case S::Minimized:
    case S::MinimizedEarly:
        return whileMinimized(stage, event);
    case S::Ended:
        break;
    }
    return stay(stage);
}

std::vector<ShowAction> ProgramShow::handle(const ShowEvent& given)
{
    ShowEvent event = given;
    if (event.kind == E::Announce && stage_ == S::Building)
        noTaskbar_ = !event.managerHasTaskbar;
    // Where no taskbar is, nothing could restore a program started
    // minimised: it shows.
    if (noTaskbar_ && event.startAs == StartAs::Minimized)
        event.startAs = StartAs::Normal;
    if ((event.kind == E::Show || event.kind == E::Announce) && beforeShow(stage_))
        startAs_ = event.startAs;
    ShowStep step = nextStep(stage_, startAs_, event);
    stage_ = step.next;
    // Once the main window is the entry, the entry's window is done with
    // for good: nothing is done to it any more.
    std::vector<ShowAction> actions;
    for (const ShowAction action : step.actions) {
        if (mainIsEntry_ && (action == A::EntryToMain || touchesEntry(action)))
            continue;
        if (action == A::EntryToMain)
            mainIsEntry_ = true;
        actions.push_back(action);
    }
    return actions;
}

}  // namespace panel
