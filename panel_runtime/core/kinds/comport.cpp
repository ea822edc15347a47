/*
 * Describes a serial port component to the description reader and holds back its opening until the
 * whole description has been read. The kind table maps each stored name to a getter and a setter,
 * on the port itself or on one of the four setting groups it owns. Setting Connected while loading
 * only records where that was asked; loaded() then calls open(), and a failure is reported at the
 * recorded place. Once loading is over, the same setter acts at once. No port is ever opened here:
 * open() either finds the port connected or throws.
 */
#include "core/kinds/comport.h"

#include "core/failure.h"
#include "core/kinds/kinds.h"

namespace panel {

namespace comtypes {
// These tables are built from the same kind of macro lists as the enumerations in form.h, so names
// keep the order of the list. They are namespace-scope objects, initialised from top to bottom
// when the program starts.
const EnumType baudRate("TBaudRate", {PANEL_BAUD_RATES(PANEL_ENUM_NAME)});
const EnumType dataBits("TDataBits", {PANEL_DATA_BITS(PANEL_ENUM_NAME)});
const EnumType stopBits("TStopBits", {PANEL_STOP_BITS(PANEL_ENUM_NAME)});
const EnumType parityBits("TParityBits", {PANEL_PARITY_BITS(PANEL_ENUM_NAME)});
const EnumType dtrFlowControl("TDTRFlowControl", {PANEL_DTR_FLOW_CONTROLS(PANEL_ENUM_NAME)});
const EnumType rtsFlowControl("TRTSFlowControl", {PANEL_RTS_FLOW_CONTROLS(PANEL_ENUM_NAME)});
const EnumType comEvent("TComEvent", {PANEL_COM_EVENTS(PANEL_ENUM_NAME)});
// Built from comEvent, so it has to stay below it: moved above, it would be handed an object not
// yet constructed. The same holds for storedProps and storedProp.
const SetType comEvents("TComEvents", comEvent);
const EnumType storedProp("TStoredProp", {PANEL_STORED_PROPS(PANEL_ENUM_NAME)});
const SetType storedProps("TStoredProps", storedProp);
const EnumType syncMethod("TSyncMethod", {PANEL_SYNC_METHODS(PANEL_ENUM_NAME)});
}  // namespace comtypes

// All four groups are created here, before any property can be set, because the dotted properties
// in the kind table reach their values through them.
TCustomComPort::TCustomComPort(Form* owner)
    : Component(owner),
      parity_(std::make_unique<TComParity>()),
      flowControl_(std::make_unique<TComFlowControl>()),
      timeouts_(std::make_unique<TComTimeouts>()),
      buffer_(std::make_unique<TComBuffer>())
{
}

// The body runs before any member is destroyed, so close() still finds the setting groups in
// place.
TCustomComPort::~TCustomComPort()
{
    // Only an open port is closed first; the groups go with their port.
    if (connected())
        close();
}

void TCustomComPort::setConnected(bool v)
{
    // Nothing is opened in this branch, so settings that the description gives after Connected are
    // in place by the time loaded() acts.
    if (loading()) {
        // The last value read decides.
        connectPlace_.reset();
        // Keeps a copy of the place of the assignment being read, or the component's own place
        // when there is none. A non-null connectPlace_ is also the request itself: True followed
        // by False leaves it null and nothing is opened, while True given twice keeps the second
        // place.
        if (v)
            connectPlace_ = std::make_unique<SourcePlace>(assignmentInProgress() ? *assignmentInProgress() : place);
        return;
    }
    // After loading, a failure from open() goes straight to the caller; no place is added to it
    // here.
    if (v)
        open();
    else
        close();
}

void TCustomComPort::open()
{
    // Opening a connected port does nothing, so repeating the call is harmless.
    if (connected())
        return;
    throw failures::portOpenUnsupported();
}

void TCustomComPort::loaded()
{
    // Null when Connected was not given, or was last given as False.
    if (!connectPlace_)
        return;
    // The place must be added here, since open() does not know which assignment asked for it and
    // the reading of that assignment is already over.
    try {
        open();
    } catch (Failure& f) {
        f.setPlace(*connectPlace_);
        // Rethrows the same object, so the place just set goes with it and a type derived from
        // Failure is not cut down to its base.
        throw;
    }
}

namespace {
using P = TCustomComPort;
using Parity = TComParity;
using Flow = TComFlowControl;
using Timeouts = TComTimeouts;
using Buffer = TComBuffer;
}  // namespace

// Returns the same object on every call, so a kind can be recognised by its address, as asButton
// does for buttons.
const KindInfo& comPortKind()
{
    // Built on the first call rather than at program start, so the table does not depend on the
    // order in which the type objects of different files are initialised.
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TComPort";
        k.family = Family::NonVisual;
        // The caller receives ownership of the new port; the lambda does not itself hand it to the
        // form.
        k.create = [](Form* owner) { return std::make_unique<TComPort>(owner); };
        // A subProperty takes one accessor more than a property: it fetches the group, and the
        // getter and setter then work on that group. Set-valued entries use a bit mask, hence
        // setBit(spBasic) rather than the plain enumerator. This assignment replaces the whole
        // list, so the event slots can be appended only after it.
        k.properties = {
            property("Port", types::string, fixed(std::string("COM1")), &P::port, &P::setPort),
            property("BaudRate", comtypes::baudRate, fixed(br9600), &P::baudRate, &P::setBaudRate),
            property("DataBits", comtypes::dataBits, fixed(dbEight), &P::dataBits, &P::setDataBits),
            property("StopBits", comtypes::stopBits, fixed(sbOneStopBit), &P::stopBits, &P::setStopBits),
            subProperty("Parity.Bits", comtypes::parityBits, fixed(prNone), &P::parity, &Parity::bits, &Parity::setBits),
            subProperty("Parity.Check", types::boolean, fixed(0), &P::parity, &Parity::check, &Parity::setCheck),
            subProperty("Parity.Replace", types::boolean, fixed(0), &P::parity, &Parity::replace, &Parity::setReplace),
            subProperty("Parity.ReplaceChar", types::character, fixed(0), &P::parity, &Parity::replaceChar,
                        &Parity::setReplaceChar),
            subProperty("FlowControl.OutCTSFlow", types::boolean, fixed(0), &P::flowControl, &Flow::outCTSFlow,
                        &Flow::setOutCTSFlow),
            subProperty("FlowControl.OutDSRFlow", types::boolean, fixed(0), &P::flowControl, &Flow::outDSRFlow,
                        &Flow::setOutDSRFlow),
            subProperty("FlowControl.ControlDTR", comtypes::dtrFlowControl, fixed(dtrDisable), &P::flowControl,
                        &Flow::controlDTR, &Flow::setControlDTR),
            subProperty("FlowControl.ControlRTS", comtypes::rtsFlowControl, fixed(rtsDisable), &P::flowControl,
                        &Flow::controlRTS, &Flow::setControlRTS),
            subProperty("FlowControl.XonXoffOut", types::boolean, fixed(0), &P::flowControl, &Flow::xonXoffOut,
                        &Flow::setXonXoffOut),
            subProperty("FlowControl.XonXoffIn", types::boolean, fixed(0), &P::flowControl, &Flow::xonXoffIn,
                        &Flow::setXonXoffIn),
            subProperty("FlowControl.DSRSensitivity", types::boolean, fixed(0), &P::flowControl, &Flow::dsrSensitivity,
                        &Flow::setDSRSensitivity),
            subProperty("FlowControl.TxContinueOnXoff", types::boolean, fixed(0), &P::flowControl,
                        &Flow::txContinueOnXoff, &Flow::setTxContinueOnXoff),
            subProperty("FlowControl.XonChar", types::character, fixed(17), &P::flowControl, &Flow::xonChar,
                        &Flow::setXonChar),
            subProperty("FlowControl.XoffChar", types::character, fixed(19), &P::flowControl, &Flow::xoffChar,
                        &Flow::setXoffChar),
            property("Events", comtypes::comEvents, fixed(allComEvents), &P::events, &P::setEvents),
            property("EventChar", types::character, fixed(0), &P::eventChar, &P::setEventChar),
            property("DiscardNull", types::boolean, fixed(0), &P::discardNull, &P::setDiscardNull),
            property("SyncMethod", comtypes::syncMethod, fixed(smThreadSync), &P::syncMethod, &P::setSyncMethod),
            property("TriggersOnRxChar", types::boolean, fixed(1), &P::triggersOnRxChar, &P::setTriggersOnRxChar),
            property("StoredProps", comtypes::storedProps, fixed(setBit(spBasic)), &P::storedProps, &P::setStoredProps),
            subProperty("Buffer.InputSize", types::integer, fixed(1024), &P::buffer, &Buffer::inputSize,
                        &Buffer::setInputSize),
            subProperty("Buffer.OutputSize", types::integer, fixed(1024), &P::buffer, &Buffer::outputSize,
                        &Buffer::setOutputSize),
            subProperty("Timeouts.ReadInterval", types::integer, fixed(-1), &P::timeouts, &Timeouts::readInterval,
                        &Timeouts::setReadInterval),
            subProperty("Timeouts.ReadTotalMultiplier", types::integer, fixed(0), &P::timeouts,
                        &Timeouts::readTotalMultiplier, &Timeouts::setReadTotalMultiplier),
            subProperty("Timeouts.ReadTotalConstant", types::integer, fixed(0), &P::timeouts,
                        &Timeouts::readTotalConstant, &Timeouts::setReadTotalConstant),
            subProperty("Timeouts.WriteTotalMultiplier", types::integer, fixed(100), &P::timeouts,
                        &Timeouts::writeTotalMultiplier, &Timeouts::setWriteTotalMultiplier),
            subProperty("Timeouts.WriteTotalConstant", types::integer, fixed(1000), &P::timeouts,
                        &Timeouts::writeTotalConstant, &Timeouts::setWriteTotalConstant),
            property("Connected", types::boolean, fixed(0), &P::connected, &P::setConnected),
            property("Left", types::integer, fixed(0), &P::designLeft, &P::setDesignLeft),
            property("Top", types::integer, fixed(0), &P::designTop, &P::setDesignTop),
        };
        // The event slots: present, never bound.
        for (const char* name : comPortEventNames)
            k.properties.push_back(eventSlot(name));
        return k;
    }();
    return kind;
}

}  // namespace panel
