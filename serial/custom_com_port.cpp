/*
 * Platform-independent serial port: it keeps the settings, opens and closes a TComDevice, turns
 * settings into device calls, does blocking and asynchronous reads and writes, and delivers device
 * events to its own callbacks and to registered TComLink objects. Open creates the handle and
 * applies buffers, line settings and timeouts. When events_ is not empty, it also starts a
 * TComThread whose batches arrive in DoEvents. Close notifies links and handlers, then stops the
 * thread and the device. deliveryDepth_ marks code running inside a delivery, so a close from a
 * handler parks the thread instead of waiting for it. Device failures become EComPort with the
 * device's error code.
 */
#include "serial/custom_com_port.h"

#include "serial/com_hand_over.h"
#include "serial/com_text.h"
#include "serial/com_thread.h"
#include "serial/store_changed.h"

#include <algorithm>
#include <cstring>

namespace qvr {

namespace {

// The function-local static holds one setup-dialog procedure shared by all ports. It stays empty
// until SetSetupDialog is called, and until then ShowSetupDialog does nothing.
TCustomComPort::TSetupDialogProc& SetupDialogProc() {
    static TCustomComPort::TSetupDialogProc proc;
    return proc;
}

} // namespace

// A null handOver falls back to TComHandOver::Default(), and a null device is replaced by
// CreatePlatformComDevice().
TCustomComPort::TCustomComPort(std::string name, TComHandOver* handOver,
                               std::unique_ptr<TComDevice> device)
    : name_(std::move(name)), handOver_(handOver ? *handOver : TComHandOver::Default()),
      device_(device ? std::move(device) : CreatePlatformComDevice()) {}

// Teardown order is Close with its errors swallowed, then any remaining event thread is stopped
// and parked threads are reaped, then the device is closed if still open, and last the links are
// told.
TCustomComPort::~TCustomComPort() {
    try {
        Close();
    } catch (...) {
        // Closing on destruction must not throw; the device is released below.
    }
    if (eventThread_) StopEventThread();
    ReapStoppedThreads();
    if (device_->IsOpen()) device_->Close();
    // links_ is copied and cleared before the callbacks run, so an OnPortDestroyed handler already
    // finds the port without links.
    const std::vector<TComLink*> links = links_;
    links_.clear();
    for (TComLink* link : links)
        if (link->OnPortDestroyed) link->OnPortDestroyed(this);
}

// --- setters ---

void TCustomComPort::SetPort(const std::string& value) {
    // While connected, a changed port name reopens the device. If Open then throws, the port is
    // left closed under its new name.
    if (!Store(port_, value)) return;
    if (connected_) {
        Close();
        Open();
    }
}

void TCustomComPort::SetBaudRate(TBaudRate value) {
    if (Store(baudRate_, value)) ApplyDCB();
}
void TCustomComPort::SetCustomBaudRate(std::int32_t value) {
    if (Store(customBaudRate_, value)) ApplyDCB();
}
void TCustomComPort::SetStopBits(TStopBits value) {
    if (Store(stopBits_, value)) ApplyDCB();
}
void TCustomComPort::SetDataBits(TDataBits value) {
    if (Store(dataBits_, value)) ApplyDCB();
}
void TCustomComPort::SetDiscardNull(bool value) {
    if (Store(discardNull_, value)) ApplyDCB();
}
void TCustomComPort::SetEventChar(char value) {
    if (Store(eventChar_, value)) ApplyDCB();
}

void TCustomComPort::SetTriggersOnRxChar(bool value) {
    if (value == triggersOnRxChar_) return;
    // While any link takes received buffers (hasRxLink_), this mode cannot change, because
    // CallRxChar reads the data for such links regardless of it.
    if (hasRxLink_) throw EComPort(CE_HasLink);
    triggersOnRxChar_ = value;
}

void TCustomComPort::SetSyncMethod(TSyncMethod value) {
    if (value == syncMethod_) return;
    // Throws CE_ConnChangeProp while connected. The value can change only while the port is
    // closed.
    if (connected_) throw EComPort(CE_ConnChangeProp);
    syncMethod_ = value;
}

void TCustomComPort::SetEventThreadPriority(TThreadPriority value) {
    if (value == eventThreadPriority_) return;
    // The priority is read only when Open creates the event thread, so it cannot change while
    // connected.
    if (connected_) throw EComPort(CE_ConnChangeProp);
    eventThreadPriority_ = value;
}

void TCustomComPort::SetConnected(bool value) {
    if (value)
        Open();
    else
        Close();
}

void TCustomComPort::BeginUpdate() {
    ++updateCount_;
}

void TCustomComPort::EndUpdate() {
    // An unmatched EndUpdate is ignored. With two BeginUpdate calls, the first EndUpdate leaves
    // the count at 1 and the second runs SetupComPort.
    if (updateCount_ < 1) return;
    if (--updateCount_ == 0) SetupComPort();
}

// --- applying the settings ---

TComLineSettings TCustomComPort::LineSettings() const {
    TComLineSettings s;
    // brCustom uses customBaudRate_ as it is, and every other rate goes through BaudRateValue.
    s.BaudRate = baudRate_ == brCustom ? customBaudRate_ : BaudRateValue(baudRate_);
    // Data-bit enumerators count up from 5 bits, so the enumerator with value 3 gives ByteSize 8.
    s.ByteSize = 5 + static_cast<int>(dataBits_);
    s.Parity = parity_.Bits();
    s.StopBits = stopBits_;
    s.ParityCheck = parity_.Check();
    // The replacement character is enabled only when parity checking is on as well. Otherwise
    // ErrorChar is 0.
    s.ErrorCharEnabled = parity_.Check() && parity_.Replace();
    s.ErrorChar = s.ErrorCharEnabled ? parity_.ReplaceChar() : char(0);
    s.OutCTSFlow = flowControl_.OutCTSFlow();
    s.OutDSRFlow = flowControl_.OutDSRFlow();
    s.DtrControl = flowControl_.ControlDTR();
    s.RtsControl = flowControl_.ControlRTS();
    s.DSRSensitivity = flowControl_.DSRSensitivity();
    s.TxContinueOnXoff = flowControl_.TxContinueOnXoff();
    s.OutX = flowControl_.XonXoffOut();
    s.InX = flowControl_.XonXoffIn();
    s.XonChar = flowControl_.XonChar();
    s.XoffChar = flowControl_.XoffChar();
    // Both XON and XOFF limits are a quarter of the input buffer: an input size of 4096 gives 1024
    // for each.
    s.XonLim = buffer_.InputSize() / 4;
    s.XoffLim = buffer_.InputSize() / 4;
    s.DiscardNull = discardNull_;
    s.EventChar = eventChar_;
    return s;
}

// Buffers, then line settings, then timeouts. The first one that throws stops the others.
void TCustomComPort::SetupComPort() {
    ApplyBuffer();
    ApplyDCB();
    ApplyTimeouts();
}

void TCustomComPort::ApplyDCB() {
    // When CanApply is false the settings are only kept, and they reach the device on a later
    // SetupComPort.
    if (!CanApply()) return;
    if (int error = device_->SetLine(LineSettings())) throw EComPort(CE_SetStateFailed, error);
}

void TCustomComPort::ApplyTimeouts() {
    if (!CanApply()) return;
    TComTimeoutSettings t;
    t.ReadInterval = timeouts_.ReadInterval();
    t.ReadTotalMultiplier = timeouts_.ReadTotalMultiplier();
    t.ReadTotalConstant = timeouts_.ReadTotalConstant();
    t.WriteTotalMultiplier = timeouts_.WriteTotalMultiplier();
    t.WriteTotalConstant = timeouts_.WriteTotalConstant();
    if (int error = device_->SetTimeouts(t)) throw EComPort(CE_TimeoutsFailed, error);
}

void TCustomComPort::ApplyBuffer() {
    if (!CanApply()) return;
    if (int error = device_->SetBuffers(buffer_.InputSize(), buffer_.OutputSize()))
        throw EComPort(CE_SetupComFailed, error);
}

// --- open and close ---

void TCustomComPort::CreateHandle() {
    if (int error = device_->Open(port_)) throw EComPort(CE_OpenFailed, error);
}

void TCustomComPort::DestroyHandle() {
    if (device_->IsOpen()) device_->Close();
}

void TCustomComPort::Open() {
    if (connected_) return;
    // Joins threads parked by an earlier close made from inside an event handler, but only when
    // not inside a delivery now.
    ReapStoppedThreads();
    DoBeforeOpen();
    CreateHandle();
    // connected_ is set as soon as the handle exists. If setup or waiter creation throws, the
    // handle is destroyed and the flag cleared, so the port ends up closed.
    connected_ = true;
    try {
        SetupComPort();
        if (!events_.Empty()) {
            int error = 0;
            auto waiter = device_->CreateWaiter(events_, error);
            // A device that cannot create a waiter fails the open with CE_SetStateFailed and the
            // device's code.
            if (!waiter) throw EComPort(CE_SetStateFailed, error);
            eventThread_ = std::make_unique<TComThread>(*this, std::move(waiter), handOver_,
                                                        eventThreadPriority_);
        }
    } catch (...) {
        DestroyHandle();
        connected_ = false;
        throw;
    }
    // Runs outside the try, so an exception from an after-open handler reaches the caller with the
    // port still open.
    CallAfterOpen();
}

void TCustomComPort::Close() {
    // closing_ stops re-entry: a handler that calls Close during the close returns at once.
    if (!connected_ || closing_) return;
    closing_ = true;
    bool purgeFailed = false;
    int purgeError = 0;
    try {
        CallBeforeClose();
        try {
            // A purge failure is only recorded, so the thread is still stopped and the handle
            // still closed.
            AbortAllAsync();
        } catch (const EComPort& e) {
            // A device that has gone (a hang-up) cannot be purged, yet it
            // must still be closed; the failure is reported afterwards.
            purgeFailed = true;
            purgeError = e.WinCode();
        }
        if (eventThread_) StopEventThread();
        DestroyHandle();
    } catch (...) {
        if (eventThread_) StopEventThread();
        DestroyHandle();
        connected_ = false;
        closing_ = false;
        throw;
    }
    connected_ = false;
    closing_ = false;
    CallAfterClose();
    ReapStoppedThreads();
    // Raised only after the after-close notifications and reaping, so the caller sees a fully
    // closed port.
    if (purgeFailed) throw EComPort(CE_PurgeFailed, purgeError);
}

void TCustomComPort::StopEventThread() {
    // eventThread_ is emptied before the wait, so re-entrant code never finds a thread that is
    // being stopped.
    std::unique_ptr<TComThread> thread = std::move(eventThread_);
    thread->Stop();
    if (deliveryDepth_ > 0) {
        // Closed from inside an event handler: the thread is waiting for that
        // very delivery to return, so it cannot be waited for here.
        stoppedThreads_.push_back(std::move(thread));
        return;
    }
    // handOver_ is served until the thread reports Finished, and only then is it joined.
    handOver_.ServeUntil([&] { return thread->Finished(); });
    thread->Join();
}

void TCustomComPort::ReapStoppedThreads() {
    // Inside a delivery nothing is joined. Parked threads wait for the next Open, Close or
    // destructor call made outside a handler.
    if (deliveryDepth_ > 0) return;
    for (auto& thread : stoppedThreads_) {
        handOver_.ServeUntil([&] { return thread->Finished(); });
        thread->Join();
    }
    stoppedThreads_.clear();
}

void TCustomComPort::CallAfterOpen() {
    // Link callbacks may process pending messages, and a timer may close the
    // port in the middle of this.
    SendSignalToLink(leConn, true);
    if (!connected_) return;
    DoAfterOpen();
    if (!connected_) return;
    CallCTSChange();
    CallDSRChange();
    CallRLSDChange();
}

void TCustomComPort::CallBeforeClose() {
    // Links and handlers first see CTS, DSR and RLSD go off, and only then does DoBeforeClose run.
    SendSignalToLink(leCTS, false);
    SendSignalToLink(leDSR, false);
    SendSignalToLink(leRLSD, false);
    DoCTSChange(false);
    DoDSRChange(false);
    DoRLSDChange(false);
    DoBeforeClose();
}

void TCustomComPort::CallAfterClose() {
    SendSignalToLink(leConn, false);
    DoAfterClose();
}

// --- writing and reading ---

int TCustomComPort::WriteStr(const std::string& Str) {
    // An empty string writes nothing and returns 0, without even checking the connection.
    if (Str.empty()) return 0;
    return Write(Str.data(), static_cast<int>(Str.size()));
}

int TCustomComPort::WriteStr(std::u16string_view Str) {
    std::string bytes(Str.size(), '\0');
    for (std::size_t i = 0; i < Str.size(); ++i)
        bytes[i] = static_cast<char>(Str[i] & 0xFF);
    return WriteStr(bytes);
}

int TCustomComPort::ReadStr(std::string& Str, int Count) {
    // A Count of zero or less gives an empty string and 0 without touching the device.
    std::string bytes(static_cast<std::size_t>(std::max(Count, 0)), '\0');
    const int got = Count > 0 ? Read(bytes.data(), Count) : 0;
    bytes.resize(static_cast<std::size_t>(got));
    Str = std::move(bytes);
    return got;
}

int TCustomComPort::Write(const void* Buffer, int Count) {
    TAsync async;
    WriteAsync(Buffer, Count, &async);
    return WaitForAsync(&async);
}

int TCustomComPort::Read(void* Buffer, int Count) {
    TAsync async;
    ReadAsync(Buffer, Count, &async);
    const int got = WaitForAsync(&async);
    // Once a read leaves the input queue empty, links are told leRx is off.
    if (InputCount() == 0) SendSignalToLink(leRx, false);
    return got;
}

int TCustomComPort::WriteAsync(const void* Buffer, int Count, TAsync* Async) {
    if (!Async) throw EComPort(CE_InvalidAsync);
    // Kind is set before the connection check, so a failed call still leaves it set.
    Async->Kind = okWrite;
    if (!connected_) throw EComPort(CEPortNotOpen);
    const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
    // The bytes are copied into Async->Data, so the caller's buffer may be reused once this
    // returns. A negative Count copies nothing.
    Async->Data.assign(bytes, bytes + std::max(Count, 0));
    if (int error = device_->StartWrite(*Async)) throw EComPort(CE_WriteFailed, error);
    // leTx turns on here and goes off again in CallTxEmpty.
    SendSignalToLink(leTx, true);
    return 0;
}

int TCustomComPort::ReadAsync(void* Buffer, int Count, TAsync* Async) {
    if (!Async) throw EComPort(CE_InvalidAsync);
    Async->Kind = okRead;
    // Only the target is recorded here. The bytes are copied into it in WaitForAsync, so the
    // buffer must stay valid until then.
    Async->ReadTarget = Buffer;
    if (!connected_) throw EComPort(CEPortNotOpen);
    if (int error = device_->StartRead(*Async, static_cast<std::size_t>(std::max(Count, 0))))
        throw EComPort(CE_ReadFailed, error);
    return 0;
}

int TCustomComPort::WaitForAsync(TAsync* Async) {
    if (!Async) throw EComPort(CE_InvalidAsync);
    std::size_t transferred = 0;
    // State is set only by the device's Start call, so an Async that was never started yields 0.
    if (!Async->State) return 0; // nothing was started
    if (int error = device_->Finish(*Async, transferred))
        throw EComPort(Async->Kind == okWrite ? CE_WriteFailed : CE_ReadFailed, error);
    // For a write, links get the transferred part of Data. For a read, the bytes the device
    // returned are copied into ReadTarget.
    if (Async->Kind == okWrite)
        TxNotifyLink(Async->Data.data(), transferred);
    else if (transferred > 0 && Async->ReadTarget)
        std::memcpy(Async->ReadTarget, Async->Data.data(), transferred);
    return static_cast<int>(transferred);
}

void TCustomComPort::AbortAllAsync() {
    // With no device open there is nothing to abort.
    if (!device_->IsOpen()) return;
    if (int error = device_->Purge(paAbortWrite | paAbortRead | paClearOutput | paClearInput))
        throw EComPort(CE_PurgeFailed, error);
}

// --- line state ---

int TCustomComPort::InputCount() {
    // With TPosixComDevice, ClearError also takes and resets the pending error bits, so a count
    // query consumes errors that LastErrors would otherwise report.
    TComErrors errors;
    std::uint32_t in = 0, out = 0;
    if (int error = device_->ClearError(errors, in, out)) throw EComPort(CE_ClearComFailed, error);
    return static_cast<int>(in);
}

int TCustomComPort::OutputCount() {
    TComErrors errors;
    std::uint32_t in = 0, out = 0;
    if (int error = device_->ClearError(errors, in, out)) throw EComPort(CE_ClearComFailed, error);
    return static_cast<int>(out);
}

TComErrors TCustomComPort::LastErrors() {
    TComErrors errors;
    std::uint32_t in = 0, out = 0;
    if (int error = device_->ClearError(errors, in, out)) throw EComPort(CE_ClearComFailed, error);
    // Parity errors are dropped when parity checking is off.
    if (!parity_.Check()) errors.Exclude(ceRxParity);
    return errors;
}

TComSignals TCustomComPort::Signals() {
    TComSignals signals;
    if (int error = device_->ModemStatus(signals)) throw EComPort(CE_ModemStatFailed, error);
    return signals;
}

// --- links ---

void TCustomComPort::RegisterLink(TComLink* Link) {
    // A null or already registered link throws CE_RegFailed.
    if (!Link || std::find(links_.begin(), links_.end(), Link) != links_.end())
        throw EComPort(CE_RegFailed);
    links_.push_back(Link);
    RecomputeRxLinks();
}

void TCustomComPort::UnRegisterLink(TComLink* Link) {
    auto it = std::find(links_.begin(), links_.end(), Link);
    if (it == links_.end()) throw EComPort(CE_RegFailed);
    links_.erase(it);
    RecomputeRxLinks();
}

void TCustomComPort::RecomputeRxLinks() {
    // hasRxLink_ is true when any link has OnRxBuf, and it locks SetTriggersOnRxChar.
    hasRxLink_ = std::any_of(links_.begin(), links_.end(),
                             [](const TComLink* l) { return bool(l->OnRxBuf); });
}

// Callbacks may register or unregister links, so each walk uses a copy and
// skips links that left meanwhile.
void TCustomComPort::SendSignalToLink(TComLinkEvent Signal, bool OnOff) {
    const std::vector<TComLink*> links = links_;
    for (TComLink* link : links) {
        // Skips links that an earlier callback in this same walk unregistered.
        if (std::find(links_.begin(), links_.end(), link) == links_.end()) continue;
        if (const auto& proc = link->Signal(Signal)) proc(this, OnOff);
    }
}

void TCustomComPort::NotifyLink(TComLinkEvent Event) {
    const std::vector<TComLink*> links = links_;
    for (TComLink* link : links) {
        if (std::find(links_.begin(), links_.end(), link) == links_.end()) continue;
        if (const auto& proc = link->Notify(Event)) proc(this);
    }
}

void TCustomComPort::TxNotifyLink(const std::uint8_t* Buffer, std::size_t Count) {
    const std::vector<TComLink*> links = links_;
    for (TComLink* link : links) {
        if (std::find(links_.begin(), links_.end(), link) == links_.end()) continue;
        if (link->OnTxBuf) link->OnTxBuf(this, Buffer, Count);
    }
}

// --- events ---

void TCustomComPort::DoEvents(TComEvents events) {
    // Fixed order; a handler that closed the port ends the batch.
    static constexpr TComEvent kOrder[] = {evError, evRxChar, evTxEmpty, evBreak, evRing,
                                           evCTS,   evDSR,    evRxFlag,  evRLSD,  evRx80Full};
    // The depth tells StopEventThread and ReapStoppedThreads that code is running inside a
    // delivery. Every exception is caught below, so the decrement always runs.
    ++deliveryDepth_;
    try {
        for (TComEvent event : kOrder) {
            if (!events.Contains(event)) continue;
            // Checked before each event, so a handler that closed the port drops the rest of the
            // batch.
            if (!connected_) break;
            switch (event) {
            case evError:
                CallError();
                break;
            case evRxChar:
                CallRxChar();
                break;
            case evTxEmpty:
                CallTxEmpty();
                break;
            case evBreak:
                CallBreak();
                break;
            case evRing:
                CallRing();
                break;
            case evCTS:
                CallCTSChange();
                break;
            case evDSR:
                CallDSRChange();
                break;
            case evRxFlag:
                CallRxFlag();
                break;
            case evRLSD:
                CallRLSDChange();
                break;
            case evRx80Full:
                CallRx80Full();
                break;
            }
        }
    } catch (const std::exception& e) {
        if (OnException) {
            try {
                OnException(this, e);
            } catch (...) {
            }
        }
    } catch (...) {
    }
    --deliveryDepth_;
}

void TCustomComPort::CallError() {
    const TComErrors errors = LastErrors();
    // DoError runs only when the device reports at least one error.
    if (!errors.Empty()) DoError(errors);
}

void TCustomComPort::CallRxChar() {
    int count = InputCount();
    // Tells the device that the received count has been taken. On POSIX this clears the flag that
    // makes the waiter report evRxChar again.
    device_->RxCounted();
    if (count > 0) SendSignalToLink(leRx, true);
    // When a link takes buffers or triggersOnRxChar_ is false, the data is read here for DoRxBuf
    // and the links, and DoRxChar is skipped. Otherwise, 12 waiting bytes give DoRxChar(12), and
    // the bytes are left for the handler to read.
    if (hasRxLink_ || !triggersOnRxChar_) {
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count));
        const int got = count > 0 ? Read(buffer.data(), count) : 0;
        DoRxBuf(buffer.data(), got);
        const std::vector<TComLink*> links = links_;
        for (TComLink* link : links)
            if (link->OnRxBuf) link->OnRxBuf(this, buffer.data(), static_cast<std::size_t>(got));
        count = 0;
    }
    if (count > 0) DoRxChar(count);
}

void TCustomComPort::CallTxEmpty() {
    // leTx goes off first, and then the leTxEmpty notification goes out.
    SendSignalToLink(leTx, false);
    NotifyLink(leTxEmpty);
    DoTxEmpty();
}

void TCustomComPort::CallBreak() {
    DoBreak();
}

void TCustomComPort::CallRing() {
    NotifyLink(leRing);
    DoRing();
}

void TCustomComPort::CallCTSChange() {
    // Reports the current modem status read from the device, not a stored state. CallDSRChange and
    // CallRLSDChange work the same way.
    const bool on = Signals().Contains(csCTS);
    SendSignalToLink(leCTS, on);
    DoCTSChange(on);
}

void TCustomComPort::CallDSRChange() {
    const bool on = Signals().Contains(csDSR);
    SendSignalToLink(leDSR, on);
    DoDSRChange(on);
}

void TCustomComPort::CallRLSDChange() {
    const bool on = Signals().Contains(csRLSD);
    SendSignalToLink(leRLSD, on);
    DoRLSDChange(on);
}

void TCustomComPort::CallRxFlag() {
    NotifyLink(leRxFlag);
    DoRxFlag();
}

void TCustomComPort::CallRx80Full() {
    DoRx80Full();
}

void TCustomComPort::DoAfterClose() {
    if (OnAfterClose) OnAfterClose(this);
}
void TCustomComPort::DoAfterOpen() {
    if (OnAfterOpen) OnAfterOpen(this);
}
void TCustomComPort::DoBeforeClose() {
    if (OnBeforeClose) OnBeforeClose(this);
}
void TCustomComPort::DoBeforeOpen() {
    if (OnBeforeOpen) OnBeforeOpen(this);
}
void TCustomComPort::DoRxChar(int Count) {
    if (OnRxChar) OnRxChar(this, Count);
}
void TCustomComPort::DoRxBuf(const std::uint8_t* Buffer, int Count) {
    if (OnRxBuf) OnRxBuf(this, Buffer, Count);
}
void TCustomComPort::DoTxEmpty() {
    if (OnTxEmpty) OnTxEmpty(this);
}
void TCustomComPort::DoBreak() {
    if (OnBreak) OnBreak(this);
}
void TCustomComPort::DoRing() {
    if (OnRing) OnRing(this);
}
void TCustomComPort::DoRxFlag() {
    if (OnRxFlag) OnRxFlag(this);
}
void TCustomComPort::DoCTSChange(bool OnOff) {
    if (OnCTSChange) OnCTSChange(this, OnOff);
}
void TCustomComPort::DoDSRChange(bool OnOff) {
    if (OnDSRChange) OnDSRChange(this, OnOff);
}
void TCustomComPort::DoError(TComErrors Errors) {
    if (OnError) OnError(this, Errors);
}
void TCustomComPort::DoRLSDChange(bool OnOff) {
    if (OnRLSDChange) OnRLSDChange(this, OnOff);
}
void TCustomComPort::DoRx80Full() {
    if (OnRx80Full) OnRx80Full(this);
}

// --- setup dialog ---

void TCustomComPort::SetSetupDialog(TSetupDialogProc proc) {
    // Passing an empty procedure turns ShowSetupDialog into a no-op for every port.
    SetupDialogProc() = std::move(proc);
}

void TCustomComPort::ShowSetupDialog() {
    if (SetupDialogProc()) SetupDialogProc()(*this);
}

} // namespace qvr
