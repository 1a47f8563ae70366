#pragma once

#include <cstdint>

namespace adapter {

// The states of an exchange, by their numbers: the host's own bookkeeping,
// never on the wire. None is the state before the first exchange.
enum class ExchangeState : std::uint8_t {
    None = 0,
    Prepare = 1,
    ClearIdentity = 2,
    SearchTry = 3,
    Drain = 4,
    ProbeAnswered = 5,
    StatusRequest = 6,
    SearchDone = 7,
    SelectRequest = 8,
    ModeId = 9,
    SelectionDone = 10,
    PowerRequest = 11,
    PowerValue = 12,
    PowerDone = 13,
    TestRequest = 14,
    TestDone = 15,
    UpdateRequest = 16,
    HandOver = 17,
    HandOverAtOnce = 18,
    UploadRunning = 19,
    RepairRequest = 20,
    ModeFile = 21,
    RepairDone = 22,
    NotFound = 23,
    AwaitReply = 24,
};

} // namespace adapter
