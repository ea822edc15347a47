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
    switch (event.kind) {
    case E::Minimize:
        return {stage, {A::MinimizeMain}};
    case E::Restore:
        return {stage, {A::RestoreEntry, A::ActivateMain}};
    case E::EntryActivated:
    case E::FocusOffered:
        return {stage, {A::ActivateMain}};
    case E::End:
        return {S::Ended, {A::HideEntry}};
    case E::MainMapped:
        if (stage == S::Placing)
            return {S::Shown, {A::CheckPlacement}};
        return stay(stage);
    default:
        // A frame set now is a window manager's that came or came back
        // while the program ran: it puts its frame around the window where
        // it is, as it does for every window it finds mapped.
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
    if (event.kind == E::Withdraw) {
        if (beforeShow(stage))
            return {S::Ended, {A::DestroyEntry}};
        return stay(stage);
    }
    switch (stage) {
    case S::Building:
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
    case S::Ended:
        break;
    }
    return stay(stage);
}

std::vector<ShowAction> ProgramShow::handle(const ShowEvent& event)
{
    if ((event.kind == E::Show || event.kind == E::Announce) && beforeShow(stage_))
        startAs_ = event.startAs;
    ShowStep step = nextStep(stage_, startAs_, event);
    stage_ = step.next;
    return std::move(step.actions);
}

}  // namespace panel
