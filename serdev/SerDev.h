#pragma once

#include "CommApi.h"
#include "DeviceError.h"
#include "ListCOM.h"
#include "ListUSB.h"
#include "PortLatency.h"
#include "SerialPortEnumeration.h"
#include "platform/Library.h"
#include "platform/Timer.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QSocketNotifier;

namespace serdev {

// The program's one serial device: a COM port (a device path such as
// /dev/ttyUSB0) or an FTDI device ("USB:" + serial number), driven through
// the column of the port-operation table that its kind picks. Received bytes
// are moved into RxBuffer by a 10 ms poll, so no call ever waits for data;
// an owner that must answer at once is told as soon as bytes arrive. While a
// port is open its driver is asked to pass received bytes on without delay.
// It owns the two port enumeration threads.
class TSerDev {
public:
    static constexpr Dword kInputQueueSize = 4096;
    static constexpr Dword kOutputQueueSize = 14;
    static constexpr int kBusyEnumerationWaitMs = 100;
    static constexpr int kUsbRescanWaitMs = 1500;
    // How often an open port's received bytes are moved into the buffer ...
    static constexpr int kPollIntervalMs = 10;
    // ... and while arrivals are watched on a device the event loop cannot
    // watch (an FTDI device through its library).
    static constexpr int kArrivalPollMs = 1;
    // Wake-ups of the event loop in a row that find nothing to read before
    // the descriptor is left to the next poll: a driver that keeps saying
    // "readable" with nothing there must not spin the loop.
    static constexpr int kFruitlessWakesAllowed = 8;
    // Received bytes kept for an owner that is not reading (a box of its is
    // open, say), as much as a reply may bring; what comes beyond is dropped,
    // as a driver's full input queue drops it, so that a port that keeps
    // sending costs no more memory however long it goes on.
    static constexpr qsizetype kReceiveLimit = 256 * 1024;
    // A write that the port keeps taking no bytes of is given up after this many tries.
    static constexpr int kMaxWritesWithoutProgress = 100;

    // `owner` is the object the device's timers and watches belong with, if
    // any; `failedPass` is told, on the enumeration thread, that a pass over
    // the COM ports failed.
    explicit TSerDev(QObject* owner, SerialPortSource comPorts = watchedSystemSerialPorts(),
                     TListCOM::FailedPassListener failedPass = {});
    virtual ~TSerDev();
    TSerDev(const TSerDev&) = delete;
    TSerDev& operator=(const TSerDev&) = delete;

    // The port the next Open opens: a device path, or "USB:" and a serial number.
    const QByteArray& portName() const { return PortName; }
    void setPortName(const QByteArray& name) { PortName = name; }

    bool Open();
    bool Close();
    bool isOpen() const { return IsOpen; }
    bool Write(const QByteArray& bytes);
    bool Read(QByteArray& bytes, int n);
    Dword InCount();
    Dword OutCount();
    void Purge(bool rx, bool tx);
    void SetRts(bool on);
    void SetDtr(bool on);

    // A port settings text: baud rate, parity letter, data bits, as "115200,N,8".
    // False when the port, read back, does not run at what was asked: a
    // UART whose clock does not divide to the rate keeps the one it had.
    bool Configure(const QByteArray& settings);
    void BeginConfig();
    void EndConfig();
    Dword SetBaudRate(Dword baud);
    std::uint8_t SetParity(std::uint8_t parity);
    std::uint8_t SetDataBits(int bits);
    Dword GetBaudRate() const { return Dcb.BaudRate; }
    std::uint8_t GetParity() const { return Dcb.Parity; }
    std::uint8_t GetDataBits() const { return Dcb.ByteSize; }
    void GetState();
    void ApplyState();
    // The line state as the device last read or set it.
    const DCB& lineState() const { return Dcb; }

    // Asks the USB thread for a pass and holds the calling thread until it has run.
    void RescanUsb();
    // Appends the COM ports, then the FTDI devices, to the caller's lists.
    int CollectPorts(QByteArrayList& names, QByteArrayList& descriptions, QByteArrayList& deviceIds);
    // The thread that enumerates FTDI devices.
    TListUSB& usbList() { return *UsbList; }

    // Who is told of the device's failures, as values: whoever uses the
    // device shows them. The listener it replaces is returned, for a user
    // that borrows the device to give it back.
    using ErrorListener = std::function<void(const DeviceError&)>;
    ErrorListener setErrorListener(ErrorListener listener);
    // Reports a failure of `operation` on the port: in the device's own
    // words `text`, or, with no text, by the error code of the failed call
    // of the port kind in use.
    void ReportError(DeviceOperation operation, const QByteArray& text);
    // Whether failures that carry only an error code are told; given texts always are.
    void setShowErrors(bool show) { ShowErrors = show; }
    // Who is shown every byte that crosses the port, both ways: as it is
    // written, and as it is taken from the driver, with the line setting in
    // force ("115200,N,8").
    enum class Direction { ToDevice, FromDevice };
    using TraceListener = std::function<void(Direction, const QByteArray& bytes, const QByteArray& lineSetting)>;
    void setTraceListener(TraceListener listener) { traceListener_ = std::move(listener); }
    // The last failure told, as a value.
    const std::optional<DeviceError>& lastFailure() const { return lastFailure_; }
    // The code of the last failure reported by its code.
    Dword lastError() const { return LastError; }
    // The kind of the port last opened: kKindCom, kKindUsb or kKindUnknown.
    std::int32_t kind() const { return Kind; }
    // Whether the D2XX library is bound, so that FTDI devices can be opened.
    bool hasD2xxLibrary() const { return D2xxLibrary != nullptr; }

    // Received bytes that the poll has taken in and no Read has taken yet.
    const QByteArray& received() const { return RxBuffer; }
    // The receive poll's period while it runs; 0 when the port is closed.
    int pollIntervalMs() const { return PollTimer ? PollTimer->interval() : 0; }

    // From now until the port closes, `arrived` is called on the
    // user-interface thread as soon as received bytes are in the buffer,
    // rather than when the owner next looks: the event loop watches a COM
    // port's descriptor, and an FTDI device is polled every millisecond. It
    // is never called from inside a call of the device's own (Read among
    // them), so it may use the device freely. Nothing while the port is closed.
    void watchArrivals(std::function<void()> arrived);

    // The port vanished under the device (the adapter unplugged, the cable
    // pulled) since it was last opened. The device has then closed it and
    // said so once; whoever was using it ends what it was doing.
    bool WasLost() const { return lost_; }

private:
    void Poll();
    // Moves what the driver holds into the buffer and tells the watcher of
    // arrivals, if any came; whether any did.
    bool takeArrivals();
    void pollTimerTick();
    void descriptorReadable();
    void RefreshStatus();
    bool ReadChunk(QByteArray& bytes, Dword n);
    void BindD2xx();
    // After a failed call of `operation`: when the error says the port is
    // gone, closes it, tells of that once and returns true.
    bool noteLostPort(DeviceOperation operation);
    void reportCode(DeviceOperation operation, Dword code, bool portLost = false);
    // A failure of `operation` on the port as it is now, its caption filled.
    DeviceError failure(DeviceOperation operation) const;
    void tell(DeviceError error);
    void trace(Direction direction, const QByteArray& bytes) const;
    void lowerLatency();
    void giveBackLatency();
    // Whether the open port reads back the rate, parity and data bits last applied.
    bool lineTook();
    template <CommOp Op> typename CommOpSignature<Op>::type op() const { return CommApi[Kind].get<Op>(); }

    bool ShowErrors = true;
    Dword LastError = 0;
    QByteArray PortName;
    std::unique_ptr<TListUSB> UsbList;
    std::unique_ptr<TListCOM> ComList;
    bool ConfigDeferred = false;
    Dword InAvail = 0;
    Dword OutPending = 0;
    Dword DriverInQueue = 0;
    QObject* Owner = nullptr;
    bool IsOpen = false;
    std::int32_t Kind = kKindCom;
    DCB Dcb;
    int PollInterval = kPollIntervalMs;
    std::unique_ptr<platform::Timer> PollTimer;
    QByteArray RxBuffer;
    PortHandle Handle = invalidHandle();
    std::unique_ptr<platform::Library> D2xxLibrary;
    // The port operations: column 0 for COM ports, column 1 for D2XX devices.
    CommApiColumn CommApi[2];

    platform::Clock& clock_;
    bool lost_ = false;
    // Inside a poll, or telling the watcher of arrivals.
    bool polling_ = false;
    // A poll timer or a descriptor watch is never destroyed inside its own
    // tick or wake-up: one closed there waits here.
    std::unique_ptr<platform::Timer> retiredPollTimer_;
    std::unique_ptr<QSocketNotifier> retiredArrivalNotifier_;

    // How each kind of port is asked for low latency, and what to give back at close.
    PortLatency portLatency_[2];
    std::optional<std::uint32_t> latencyFound_;

    std::function<void()> onArrival_;
    ErrorListener errorListener_;
    TraceListener traceListener_;
    std::optional<DeviceError> lastFailure_;
    std::unique_ptr<QSocketNotifier> arrivalNotifier_;
    int fruitlessWakes_ = 0;
};

// Whether a device error code says that the port itself is gone, rather than
// that one call failed.
bool isLostPortError(std::int32_t kind, Dword code);

// The text of a device error code: the D2XX status text for an FTDI device,
// the system's text otherwise, with what to do about it where Linux users
// commonly meet it.
QString deviceErrorText(std::int32_t kind, Dword code);

} // namespace serdev
