/*
 * Plays the device side of a firmware download: receiveReport takes a 65-byte output report,
 * handleRecord checks its record and dispatches on the command, and an answer, if there is one,
 * waits in a queue for nextReport. Blocks of a transfer gather unanswered in a buffer, and the end
 * record decides whether that buffer becomes the application in RAM or the flashed file package.
 * Programming needs a completed application transfer, and go ends update mode and writes out what
 * was received. One mutex guards the changing state; the private helpers expect it to be held
 * already.
 */
#include "hid/fenstrup/SimulatedHeadStation.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fenstrup {

namespace {

// The record as the station reads it: u16 block number, command, u32 address, data length,
// 48 data bytes, 7 reserved bytes, 8-bit sum of everything before it.
constexpr std::uint8_t kCopyApplication = 0x40;
constexpr std::uint8_t kProgram = 0x41;
constexpr std::uint8_t kGo = 0x42;
constexpr std::uint8_t kCopyFiles = 0x43;
constexpr std::uint8_t kImageAddress = 0x44;
constexpr std::uint8_t kAck = 0x81;
constexpr std::uint8_t kNak = 0x80;
// Both transfer limits lie far below this value, so no block that fits can have it as its address.
constexpr std::uint32_t kEndAddress = 0xFFFFFFFF;
constexpr std::size_t kMaxBlock = 48;
// This is 0x78000, or 491520 bytes; a block that would take the application beyond it is rejected.
constexpr std::size_t kApplicationRam = 0x80000 - 0x8000;
constexpr std::size_t kFileFlash = 0x1000000;
// Like hidraw, the station keeps a bounded queue of unread input reports.
constexpr std::size_t kInputQueue = 64;

// The sum wraps at 256, so the bytes 0xFF and 0x02 give 0x01.
std::uint8_t sumOf(std::span<const std::uint8_t> bytes)
{
    std::uint8_t sum = 0;
    for (auto b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    return sum;
}

// Low byte first. The top byte is widened before its shift because a byte promotes to int, where a
// value of 0x80 or more would reach the sign bit.
std::uint32_t u32At(std::span<const std::uint8_t> b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

} // namespace

SimulatedHeadStation::SimulatedHeadStation(int number) : number_(number) {}

std::string SimulatedHeadStation::path() const { return "sim:headstation-" + std::to_string(number_); }

std::wstring SimulatedHeadStation::serialNumber() const
{
    wchar_t text[32];
    std::swprintf(text, 32, L"ZDSIM%04d", number_);
    return text;
}

void SimulatedHeadStation::setReplyFault(std::uint8_t command, ReplyFault fault)
{
    std::lock_guard lock(mutex_);
    // The fault stays planned for later replies to this command until another is set; None lifts
    // it.
    faults_[command] = fault;
}

void SimulatedHeadStation::setReceivedFolder(std::string folder)
{
    std::lock_guard lock(mutex_);
    receivedFolder_ = std::move(folder);
}

void SimulatedHeadStation::receiveReport(std::span<const std::uint8_t> report)
{
    std::lock_guard lock(mutex_);
    ++reportsReceived_;
    // The length is tested first, so an empty report never gets as far as its id byte, and the
    // fixed 64-byte subspan below is valid. Refused reports have already been counted.
    if (report.size() != kReportLength || report[0] != 0) {
        fault("output report of " + std::to_string(report.size()) + " bytes or with an unknown report id");
        return;
    }
    handleRecord(report.subspan<1, 64>());
}

std::optional<SimulatedHeadStation::Report> SimulatedHeadStation::nextReport()
{
    std::lock_guard lock(mutex_);
    if (input_.empty())
        return std::nullopt;
    Report report = input_.front();
    input_.pop_front();
    return report;
}

void SimulatedHeadStation::handleRecord(std::span<const std::uint8_t, 64> record)
{
    const std::uint8_t command = record[2];
    const bool sumGood = sumOf(record.first(63)) == record[63];
    // The record is dispatched all the same, as the effect depends on the command: a transfer is
    // damaged and refused at its end, program and go are refused at once, and an image address is
    // forgotten.
    if (!sumGood)
        fault("record with a wrong check sum, command " + std::to_string(command));
    switch (command) {
    case kCopyApplication:
        handleTransferRecord(record, application_, kApplicationRam, sumGood);
        break;
    case kCopyFiles:
        if (!imageAddress_)
            fault("file package block before its image address");
        // A missing image address spoils the transfer just as a bad sum does, so its end record is
        // refused.
        handleTransferRecord(record, filePackage_, kFileFlash, sumGood && imageAddress_.has_value());
        break;
    case kImageAddress:
        // This command gets no answer either way. A bad record shows later, when file package
        // blocks find no address.
        if (!sumGood || record[7] != 4) {
            fault("image address record without its four bytes");
            imageAddress_.reset();
        } else {
            imageAddress_ = u32At(record, 8);
        }
        break;
    case kProgram:
        if (sumGood && applicationInRam_ && !refuses(command)) {
            programmed_ = *applicationInRam_;
            reply(record, true);
        } else {
            reply(record, false);
        }
        break;
    case kGo:
        reply(record, sumGood && !refuses(command));
        // Only a planned Negative prevents the start. With BadCheckSum or Silent the station
        // starts and just the answer suffers.
        if (sumGood && !refuses(command)) {
            started_ = true;
            writeReceived();
        }
        break;
    default:
        fault("unknown command " + std::to_string(command));
        reply(record, false);
        break;
    }
}

// Takes a block or the end record of one transfer. Damage found in a block is not answered but
// remembered, and it decides the reply to the end record unless a new first block wipes it.
void SimulatedHeadStation::handleTransferRecord(std::span<const std::uint8_t, 64> record, Transfer& transfer,
    std::size_t limit, bool recordGood)
{
    const std::uint16_t sequence = static_cast<std::uint16_t>(record[0] | record[1] << 8);
    const std::uint32_t address = u32At(record, 3);
    const std::size_t length = record[7];
    if (address == kEndAddress) {
        if (!recordGood)
            transfer.damaged = true;
        // The end record carries the number of blocks accepted: 100 bytes sent as 48, 48 and 4 are
        // blocks 0 to 2, and the end record must say 3.
        if (sequence != transfer.blocks) {
            fault("end record counts " + std::to_string(sequence) + " blocks, " + std::to_string(transfer.blocks) + " came");
            transfer.damaged = true;
        }
        const bool good = !transfer.damaged && !refuses(record[2]);
        if (good && record[2] == kCopyApplication)
            applicationInRam_ = transfer.data;
        if (good && record[2] == kCopyFiles)
            flashed_ = transfer.data;
        reply(record, good);
        // A refused transfer is dropped as well, so the next one does not inherit its damage.
        transfer = Transfer{};
        return;
    }
    // Block 0 at address 0 begins a transfer anew, whatever came before.
    if (sequence == 0 && address == 0) {
        transfer = Transfer{};
        // The earlier application is given up as soon as a new one begins, so a program command
        // before the new end record is refused instead of programming old data.
        if (record[2] == kCopyApplication)
            applicationInRam_.reset();
    }
    // A block with a bad sum is still stored if it fits in place, which keeps the blocks after it
    // in order.
    if (!recordGood)
        transfer.damaged = true;
    // The address must equal the bytes collected so far, so after two full blocks the next is
    // number 2 at 96. The length limit also keeps the copy below within the record, at bytes 8 to
    // 55.
    if (sequence != transfer.blocks || address != transfer.data.size() || length > kMaxBlock
        || transfer.data.size() + length > limit) {
        fault("block " + std::to_string(sequence) + " at " + std::to_string(address) + " out of order or too long");
        transfer.damaged = true;
        return;
    }
    transfer.data.insert(transfer.data.end(), record.begin() + 8, record.begin() + 8 + static_cast<std::ptrdiff_t>(length));
    // The count wraps after 65535 like the 16-bit number in the record. Block 65536 of full blocks
    // is again numbered 0 but lies at 3145728, so it is not taken for a new start.
    ++transfer.blocks;
}

void SimulatedHeadStation::reply(std::span<const std::uint8_t, 64> request, bool good)
{
    const std::uint8_t command = request[2];
    const auto planned = faults_.find(command);
    const ReplyFault plannedFault = planned == faults_.end() ? ReplyFault::None : planned->second;
    if (plannedFault == ReplyFault::Silent)
        return;
    Report report{};
    std::span<std::uint8_t, 64> record(report.data() + 1, 64);
    record[0] = request[0];
    record[1] = request[1];
    record[2] = good && plannedFault != ReplyFault::Negative ? kAck : kNak;
    record[7] = 1;
    record[8] = command;
    // The sum comes last because it covers the 63 bytes set above; BadCheckSum then makes it one
    // too high.
    record[63] = sumOf(std::span<const std::uint8_t>(record).first(63));
    if (plannedFault == ReplyFault::BadCheckSum)
        record[63] = static_cast<std::uint8_t>(record[63] + 1);
    if (record[2] == kAck && plannedFault == ReplyFault::None)
        acknowledged_.push_back(command);
    // A full queue loses its oldest report, so a reader that falls behind still gets the latest
    // answers.
    if (input_.size() == kInputQueue)
        input_.pop_front();
    input_.push_back(report);
}

bool SimulatedHeadStation::refuses(std::uint8_t command) const
{
    const auto planned = faults_.find(command);
    return planned != faults_.end() && planned->second == ReplyFault::Negative;
}

void SimulatedHeadStation::fault(std::string text) { errors_.push_back(std::move(text)); }

// Runs under the lock held by receiveReport. Both files are written even when nothing arrived for
// one of them, which then comes out empty.
void SimulatedHeadStation::writeReceived() const
{
    if (receivedFolder_.empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(receivedFolder_, ec);
    auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(std::filesystem::path(receivedFolder_) / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("application.bin", programmed_);
    write("filepackage.bin", flashed_);
}

bool SimulatedHeadStation::inUpdateMode() const
{
    std::lock_guard lock(mutex_);
    return !started_;
}

std::vector<std::uint8_t> SimulatedHeadStation::programmedApplication() const
{
    std::lock_guard lock(mutex_);
    // The caller gets a copy made under the lock, which later records cannot change.
    return programmed_;
}

std::vector<std::uint8_t> SimulatedHeadStation::flashedFilePackage() const
{
    std::lock_guard lock(mutex_);
    return flashed_;
}

std::optional<std::uint32_t> SimulatedHeadStation::imageAddress() const
{
    std::lock_guard lock(mutex_);
    return imageAddress_;
}

std::vector<std::uint8_t> SimulatedHeadStation::acknowledged() const
{
    std::lock_guard lock(mutex_);
    return acknowledged_;
}

std::vector<std::string> SimulatedHeadStation::protocolErrors() const
{
    std::lock_guard lock(mutex_);
    return errors_;
}

std::size_t SimulatedHeadStation::reportsReceived() const
{
    std::lock_guard lock(mutex_);
    return reportsReceived_;
}

} // namespace fenstrup
