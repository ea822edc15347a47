#include "comport.h"

#include "../failure.h"
#include "kinds.h"

namespace panel {

namespace comtypes {
const EnumType baudRate("TBaudRate", {"brCustom", "br110", "br300", "br600", "br1200", "br2400", "br4800", "br9600",
                                      "br14400", "br19200", "br38400", "br56000", "br57600", "br115200", "br128000",
                                      "br256000"});
const EnumType dataBits("TDataBits", {"dbFive", "dbSix", "dbSeven", "dbEight"});
const EnumType stopBits("TStopBits", {"sbOneStopBit", "sbOne5StopBits", "sbTwoStopBits"});
const EnumType parityBits("TParityBits", {"prNone", "prOdd", "prEven", "prMark", "prSpace"});
const EnumType dtrFlowControl("TDTRFlowControl", {"dtrDisable", "dtrEnable", "dtrHandshake"});
const EnumType rtsFlowControl("TRTSFlowControl", {"rtsDisable", "rtsEnable", "rtsHandshake", "rtsToggle"});
const EnumType comEvent("TComEvent", {"evRxChar", "evTxEmpty", "evRxFlag", "evRing", "evBreak", "evCTS", "evDSR",
                                      "evError", "evRLSD", "evRx80Full"});
const SetType comEvents("TComEvents", comEvent);
const EnumType storedProp("TStoredProp", {"spBasic", "spFlowControl", "spBuffer", "spTimeouts", "spParity", "spOthers"});
const SetType storedProps("TStoredProps", storedProp);
const EnumType syncMethod("TSyncMethod", {"smThreadSync", "smWindowSync", "smNone"});
}  // namespace comtypes

TCustomComPort::TCustomComPort(Form* owner)
    : Component(owner),
      parity_(std::make_unique<TComParity>()),
      flowControl_(std::make_unique<TComFlowControl>()),
      timeouts_(std::make_unique<TComTimeouts>()),
      buffer_(std::make_unique<TComBuffer>())
{
}

TCustomComPort::~TCustomComPort()
{
    // Only an open port is closed first; the groups go with their port.
    if (connected())
        close();
}

void TCustomComPort::setConnected(bool v)
{
    if (loading()) {
        connectWhenLoaded_ = v;
        return;
    }
    if (v)
        open();
    else
        close();
}

void TCustomComPort::open()
{
    if (connected())
        return;
    throw Failure("ENotSupported", text::portOpenUnsupported);
}

void TCustomComPort::loaded()
{
    if (connectWhenLoaded_)
        open();
}

namespace {

// The way from a port to one of its setting groups.
template <class G>
struct Group;
template <>
struct Group<TComParity> {
    static TComParity& of(TCustomComPort& p) { return p.parity(); }
    static const TComParity& of(const TCustomComPort& p) { return p.parity(); }
};
template <>
struct Group<TComFlowControl> {
    static TComFlowControl& of(TCustomComPort& p) { return p.flowControl(); }
    static const TComFlowControl& of(const TCustomComPort& p) { return p.flowControl(); }
};
template <>
struct Group<TComTimeouts> {
    static TComTimeouts& of(TCustomComPort& p) { return p.timeouts(); }
    static const TComTimeouts& of(const TCustomComPort& p) { return p.timeouts(); }
};
template <>
struct Group<TComBuffer> {
    static TComBuffer& of(TCustomComPort& p) { return p.buffer(); }
    static const TComBuffer& of(const TCustomComPort& p) { return p.buffer(); }
};

// A setting inside a group, named by its dotted path ("Parity.Bits").
template <class G, class V>
PropertyInfo groupProperty(std::string path, const PropertyType& type, std::int64_t def, V (G::*getter)() const,
                           void (G::*setter)(V))
{
    PropertyInfo p;
    p.path = std::move(path);
    p.type = &type;
    p.defaultValue = fixed(def);
    p.get = [getter](const Component& c) -> Typed {
        return Typed{static_cast<std::int64_t>((Group<G>::of(static_cast<const TCustomComPort&>(c)).*getter)())};
    };
    p.set = [setter](Component& c, const Typed& t) {
        (Group<G>::of(static_cast<TCustomComPort&>(c)).*setter)(static_cast<V>(std::get<std::int64_t>(t)));
    };
    return p;
}

// An event slot: present, never bound. No stored value can bind one (the
// handler type refuses them all), so taking a value leaves it unbound.
PropertyInfo eventSlot(const char* name)
{
    return {name, &types::handler, nullptr, [](const Component&) { return Typed{std::int64_t{0}}; },
            [](Component&, const Typed&) {}};
}

using P = TCustomComPort;

}  // namespace

const KindInfo& comPortKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TComPort";
        k.family = Family::NonVisual;
        k.create = [](Form* owner) { return std::make_unique<TComPort>(owner); };
        k.properties = {
            property("Port", types::string, fixed(std::string("COM1")), &P::port, &P::setPort),
            property("BaudRate", comtypes::baudRate, fixed(br9600), &P::baudRate, &P::setBaudRate),
            property("DataBits", comtypes::dataBits, fixed(dbEight), &P::dataBits, &P::setDataBits),
            property("StopBits", comtypes::stopBits, fixed(sbOneStopBit), &P::stopBits, &P::setStopBits),
            groupProperty("Parity.Bits", comtypes::parityBits, prNone, &TComParity::bits, &TComParity::setBits),
            groupProperty("Parity.Check", types::boolean, 0, &TComParity::check, &TComParity::setCheck),
            groupProperty("Parity.Replace", types::boolean, 0, &TComParity::replace, &TComParity::setReplace),
            groupProperty("Parity.ReplaceChar", types::character, 0, &TComParity::replaceChar,
                          &TComParity::setReplaceChar),
            groupProperty("FlowControl.OutCTSFlow", types::boolean, 0, &TComFlowControl::outCTSFlow,
                          &TComFlowControl::setOutCTSFlow),
            groupProperty("FlowControl.OutDSRFlow", types::boolean, 0, &TComFlowControl::outDSRFlow,
                          &TComFlowControl::setOutDSRFlow),
            groupProperty("FlowControl.ControlDTR", comtypes::dtrFlowControl, dtrDisable,
                          &TComFlowControl::controlDTR, &TComFlowControl::setControlDTR),
            groupProperty("FlowControl.ControlRTS", comtypes::rtsFlowControl, rtsDisable,
                          &TComFlowControl::controlRTS, &TComFlowControl::setControlRTS),
            groupProperty("FlowControl.XonXoffOut", types::boolean, 0, &TComFlowControl::xonXoffOut,
                          &TComFlowControl::setXonXoffOut),
            groupProperty("FlowControl.XonXoffIn", types::boolean, 0, &TComFlowControl::xonXoffIn,
                          &TComFlowControl::setXonXoffIn),
            groupProperty("FlowControl.DSRSensitivity", types::boolean, 0, &TComFlowControl::dsrSensitivity,
                          &TComFlowControl::setDSRSensitivity),
            groupProperty("FlowControl.TxContinueOnXoff", types::boolean, 0, &TComFlowControl::txContinueOnXoff,
                          &TComFlowControl::setTxContinueOnXoff),
            groupProperty("FlowControl.XonChar", types::character, 17, &TComFlowControl::xonChar,
                          &TComFlowControl::setXonChar),
            groupProperty("FlowControl.XoffChar", types::character, 19, &TComFlowControl::xoffChar,
                          &TComFlowControl::setXoffChar),
            property("Events", comtypes::comEvents, fixed(allComEvents), &P::events, &P::setEvents),
            property("EventChar", types::character, fixed(0), &P::eventChar, &P::setEventChar),
            property("DiscardNull", types::boolean, fixed(0), &P::discardNull, &P::setDiscardNull),
            property("SyncMethod", comtypes::syncMethod, fixed(smThreadSync), &P::syncMethod, &P::setSyncMethod),
            property("TriggersOnRxChar", types::boolean, fixed(1), &P::triggersOnRxChar, &P::setTriggersOnRxChar),
            property("StoredProps", comtypes::storedProps, fixed(setBit(spBasic)), &P::storedProps, &P::setStoredProps),
            groupProperty("Buffer.InputSize", types::integer, 1024, &TComBuffer::inputSize, &TComBuffer::setInputSize),
            groupProperty("Buffer.OutputSize", types::integer, 1024, &TComBuffer::outputSize,
                          &TComBuffer::setOutputSize),
            groupProperty("Timeouts.ReadInterval", types::integer, -1, &TComTimeouts::readInterval,
                          &TComTimeouts::setReadInterval),
            groupProperty("Timeouts.ReadTotalMultiplier", types::integer, 0, &TComTimeouts::readTotalMultiplier,
                          &TComTimeouts::setReadTotalMultiplier),
            groupProperty("Timeouts.ReadTotalConstant", types::integer, 0, &TComTimeouts::readTotalConstant,
                          &TComTimeouts::setReadTotalConstant),
            groupProperty("Timeouts.WriteTotalMultiplier", types::integer, 100, &TComTimeouts::writeTotalMultiplier,
                          &TComTimeouts::setWriteTotalMultiplier),
            groupProperty("Timeouts.WriteTotalConstant", types::integer, 1000, &TComTimeouts::writeTotalConstant,
                          &TComTimeouts::setWriteTotalConstant),
            property("Connected", types::boolean, fixed(0), &P::connected, &P::setConnected),
            property("Left", types::integer, fixed(0), &P::designLeft, &P::setDesignLeft),
            property("Top", types::integer, fixed(0), &P::designTop, &P::setDesignTop),
        };
        for (const char* name : comPortEventNames)
            k.properties.push_back(eventSlot(name));
        return k;
    }();
    return kind;
}

}  // namespace panel
