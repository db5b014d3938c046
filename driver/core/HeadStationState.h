#pragma once
// What a command client's head-station side keeps between frames, shared by the reply handler and the
// procedures that run on the client's handler thread.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quandrix {

// The driver's own DP-V1 class-2 connection, opened with a user reference above 65535 (the slave scan
// reads through it). The reply handler fills it from the head station's answers.
struct OwnC2Connection {
    static constexpr int None = -1;
    static constexpr int SetUpFailed = -100;
    // The last read answer kept: the first bytes of its payload.
    static constexpr std::size_t KeptAnswerBytes = 264;

    int cref = None;
    int initiateState = 0; // 0 waiting, 1 done, -1 failed
    int maxLength = 240;
    int readState = 0;     // 0 waiting, 1 done, -1 failed
    bool aborted = false;
    std::vector<std::uint8_t> lastReadAnswer;
};

// The serial-number check of SetSerialNr: pending from the command to the head station's first
// data-server answer.
struct SerialNumberCheck {
    bool pending = false;
    std::string property;
    std::string serial; // as the client sent it
};

// The status handed on for an FDL telegram the head station refused without an answer of its own.
inline constexpr std::uint32_t FdlStatusRefused = 0xFFFFFFFF;
// The status handed on for an FDL telegram whose answer will not come: overdue, or lost with the
// connection.
inline constexpr std::uint32_t FdlStatusMissing = 0xFFFFFFFE;

// Where the slave-scan procedures take the answers that belong to them.
struct ScanHooks {
    // An answer to an FDL telegram: its status, and its data (length checked against the frame).
    std::function<void(std::uint32_t status, std::span<const std::uint8_t> data)> fdlAnswer;
    // A positive read answer on the driver's own connection.
    std::function<void(unsigned slot, unsigned index, std::span<const std::uint8_t> data)> ownReadData;
};

} // namespace quandrix
