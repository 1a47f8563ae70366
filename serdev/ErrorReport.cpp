/*
 * Turns TSerDev failures into DeviceError values and passes them to the listener. ReportError
 * takes the device's own words when it has them, and otherwise asks the GetLastError of the column
 * in use for a code. reportCode stores that code in LastError, then builds the reason from the
 * library's or the system's text, the holder on a busy COM port, and the box text. tell keeps a
 * copy in lastFailure_ before the listener sees it.
 */
#include "SerDev.h"

#include "ComPort.h"
#include "D2xxApi.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <utility>

namespace serdev {

namespace {

// What a Linux user can do about the errors met most often on a serial port.
QString remedyFor(int code)
{
    // An empty result means no advice, and deviceErrorText then shows the system text alone.
    switch (code) {
    case EACCES:
        return QStringLiteral("You may not use this port: add your user to the dialout group "
                              "(sudo usermod -aG dialout $USER), then log out and in again.");
    case EBUSY:
        // This holder belongs to this thread's last refused open, and it is present only when
        // another program's hold caused that refusal.
        if (const std::optional<PortHolder> holder = comPortHolderOfLastRefusal())
            return QStringLiteral("Another program holds this port: %1 (process %2). Close it, then try again.")
                .arg(QString::fromLocal8Bit(holder->program))
                .arg(holder->pid);
        return QStringLiteral("Another program holds this port: close it, then try again.");
    case ETIMEDOUT:
        return QStringLiteral("The port took no data in time: check the cable and that the "
                              "adapter is powered.");
    case ENOTTY:
        return QStringLiteral("This is not a serial port: choose another port.");
    case EIO:
    case ENXIO:
    case ENODEV:
        return QStringLiteral("The port is gone: check that the adapter is still plugged in.");
    default:
        return {};
    }
}

} // namespace

// A USB code never counts as a lost port, whatever its value.
bool isLostPortError(std::int32_t kind, Dword code)
{
    // A terminal whose device is gone is hung up: every call on it fails so.
    return kind == kKindCom && (code == EIO || code == ENXIO || code == ENODEV);
}

QString deviceErrorText(std::int32_t kind, Dword code)
{
    // USB codes show as the number followed by the library's text in parentheses, with no remedy
    // added.
    if (kind == kKindUsb)
        return QString::asprintf("USB Device Error: %d (%s)", static_cast<int>(code), ftStatusText(code).constData());
    QString text = platform::systemErrorText(static_cast<int>(code));
    const QString remedy = remedyFor(static_cast<int>(code));
    // For EACCES, for example, the result is the system's text, a newline, then the dialout
    // advice.
    if (!remedy.isEmpty())
        text += '\n' + remedy;
    return text;
}

namespace {

QString captionOf(DeviceOperation operation, const QByteArray& port)
{
    switch (operation) {
    case DeviceOperation::Open:
        return QStringLiteral("Open Port(%1) Error...").arg(QString::fromLocal8Bit(port));
    case DeviceOperation::Write:
        return QStringLiteral("Write Port(%1) Error...").arg(QString::fromLocal8Bit(port));
    case DeviceOperation::Read:
        // Read breaks out of the switch, so the final return also covers any value outside the
        // enum.
        break;
    }
    return QStringLiteral("Read Port(%1) Error...").arg(QString::fromLocal8Bit(port));
}

} // namespace

TSerDev::ErrorListener TSerDev::setErrorListener(ErrorListener listener)
{
    // Returns the previous listener, so a caller can put it back.
    return std::exchange(errorListener_, std::move(listener));
}

void TSerDev::ReportError(DeviceOperation operation, const QByteArray& text)
{
    // Own words are reported whether or not ShowErrors is set, and they leave LastError and code
    // untouched.
    if (!text.isEmpty()) {
        DeviceError error = failure(operation);
        error.reason = QString::fromLocal8Bit(text);
        error.text = error.reason;
        tell(std::move(error));
        return;
    }
    // The column of the port kind in use keeps the code of its own failed call.
    const int column = Kind == kKindUsb ? kKindUsb : kKindCom;
    reportCode(operation, CommApi[column].get<CommOp::GetLastError>()(Handle));
}

void TSerDev::reportCode(DeviceOperation operation, Dword code, bool portLost)
{
    // Set before the checks, so a caller can read the code even when nothing is shown.
    LastError = code;
    if (!ShowErrors || LastError == 0)
        return;
    DeviceError error = failure(operation);
    error.code = code;
    error.reason = Kind == kKindUsb ? QString::fromLatin1(ftStatusText(code))
                                    : platform::systemErrorText(static_cast<int>(code));
    // Only a COM port's EBUSY carries a holder.
    if (Kind != kKindUsb && code == EBUSY)
        error.holder = comPortHolderOfLastRefusal();
    error.portLost = portLost;
    error.text = deviceErrorText(Kind, code);
    tell(std::move(error));
}

DeviceError TSerDev::failure(DeviceOperation operation) const
{
    DeviceError error;
    error.operation = operation;
    error.port = PortName;
    error.portKind = Kind;
    error.caption = captionOf(operation, PortName);
    return error;
}

void TSerDev::tell(DeviceError error)
{
    // Stored even when no listener is set.
    lastFailure_ = error;
    if (errorListener_)
        errorListener_(*lastFailure_);
}

} // namespace serdev
