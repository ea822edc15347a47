// The serial port object of the two serial panels. It carries the serial
// port settings (the device name and every parameter of the line) and is
// only ever configured: it is built closed with the main window, takes its
// settings from the form description and is destroyed with the window. No
// device is looked for or touched and no thread is started.
#pragma once

#include "core/component.h"
#include "core/enumeration.h"

#include <memory>
#include <string>

namespace panel {

// Line speed; brN is N bit/s, brCustom takes CustomBaudRate.
#define PANEL_BAUD_RATES(X)                                                                    \
    X(brCustom) X(br110) X(br300) X(br600) X(br1200) X(br2400) X(br4800) X(br9600) X(br14400) \
    X(br19200) X(br38400) X(br56000) X(br57600) X(br115200) X(br128000) X(br256000)
enum TBaudRate : int { PANEL_BAUD_RATES(PANEL_ENUMERATOR) };
#define PANEL_DATA_BITS(X) X(dbFive) X(dbSix) X(dbSeven) X(dbEight)
enum TDataBits : int { PANEL_DATA_BITS(PANEL_ENUMERATOR) };
#define PANEL_STOP_BITS(X) X(sbOneStopBit) X(sbOne5StopBits) X(sbTwoStopBits)
enum TStopBits : int { PANEL_STOP_BITS(PANEL_ENUMERATOR) };
#define PANEL_PARITY_BITS(X) X(prNone) X(prOdd) X(prEven) X(prMark) X(prSpace)
enum TParityBits : int { PANEL_PARITY_BITS(PANEL_ENUMERATOR) };
#define PANEL_DTR_FLOW_CONTROLS(X) X(dtrDisable) X(dtrEnable) X(dtrHandshake)
enum TDTRFlowControl : int { PANEL_DTR_FLOW_CONTROLS(PANEL_ENUMERATOR) };
#define PANEL_RTS_FLOW_CONTROLS(X) X(rtsDisable) X(rtsEnable) X(rtsHandshake) X(rtsToggle)
enum TRTSFlowControl : int { PANEL_RTS_FLOW_CONTROLS(PANEL_ENUMERATOR) };
#define PANEL_COM_EVENTS(X) \
    X(evRxChar) X(evTxEmpty) X(evRxFlag) X(evRing) X(evBreak) X(evCTS) X(evDSR) X(evError) X(evRLSD) X(evRx80Full)
enum TComEvent : int { PANEL_COM_EVENTS(PANEL_ENUMERATOR) };
#define PANEL_STORED_PROPS(X) X(spBasic) X(spFlowControl) X(spBuffer) X(spTimeouts) X(spParity) X(spOthers)
enum TStoredProp : int { PANEL_STORED_PROPS(PANEL_ENUMERATOR) };
#define PANEL_SYNC_METHODS(X) X(smThreadSync) X(smWindowSync) X(smNone)
enum TSyncMethod : int { PANEL_SYNC_METHODS(PANEL_ENUMERATOR) };

// Sets are bit masks: member n is bit n.
using TComEvents = int;
using TStoredProps = int;
constexpr int setBit(int member) { return 1 << member; }
inline constexpr TComEvents allComEvents = (1 << (evRx80Full + 1)) - 1;

// The value types as a description names them, members in ordinal order.
namespace comtypes {
extern const EnumType baudRate;        // TBaudRate
extern const EnumType dataBits;        // TDataBits
extern const EnumType stopBits;        // TStopBits
extern const EnumType parityBits;      // TParityBits
extern const EnumType dtrFlowControl;  // TDTRFlowControl
extern const EnumType rtsFlowControl;  // TRTSFlowControl
extern const EnumType comEvent;        // TComEvent
extern const SetType comEvents;        // TComEvents
extern const EnumType storedProp;      // TStoredProp
extern const SetType storedProps;      // TStoredProps
extern const EnumType syncMethod;      // TSyncMethod
}  // namespace comtypes

// The setting groups. Each is an object of its own, created with its port
// and freed with it. A port that is never open has nothing to apply a
// setting to, so every setter only stores (an equal value thus changes
// nothing).

class TComParity {
public:
    TParityBits bits() const { return bits_; }
    void setBits(TParityBits v) { bits_ = v; }
    bool check() const { return check_; }
    void setCheck(bool v) { check_ = v; }
    bool replace() const { return replace_; }
    void setReplace(bool v) { replace_ = v; }
    // Takes effect only with Check and Replace both on.
    int replaceChar() const { return replaceChar_; }
    void setReplaceChar(int v) { replaceChar_ = v; }

private:
    TParityBits bits_ = prNone;
    bool check_ = false;
    bool replace_ = false;
    int replaceChar_ = 0;
};

class TComFlowControl {
public:
    bool outCTSFlow() const { return outCTSFlow_; }
    void setOutCTSFlow(bool v) { outCTSFlow_ = v; }
    bool outDSRFlow() const { return outDSRFlow_; }
    void setOutDSRFlow(bool v) { outDSRFlow_ = v; }
    TDTRFlowControl controlDTR() const { return controlDTR_; }
    void setControlDTR(TDTRFlowControl v) { controlDTR_ = v; }
    TRTSFlowControl controlRTS() const { return controlRTS_; }
    void setControlRTS(TRTSFlowControl v) { controlRTS_ = v; }
    bool xonXoffOut() const { return xonXoffOut_; }
    void setXonXoffOut(bool v) { xonXoffOut_ = v; }
    bool xonXoffIn() const { return xonXoffIn_; }
    void setXonXoffIn(bool v) { xonXoffIn_ = v; }
    bool dsrSensitivity() const { return dsrSensitivity_; }
    void setDSRSensitivity(bool v) { dsrSensitivity_ = v; }
    bool txContinueOnXoff() const { return txContinueOnXoff_; }
    void setTxContinueOnXoff(bool v) { txContinueOnXoff_ = v; }
    int xonChar() const { return xonChar_; }
    void setXonChar(int v) { xonChar_ = v; }
    int xoffChar() const { return xoffChar_; }
    void setXoffChar(int v) { xoffChar_ = v; }

private:
    bool outCTSFlow_ = false;
    bool outDSRFlow_ = false;
    TDTRFlowControl controlDTR_ = dtrDisable;
    TRTSFlowControl controlRTS_ = rtsDisable;
    bool xonXoffOut_ = false;
    bool xonXoffIn_ = false;
    bool dsrSensitivity_ = false;
    bool txContinueOnXoff_ = false;
    int xonChar_ = 17;   // DC1
    int xoffChar_ = 19;  // DC3
};

// Milliseconds. ReadInterval -1 with both read totals 0 makes a read return
// at once with what has arrived; a write of n bytes is given
// WriteTotalMultiplier * n + WriteTotalConstant.
class TComTimeouts {
public:
    int readInterval() const { return readInterval_; }
    void setReadInterval(int v) { readInterval_ = v; }
    int readTotalMultiplier() const { return readTotalMultiplier_; }
    void setReadTotalMultiplier(int v) { readTotalMultiplier_ = v; }
    int readTotalConstant() const { return readTotalConstant_; }
    void setReadTotalConstant(int v) { readTotalConstant_ = v; }
    int writeTotalMultiplier() const { return writeTotalMultiplier_; }
    void setWriteTotalMultiplier(int v) { writeTotalMultiplier_ = v; }
    int writeTotalConstant() const { return writeTotalConstant_; }
    void setWriteTotalConstant(int v) { writeTotalConstant_ = v; }

private:
    int readInterval_ = -1;
    int readTotalMultiplier_ = 0;
    int readTotalConstant_ = 0;
    int writeTotalMultiplier_ = 100;
    int writeTotalConstant_ = 1000;
};

// Queue sizes in bytes, requested when opening.
class TComBuffer {
public:
    int inputSize() const { return inputSize_; }
    void setInputSize(int v) { inputSize_ = v; }
    int outputSize() const { return outputSize_; }
    void setOutputSize(int v) { outputSize_ = v; }

private:
    int inputSize_ = 1024;
    int outputSize_ = 1024;
};

// The settings record and its lifecycle. Construction gives every setting
// its value and leaves the port closed with no device handle.
class TCustomComPort : public Component {
public:
    explicit TCustomComPort(Form* owner);
    ~TCustomComPort() override;

    const std::string& port() const { return port_; }
    void setPort(const std::string& v) { port_ = v; }
    TBaudRate baudRate() const { return baudRate_; }
    void setBaudRate(TBaudRate v) { baudRate_ = v; }
    // Used only with brCustom; not a setting that a description can store.
    int customBaudRate() const { return customBaudRate_; }
    void setCustomBaudRate(int v) { customBaudRate_ = v; }
    TDataBits dataBits() const { return dataBits_; }
    void setDataBits(TDataBits v) { dataBits_ = v; }
    TStopBits stopBits() const { return stopBits_; }
    void setStopBits(TStopBits v) { stopBits_ = v; }
    TComEvents events() const { return events_; }
    void setEvents(TComEvents v) { events_ = v; }
    int eventChar() const { return eventChar_; }
    void setEventChar(int v) { eventChar_ = v; }
    bool discardNull() const { return discardNull_; }
    void setDiscardNull(bool v) { discardNull_ = v; }
    TSyncMethod syncMethod() const { return syncMethod_; }
    void setSyncMethod(TSyncMethod v) { syncMethod_ = v; }
    bool triggersOnRxChar() const { return triggersOnRxChar_; }
    void setTriggersOnRxChar(bool v) { triggersOnRxChar_ = v; }
    // Groups that the object's own save and load would cover; nothing here
    // saves or loads.
    TStoredProps storedProps() const { return storedProps_; }
    void setStoredProps(TStoredProps v) { storedProps_ = v; }

    TComParity& parity() { return *parity_; }
    const TComParity& parity() const { return *parity_; }
    TComFlowControl& flowControl() { return *flowControl_; }
    const TComFlowControl& flowControl() const { return *flowControl_; }
    TComTimeouts& timeouts() { return *timeouts_; }
    const TComTimeouts& timeouts() const { return *timeouts_; }
    TComBuffer& buffer() { return *buffer_; }
    const TComBuffer& buffer() const { return *buffer_; }

    // True only while the port is open; this build never opens one, so it
    // is False from construction to destruction.
    bool connected() const { return false; }
    // While the description is read, only remembers the value for the end
    // of loading; afterwards True opens and False closes.
    void setConnected(bool v);
    // Opening would claim the device named by Port. This build has no
    // device access, so it refuses (failures::portOpenUnsupported) and the
    // port stays closed. Neither panel ever gets here: neither stores
    // Connected.
    void open();
    // Closing a closed port does nothing.
    void close() {}

    // End of loading: opens the port only when Connected was read as True;
    // the refusal carries the place of that value.
    void loaded() override;

    // Where the component stood on the design surface; no effect at run time.
    int designLeft() const { return designLeft_; }
    void setDesignLeft(int v) { designLeft_ = v; }
    int designTop() const { return designTop_; }
    void setDesignTop(int v) { designTop_ = v; }

private:
    std::string port_ = "COM1";
    TBaudRate baudRate_ = br9600;
    int customBaudRate_ = 9600;
    TDataBits dataBits_ = dbEight;
    TStopBits stopBits_ = sbOneStopBit;
    TComEvents events_ = allComEvents;
    int eventChar_ = 0;
    bool discardNull_ = false;
    TSyncMethod syncMethod_ = smThreadSync;
    bool triggersOnRxChar_ = true;
    TStoredProps storedProps_ = setBit(spBasic);
    std::unique_ptr<TComParity> parity_;
    std::unique_ptr<TComFlowControl> flowControl_;
    std::unique_ptr<TComTimeouts> timeouts_;
    std::unique_ptr<TComBuffer> buffer_;
    // Connected read as True while loading: where it was read.
    std::unique_ptr<SourcePlace> connectPlace_;
    int designLeft_ = 0;
    int designTop_ = 0;
};

// The published kind that the descriptions name; it adds nothing.
class TComPort : public TCustomComPort {
public:
    using TCustomComPort::TCustomComPort;
};

// The event slots of the kind, in declaration order. None is ever bound.
inline constexpr const char* comPortEventNames[] = {
    "OnAfterOpen", "OnAfterClose", "OnBeforeOpen", "OnBeforeClose", "OnRxChar",    "OnRxBuf",
    "OnTxEmpty",   "OnBreak",      "OnRing",       "OnCTSChange",   "OnDSRChange", "OnRLSDChange",
    "OnRxFlag",    "OnError",      "OnRx80Full",   "OnException",
};

}  // namespace panel
