// The serial port object: its settings record, how a description loads it,
// and that nothing a panel does with it reaches the point of opening a port.
#include "core/kinds/comport.h"
#include "core/kinds/kinds.h"
#include "serial_panels_support.h"

#include <gtest/gtest.h>

#include <set>

namespace panel {
namespace {

using serial_test::PanelMetrics;

// Value keeps names, numbers, strings and sets apart, so the builder chosen matters: BaudRate
// takes id("br9600") and refuses num(9600). Booleans are names as well, id("True") and
// id("False").
Value id(const char* name) { return Identifier{name}; }
Value num(std::int64_t n) { return n; }
Value str(const char* s) { return std::string(s); }
Value set(std::vector<std::string> members) { return SetValue{std::move(members)}; }

// The order counts. EnumerationMembersStandInTheirOrder compares this list element by element with
// the members of TComEvent, and the Events row of settings() uses it as the construction value.
const std::vector<std::string> allTenEvents = {"evRxChar", "evTxEmpty", "evRxFlag", "evRing",  "evBreak",
                                               "evCTS",    "evDSR",     "evError",  "evRLSD", "evRx80Full"};

// Every setting of the record: its construction value, and another value
// that a write can store.
struct Setting {
    // A dot leads into a group of the port, as in Parity.Bits. The text goes to the kind's find()
    // as it stands.
    const char* path;
    Value constructed;
    // Must differ from the construction value, or WriteStoresOnlyItsOwnSetting would pass even if
    // the write did nothing. It must also be readable by the property's type, which write()
    // asserts.
    Value other;
};

// A property added to the kind needs a row here, or a place in the extra names of
// TablesCoverEveryPropertyOfTheKind, because that test compares the two sets for equality.
const std::vector<Setting>& settings()
{
    static const std::vector<Setting> table = {
        {"Port", str("COM1"), str("COM2")},
        {"BaudRate", id("br9600"), id("br19200")},
        {"DataBits", id("dbEight"), id("dbSeven")},
        {"StopBits", id("sbOneStopBit"), id("sbTwoStopBits")},
        {"Parity.Bits", id("prNone"), id("prEven")},
        {"Parity.Check", id("False"), id("True")},
        {"Parity.Replace", id("False"), id("True")},
        {"Parity.ReplaceChar", num(0), num(63)},
        {"FlowControl.OutCTSFlow", id("False"), id("True")},
        {"FlowControl.OutDSRFlow", id("False"), id("True")},
        {"FlowControl.ControlDTR", id("dtrDisable"), id("dtrHandshake")},
        {"FlowControl.ControlRTS", id("rtsDisable"), id("rtsToggle")},
        {"FlowControl.XonXoffOut", id("False"), id("True")},
        {"FlowControl.XonXoffIn", id("False"), id("True")},
        {"FlowControl.DSRSensitivity", id("False"), id("True")},
        {"FlowControl.TxContinueOnXoff", id("False"), id("True")},
        {"FlowControl.XonChar", num(17), num(1)},
        {"FlowControl.XoffChar", num(19), num(2)},
        {"Events", set(allTenEvents), set({"evRxChar"})},
        {"EventChar", num(0), num(13)},
        {"DiscardNull", id("False"), id("True")},
        {"SyncMethod", id("smThreadSync"), id("smNone")},
        {"TriggersOnRxChar", id("True"), id("False")},
        {"StoredProps", set({"spBasic"}), set({"spBasic", "spTimeouts"})},
        {"Buffer.InputSize", num(1024), num(4096)},
        {"Buffer.OutputSize", num(1024), num(2048)},
        {"Timeouts.ReadInterval", num(-1), num(50)},
        {"Timeouts.ReadTotalMultiplier", num(0), num(10)},
        {"Timeouts.ReadTotalConstant", num(0), num(20)},
        {"Timeouts.WriteTotalMultiplier", num(100), num(30)},
        {"Timeouts.WriteTotalConstant", num(1000), num(40)},
    };
    return table;
}

// The settings that both panels store, in their stored order.
const std::vector<std::string> storedOrder = {
    "BaudRate",
    "Port",
    "Parity.Bits",
    "StopBits",
    "DataBits",
    "Events",
    "FlowControl.OutCTSFlow",
    "FlowControl.OutDSRFlow",
    "FlowControl.ControlDTR",
    "FlowControl.ControlRTS",
    "FlowControl.XonXoffOut",
    "FlowControl.XonXoffIn",
    "StoredProps",
    "TriggersOnRxChar",
};

// An unknown path throws with its name in the message, so a mistyped row ends the test there
// instead of dereferencing null.
const PropertyInfo& prop(std::string_view path)
{
    const PropertyInfo* p = comPortKind().find(path);
    if (!p)
        throw std::logic_error("no property " + std::string(path));
    return *p;
}

// The getter gives the typed form, and the property's type turns it back into the form a
// description uses. Events, for example, is held as one integer and comes out as a set of names,
// so it can be compared with the table directly.
Value valueOf(const Component& c, std::string_view path)
{
    const PropertyInfo& p = prop(path);
    return p.type->write(p.get(c));
}

// The reverse of valueOf: the type reads the description's value into its typed form, and only
// that form reaches the setter.
void write(Component& c, std::string_view path, const Value& v)
{
    const PropertyInfo& p = prop(path);
    const auto typed = p.type->read(v);
    // A fatal assertion returns from this helper only, not from the calling test. The setter is
    // skipped and the caller runs on to its own comparisons.
    ASSERT_TRUE(typed) << path;
    p.set(c, *typed);
}

// Made without an owner, so the returned pointer alone keeps the port alive. A port loaded from a
// panel has the form as its owner instead.
std::unique_ptr<Component> freshPort() { return comPortKind().make(nullptr); }

// Every property path of the kind except the design position, which is the
// one thing the panels' ports differ in.
std::vector<std::string> comparedPaths()
{
    // Connected and the event bindings stay in the list although settings() has no rows for them,
    // so a stray change to either is noticed too.
    std::vector<std::string> out;
    for (const auto& p : comPortKind().properties)
        if (p.path != "Left" && p.path != "Top")
            out.push_back(p.path);
    return out;
}

TEST(ComPortKind, TablesCoverEveryPropertyOfTheKind)
{
    // These three have no row in settings(): Connected is tested on its own, and the design
    // position differs between panels.
    std::set<std::string> expected{"Connected", "Left", "Top"};
    for (const auto& s : settings())
        expected.insert(s.path);
    for (const char* e : comPortEventNames)
        expected.insert(e);
    std::set<std::string> actual;
    for (const auto& p : comPortKind().properties) {
        // A set would silently swallow a second declaration of the same path, so the result of the
        // insertion is checked as well.
        EXPECT_TRUE(actual.insert(p.path).second) << "declared twice: " << p.path;
        EXPECT_FALSE(p.readOnly()) << p.path;
    }
    EXPECT_EQ(actual, expected);
    // The custom rate can be read from the port object through customBaudRate(), but has no path.
    // A description that names it fails to load, as the last malformed case shows.
    EXPECT_EQ(comPortKind().find("CustomBaudRate"), nullptr) << "not a form property";
    EXPECT_EQ(comPortKind().family, Family::NonVisual);
    // Addresses are compared: the lookup by name must give the same kind object, not an equal
    // copy.
    EXPECT_EQ(findKind("TComPort"), &comPortKind());
}

TEST(ComPortKind, EnumerationMembersStandInTheirOrder)
{
    struct Row {
        const EnumType* type;
        const char* name;
        std::vector<std::string> members;
    };
    const std::vector<Row> rows = {
        {&comtypes::baudRate, "TBaudRate",
         {"brCustom", "br110", "br300", "br600", "br1200", "br2400", "br4800", "br9600", "br14400", "br19200",
          "br38400", "br56000", "br57600", "br115200", "br128000", "br256000"}},
        {&comtypes::dataBits, "TDataBits", {"dbFive", "dbSix", "dbSeven", "dbEight"}},
        {&comtypes::stopBits, "TStopBits", {"sbOneStopBit", "sbOne5StopBits", "sbTwoStopBits"}},
        {&comtypes::parityBits, "TParityBits", {"prNone", "prOdd", "prEven", "prMark", "prSpace"}},
        {&comtypes::dtrFlowControl, "TDTRFlowControl", {"dtrDisable", "dtrEnable", "dtrHandshake"}},
        {&comtypes::rtsFlowControl, "TRTSFlowControl", {"rtsDisable", "rtsEnable", "rtsHandshake", "rtsToggle"}},
        {&comtypes::comEvent, "TComEvent", allTenEvents},
        {&comtypes::storedProp, "TStoredProp",
         {"spBasic", "spFlowControl", "spBuffer", "spTimeouts", "spParity", "spOthers"}},
        {&comtypes::syncMethod, "TSyncMethod", {"smThreadSync", "smWindowSync", "smNone"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.type->name(), r.name);
        // Comparing whole vectors covers the number of members and their order as well as their
        // spelling.
        EXPECT_EQ(std::vector<std::string>(r.type->members().begin(), r.type->members().end()), r.members);
    }
    // The code's own enumerations agree with the names.
    EXPECT_EQ(comtypes::baudRate.ordinal("br9600"), br9600);
    // This and the four checks below take the last name of their rows. If ordinals count by
    // position, a member added or dropped earlier on one side only would shift them.
    EXPECT_EQ(comtypes::baudRate.ordinal("br256000"), br256000);
    EXPECT_EQ(comtypes::rtsFlowControl.ordinal("rtsToggle"), rtsToggle);
    EXPECT_EQ(comtypes::comEvent.ordinal("evRx80Full"), evRx80Full);
    EXPECT_EQ(comtypes::storedProp.ordinal("spOthers"), spOthers);
    EXPECT_EQ(comtypes::syncMethod.ordinal("smNone"), smNone);
    EXPECT_EQ(comtypes::comEvents.name(), "TComEvents");
    EXPECT_EQ(comtypes::storedProps.name(), "TStoredProps");
    // One integer stands for the whole set; allComEvents must come out as all ten names.
    EXPECT_EQ(comtypes::comEvents.write(Typed{std::int64_t{allComEvents}}), set(allTenEvents));
}

TEST(ComPortKind, ConstructionGivesTheSettingsRecord)
{
    auto c = freshPort();
    for (const auto& s : settings()) {
        SCOPED_TRACE(s.path);
        EXPECT_EQ(valueOf(*c, s.path), s.constructed);
        // The registered default is the construction value.
        const PropertyInfo& p = prop(s.path);
        // The default is a callable that may be empty, so this has to stop the test before the
        // next line calls it.
        ASSERT_TRUE(p.defaultValue);
        EXPECT_EQ(p.type->write(p.defaultValue(*c)), s.constructed);
    }
    const auto& port = static_cast<const TComPort&>(*c);
    // Read through the object because no property path leads to it.
    EXPECT_EQ(port.customBaudRate(), 9600);
    EXPECT_FALSE(port.connected());
    EXPECT_EQ(valueOf(*c, "Connected"), id("False"));
    for (const char* e : comPortEventNames)
        EXPECT_EQ(prop(e).get(*c), Typed{std::int64_t{0}}) << e << " is unbound";
    // Four distinct groups, one per port.
    auto other = freshPort();
    // Different addresses show that the ports do not share a Parity group; with a shared one, a
    // write to one port would change the other.
    EXPECT_NE(&port.parity(), &static_cast<const TComPort&>(*other).parity());
    // The two groups have different types, so their addresses are cast to a common pointer type
    // before they are compared.
    EXPECT_NE(static_cast<const void*>(&port.flowControl()), static_cast<const void*>(&port.timeouts()));
}

TEST(ComPortKind, WriteStoresOnlyItsOwnSetting)
{
    for (const auto& s : settings()) {
        SCOPED_TRACE(s.path);
        // A new pair for each setting, so a value written in one round cannot hide or cause a
        // difference in the next.
        auto c = freshPort();
        const auto reference = freshPort();
        // Restating the current value changes nothing.
        write(*c, s.path, s.constructed);
        for (const auto& path : comparedPaths())
            EXPECT_EQ(valueOf(*c, path), valueOf(*reference, path)) << path;
        // A different value is stored in that setting and no other.
        write(*c, s.path, s.other);
        EXPECT_EQ(valueOf(*c, s.path), s.other);
        for (const auto& path : comparedPaths())
            if (path != s.path) {
                // For Parity.Bits, for example, this also compares Parity.Check and the other
                // members of the same group, where a setter that replaced the whole group would
                // show.
                EXPECT_EQ(valueOf(*c, path), valueOf(*reference, path)) << path;
            }
        EXPECT_FALSE(static_cast<const TComPort&>(*c).connected());
    }
}

TEST(ComPortKind, OpeningIsRefusedAndThePortStaysClosed)
{
    auto c = freshPort();
    auto& port = static_cast<TComPort&>(*c);
    port.setConnected(false);  // closing a closed port is nothing
    try {
        port.setConnected(true);
        // Reached only if the call above returns; the expected refusal jumps straight to the
        // handler.
        FAIL() << "opening must be refused";
    } catch (const Failure& f) {
        EXPECT_EQ(f.kind(), "ENotSupported");
        EXPECT_EQ(f.message(), "Opening a serial port is not supported in this build");
    }
    // The refusal must leave the state alone: a setter that recorded True before throwing would be
    // caught here.
    EXPECT_FALSE(port.connected());
}

class SerialPanelPort : public ::testing::TestWithParam<const char*> {
protected:
    // Reads the panel afresh and returns it by value, so a test can alter its copy without
    // affecting another test or case.
    Node description() const { return serial_test::readPanel(GetParam()); }
    // The reference points into root, so root has to outlive it and must not be rearranged while
    // it is in use.
    Node& portNode(Node& root) const
    {
        Node* n = serial_test::findNode(root, "ComPort1");
        if (!n)
            throw std::logic_error("no ComPort1");
        return *n;
    }
    PanelMetrics metrics;
};

TEST_P(SerialPanelPort, StoresExactlyTheStoredSettingsInOrder)
{
    Node root = description();
    const Node& port = portNode(root);
    EXPECT_EQ(port.kind, "TComPort");
    std::vector<std::string> paths;
    for (const auto& a : port.assignments)
        paths.push_back(a.path);
    // A copy, because the shared list is constant and lacks the design position, which both panels
    // store last.
    std::vector<std::string> expected = storedOrder;
    expected.push_back("Left");
    expected.push_back("Top");
    EXPECT_EQ(paths, expected);
    // Every stored value restates the construction value.
    for (const auto& a : port.assignments)
        for (const auto& s : settings()) {
            // Left and Top match no row, so they pass through unchecked here;
            // LoadedPortEqualsAFreshOne checks their values.
            if (a.path == s.path) {
                EXPECT_EQ(a.value, s.constructed) << a.path;
            }
        }
}

TEST_P(SerialPanelPort, LoadedPortEqualsAFreshOne)
{
    auto form = serial_test::build(description(), metrics);
    // The cast gives null both when the component is absent and when it is of another class, so
    // one assertion covers both.
    auto* loaded = dynamic_cast<TComPort*>(form->findComponent("ComPort1"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->owner(), form.get());
    const auto fresh = freshPort();
    for (const auto& path : comparedPaths())
        EXPECT_EQ(valueOf(*loaded, path), valueOf(*fresh, path)) << path;
    EXPECT_EQ(loaded->customBaudRate(), 9600);
    // Building succeeded, so the end of loading never reached the refusing
    // open: the port is closed.
    EXPECT_FALSE(loaded->connected());

    // The parameter is a C string; without the conversion, == would compare addresses instead of
    // text.
    const bool appliance = std::string(GetParam()) == "appliance_panel";
    EXPECT_EQ(loaded->designLeft(), appliance ? 200 : 240);
    EXPECT_EQ(loaded->designTop(), appliance ? 248 : 88);
}

TEST_P(SerialPanelPort, ConnectedReadTrueOpensAtTheEndOfLoading)
{
    Node root = description();
    serial_test::store(portNode(root), "Connected", id("True"));
    const SourcePlace stored{"panel.form", 99, 5};
    // Relies on the assignment just stored being the last one. The made-up place is then
    // recognisable in the failure.
    portNode(root).assignments.back().place = stored;
    try {
        serial_test::build(root, metrics);
        FAIL() << "the end of loading must try to open";
    } catch (const Failure& f) {
        EXPECT_EQ(f.kind(), "ENotSupported");
        EXPECT_EQ(f.message(), "Opening a serial port is not supported in this build");
        // Refused at the place of the value that asked for it.
        EXPECT_EQ(f.place().file, stored.file);
        EXPECT_EQ(f.place().line, stored.line);
        EXPECT_EQ(f.place().column, stored.column);
    }
    // Read True and then False: the last value read decides.
    serial_test::store(portNode(root), "Connected", id("False"));
    // True goes to the front, so it is read before the False. Had reading it opened the port at
    // once, the build would throw; instead only the final value counts when loading ends.
    portNode(root).assignments.insert(portNode(root).assignments.begin(), {"Connected", id("True"), {}});
    auto form = serial_test::build(root, metrics);
    EXPECT_FALSE(static_cast<TComPort*>(form->findComponent("ComPort1"))->connected());
}

TEST_P(SerialPanelPort, MalformedSettingIsReportedWithItsPath)
{
    struct Case {
        const char* path;
        Value value;
        const char* message;
    };
    // The cases cover unknown names, a value of the wrong sort, a member of another enumeration, a
    // number out of range (256), a value given to a whole group, and bad paths. Parity.Nope fails
    // as a missing property because Parity is a group, while Port.Name fails as a path because
    // Port has no parts.
    const std::vector<Case> cases = {
        {"Events", set({"evRxChar", "evNope"}), "Error reading ComPort1.Events: Invalid property value"},
        {"BaudRate", id("br9601"), "Error reading ComPort1.BaudRate: Invalid property value"},
        {"BaudRate", num(9600), "Error reading ComPort1.BaudRate: Invalid property value"},
        {"StoredProps", set({"spAll"}), "Error reading ComPort1.StoredProps: Invalid property value"},
        {"FlowControl.ControlRTS", id("dtrDisable"),
         "Error reading ComPort1.FlowControl.ControlRTS: Invalid property value"},
        {"Parity.ReplaceChar", num(256), "Error reading ComPort1.Parity.ReplaceChar: Invalid property value"},
        {"Port", num(1), "Error reading ComPort1.Port: Invalid property value"},
        {"OnRxChar", id("ComPort1RxChar"), "Error reading ComPort1.OnRxChar: Invalid property value"},
        {"Parity", id("prNone"), "Error reading ComPort1.Parity: Invalid property value"},
        {"Parity.Nope", id("False"), "Error reading ComPort1.Parity.Nope: Property Nope does not exist"},
        {"Port.Name", str("COM1"), "Error reading ComPort1.Port.Name: Invalid property path"},
        {"CustomBaudRate", num(9600),
         "Error reading ComPort1.CustomBaudRate: Property CustomBaudRate does not exist"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        // Each case spoils a new description, so the error reported can only come from that case's
        // value.
        Node root = description();
        serial_test::store(portNode(root), k.path, k.value);
        try {
            serial_test::build(root, metrics);
            // Unlike FAIL, this does not return, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const Failure& f) {
            EXPECT_EQ(f.kind(), "EReadError");
            EXPECT_EQ(f.message(), k.message);
        }
    }
}

// Each test of the fixture runs once per name. A further panel would also need its own design
// position in LoadedPortEqualsAFreshOne, which treats every name but appliance_panel as the
// visitor panel.
INSTANTIATE_TEST_SUITE_P(BothPanels, SerialPanelPort, ::testing::Values("appliance_panel", "visitor_panel"));

}  // namespace
}  // namespace panel
