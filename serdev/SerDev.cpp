/*
 * Drives one serial port through a table of function pointers indexed by port kind, so COM and
 * D2XX devices share every call path. Open picks the kind from the name, opens the handle, pauses
 * USB enumeration, reads the line state, lowers latency and starts the poll timer. Each poll moves
 * the driver's bytes into RxBuffer, which Read serves. A lost-port error closes the port before it
 * is reported. Close undoes Open; while a poll is on the stack it retires the timer and notifier
 * instead of destroying them, and it resumes USB scanning.
 */
#include "SerDev.h"

#include "ComPort.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace serdev {

namespace {

std::uint8_t parityOfLetter(char letter)
{
    // Any other letter, lowercase or 'N' included, gives no parity.
    switch (letter) {
    case 'E':
        return kEvenParity;
    case 'M':
        return kMarkParity;
    case 'O':
        return kOddParity;
    case 'S':
        return kSpaceParity;
    default:
        return kNoParity;
    }
}

} // namespace

TSerDev::TSerDev(QObject* owner, SerialPortSource comPorts, TListCOM::FailedPassListener failedPass)
    : Owner(owner)
    , clock_(platform::clock())
{
    // The DCB length field is set as the Win32 structure requires before GetCommState fills the
    // rest.
    Dcb.DCBlength = sizeof(DCB);
    // Only the COM column is ready now; the USB column is filled by BindD2xx at the first USB
    // open.
    CommApi[kKindCom] = comPortColumn();
    portLatency_[kKindCom] = comPortLatency();
    ComList = std::make_unique<TListCOM>(std::move(comPorts), std::move(failedPass));
    UsbList = std::make_unique<TListUSB>();
    // ComList keeps this raw pointer, which is why the destructor destroys ComList before UsbList.
    ComList->SetUsb(UsbList.get());
}

TSerDev::~TSerDev()
{
    // Close runs while both threads still exist, since it calls UsbList->RequestScan.
    Close();
    // Both threads are asked to stop before either is joined, so their waits can end in parallel.
    UsbList->Terminate();
    ComList->Terminate();
    ComList.reset(); // joins; it holds a reference to UsbList until then
    UsbList.reset();
}

bool TSerDev::Open()
{
    if (IsOpen)
        Close();

    QByteArray deviceName;
    Dword flags = 0;
    // A name starting with '/' is a device path; one starting with "USB" is an FTDI serial number.
    if (PortName.startsWith('/')) {
        Kind = kKindCom;
        deviceName = PortName;
        flags = kFileFlagNoBuffering | kFileAttributeNormal;
    } else if (PortName.startsWith("USB")) {
        if (!D2xxLibrary)
            BindD2xx();
        if (!D2xxLibrary) {
            ReportError(DeviceOperation::Open, "Reinstall drivers, please.");
            IsOpen = false;
            return false;
        }
        Kind = kKindUsb;
        // Takes the 8 characters after "USB:": "USB:FT123456XY" opens serial "FT123456".
        deviceName = PortName.mid(4, 8);
        flags = kFileAttributeNormal | kFtOpenBySerialNumber;
    } else {
        Kind = kKindUnknown;
        IsOpen = false;
        ReportError(DeviceOperation::Open, "Error: Can not to open unknown device.");
        return false;
    }

    // Waits a single fixed 100 ms when enumeration is under way; it does not loop until Busy
    // clears.
    if (UsbList->Busy)
        clock_.sleepFor(kBusyEnumerationWaitMs);

    Handle = op<CommOp::CreateFile>()(deviceName.constData(), kGenericReadWrite, 0, nullptr, kOpenExisting, flags,
                                      nullptr);
    IsOpen = Handle != invalidHandle();
    // Cleared at every open attempt, so WasLost speaks only of the port opened last.
    lost_ = false;
    if (!IsOpen) {
        ReportError(DeviceOperation::Open, {});
        return false;
    }

    // Drops any pending scan request and keeps the USB thread idle until Close calls RequestScan.
    UsbList->Hold();
    GetState();
    op<CommOp::SetupComm>()(Handle, kInputQueueSize, kOutputQueueSize);
    // Discards whatever the driver queued before this program took the port.
    Purge(true, true);
    lowerLatency();
    // Retired objects are freed only outside a poll, because inside one the timer or notifier
    // whose callback is running must outlive the call.
    if (!polling_) {
        retiredPollTimer_.reset();
        retiredArrivalNotifier_.reset();
    }
    PollInterval = kPollIntervalMs;
    // The timer calls back into this object, so it must be stopped or retired before the object
    // goes.
    PollTimer = std::make_unique<platform::Timer>([this] { pollTimerTick(); }, clock_);
    PollTimer->setInterval(PollInterval);
    return true;
}

void TSerDev::lowerLatency()
{
    const PortLatency& latency = portLatency_[Kind];
    // A kind with no lower function leaves nothing to give back.
    latencyFound_ = latency.lower ? latency.lower(Handle) : std::nullopt;
}

void TSerDev::giveBackLatency()
{
    const PortLatency& latency = portLatency_[Kind];
    // Runs before the handle is closed, because restore needs the open handle.
    if (latencyFound_ && latency.restore)
        latency.restore(Handle, *latencyFound_);
    latencyFound_.reset();
}

void TSerDev::watchArrivals(std::function<void()> arrived)
{
    if (!IsOpen)
        return;
    onArrival_ = std::move(arrived);
    fruitlessWakes_ = 0;
    // A COM port is watched by the event loop on its descriptor, and the 10 ms poll keeps running
    // alongside; an FTDI device has no descriptor, so its poll is sped up to 1 ms instead.
    if (Kind == kKindCom) {
        arrivalNotifier_ = std::make_unique<QSocketNotifier>(comPortDescriptor(Handle), QSocketNotifier::Read);
        // The notifier is the connection's context object, so destroying the notifier also ends
        // the connection.
        QObject::connect(arrivalNotifier_.get(), &QSocketNotifier::activated, arrivalNotifier_.get(),
                         [this] { descriptorReadable(); });
        return;
    }
    PollInterval = kArrivalPollMs;
    PollTimer->setInterval(PollInterval);
}

void TSerDev::BindD2xx()
{
    std::unique_ptr<platform::Library> library = loadD2xxLibrary();
    if (!library)
        return;

    CommApiColumn column;
    // Every operation must resolve; if one is missing, nothing is bound and the unique_ptr
    // releases the library.
    for (std::size_t i = 0; i < kCommOpCount; ++i) {
        const std::string entryName = std::string("FT_W32_") + CommApiNames[i];
        void* entry = library->entryPoint(entryName.c_str());
        if (entry == nullptr)
            return; // the library is released; the next USB open tries again
        column.setEntry(i, entry);
    }
    // The column is stored only once it is complete, so a partly bound table is never used.
    CommApi[kKindUsb] = column;
    portLatency_[kKindUsb] = d2xxPortLatency(*library);
    D2xxLibrary = std::move(library);
}

bool TSerDev::Close()
{
    if (IsOpen) {
        // An interval of 0 stops the timer; RefreshStatus reads it to tell a stopped timer from a
        // running one.
        PollTimer->setInterval(0);
        onArrival_ = {};
        if (arrivalNotifier_)
            arrivalNotifier_->setEnabled(false); // before its descriptor goes
        // A close inside a poll or inside the watcher cannot destroy the timer or notifier whose
        // callback is on the stack.
        if (polling_) {
            retiredPollTimer_ = std::move(PollTimer);
            retiredArrivalNotifier_ = std::move(arrivalNotifier_);
        } else {
            PollTimer.reset();
            arrivalNotifier_.reset();
        }
        PollInterval = kPollIntervalMs;
        RxBuffer.clear();
        giveBackLatency();
        if (auto close = op<CommOp::CloseHandle>())
            close(Handle);
        UsbList->RequestScan();
        IsOpen = false;
    }
    // Cleared even when the port was not open, so a later Open never starts with changes held
    // back.
    ConfigDeferred = false;
    return true;
}

bool TSerDev::Write(const QByteArray& bytes)
{
    QByteArray rest = bytes;
    // A closed port counts as success only for an empty write.
    if (!IsOpen)
        return rest.isEmpty();

    bool failed = false;
    int writesWithoutProgress = 0;
    while (!rest.isEmpty()) {
        Dword written = 0;
        if (op<CommOp::WriteFile>()(Handle, rest.constData(), static_cast<Dword>(rest.size()), &written, nullptr)
            == 0) {
            // A lost port has already been closed and reported, so the generic error below is
            // skipped.
            if (noteLostPort(DeviceOperation::Write))
                return false;
            failed = true;
            break;
        }
        // A driver that reports more than it was given cannot make remove() overrun rest.
        written = std::min<Dword>(written, static_cast<Dword>(rest.size()));
        trace(Direction::ToDevice, rest.left(written));
        // Writing 10 bytes, with 4 taken and then 6, ends after two calls; 100 calls in a row that
        // take nothing give up.
        if (written == 0 && ++writesWithoutProgress >= kMaxWritesWithoutProgress)
            break;
        if (written > 0)
            writesWithoutProgress = 0;
        rest.remove(0, written);
    }
    if (failed)
        ReportError(DeviceOperation::Write, {});
    else if (!rest.isEmpty())
        ReportError(DeviceOperation::Write, "The port took none of the data, so the write was given up.\n"
                                            "Check the cable and that the adapter is powered.");
    return rest.isEmpty();
}

void TSerDev::RefreshStatus()
{
    if (!IsOpen) {
        InAvail = 0;
        OutPending = 0;
        return;
    }
    // The timer is stopped for the call and restarted only if it was running; inside Poll, which
    // stopped it, Poll restarts it itself.
    const int interval = PollTimer->interval();
    PollTimer->setInterval(0);
    Dword errors = 0;
    COMSTAT status;
    if (op<CommOp::ClearCommError>()(Handle, &errors, &status) == 0 && noteLostPort(DeviceOperation::Read)) {
        // The port is gone, but bytes already in the buffer can still be read.
        InAvail = static_cast<Dword>(RxBuffer.size());
        OutPending = 0;
        DriverInQueue = 0;
        return;
    }
    DriverInQueue = status.cbInQue;
    InAvail = status.cbInQue + static_cast<Dword>(RxBuffer.size());
    OutPending = status.cbOutQue;
    if (interval != 0)
        PollTimer->setInterval(PollInterval);
}

bool TSerDev::ReadChunk(QByteArray& bytes, Dword n)
{
    // Sized to n for the read, then cut back to what the driver reported; the min ignores any
    // count beyond n.
    bytes.resize(static_cast<qsizetype>(n));
    Dword read = 0;
    const bool ok = op<CommOp::ReadFile>()(Handle, bytes.data(), n, &read, nullptr) != 0;
    bytes.resize(static_cast<qsizetype>(std::min(read, n)));
    if (!ok)
        noteLostPort(DeviceOperation::Read);
    return ok;
}

bool TSerDev::noteLostPort(DeviceOperation operation)
{
    // Any kind other than USB takes the error code from the COM column.
    const Dword code = CommApi[Kind == kKindUsb ? kKindUsb : kKindCom].get<CommOp::GetLastError>()(Handle);
    if (!isLostPortError(Kind, code))
        return false;
    // Closed before its user is told: a box shown for it runs the event loop,
    // and the ticks of whoever uses the port must find it closed.
    lost_ = true;
    Close();
    reportCode(operation, code, true);
    return true;
}

void TSerDev::Poll()
{
    if (!IsOpen)
        return;
    PollTimer->setInterval(0);
    // takeArrivals sets polling_ before it calls Poll; restoring the saved value keeps it true
    // after a nested call.
    const bool wasPolling = std::exchange(polling_, true);
    RefreshStatus();
    // RefreshStatus can close the port on a lost-port error, so this is checked again.
    if (IsOpen && DriverInQueue != 0) {
        QByteArray chunk;
        ReadChunk(chunk, DriverInQueue);
        trace(Direction::FromDevice, chunk);
        if (IsOpen)
            RxBuffer += chunk.left(std::max<qsizetype>(kReceiveLimit - RxBuffer.size(), 0));
    }
    polling_ = wasPolling;
    if (IsOpen)
        PollTimer->setInterval(PollInterval);
}

void TSerDev::trace(Direction direction, const QByteArray& bytes) const
{
    if (!traceListener_ || bytes.isEmpty())
        return;
    static constexpr char kParityLetters[] = "NOEMS";
    // Indexes "NOEMS" by the parity value, giving, say, "115200,E,8"; a value of 5 or more shows
    // '?'.
    const char parity = Dcb.Parity < 5 ? kParityLetters[Dcb.Parity] : '?';
    traceListener_(direction, bytes,
                   QByteArray::number(Dcb.BaudRate) + ',' + parity + ',' + QByteArray::number(Dcb.ByteSize));
}

bool TSerDev::takeArrivals()
{
    // Not inside a poll, nor inside the watcher: a box shown there runs the event loop.
    if (!IsOpen || polling_)
        return false;
    // Still set while the watcher runs, so a Close there retires the timer rather than destroying
    // it, and a nested takeArrivals returns false.
    polling_ = true;
    const qsizetype before = RxBuffer.size();
    Poll();
    const bool arrived = IsOpen && RxBuffer.size() > before;
    if (arrived && onArrival_) {
        const std::function<void()> tell = onArrival_; // the watcher may close the port, and end its watch
        tell();
    }
    polling_ = false;
    return arrived;
}

void TSerDev::pollTimerTick()
{
    takeArrivals();
    // A notifier switched off by fruitless wakes is switched back on at the next timer tick, with
    // its count reset.
    if (arrivalNotifier_ && !arrivalNotifier_->isEnabled()) {
        fruitlessWakes_ = 0;
        arrivalNotifier_->setEnabled(true);
    }
}

void TSerDev::descriptorReadable()
{
    if (takeArrivals() || !IsOpen) {
        fruitlessWakes_ = 0;
        return;
    }
    // Another read took the bytes first, or the driver says "readable" with
    // nothing there; the latter would wake the loop without end.
    if (++fruitlessWakes_ >= kFruitlessWakesAllowed && arrivalNotifier_)
        arrivalNotifier_->setEnabled(false);
}

bool TSerDev::Read(QByteArray& bytes, int n)
{
    if (!IsOpen)
        return true;
    Poll();
    if (!IsOpen)
        return true; // the port vanished; what it had received is gone with it
    PollTimer->setInterval(0);
    // A negative n takes nothing; n = 5 with 3 bytes buffered takes 3.
    const qsizetype taken = std::min<qsizetype>(std::max(n, 0), RxBuffer.size());
    bytes = RxBuffer.left(taken);
    RxBuffer.remove(0, taken);
    PollTimer->setInterval(PollInterval);
    return true;
}

Dword TSerDev::InCount()
{
    RefreshStatus();
    return InAvail;
}

Dword TSerDev::OutCount()
{
    RefreshStatus();
    return OutPending;
}

void TSerDev::Purge(bool rx, bool tx)
{
    Dword flags = 0;
    if (rx) {
        // The counts are cleared even when the port is closed; the driver is purged only when it
        // is open.
        InAvail = 0;
        flags |= kPurgeRxClear;
    }
    if (tx) {
        OutPending = 0;
        flags |= kPurgeTxClear;
    }
    if (IsOpen)
        op<CommOp::PurgeComm>()(Handle, flags);
}

void TSerDev::SetRts(bool on)
{
    if (!IsOpen)
        return;
    // While configuration is held back, only Dcb changes; EndConfig's SetCommState then sends the
    // line control along with the rest.
    if (!ConfigDeferred)
        op<CommOp::EscapeCommFunction>()(Handle, on ? kSetRts : kClrRts);
    Dcb.fRtsControl = on ? kLineControlEnable : kLineControlDisable;
}

void TSerDev::SetDtr(bool on)
{
    if (!IsOpen)
        return;
    if (!ConfigDeferred)
        op<CommOp::EscapeCommFunction>()(Handle, on ? kSetDtr : kClrDtr);
    Dcb.fDtrControl = on ? kLineControlEnable : kLineControlDisable;
}

void TSerDev::GetState()
{
    if (IsOpen)
        op<CommOp::GetCommState>()(Handle, &Dcb);
}

void TSerDev::ApplyState()
{
    if (!IsOpen)
        return;
    // fParity is derived from Parity at every apply, so the two always agree.
    Dcb.fParity = Dcb.Parity != kNoParity ? 1 : 0;
    op<CommOp::SetCommState>()(Handle, &Dcb);
}

Dword TSerDev::SetBaudRate(Dword baud)
{
    Dcb.BaudRate = baud;
    if (!ConfigDeferred)
        ApplyState();
    return Dcb.BaudRate;
}

std::uint8_t TSerDev::SetParity(std::uint8_t parity)
{
    Dcb.Parity = parity;
    if (!ConfigDeferred)
        ApplyState();
    return Dcb.Parity;
}

std::uint8_t TSerDev::SetDataBits(int bits)
{
    // Only the low byte is kept: 264 (0x108) becomes 8.
    Dcb.ByteSize = static_cast<std::uint8_t>(bits & 0xFF);
    if (!ConfigDeferred)
        ApplyState();
    return Dcb.ByteSize;
}

void TSerDev::BeginConfig()
{
    ConfigDeferred = true;
}

void TSerDev::EndConfig()
{
    // An EndConfig without a BeginConfig applies nothing.
    if (ConfigDeferred)
        ApplyState();
    ConfigDeferred = false;
}

bool TSerDev::Configure(const QByteArray& settings)
{
    BeginConfig();
    // A field the text does not hold keeps the line's current value.
    long baud = static_cast<long>(Dcb.BaudRate);
    char parity = '\0';
    int bits = Dcb.ByteSize;
    // "9600" changes only the baud rate and "115200,E" the rate and parity; text that does not
    // start with a number changes nothing, so lineTook checks the current settings.
    const int fields = std::sscanf(settings.constData(), "%ld,%c,%d", &baud, &parity, &bits);
    if (fields >= 1)
        SetBaudRate(static_cast<Dword>(baud));
    if (fields >= 2)
        SetParity(parityOfLetter(parity));
    if (fields >= 3)
        SetDataBits(bits);
    EndConfig();
    return lineTook();
}

bool TSerDev::lineTook()
{
    if (!IsOpen)
        return true;
    DCB actual = Dcb;
    if (!op<CommOp::GetCommState>()(Handle, &actual))
        return true; // nothing to tell by: the port is taken at its word
    return actual.BaudRate == Dcb.BaudRate && actual.Parity == Dcb.Parity && actual.ByteSize == Dcb.ByteSize;
}

void TSerDev::RescanUsb()
{
    UsbList->RequestScan();
    // 1500 ms is longer than the thread's 1331 ms wake period, so its next wake falls within this
    // wait; the Hold afterwards stops further passes, not one already begun.
    clock_.sleepFor(kUsbRescanWaitMs);
    UsbList->Hold();
}

int TSerDev::CollectPorts(QByteArrayList& names, QByteArrayList& descriptions, QByteArrayList& deviceIds)
{
    // COM entries come first, then USB; the returned count is the sum of the two.
    const int com = ComList->CopyLists(names, descriptions, deviceIds);
    return com + UsbList->CopyLists(names, descriptions, deviceIds);
}

} // namespace serdev
