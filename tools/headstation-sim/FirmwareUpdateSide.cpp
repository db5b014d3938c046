/*
 * Simulates the station's end of a firmware upload: it answers serial queries, gathers two images
 * block by block and judges the final apply request by length and CRC-32. One handler, registered
 * for four commands, leads into serve, which applies scripted faults first, then the login check,
 * and then passes the request on to block or apply. State is shared by the handlers and the public
 * object, and its mutex covers the work on the images and the scripted faults. Blocks must come
 * before the apply request, which empties both images.
 */
#include "tools/headstation-sim/FirmwareUpdateSide.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace headstation {

namespace {

constexpr std::size_t kBlockHeader = 8;
constexpr std::size_t kBlockData = 1024;
constexpr std::size_t kBlockRequest = kBlockHeader + kBlockData;
constexpr std::size_t kApplyRequest = 16;
// The largest image the station takes: the file package may hold up to 4 MiB.
constexpr std::size_t kMaxUpload = 4u << 20;
// The station's descrambling table of the upload blocks: byte i ^ (i + table[i % 12]).
constexpr std::array<std::uint8_t, 12> kUploadTable {0x5A, 0xC3, 0x17, 0x8E, 0x21, 0xF4,
                                                     0x6B, 0x90, 0x3D, 0xA8, 0x02, 0xE7};
constexpr char kSerialQuery[] = "property_serial";

// Little-endian u32 at offset; 0 when it does not lie inside bytes.
std::uint32_t le32At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset + 4 > bytes.size())
        return 0;
    std::uint32_t value = 0;
    // Runs from the highest byte down, so 01 02 00 00 gives 0x0201, which is 513.
    for (std::size_t i = 4; i-- > 0;)
        value = (value << 8) | bytes[offset + i];
    return value;
}

void appendLe32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// CRC-32 of IEEE 802.3, continued from a finished CRC (0 starts one).
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc)
{
    // Undoes the final inversion of the earlier part, so that CRC(A then B) equals crc32(B,
    // crc32(A, 0)). From 0 it gives the usual all-ones start, and an empty input returns crc
    // unchanged.
    crc = ~crc;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// One upload target (application or file package): the bytes in place and the CRC over the prefix.
struct Upload {
    std::vector<std::uint8_t> data;
    std::uint32_t crcEnd = 0; // the prefix [0, crcEnd) that crc covers
    std::uint32_t crc = 0;
    std::uint32_t crcScrambled = 0; // the same over the bytes as they came

    void store(std::uint32_t offset, std::span<const std::uint8_t> plain, std::span<const std::uint8_t> scrambled)
    {
        // The buffer only grows here, and a gap is filled with zeros: blocks of 1024 bytes at 0
        // and 2048 leave zeros from 1024 to 2047.
        if (data.size() < offset + plain.size())
            data.resize(offset + plain.size());
        std::copy(plain.begin(), plain.end(), data.begin() + offset);
        // A block at offset 0 restarts the checksums but keeps the bytes already stored behind it.
        if (offset == 0) {
            crc = 0;
            crcScrambled = 0;
            crcEnd = 0;
        }
        // The usual case: a block that continues the prefix extends both CRCs without reading the
        // older bytes again.
        if (offset == crcEnd) {
            crc = crc32(plain, crc);
            crcScrambled = crc32(scrambled, crcScrambled);
            crcEnd = offset + static_cast<std::uint32_t>(plain.size());
        } else {
            // Out of order: the echo covers the prefix as it stands now.
            crcEnd = offset + static_cast<std::uint32_t>(plain.size());
            // If the block at 1024 is sent twice, crcEnd is already 2048 the second time, so the
            // CRC is computed afresh over bytes 0 to 2047. Only plain bytes are stored, so both
            // checksums take this value.
            crc = crc32(std::span(data).first(crcEnd), 0);
            crcScrambled = crc;
        }
    }
};

} // namespace

// serve takes the mutex; block and apply expect it to be held already and must not lock it again,
// as std::mutex is not recursive.
struct FirmwareUpdateSide::State {
    Options options;
    mutable std::mutex mutex;
    std::vector<std::uint8_t> serialAnswer;
    // One result code per command: a second failNext before the request replaces the first.
    std::map<std::uint16_t, std::uint8_t> failures;
    std::set<std::uint16_t> silenced;
    EchoFault echoFault = EchoFault::None;
    std::function<void(const AppliedUpdate&)> applyHandler;
    Upload application;
    Upload filePackage;
    RequestRecord<UploadBlockSeen> blocks;
    std::optional<AppliedUpdate> lastApply;
    std::size_t applies = 0;
    std::size_t serialRequests = 0;

    std::vector<XwkipAnswer> serve(const XwkipRequest& request, const Session& session);
    std::vector<XwkipAnswer> block(const XwkipRequest& request);
    AppliedUpdate apply(std::span<const std::uint8_t> payload);
};

FirmwareUpdateSide::FirmwareUpdateSide(XwkipServer& station, Options options) : state_(std::make_shared<State>())
{
    state_->options = options;
    const std::string serial = std::to_string(options.serialNumber);
    state_->serialAnswer.assign(serial.begin(), serial.end());
    // The answer ends with a NUL, so serial number 1000 is sent as five bytes.
    state_->serialAnswer.push_back(0);
    // The handlers hold the state, so a station that outlives this object still answers safely.
    const std::shared_ptr<State> state = state_;
    for (const std::uint16_t command : {kCmdUpdateDataServer, kCmdUploadApplication, kCmdUploadPackage, kCmdApplyPackage})
        station.setHandler(command, [state](const XwkipRequest& request, Session& session) {
            return state->serve(request, session);
        });
}

FirmwareUpdateSide::FirmwareUpdateSide(XwkipServer& station) : FirmwareUpdateSide(station, Options {})
{
}

std::vector<XwkipAnswer> FirmwareUpdateSide::State::serve(const XwkipRequest& request, const Session& session)
{
    const std::uint16_t command = request.frame.command;
    AppliedUpdate applied;
    std::function<void(const AppliedUpdate&)> handler;
    std::vector<XwkipAnswer> answers;
    {
        std::lock_guard lock(mutex);
        // Every block and apply request is counted as it arrives, answered or not.
        const std::span<const std::uint8_t> payload = request.frame.payload;
        if (command == kCmdUploadApplication || command == kCmdUploadPackage)
            blocks.add({command, le32At(payload, 0), le32At(payload, 4), payload.size()});
        else if (command == kCmdApplyPackage)
            ++applies;
        // Silence comes before a scripted failure. With both set for a command, its first request
        // gets no answer and the second one the failure code. Either way the fault is used up, and
        // no login is needed to meet it.
        if (silenced.erase(command) != 0)
            return {};
        if (const auto failure = failures.find(command); failure != failures.end()) {
            const std::uint8_t code = failure->second;
            failures.erase(failure);
            return {{command, code, {}}};
        }
        if (command == kCmdUpdateDataServer) {
            // Counts queries with another text too, but not those that were silenced or failed
            // above.
            ++serialRequests;
            const std::vector<std::uint8_t>& query = request.frame.payload;
            // sizeof includes the closing NUL, so the query must be 16 bytes: 15 characters and
            // the NUL.
            const bool isSerial = query.size() == sizeof kSerialQuery
                && std::equal(query.begin(), query.end(), reinterpret_cast<const std::uint8_t*>(kSerialQuery));
            if (!isSerial)
                return {{command, kUpdateBadRequest, {}}};
            return {{command, 0, serialAnswer}};
        }
        // Placed after the serial query, which is therefore answered without a login.
        if (options.loginRequired && !session.loggedIn)
            return {{command, kUpdateNotLoggedIn, {}}};
        if (command != kCmdApplyPackage)
            return block(request);
        if (request.frame.payload.size() != kApplyRequest)
            return {{command, kUpdateBadRequest, {}}};
        applied = apply(request.frame.payload);
        // The handler is copied under the lock and called after its release, so it may call
        // methods such as lastApply() without a deadlock. It runs for rejected updates as well,
        // but not for requests that returned earlier.
        handler = applyHandler;
        answers.push_back({command, static_cast<std::uint16_t>(applied.accepted ? 0 : kUpdateMismatch), {}});
    }
    if (handler)
        handler(applied);
    return answers;
}

std::vector<XwkipAnswer> FirmwareUpdateSide::State::block(const XwkipRequest& request)
{
    const std::uint16_t command = request.frame.command;
    const std::span<const std::uint8_t> payload = request.frame.payload;
    const std::uint32_t offset = le32At(payload, 0);
    const std::uint32_t length = le32At(payload, 4);
    // The payload is always 1032 bytes, even when length says that fewer count. Testing length
    // first keeps the subtraction from wrapping, and the subtraction avoids an overflow of offset
    // + length. A full block may start at 4193280 at the latest.
    if (payload.size() != kBlockRequest || length == 0 || length > kBlockData || offset > kMaxUpload - length)
        return {{command, kUpdateBadRequest, {}}};
    const std::span<const std::uint8_t> scrambled = payload.subspan(kBlockHeader, length);
    std::vector<std::uint8_t> plain(scrambled.begin(), scrambled.end());
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] ^= static_cast<std::uint8_t>(i + kUploadTable[i % kUploadTable.size()]);
    Upload& target = command == kCmdUploadApplication ? application : filePackage;
    target.store(offset, plain, scrambled);

    std::vector<std::uint8_t> echo;
    // The faults change only the echo. The block has been stored correctly by now, so a later
    // apply request can still match.
    appendLe32(echo, echoFault == EchoFault::WrongOffset ? offset + 1 : offset);
    if (echoFault != EchoFault::Short)
        appendLe32(echo, echoFault == EchoFault::ScrambledCrc ? target.crcScrambled : target.crc);
    return {{command, 0, std::move(echo)}};
}

AppliedUpdate FirmwareUpdateSide::State::apply(std::span<const std::uint8_t> payload)
{
    AppliedUpdate applied;
    applied.applicationLength = le32At(payload, 0);
    applied.applicationCrc = le32At(payload, 4);
    applied.filePackageLength = le32At(payload, 8);
    applied.filePackageCrc = le32At(payload, 12);
    applied.application = application.data;
    applied.filePackage = filePackage.data;
    // The CRCs are computed over the whole stored images, not taken from the running ones, which
    // may cover just a prefix. An image that was not sent matches length 0 and CRC 0.
    applied.accepted = applied.applicationLength == application.data.size()
        && applied.filePackageLength == filePackage.data.size()
        && applied.applicationCrc == crc32(application.data, 0) && applied.filePackageCrc == crc32(filePackage.data, 0);
    // Kept for rejected requests too, and the images are emptied in both cases, so a retry has to
    // send its blocks again.
    lastApply = applied;
    // A restarted station starts every transfer afresh.
    application = {};
    filePackage = {};
    return applied;
}

void FirmwareUpdateSide::setSerialAnswer(std::vector<std::uint8_t> payload)
{
    std::lock_guard lock(state_->mutex);
    state_->serialAnswer = std::move(payload);
}

void FirmwareUpdateSide::failNext(std::uint16_t command, std::uint8_t resultCode)
{
    std::lock_guard lock(state_->mutex);
    state_->failures[command] = resultCode;
}

void FirmwareUpdateSide::silenceNext(std::uint16_t command)
{
    std::lock_guard lock(state_->mutex);
    // A set holds each command once, so calling this twice before a request still silences just
    // one.
    state_->silenced.insert(command);
}

void FirmwareUpdateSide::setEchoFault(EchoFault fault)
{
    std::lock_guard lock(state_->mutex);
    state_->echoFault = fault;
}

void FirmwareUpdateSide::setApplyHandler(std::function<void(const AppliedUpdate&)> handler)
{
    std::lock_guard lock(state_->mutex);
    state_->applyHandler = std::move(handler);
}

std::vector<UploadBlockSeen> FirmwareUpdateSide::blocks() const
{
    return state_->blocks.entries();
}

RequestRecord<UploadBlockSeen>& FirmwareUpdateSide::blockRecord()
{
    return state_->blocks;
}

std::optional<AppliedUpdate> FirmwareUpdateSide::lastApply() const
{
    std::lock_guard lock(state_->mutex);
    // Returns a copy made under the lock, images included, so a later apply request does not
    // change what the caller holds.
    return state_->lastApply;
}

std::size_t FirmwareUpdateSide::applyCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->applies;
}

std::size_t FirmwareUpdateSide::serialRequests() const
{
    std::lock_guard lock(state_->mutex);
    return state_->serialRequests;
}

} // namespace headstation
