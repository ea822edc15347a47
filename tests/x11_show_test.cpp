// The show under an X11 window manager, against a fake window manager and
// X connection: every order in which the program's calls, the window
// manager's answers and the loop's own work may arrive, for each way a
// window manager answers the question about the frame.
#include "qt/x11_show.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace panel {
namespace {

using E = ShowEventKind;
using A = ShowAction;

// How a window manager takes the question about the frame.
enum class Manager {
    AnswersAtOnce,  // sets the frame before it maps the taskbar entry
    AnswersLate,    // maps the taskbar entry first, then sets the frame
    AnswersAtMap,   // lists the question, passes over it, sets the frame as it maps the window
    NeverAnswers,   // lists the question and never answers it
    None,           // no window manager: the X server maps windows as they ask
};

const char* nameOf(Manager m)
{
    switch (m) {
    case Manager::AnswersAtOnce: return "answers at once";
    case Manager::AnswersLate: return "answers late";
    case Manager::AnswersAtMap: return "answers only at the map";
    case Manager::NeverAnswers: return "never answers";
    case Manager::None: return "no window manager";
    }
    return "?";
}

const char* nameOf(StartAs s)
{
    switch (s) {
    case StartAs::Normal: return "normal";
    case StartAs::Maximized: return "maximised";
    case StartAs::Minimized: return "minimised";
    }
    return "?";
}

// The program, the X server and the window manager as the show sees them.
// Events wait in the queues the real ones wait in: the X server's (in the
// order the window manager caused them) and the loop's posted events.
struct World {
    Manager manager = Manager::AnswersAtOnce;
    ProgramShow show;
    std::deque<ShowEvent> fromServer;
    std::deque<ShowEvent> posted;
    std::vector<std::string> log;  // events and actions, for the report of a failed order

    bool hintsWritten = false, asked = false, frameSet = false;
    bool entryMapped = false, entryMinimized = false, ended = false;
    bool placed = false, placedFramed = false, maximized = false;
    bool mainMinimized = false, mainActive = false, entryIsMain = false;
    bool noTaskbar = false;  // the manager keeps no taskbar (it cannot leave a window out of one)
    int mainShows = 0, mainMaps = 0, placementChecks = 0, frameFollows = 0, actionsAfterEnd = 0;
    std::vector<std::string> faults;

    void fault(const std::string& what) { faults.push_back(what); }

    void setFrame()
    {
        if (!frameSet) {
            frameSet = true;
            fromServer.push_back({E::FrameAnswered});
        }
    }

    void deliver(const ShowEvent& event)
    {
        log.push_back(std::string("event ") + panel::nameOf(event.kind));
        for (const ShowAction action : show.handle(event))
            perform(action);
    }

    void perform(ShowAction action)
    {
        log.push_back(std::string("  ") + panel::nameOf(action));
        if (ended)
            ++actionsAfterEnd;
        switch (action) {
        case A::WriteFrameHints:
            hintsWritten = true;
            break;
        case A::AskFrame:
            if (noTaskbar)
                fault("asked a manager whose answer no entry's map could stand in for");
            if (!hintsWritten)
                fault("asked about the frame before its hints were written");
            if (manager == Manager::None)
                fault("asked a window manager that is not there");
            asked = true;
            if (manager == Manager::AnswersAtOnce)
                setFrame();
            break;
        case A::SkipTaskbar:
            if (mainShows > 0)
                fault("left out of the taskbar after the map");
            break;
        case A::ShowEntry:
            if (entryIsMain)
                break;  // the main window is the entry: nothing else is mapped
            if (entryMapped || entryMinimized)
                break;  // already shown: no second map
            entryMapped = true;
            fromServer.push_back({E::EntryMapped});
            if (manager == Manager::AnswersLate && asked)
                setFrame();
            break;
        case A::MinimizeEntry:
            // Minimised as it is mapped, when it was not shown yet.
            if (!entryMinimized && entryMapped)
                fromServer.push_back({E::EntryMinimized});
            entryMinimized = true;
            break;
        case A::RestoreEntry:
            if (entryMinimized) {
                entryMinimized = false;
                entryMapped = true;
                fromServer.push_back({E::EntryRestored});
            }
            break;
        case A::FollowFrame:
            ++frameFollows;
            break;
        case A::EntryToMain:
            if (entryIsMain)
                fault("the entry given to the main window twice");
            entryIsMain = true;
            break;
        case A::CalmEntry:
            break;
        case A::PlaceMain:
            placed = true;
            placedFramed = frameSet;
            break;
        case A::PlaceUnframed:
            placed = true;
            placedFramed = false;
            break;
        case A::MaximizeMain:
            maximized = true;
            break;
        case A::OpenLater:
            posted.push_back({E::Open});
            break;
        case A::ShowMain:
            ++mainShows;
            mainActive = true;
            if (!placed)
                fault("main window shown before it was placed");
            if (manager == Manager::AnswersAtMap)
                setFrame();
            fromServer.push_back({E::MainMapped});
            break;
        case A::CheckPlacement:
            ++placementChecks;
            if (mainMaps == 0)
                fault("placement checked before the map");
            break;
        case A::ActivateMain:
            if (mainShows == 0)
                fault("activated before the main window was shown");
            if (mainMinimized) {
                // The manager maps it again as it restores it.
                mainMinimized = false;
                fromServer.push_back({E::MainRestored});
                fromServer.push_back({E::MainMapped});
            }
            mainActive = true;
            break;
        case A::MinimizeMain:
            if (mainShows == 0)
                fault("minimised before the main window was shown");
            if (!mainMinimized)
                fromServer.push_back({E::MainMinimized});
            mainMinimized = true;
            mainActive = false;
            break;
        case A::HideEntry:
        case A::DestroyEntry:
            ended = true;
            break;
        }
    }

    // A change of state is told as the state is when the program reads it:
    // one undone meanwhile is no change any more.
    bool outdated(const ShowEvent& event) const
    {
        switch (event.kind) {
        case E::MainMinimized: return !mainMinimized;
        case E::MainRestored: return mainMinimized;
        case E::EntryMinimized: return !entryMinimized;
        case E::EntryRestored: return entryMinimized;
        default: return false;
        }
    }

    std::string report() const
    {
        std::string text = std::string("under a manager that ") + nameOf(manager) + ":\n";
        for (const auto& line : log)
            text += line + "\n";
        for (const auto& f : faults)
            text += "FAULT: " + f + "\n";
        return text;
    }
};

// Runs `calls` (the program's, in its order) against every order in which
// they, the X server's events and the loop's posted events may arrive, and
// hands each finished world to `check`. Returns how many orders there were.
int everyOrder(World world, const std::vector<ShowEvent>& calls, const std::function<void(const World&)>& check,
               std::size_t next = 0)
{
    int orders = 0;
    bool any = false;
    if (next < calls.size()) {
        World w = world;
        w.deliver(calls[next]);
        orders += everyOrder(w, calls, check, next + 1);
        any = true;
    }
    if (!world.fromServer.empty()) {
        World w = world;
        const ShowEvent event = w.fromServer.front();
        w.fromServer.pop_front();
        if (event.kind == E::MainMapped)
            ++w.mainMaps;
        if (!w.outdated(event))
            w.deliver(event);
        orders += everyOrder(w, calls, check, next);
        any = true;
    }
    if (!world.posted.empty()) {
        World w = world;
        const ShowEvent event = w.posted.front();
        w.posted.pop_front();
        w.deliver(event);
        orders += everyOrder(w, calls, check, next);
        any = true;
    }
    if (!any) {
        check(world);
        return 1;
    }
    return orders;
}

const Manager allManagers[] = {Manager::AnswersAtOnce, Manager::AnswersLate, Manager::AnswersAtMap,
                               Manager::NeverAnswers, Manager::None};

ShowEvent announce(StartAs startAs, Manager m) { return {E::Announce, startAs, m != Manager::None}; }
ShowEvent announceWithoutTaskbar(StartAs startAs)
{
    ShowEvent event{E::Announce, startAs};
    event.managerHasTaskbar = false;
    return event;
}
ShowEvent showAs(StartAs startAs) { return {E::Show, startAs}; }

TEST(X11Show, OpensOnceAtItsPlaceWhateverTheOrderOfAnswers)
{
    for (const Manager manager : allManagers)
        for (const StartAs startAs : {StartAs::Normal, StartAs::Maximized}) {
            SCOPED_TRACE(std::string(nameOf(manager)) + ", " + nameOf(startAs));
            World world;
            world.manager = manager;
            const int orders = everyOrder(world, {announce(startAs, manager), showAs(startAs)}, [&](const World& w) {
                EXPECT_TRUE(w.faults.empty()) << w.report();
                EXPECT_EQ(w.mainShows, 1) << w.report();
                EXPECT_EQ(w.placementChecks, 1) << w.report();
                EXPECT_EQ(w.maximized, startAs == StartAs::Maximized) << w.report();
                EXPECT_EQ(w.asked, manager != Manager::None) << w.report();
                EXPECT_TRUE(w.entryMapped) << w.report();
                EXPECT_EQ(w.show.stage(), ShowStage::Shown) << w.report();
            });
            EXPECT_GT(orders, 1);
        }
}

TEST(X11Show, TheFrameAnsweredBeforeTheShowIsTheOneTheWindowOpensWith)
{
    // A manager that answers at once, and the answer taken (by the loop)
    // before the program's run, or arriving after it: placed around the
    // frame either way, never without it.
    World world;
    world.manager = Manager::AnswersAtOnce;
    everyOrder(world, {announce(StartAs::Normal, world.manager), showAs(StartAs::Normal)}, [](const World& w) {
        EXPECT_TRUE(w.placedFramed) << w.report();
    });
    // A manager that passes over the question: no frame is waited for once
    // it has mapped the entry.
    for (const Manager manager : {Manager::NeverAnswers, Manager::AnswersAtMap, Manager::None}) {
        World w;
        w.manager = manager;
        everyOrder(w, {announce(StartAs::Normal, manager), showAs(StartAs::Normal)}, [&](const World& done) {
            EXPECT_FALSE(done.placedFramed) << done.report();
            EXPECT_EQ(done.mainShows, 1) << done.report();
        });
    }
}

TEST(X11Show, StartedMinimisedOnlyTheEntryShowsUntilTheFirstRestore)
{
    // Restored by the program, or from the taskbar (the entry's window
    // comes out of its minimised state), at any point of the show.
    for (const Manager manager : allManagers)
        for (const ShowEvent restore : {ShowEvent{E::Restore}, ShowEvent{E::EntryRestored}}) {
            SCOPED_TRACE(std::string(nameOf(manager)) + ", " + panel::nameOf(restore.kind));
            World world;
            world.manager = manager;
            everyOrder(world, {announce(StartAs::Minimized, manager), showAs(StartAs::Minimized)}, [&](const World& w) {
                EXPECT_TRUE(w.faults.empty()) << w.report();
                EXPECT_EQ(w.mainShows, 0) << w.report();
                EXPECT_TRUE(w.entryMinimized) << w.report();
                EXPECT_TRUE(w.placed) << w.report();
                EXPECT_EQ(w.show.stage(), ShowStage::EntryOnly) << w.report();
                // Then the restore, and whatever the server still says.
                everyOrder(w, {restore}, [&](const World& restored) {
                    EXPECT_TRUE(restored.faults.empty()) << restored.report();
                    EXPECT_EQ(restored.mainShows, 1) << restored.report();
                    EXPECT_EQ(restored.placementChecks, 1) << restored.report();
                    EXPECT_FALSE(restored.maximized) << restored.report();
                    EXPECT_EQ(restored.show.stage(), ShowStage::Shown) << restored.report();
                });
            });
        }
}

TEST(X11Show, MinimisedBeforeItOpenedItAppearsAtTheRestore)
{
    // The program minimises itself at every point between its run and the
    // main window's first map.
    for (const Manager manager : allManagers) {
        SCOPED_TRACE(nameOf(manager));
        World world;
        world.manager = manager;
        const std::vector<ShowEvent> calls = {announce(StartAs::Normal, manager), showAs(StartAs::Normal),
                                              {E::Minimize}, {E::Restore}};
        everyOrder(world, calls, [&](const World& w) {
            EXPECT_TRUE(w.faults.empty()) << w.report();
            EXPECT_EQ(w.mainShows, 1) << w.report();
            EXPECT_EQ(w.placementChecks, 1) << w.report();
            EXPECT_EQ(w.show.stage(), ShowStage::Shown) << w.report();
        });
    }
}

TEST(X11Show, AnActivationOfTheEntryBeforeTheWindowOpensDoesNotOpenIt)
{
    // A taskbar click while the frame is awaited, or the focus offered to
    // the minimised entry: the window still opens once, when it should.
    for (const Manager manager : allManagers)
        for (const StartAs startAs : {StartAs::Normal, StartAs::Minimized})
            for (const E click : {E::EntryActivated, E::FocusOffered}) {
                SCOPED_TRACE(std::string(nameOf(manager)) + ", " + nameOf(startAs) + ", " + panel::nameOf(click));
                World world;
                world.manager = manager;
                // As Qt sees the entry when the window manager activates it.
                const ShowEvent activation{click, StartAs::Normal, false, startAs == StartAs::Minimized};
                everyOrder(world, {announce(startAs, manager), showAs(startAs), activation}, [&](const World& w) {
                    EXPECT_TRUE(w.faults.empty()) << w.report();
                    EXPECT_EQ(w.mainShows, startAs == StartAs::Minimized ? 0 : 1) << w.report();
                });
            }
}

TEST(X11Show, AWindowManagerRestartedWhileThePanelRunsChangesNothing)
{
    // The new manager frames the mapped windows where they are: it maps
    // them again and sets their frames, and the program neither places nor
    // opens anything anew.
    for (const Manager manager : allManagers) {
        SCOPED_TRACE(nameOf(manager));
        World world;
        world.manager = manager;
        everyOrder(world, {announce(StartAs::Normal, manager), showAs(StartAs::Normal)}, [&](const World& shown) {
            World w = shown;
            const int shows = w.mainShows;
            const auto before = w.log.size();
            for (const E kind : {E::FrameAnswered, E::EntryMapped, E::MainMapped, E::FrameAnswered})
                w.deliver({kind});
            // Only the new frame is followed (where the window still stands
            // as placed: the executor's part).
            EXPECT_EQ(w.log.size() - before, 4u + static_cast<std::size_t>(w.frameFollows - shown.frameFollows))
                << "acted on a restart:\n"
                << w.report();
            EXPECT_EQ(w.mainShows, shows);
            EXPECT_EQ(w.show.stage(), ShowStage::Shown);
        });
    }
}

TEST(X11Show, AWindowManagerStartedAfterThePanelIsTakenAsItComes)
{
    // No manager when the window was announced; one comes at any later
    // point and sets the frame (its map of windows already mapped is no
    // new map). The window opens once, placed around the frame when it
    // came before the window was placed.
    const std::vector<std::vector<ShowEvent>> runs = {
        {announce(StartAs::Normal, Manager::None), {E::FrameAnswered}, showAs(StartAs::Normal)},
        {announce(StartAs::Normal, Manager::None), showAs(StartAs::Normal), {E::FrameAnswered}},
        {announce(StartAs::Minimized, Manager::None), showAs(StartAs::Minimized), {E::FrameAnswered}, {E::Restore}},
    };
    for (const auto& calls : runs) {
        World world;
        world.manager = Manager::None;
        everyOrder(world, calls, [&](const World& w) {
            EXPECT_TRUE(w.faults.empty()) << w.report();
            EXPECT_EQ(w.mainShows, 1) << w.report();
            EXPECT_EQ(w.placementChecks, 1) << w.report();
        });
    }
    // Came before the window was placed: placed around its frame.
    World world;
    world.manager = Manager::None;
    world.deliver(announce(StartAs::Normal, Manager::None));
    world.frameSet = true;
    world.deliver({E::FrameAnswered});
    world.deliver(showAs(StartAs::Normal));
    EXPECT_TRUE(world.placedFramed) << world.report();
}

TEST(X11Show, NothingIsDoneOnceTheProgramEnded)
{
    // The loop ends (or the window could not be built) at every point of
    // the show; whatever arrives afterwards does nothing.
    for (const Manager manager : allManagers)
        for (const E end : {E::End, E::Withdraw}) {
            SCOPED_TRACE(std::string(nameOf(manager)) + ", " + panel::nameOf(end));
            World world;
            world.manager = manager;
            std::vector<ShowEvent> calls = {announce(StartAs::Normal, manager)};
            if (end == E::End)
                calls.push_back(showAs(StartAs::Normal));
            calls.push_back({end});
            everyOrder(world, calls, [&](const World& w) {
                EXPECT_TRUE(w.ended) << w.report();
                EXPECT_EQ(w.actionsAfterEnd, 0) << w.report();
                EXPECT_EQ(w.show.stage(), ShowStage::Ended) << w.report();
            });
        }
}

TEST(X11Show, WithdrawingAfterTheShowIsNotTheEnd)
{
    // Only a program that never showed withdraws its entry; once shown,
    // the end of the loop takes it away.
    ProgramShow show;
    show.handle(announce(StartAs::Normal, Manager::None));
    show.handle(showAs(StartAs::Normal));
    EXPECT_TRUE(show.handle({E::Withdraw}).empty());
    EXPECT_EQ(show.handle({E::End}), std::vector<ShowAction>{A::HideEntry});
}

// A shown program under a manager that answers at once, every echo of the
// server delivered.
World shownProgram()
{
    World world;
    world.deliver(announce(StartAs::Normal, world.manager));
    world.deliver(showAs(StartAs::Normal));
    while (!world.fromServer.empty() || !world.posted.empty()) {
        auto& queue = world.fromServer.empty() ? world.posted : world.fromServer;
        const ShowEvent event = queue.front();
        queue.pop_front();
        if (event.kind == E::MainMapped)
            ++world.mainMaps;
        if (!world.outdated(event))
            world.deliver(event);
    }
    return world;
}

TEST(X11Show, MinimisedAndRestoredAsAWholeWhicheverWindowIsTouched)
{
    // Minimised by the program, by the main window's title bar (the window
    // manager minimises the main window) or from the taskbar (it minimises
    // the entry's window); restored by the program, a click on the taskbar
    // entry (the entry comes back, or is offered the focus), or a pager
    // (the main window comes back). Every order of the server's echoes.
    struct Touch {
        const char* name;
        ShowEvent event;
        void (*byManager)(World&);  // what the manager did before it said so
    };
    const Touch minimises[] = {
        {"program", {E::Minimize}, [](World&) {}},
        {"title bar", {E::MainMinimized}, [](World& w) { w.mainMinimized = true, w.mainActive = false; }},
        {"taskbar", {E::EntryMinimized}, [](World& w) { w.entryMinimized = true; }},
    };
    const Touch restores[] = {
        {"program", {E::Restore}, [](World&) {}},
        {"taskbar click", {E::EntryRestored}, [](World& w) { w.entryMinimized = false; }},
        {"pager", {E::MainRestored}, [](World& w) {
             w.mainMinimized = false;
             w.mainActive = true;
             w.fromServer.push_back({E::MainMapped});
         }},
    };
    const World shown = shownProgram();
    ASSERT_EQ(shown.show.stage(), ShowStage::Shown) << shown.report();
    for (const Touch& minimise : minimises)
        for (const Touch& restore : restores) {
            SCOPED_TRACE(std::string("minimised by the ") + minimise.name + ", restored by the " + restore.name);
            World start = shown;
            minimise.byManager(start);
            everyOrder(start, {minimise.event}, [&](const World& minimised) {
                EXPECT_TRUE(minimised.faults.empty()) << minimised.report();
                EXPECT_TRUE(minimised.mainMinimized && minimised.entryMinimized) << minimised.report();
                EXPECT_EQ(minimised.show.stage(), ShowStage::Minimized) << minimised.report();
                // The manager hands the focus on to the entry as the main
                // window goes: that is no restore.
                World back = minimised;
                back.deliver({E::FocusOffered});
                back.deliver({E::EntryActivated});
                EXPECT_EQ(back.show.stage(), ShowStage::Minimized) << back.report();
                restore.byManager(back);
                everyOrder(back, {restore.event}, [&](const World& restored) {
                    EXPECT_TRUE(restored.faults.empty()) << restored.report();
                    EXPECT_FALSE(restored.mainMinimized || restored.entryMinimized) << restored.report();
                    EXPECT_TRUE(restored.mainActive) << restored.report();
                    EXPECT_EQ(restored.mainShows, 1) << restored.report();
                    EXPECT_EQ(restored.show.stage(), ShowStage::Shown) << restored.report();
                });
            });
        }
}

TEST(X11Show, TheFocusHandedOnAsTheMainWindowIsMinimisedBringsNothingBack)
{
    // A manager minimising the main window (from its title bar, or asked
    // to) may offer the focus to the entry's window before it says that the
    // main window is minimised: the program, which still has the focus,
    // must not take that for a click on the taskbar entry and activate the
    // main window, which would bring it straight back.
    for (const E handedOn : {E::FocusOffered, E::EntryActivated}) {
        SCOPED_TRACE(nameOf(handedOn));
        World start = shownProgram();
        ASSERT_EQ(start.show.stage(), ShowStage::Shown) << start.report();
        start.mainMinimized = true;
        start.mainActive = false;
        ShowEvent offer{handedOn};
        offer.mainFocused = true;
        start.fromServer.push_back(offer);
        start.fromServer.push_back({E::MainMinimized});
        everyOrder(start, {}, [](const World& w) {
            EXPECT_TRUE(w.faults.empty()) << w.report();
            EXPECT_TRUE(w.mainMinimized && w.entryMinimized) << w.report();
            EXPECT_EQ(w.show.stage(), ShowStage::Minimized) << w.report();
        });

        // The same offer while another program has the focus is a click on
        // the entry: the main window takes the activation.
        World elsewhere = shownProgram();
        elsewhere.mainActive = false;
        elsewhere.deliver({handedOn});
        EXPECT_TRUE(elsewhere.mainActive) << elsewhere.report();
        EXPECT_EQ(elsewhere.show.stage(), ShowStage::Shown) << elsewhere.report();
    }
}

TEST(X11Show, AFrameSetAfterTheMapIsFollowed)
{
    // A manager that answers no question sets the frame as it maps the
    // window, before or after the program hears of the map; one that came
    // later sets it at any time. The first map is checked; every frame
    // set after it is followed.
    for (const bool frameFirst : {true, false}) {
        World world;
        world.manager = Manager::NeverAnswers;
        world.deliver(announce(StartAs::Normal, Manager::None));
        world.deliver(showAs(StartAs::Normal));
        ASSERT_EQ(world.show.stage(), ShowStage::Placing) << world.report();
        world.fromServer.clear();
        const std::vector<E> order = frameFirst ? std::vector<E>{E::FrameAnswered, E::MainMapped}
                                                : std::vector<E>{E::MainMapped, E::FrameAnswered};
        for (const E kind : order)
            world.deliver({kind});
        EXPECT_EQ(world.placementChecks, 1) << world.report();
        EXPECT_EQ(world.frameFollows, frameFirst ? 0 : 1) << world.report();
        world.deliver({E::FrameAnswered});
        EXPECT_EQ(world.frameFollows, frameFirst ? 1 : 2) << world.report();
    }
}

TEST(X11Show, AManagerThatHoldsANewWindowMinimisedUntilItShowsItMinimisesNothing)
{
    // Said minimised and restored before the first map, the window opens,
    // is checked at its map and the entry is left alone.
    World world;
    world.deliver(announce(StartAs::Normal, world.manager));
    world.deliver(showAs(StartAs::Normal));
    world.deliver({E::FrameAnswered});
    world.deliver({E::EntryMapped});
    world.deliver({E::Open});
    ASSERT_EQ(world.show.stage(), ShowStage::Placing) << world.report();
    world.fromServer.clear();
    // Placed once it shows it: its map while held is not yet where it
    // stands.
    for (const auto& order : {std::vector<E>{E::MainMinimized, E::MainMapped, E::FrameAnswered, E::MainRestored},
                              std::vector<E>{E::MainMinimized, E::MainRestored, E::MainMapped}}) {
        World w = world;
        for (const E kind : order)
            w.deliver({kind});
        EXPECT_EQ(w.show.stage(), ShowStage::Shown) << w.report();
        EXPECT_EQ(w.placementChecks, 1) << w.report();
        EXPECT_FALSE(w.entryMinimized) << w.report();
    }
}

TEST(X11Show, AManagerThatWantsNoSeparateEntryGetsTheMainWindowAsEntry)
{
    // It says so as it manages the main window (it will not minimise a
    // skipped window), or the program knows it as the main window maps
    // (its switcher offers every window): the main window takes the entry
    // over once, and minimising and restoring still work on it.
    for (const E why : {E::MinimizeRefused, E::EntryUnwanted}) {
        SCOPED_TRACE(nameOf(why));
        World world = shownProgram();
        world.deliver({why});
        world.deliver({why});
        EXPECT_TRUE(world.entryIsMain) << world.report();
        EXPECT_TRUE(world.faults.empty()) << world.report();
        everyOrder(world, {{E::Minimize}, {E::Restore}}, [](const World& w) {
            EXPECT_TRUE(w.faults.empty()) << w.report();
            EXPECT_FALSE(w.mainMinimized) << w.report();
            EXPECT_EQ(w.show.stage(), ShowStage::Shown) << w.report();
        });
    }
}

TEST(X11Show, WithoutATaskbarTheMainWindowIsTheProgramsOneWindow)
{
    // A tiling manager leaves no window out of a taskbar: no entry's window
    // is mapped, nothing waits for one, and a program started minimised
    // shows, since nothing could restore it.
    for (const StartAs startAs : {StartAs::Normal, StartAs::Maximized, StartAs::Minimized}) {
        SCOPED_TRACE(nameOf(startAs));
        World world;
        world.manager = Manager::NeverAnswers;
        world.noTaskbar = true;
        everyOrder(world, {announceWithoutTaskbar(startAs), showAs(startAs)}, [&](const World& w) {
            EXPECT_TRUE(w.faults.empty()) << w.report();
            EXPECT_TRUE(w.entryIsMain) << w.report();
            EXPECT_FALSE(w.entryMapped || w.entryMinimized) << w.report();
            EXPECT_EQ(w.mainShows, 1) << w.report();
            EXPECT_EQ(w.maximized, startAs == StartAs::Maximized) << w.report();
            EXPECT_EQ(w.show.stage(), ShowStage::Shown) << w.report();
        });
    }
}

TEST(X11Show, TheEntryNeverAsksForAttention)
{
    // A manager that marks the entry as asking for attention (as it maps
    // it without activating it) has the mark taken back, at every stage but
    // the end.
    for (int stage = 0; stage < static_cast<int>(ShowStage::Ended); ++stage) {
        const auto s = static_cast<ShowStage>(stage);
        EXPECT_EQ(nextStep(s, StartAs::Normal, {E::EntryAsked}).actions, std::vector<ShowAction>{A::CalmEntry})
            << nameOf(s);
        EXPECT_EQ(nextStep(s, StartAs::Normal, {E::EntryAsked}).next, s) << nameOf(s);
    }
    EXPECT_TRUE(nextStep(ShowStage::Ended, StartAs::Normal, {E::EntryAsked}).actions.empty());
}

}  // namespace
}  // namespace panel
