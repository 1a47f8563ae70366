/*
 * Simulates the D2XX library's Win32-style calls in-process over a table of devices named by
 * serial number, each optionally backed by an AdapterCore. One Library, under one mutex, maps
 * serials to devices and integer handles to serials, counts every call and can script failures for
 * a number of calls. Writes cross a paced line to the adapter; its replies cross a paced line back
 * and the BridgeBuffer before reaching the input queue that reads drain. The line moves on only
 * inside WriteFile and ClearCommError, so new input shows up only after one of them. The simd2xx
 * helpers set devices up and record what the calls did.
 */
#include "SimD2xx.h"

#include "serdev/D2xxApi.h"
#include "sim/AdapterCore.h"
#include "sim/BridgeBuffer.h"
#include "sim/LinePace.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

using serdev::Bool;
using serdev::COMSTAT;
using serdev::DCB;
using serdev::Dword;
using serdev::FtDeviceListInfoNode;
using serdev::FtStatus;
using serdev::PortHandle;

namespace simd2xx {

namespace {

struct Device {
    std::string description;
    // The host's input queue, which ReadFile drains; receive() adds to it directly, past the line
    // and the bridge.
    std::string input;
    // Every byte WriteFile accepted, kept for inspection; nothing here removes from it.
    std::string output;
    // A scripted figure added to cbOutQue; a transmit purge zeroes it.
    std::uint32_t outputQueue = 0;
    // Caps for successive writes: each WriteFile takes at most the front value and pops it, so a
    // write can come back short.
    std::deque<std::uint32_t> writeChunks;
    // Its BaudRate paces both directions of the line.
    DCB state{};
    std::vector<std::uint32_t> escapes;
    std::vector<std::uint32_t> purges;
    std::vector<std::uint32_t> queueSizes;
    // The status of the last scripted failure of a port call, read back by GetLastError.
    std::uint32_t lastError = 0;
    // At most one handle at a time: CreateFile refuses a device already open.
    bool open = false;
    std::unique_ptr<sim::AdapterCore> adapter;
    // Both ways, bytes cross the line no faster than its rate.
    std::string outgoing; // written, not yet across to the adapter
    sim::LinePace outbound;
    std::string arriving; // adapter output not yet across the line
    sim::LinePace inbound;
    // The chip holds what crossed the line until a packet fills or its latency timer runs out.
    sim::BridgeBuffer bridge{sim::BridgeBuffer::kDefaultLatencyMs};
    std::vector<std::uint8_t> latenciesSet;
    // When set, SetCommState keeps the old baud instead of a higher one.
    std::optional<std::uint32_t> rateCeiling;
};

sim::LineSetting lineOf(const DCB& state)
{
    static constexpr char kParityLetters[] = "NOEMS";
    // Parity 0 to 4 maps to N, O, E, M, S in that order; anything larger reads as '?'.
    const char parity = state.Parity < 5 ? kParityLetters[state.Parity] : '?';
    return {state.BaudRate, parity, state.ByteSize};
}

std::int64_t steadyNowMs()
{
    using namespace std::chrono;
    // Whole milliseconds; the library's clock unless setClock replaces it.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The adapter's bytes set off towards the input queue at `nowMs`.
void handOver(Device& device, const QByteArray& sent, double nowMs)
{
    if (sent.isEmpty())
        return;
    // Only an idle line is woken, so bytes queued behind others keep their later slots.
    if (device.arriving.empty())
        device.inbound.wake(nowMs);
    device.arriving.append(sent.constData(), static_cast<std::size_t>(sent.size()));
}

// Moves the line on to `nowMs`: what the program wrote reaches the adapter,
// and what the adapter sent crosses the line, each byte in its slot at the
// line's rate (one piece per call when the profile cuts its replies), and
// reaches the input queue when the chip passes it on.
void advance(Device& device, double nowMs)
{
    // Both directions are paced at the DCB's current BaudRate.
    const std::uint32_t baud = device.state.BaudRate;
    const auto across = static_cast<std::size_t>(
        std::min<qsizetype>(device.outbound.due(nowMs, baud), static_cast<qsizetype>(device.outgoing.size())));
    // Bytes whose slots are over reach the adapter, and whatever it answers at once starts across
    // the return line.
    if (across > 0) {
        const QByteArray bytes(device.outgoing.data(), static_cast<qsizetype>(across));
        device.outgoing.erase(0, across);
        device.outbound.spend(static_cast<qsizetype>(across), baud);
        if (device.adapter)
            handOver(device, device.adapter->receive(bytes, lineOf(device.state), static_cast<std::int64_t>(nowMs)),
                     nowMs);
    }
    // Also collects what the adapter has to send by now even when nothing reached it in this call.
    if (device.adapter)
        handOver(device, device.adapter->takeSent(static_cast<std::int64_t>(nowMs)), nowMs);

    auto count = static_cast<std::size_t>(
        std::min<qsizetype>(device.inbound.due(nowMs, baud), static_cast<qsizetype>(device.arriving.size())));
    const int pieceSize = device.adapter ? device.adapter->profile().pieceSize : 0;
    // A cut reply crosses at most pieceSize bytes per call; the rest waits for a later call even
    // when its slots are already over.
    if (pieceSize > 0)
        count = std::min<std::size_t>(count, static_cast<std::size_t>(pieceSize));
    const QByteArray crossed(device.arriving.data(), static_cast<qsizetype>(count));
    device.arriving.erase(0, count);
    device.inbound.spend(static_cast<qsizetype>(count), baud);
    // Crossed bytes still wait in the bridge for a full packet or its timer. Even with nothing
    // crossed, pass lets the timer release what it holds.
    device.input += device.bridge.pass(crossed, nowMs).toStdString();
}

// A scripted failure: the status to return and how many more calls fail. At 0 calls succeed; a
// negative count never reaches 0, so every call fails.
struct Failure {
    std::uint32_t status = 0;
    int remaining = 0;
};

// All simulated state; every entry point takes the mutex before touching it.
struct Library {
    std::mutex mutex;
    std::vector<std::string> order; // serial numbers in list order
    std::map<std::string, Device> devices;
    // Handles are these integers cast to PortHandle and map to a serial, not a device, so a
    // removed device's handles resolve to nothing.
    std::map<std::uintptr_t, std::string> handles;
    // Starts at 1, so 0 is never handed out.
    std::uintptr_t nextHandle = 1;
    std::map<Call, Failure> failures;
    std::map<Call, int> counts;
    std::vector<std::string> namesOpened;
    std::uint32_t lastOpenError = 0;
    std::function<std::int64_t()> nowMs = steadyNowMs;
};

Library& library()
{
    // One instance for the process, built on first use.
    static Library instance;
    return instance;
}

// Counts the call; returns the status it is to fail with, or 0.
std::uint32_t enter(Library& lib, Call call)
{
    // Every call is counted, failed or not.
    ++lib.counts[call];
    auto it = lib.failures.find(call);
    if (it == lib.failures.end() || it->second.remaining == 0)
        return 0;
    --it->second.remaining;
    return it->second.status;
}

Device* deviceOf(Library& lib, PortHandle handle)
{
    auto it = lib.handles.find(reinterpret_cast<std::uintptr_t>(handle));
    // Null for a handle never given out or already closed, or whose device was removed.
    if (it == lib.handles.end())
        return nullptr;
    auto device = lib.devices.find(it->second);
    return device == lib.devices.end() ? nullptr : &device->second;
}

Device& named(Library& lib, const std::string& serial)
{
    // operator[] makes an empty device for an unknown serial, so the helpers create devices
    // without putting them in the list order.
    return lib.devices[serial];
}

// Runs `f` on the device with that serial number, under the library's lock.
template <typename F> auto onDevice(const std::string& serial, F f)
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    return f(named(lib, serial));
}

// The frame of every call on an open device: counted under the library's
// lock, its device found, and its scripted failure, if any, handed on.
template <typename Body> auto onOpenDevice(Call call, PortHandle handle, Body body)
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    const std::uint32_t failure = enter(lib, call);
    return body(deviceOf(lib, handle), failure);
}

// A port call, which answers with a flag and keeps its failure as the device's last error.
template <typename Body> Bool portCall(Call call, PortHandle handle, Body body)
{
    return onOpenDevice(call, handle, [&](Device* device, std::uint32_t failure) -> Bool {
        // An unknown handle gives 0 and touches no device's last error.
        if (device == nullptr)
            return 0;
        // A scripted failure skips the body, so the call changes nothing else.
        if (failure != 0) {
            device->lastError = failure;
            return 0;
        }
        return body(*device);
    });
}

// A call that answers with a D2XX status rather than a flag.
template <typename Body> FtStatus statusCall(Call call, PortHandle handle, Body body)
{
    return onOpenDevice(call, handle, [&](Device* device, std::uint32_t failure) -> FtStatus {
        // Unlike portCall, a failure is returned as the status and not kept as the last error.
        if (device == nullptr)
            return kInvalidHandle;
        if (failure != 0)
            return failure;
        body(*device);
        return serdev::kFtOk;
    });
}

} // namespace

void reset()
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    lib.order.clear();
    // Everything goes except nextHandle, so handle numbers keep rising across resets.
    lib.devices.clear();
    lib.handles.clear();
    lib.failures.clear();
    lib.counts.clear();
    lib.namesOpened.clear();
    lib.lastOpenError = 0;
    lib.nowMs = steadyNowMs;
}

void setClock(std::function<std::int64_t()> nowMs)
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    // An empty function brings back the steady clock.
    lib.nowMs = nowMs ? std::move(nowMs) : steadyNowMs;
}

void addDevice(const std::string& serial, const std::string& description)
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    // Adding a serial again keeps its place and its state; only the description changes.
    if (std::find(lib.order.begin(), lib.order.end(), serial) == lib.order.end())
        lib.order.push_back(serial);
    named(lib, serial).description = description;
}

void removeDevice(const std::string& serial)
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    std::erase(lib.order, serial);
    // Handles to it stay mapped but resolve to no device.
    lib.devices.erase(serial);
}

void failCalls(Call call, std::uint32_t status, int times)
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    // Replaces any earlier script for that call, with its remaining count.
    lib.failures[call] = {status, times};
}

void setWriteChunks(const std::string& serial, std::vector<std::uint32_t> chunks)
{
    onDevice(serial, [&](Device& device) { device.writeChunks.assign(chunks.begin(), chunks.end()); });
}

void receive(const std::string& serial, const std::string& bytes)
{
    // Straight into the input queue, with no line pacing and no bridge.
    onDevice(serial, [&](Device& device) { device.input += bytes; });
}

void setOutputQueue(const std::string& serial, std::uint32_t pending)
{
    onDevice(serial, [&](Device& device) { device.outputQueue = pending; });
}

void attachAdapter(const std::string& serial, const sim::AdapterProfile& profile)
{
    // Replaces any adapter and its state; bytes already crossing the line stay where they are.
    onDevice(serial, [&](Device& device) { device.adapter = std::make_unique<sim::AdapterCore>(profile); });
}

std::optional<sim::ReceivedUpload> adapterUpload(const std::string& serial)
{
    return onDevice(serial, [](Device& device) {
        return device.adapter ? device.adapter->upload() : std::optional<sim::ReceivedUpload>();
    });
}

QByteArray adapterModeFile(const std::string& serial)
{
    return onDevice(serial, [](Device& device) { return device.adapter ? device.adapter->modeFile() : QByteArray(); });
}

bool adapterInBootloader(const std::string& serial)
{
    return onDevice(serial, [](Device& device) { return device.adapter && device.adapter->inBootloader(); });
}

std::string written(const std::string& serial)
{
    return onDevice(serial, [](Device& device) { return device.output; });
}

std::uint32_t inputQueue(const std::string& serial)
{
    // Does not move the line on, so it counts only what earlier calls delivered.
    return onDevice(serial, [](Device& device) { return static_cast<std::uint32_t>(device.input.size()); });
}

int callCount(Call call)
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    return lib.counts[call];
}

std::vector<std::string> namesOpened()
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    return lib.namesOpened;
}

DCB lastCommState(const std::string& serial)
{
    return onDevice(serial, [](Device& device) { return device.state; });
}

void setCommState(const std::string& serial, const DCB& state)
{
    onDevice(serial, [&](Device& device) { device.state = state; });
}

void setRateCeiling(const std::string& serial, std::uint32_t baud)
{
    onDevice(serial, [&](Device& device) { device.rateCeiling = baud; });
}

std::vector<std::uint32_t> escapes(const std::string& serial)
{
    return onDevice(serial, [](Device& device) { return device.escapes; });
}

std::vector<std::uint32_t> purges(const std::string& serial)
{
    return onDevice(serial, [](Device& device) { return device.purges; });
}

std::vector<std::uint32_t> queueSizes(const std::string& serial)
{
    return onDevice(serial, [](Device& device) { return device.queueSizes; });
}

bool isOpen(const std::string& serial)
{
    return onDevice(serial, [](Device& device) { return device.open; });
}

int latencyTimer(const std::string& serial)
{
    return onDevice(serial, [](Device& device) { return device.bridge.latencyMs(); });
}

std::vector<std::uint8_t> latenciesSet(const std::string& serial)
{
    return onDevice(serial, [](Device& device) { return device.latenciesSet; });
}

} // namespace simd2xx

using namespace simd2xx;

extern "C" {

PortHandle FT_W32_CreateFile(const char* name, Dword, Dword, void*, Dword, Dword flags, PortHandle)
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    // Every name asked for is recorded, failed opens included.
    lib.namesOpened.emplace_back(name != nullptr ? name : "");
    const std::uint32_t failure = enter(lib, Call::CreateFile);
    auto device = lib.devices.find(name != nullptr ? name : "");
    const bool bySerial = (flags & serdev::kFtOpenBySerialNumber) != 0;
    // Opens only by serial number, a known device that is not open, with no scripted failure;
    // otherwise the failure's status, or kDeviceNotFound, is kept for GetLastError on the invalid
    // handle.
    if (failure != 0 || !bySerial || device == lib.devices.end() || device->second.open) {
        lib.lastOpenError = failure != 0 ? failure : kDeviceNotFound;
        return serdev::invalidHandle();
    }
    device->second.open = true;
    const std::uintptr_t handle = lib.nextHandle++;
    lib.handles[handle] = device->first;
    return reinterpret_cast<PortHandle>(handle);
}

Bool FT_W32_CloseHandle(PortHandle handle)
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    // Counted, but a scripted status has no effect on closing.
    enter(lib, Call::CloseHandle);
    if (Device* device = deviceOf(lib, handle)) {
        device->open = false;
        device->outgoing.clear(); // what had not left dies with the handle
    }
    // 1 only when the handle was live; the input queue and bytes still arriving are kept for the
    // next open.
    return lib.handles.erase(reinterpret_cast<std::uintptr_t>(handle)) == 1 ? 1 : 0;
}

Bool FT_W32_ReadFile(PortHandle handle, void* buffer, Dword count, Dword* read, void*)
{
    *read = 0;
    // Takes up to count bytes from the input queue without moving the line; an empty queue still
    // succeeds with 0 read.
    return portCall(Call::ReadFile, handle, [&](Device& device) {
        const auto n = std::min<std::size_t>(count, device.input.size());
        std::memcpy(buffer, device.input.data(), n);
        device.input.erase(0, n);
        *read = static_cast<Dword>(n);
        return 1;
    });
}

Bool FT_W32_WriteFile(PortHandle handle, const void* bytes, Dword count, Dword* written, void*)
{
    *written = 0;
    return portCall(Call::WriteFile, handle, [&](Device& device) {
        Dword take = count;
        if (!device.writeChunks.empty()) {
            // The cap is used up even when the write was shorter than it.
            take = std::min(take, device.writeChunks.front());
            device.writeChunks.pop_front();
        }
        device.output.append(static_cast<const char*>(bytes), take);
        const auto nowMs = static_cast<double>(library().nowMs());
        // Only an idle line is woken, so new bytes follow those still waiting.
        if (device.outgoing.empty())
            device.outbound.wake(nowMs);
        device.outgoing.append(static_cast<const char*>(bytes), take);
        // Moves the line on at once, so bytes already due reach the adapter in this call.
        advance(device, nowMs);
        *written = take;
        return 1;
    });
}

Dword FT_W32_GetLastError(PortHandle handle)
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    enter(lib, Call::GetLastError);
    // The invalid handle asks about the last failed open; any other gives the device's last error,
    // or 1 when no device is found.
    if (handle == serdev::invalidHandle())
        return lib.lastOpenError;
    Device* device = deviceOf(lib, handle);
    return device != nullptr ? device->lastError : 1;
}

Bool FT_W32_ClearCommError(PortHandle handle, Dword* errors, COMSTAT* status)
{
    return portCall(Call::ClearCommError, handle, [&](Device& device) {
        *errors = 0;
        // This poll is what moves the line on, so input appears only as the host asks for it.
        advance(device, static_cast<double>(library().nowMs()));
        status->cbInQue = static_cast<Dword>(device.input.size());
        // The outbound figure adds bytes not yet across to the adapter to the scripted one.
        status->cbOutQue = device.outputQueue + static_cast<Dword>(device.outgoing.size());
        return 1;
    });
}

Bool FT_W32_EscapeCommFunction(PortHandle handle, Dword function)
{
    return portCall(Call::EscapeCommFunction, handle, [&](Device& device) {
        device.escapes.push_back(function);
        return 1;
    });
}

#ifndef SIMD2XX_INCOMPLETE
Bool FT_W32_PurgeComm(PortHandle handle, Dword flags)
{
    return portCall(Call::PurgeComm, handle, [&](Device& device) {
        device.purges.push_back(flags);
        // Clears only the input queue: bytes still crossing or held in the bridge arrive
        // afterwards.
        if (flags & serdev::kPurgeRxClear)
            device.input.clear();
        // A transmit purge drops bytes not yet across to the adapter as well as the scripted
        // figure.
        if (flags & serdev::kPurgeTxClear) {
            device.outputQueue = 0;
            device.outgoing.clear();
        }
        return 1;
    });
}
#endif

Bool FT_W32_SetCommState(PortHandle handle, DCB* state)
{
    return portCall(Call::SetCommState, handle, [&](Device& device) {
        const std::uint32_t kept = device.state.BaudRate;
        device.state = *state;
        // Everything else in the DCB is taken; only a baud above the ceiling is held back, and the
        // call still succeeds.
        if (device.rateCeiling && state->BaudRate > *device.rateCeiling)
            device.state.BaudRate = kept;
        return 1;
    });
}

Bool FT_W32_GetCommState(PortHandle handle, DCB* state)
{
    return portCall(Call::GetCommState, handle, [&](Device& device) {
        *state = device.state;
        // DCBlength is set whatever was stored.
        state->DCBlength = sizeof(DCB);
        return 1;
    });
}

Bool FT_W32_SetupComm(PortHandle handle, Dword inQueue, Dword outQueue)
{
    return portCall(Call::SetupComm, handle, [&](Device& device) {
        device.queueSizes = {inQueue, outQueue};
        return 1;
    });
}

FtStatus FT_GetLatencyTimer(PortHandle handle, std::uint8_t* latency)
{
    return statusCall(Call::GetLatencyTimer, handle,
                      [&](Device& device) { *latency = static_cast<std::uint8_t>(device.bridge.latencyMs()); });
}

FtStatus FT_SetLatencyTimer(PortHandle handle, std::uint8_t latency)
{
    return statusCall(Call::SetLatencyTimer, handle, [&](Device& device) {
        // Acts on the bridge at once, bytes it already holds included; 0 makes it pass everything
        // through.
        device.bridge.setLatencyMs(latency);
        device.latenciesSet.push_back(latency);
    });
}

FtStatus FT_CreateDeviceInfoList(Dword* count)
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    // A scripted failure reports zero devices.
    if (const std::uint32_t failure = enter(lib, Call::CreateDeviceInfoList)) {
        *count = 0;
        return failure;
    }
    *count = static_cast<Dword>(lib.order.size());
    return 0;
}

#ifndef SIMD2XX_INCOMPLETE
FtStatus FT_GetDeviceInfoList(FtDeviceListInfoNode* nodes, Dword* count)
{
    Library& lib = library();
    std::lock_guard guard(lib.mutex);
    if (const std::uint32_t failure = enter(lib, Call::GetDeviceInfoList))
        return failure;
    // The caller gives its array's room in *count; at most that many are filled, and the number
    // filled is written back.
    const Dword filled = std::min<Dword>(*count, static_cast<Dword>(lib.order.size()));
    for (Dword i = 0; i < filled; ++i) {
        FtDeviceListInfoNode& node = nodes[i];
        node = FtDeviceListInfoNode{};
        const std::string& serial = lib.order[i];
        // Copying one byte short of the field leaves the last byte zero from the cleared node, so
        // names are always terminated and long ones cut.
        std::strncpy(node.SerialNumber, serial.c_str(), sizeof node.SerialNumber - 1);
        std::strncpy(node.Description, lib.devices[serial].description.c_str(), sizeof node.Description - 1);
    }
    *count = filled;
    return 0;
}
#endif

} // extern "C"
