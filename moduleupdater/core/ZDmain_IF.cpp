/*
 * Talks to the head station over one ZD_Socket, as a strict exchange of request and reply frames.
 * A command method builds its payload, SendFrame numbers and sends it, and ReceiveFrame collects
 * and checks the answer; the command methods then turn failures into their own negative codes. The
 * request area, the receive area and exchangeOpen_ are shared by these calls, so exchanges must
 * follow one another and not overlap. GetModInf scans the slots and records where a module keeps
 * its secondary processor data, and SetModuleVer later depends on that record.
 */
#include "moduleupdater/core/ZDmain_IF.h"

#include "moduleupdater/core/DivuzezaFrame.h"
#include "monitor/base/Base64.h"
#include "platform/win32/ByteReader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <vector>

namespace moduleupdater {

namespace {

// One frame counter for the whole program: it starts at 0 and wraps after 255.
std::atomic<std::uint8_t> frameCounter {0};

} // namespace

// Creating the socket already starts its receive thread, which sleeps until Connect supplies a
// connection.
ZDmain_IF::ZDmain_IF(LogSink& log, UiHooks& ui, win32::Clock& clock)
    : log_(log)
    , ui_(ui)
    , clock_(clock)
    , socket_(std::make_unique<ZD_Socket>(kRingCapacity))
{
}

ZDmain_IF::~ZDmain_IF()
{
    // Closing the connection first wakes a receive thread that sits in a read; the reset then runs
    // the socket's destructor, which joins that thread.
    Disconnect();
    socket_.reset();
}

std::uint8_t ZDmain_IF::NextFrameCounter()
{
    // Only peeks at the number: nothing is reserved, and a frame sent by another instance in the
    // meantime takes it, as the counter is shared.
    return frameCounter.load();
}

void ZDmain_IF::Pause()
{
    // Retry pauses go through the injected clock, while ReceiveFrame measures with steady_clock,
    // so substituting the clock changes the pauses but not the reply time-outs.
    clock_.sleepFor(std::chrono::milliseconds(kRetryPauseMs));
}

// Every result other than kConnected becomes -100, including kAlreadyConnected, so a second
// Connect on an open connection reports failure and leaves that connection as it is.
int ZDmain_IF::Connect(const std::string& host, int timeoutSeconds)
{
    // The PC's ARP cache is not flushed before connecting: on Linux that needs administrator rights
    // and a shell, and the kernel re-resolves a stale neighbour entry by itself.
    return socket_->Connect(host, port_, timeoutSeconds) == ZD_Socket::kConnected ? 0 : -100;
}

// A result of -100 does not mean that the connection is still open: it covers both "was not
// connected" and "closed, but the shutdown of the send direction failed".
int ZDmain_IF::Disconnect()
{
    if (!socket_)
        return 0;
    return socket_->Disconnect() == 0 ? 0 : -100;
}

bool ZDmain_IF::IsConnected() const
{
    return socket_ && socket_->IsConnected();
}

void ZDmain_IF::DropLateBytes()
{
    // The station's replies carry no mark of the request they answer that could be relied on, so
    // whatever is in the ring before a new request belongs to an earlier one.
    std::array<std::uint8_t, 256> chunk {};
    std::array<std::uint8_t, 2> head {};
    std::size_t dropped = 0;
    // The bound of one ring capacity keeps a station that goes on sending from holding the caller
    // here for ever.
    while (dropped < socket_->Capacity()) {
        // A wait of zero takes only what has already arrived, so an empty ring costs no delay
        // before the request.
        const std::size_t taken = socket_->Read(chunk.data(), chunk.size(), std::chrono::milliseconds(0));
        if (taken == 0)
            break;
        // Keeps the first two bytes for the log even when they come from different reads: after a
        // first read of one byte, dropped is 1 and the next chunk's byte 0 goes to head[1].
        for (std::size_t i = 0; i < taken && dropped + i < head.size(); ++i)
            head[dropped + i] = chunk[i];
        dropped += taken;
    }
    if (dropped != 0)
        Logf(log_, "DIVUZEZA: Dropping late frame %u: Command=%u, Length=%u", head[1], head[0], static_cast<unsigned>(dropped));
}

// Negative results tell the cause: -10 no socket object, -2 a null payload with a length, -3 a
// payload that is too long, -100 a failed send. Only the last one uses up a frame number.
int ZDmain_IF::SendFrame(std::uint8_t command, const std::uint8_t* payload, std::size_t length)
{
    if (!socket_)
        return -10;
    if (payload == nullptr && length != 0)
        return -2;
    if (length > kMaxSendPayload)
        return -3;
    // Late bytes are dropped only for the first request of an exchange. When several requests go
    // out before a reply is read, the ring may already hold answers to the earlier ones, and these
    // must stay for ReceiveFrame.
    if (!exchangeOpen_)
        DropLateBytes();
    exchangeOpen_ = true;
    const std::uint8_t counter = frameCounter.fetch_add(1);
    const std::vector<std::uint8_t> frame = BuildFrame(command, counter, {payload, length});
    Logf(log_, "DIVUZEZA: Sending frame %u: Command=%u, Length=%u", counter, command, static_cast<unsigned>(length));
    if (socket_->Send(frame.data(), frame.size()) != static_cast<int>(frame.size()))
        return -100;
    return 0;
}

// Returns the size of the whole frame, not of the payload: with the 5 bytes of overhead, an
// expected payload of 2 gives 7. Callers therefore test for a negative result only.
int ZDmain_IF::ReceiveFrame(std::uint8_t* destination, std::size_t expectedLength, unsigned timeout, std::uint8_t expectedCommand)
{
    // Ends the exchange before anything can fail, so that after a time-out or a bad reply the next
    // SendFrame clears out whatever still trickles in.
    exchangeOpen_ = false;
    if (destination == nullptr)
        return -1;
    if (expectedLength > kMaxExpectedPayload)
        return -2;
    const std::size_t wanted = expectedLength + kFrameOverhead;
    // The log line below prints the first two bytes even when nothing was received; clearing the
    // area keeps it from showing those of an earlier reply.
    receiveArea_.fill(0);
    std::size_t received = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto limit = replyUnit_ * timeout;
    while (timeout != 0 && received < wanted && received < receiveArea_.size()) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed >= limit)
            break;
        // The cast cuts off fractions, so with 0.4 ms left it gives 0; the added millisecond
        // prevents a series of reads that do not wait at all.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - elapsed) + std::chrono::milliseconds(1);
        // Asks for all the remaining room and not just the wanted bytes, so surplus bytes that
        // arrive along with the reply are part of what CheckReply sees.
        received += socket_->Read(receiveArea_.data() + received, receiveArea_.size() - received,
            std::min(left, std::chrono::milliseconds(100)));
    }
    const ReplyCheck check = CheckReply({receiveArea_.data(), received}, expectedLength, expectedCommand);
    Logf(log_, "DIVUZEZA: Receiving frame %u: Command=%u, Length=%u, Expected=%u, %s", receiveArea_[1], receiveArea_[0],
        static_cast<unsigned>(received), static_cast<unsigned>(wanted), ReplyCheckText(check));
    switch (check) {
    case ReplyCheck::InvalidCommand:
        return -100;
    case ReplyCheck::Length:
        return -200;
    case ReplyCheck::EndDelimiter:
        return -300;
    case ReplyCheck::Ok:
        break;
    }
    // Copied only after the check has passed: on failure the caller's buffer keeps its old
    // contents.
    std::memcpy(destination, receiveArea_.data() + kFrameHeadBytes, expectedLength);
    return static_cast<int>(wanted);
}

// The codes separate the phases: -1 and -2 for a null argument, -100 for the request, -200 for the
// response. The outputs are written only on success.
int ZDmain_IF::GetHeadVer(std::uint8_t* major, std::uint16_t* minor)
{
    if (major == nullptr)
        return -1;
    if (minor == nullptr)
        return -2;
    int result = SendFrame(kCmdGetHeadVer, nullptr, 0);
    if (result < 0) {
        Logf(log_, "Head station version request failed (result = %d)", result);
        return -100;
    }
    std::uint8_t version[2] {};
    result = ReceiveFrame(version, sizeof(version), kTimeoutHeadVer, kCmdGetHeadVer);
    if (result < 0) {
        Logf(log_, "Head station version response failed (result = %d)", result);
        return -200;
    }
    DecodeHeadVersion(version[0], version[1], *major, *minor);
    return 0;
}

// Lays out the request head as slot (1 byte), index (1), offset (4), attribute (1), option (1) and
// length (2), 10 bytes together, and returns the number of bytes to send. The length is cut to 16
// bits and the data copied without a check here, so callers must limit the length first.
std::size_t ZDmain_IF::BuildAcyclic(std::uint8_t slot, std::uint8_t index, std::uint32_t offset, std::uint8_t attribute,
    std::uint8_t option, std::size_t length, const std::uint8_t* data)
{
    std::vector<std::uint8_t> head {slot, index};
    win32::appendU32le(head, offset);
    head.push_back(attribute);
    head.push_back(option);
    win32::appendU16le(head, static_cast<std::uint16_t>(length));
    std::copy(head.begin(), head.end(), requestArea_.begin());
    if (data != nullptr && length != 0)
        std::memcpy(requestArea_.data() + kAcyclicHeadBytes, data, length);
    // Without data only the head is sent, although its length field still holds the count: a read
    // of 2 bytes announces 2 but carries no payload behind the head.
    return kAcyclicHeadBytes + (data != nullptr ? length : 0);
}

// Makes a single attempt; callers that want retries loop around it. A length above the limit gives
// -5 before anything is sent.
int ZDmain_IF::AcyclicRead(std::uint8_t slot, std::uint8_t index, std::uint32_t offset, std::uint8_t attribute,
    std::size_t length, std::uint8_t* destination)
{
    if (length > kMaxAcyclicRead)
        return -5;
    const std::size_t size = BuildAcyclic(slot, index, offset, attribute, 0, length, nullptr);
    int result = SendFrame(kCmdAcyclicRead, requestArea_.data(), size);
    if (result < 0) {
        Logf(log_, "Acyclic read request failed on module %u (result = %d)", slot, result);
        return -100;
    }
    result = ReceiveFrame(destination, length, kTimeoutAcyclicRead, kCmdAcyclicRead);
    if (result < 0) {
        Logf(log_, "Acyclic read response failed on module %u (result = %d)", slot, result);
        return -200;
    }
    return 0;
}

int ZDmain_IF::AcyclicWrite(std::uint8_t slot, std::uint8_t index, std::uint32_t offset, std::uint8_t attribute,
    std::uint8_t option, std::size_t length, const std::uint8_t* data, unsigned acknowledgements)
{
    if (length > kMaxAcyclicData)
        return -6;
    if (data == nullptr && length != 0)
        return -100;
    const std::size_t size = BuildAcyclic(slot, index, offset, attribute, option, length, data);
    int result = SendFrame(kCmdAcyclicWrite, requestArea_.data(), size);
    if (result < 0) {
        Logf(log_, "Acyclic write request failed on module %u (result = %d)", slot, result);
        return -100;
    }
    // With 0 the exchange stays open and the acknowledgement is left for a later call: three
    // writes passing 0, 0 and 3 collect all three answers in the last one.
    if (acknowledgements == 0)
        return 0;
    // The acknowledgements (empty frames) arrive back to back and are taken as one frame: the first
    // one's head, then the other acknowledgements as payload, then the last one's delimiter.
    const std::size_t following = acknowledgements - 1;
    if (kFrameOverhead * following > kMaxExpectedPayload)
        return -200;
    // The extra byte keeps the vector from being empty when a single acknowledgement is expected;
    // data() could otherwise be null, which ReceiveFrame refuses.
    std::vector<std::uint8_t> rest(kFrameOverhead * following + 1);
    result = ReceiveFrame(rest.data(), kFrameOverhead * following, kTimeoutAcyclicWrite, kCmdAcyclicWrite);
    if (result < 0) {
        Logf(log_, "Acyclic write response failed on module %u (result = %d)", slot, result);
        return -200;
    }
    // Acknowledgement k (from 1) starts at frame offset 5k, which is payload offset 5k - 4.
    for (std::size_t k = 1; k <= following; ++k) {
        // With three acknowledgements the frame has 15 bytes and the payload 10. ReceiveFrame
        // checks the first command byte, and this loop checks the other two at payload offsets 1
        // and 6.
        if (rest[kFrameOverhead * k - kFrameHeadBytes] != kCmdAcyclicWrite) {
            Logf(log_, "Acyclic write response check failed on module %u (result = %d)", slot, -300);
            return -300;
        }
    }
    return 0;
}

// One length serves both directions: the reply must have as many payload bytes as the request
// carried data.
int ZDmain_IF::AcyclicTransaction(std::uint8_t slot, std::uint8_t index, std::uint32_t offset, std::uint8_t attribute,
    std::size_t length, std::uint8_t* reply, const std::uint8_t* data)
{
    if (length > kMaxAcyclicData)
        return -6;
    if (data == nullptr && length != 0)
        return -100;
    const std::size_t size = BuildAcyclic(slot, index, offset, attribute, 0, length, data);
    int result = SendFrame(kCmdAcyclicTransaction, requestArea_.data(), size);
    if (result < 0) {
        Logf(log_, "Acyclic transaction request failed on module %u (result = %d)", slot, result);
        return -100;
    }
    result = ReceiveFrame(reply, length, kTimeoutTransaction, kCmdAcyclicTransaction);
    if (result < 0) {
        Logf(log_, "Acyclic transaction response failed on module %u (result = %d)", slot, result);
        return -200;
    }
    return 0;
}

// A return of 0 means only that the station answered; its verdict is the byte stored in *result,
// which is lost if result is null. A null password is sent as an empty one.
int ZDmain_IF::Login(const char* password, std::uint8_t* result)
{
    const std::string_view text = password != nullptr ? std::string_view(password) : std::string_view();
    if (text.size() > kMaxPasswordChars)
        return -100;
    std::string payload = kLoginUser;
    payload += monitor::Base64EncodeAll({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    // The terminating zero is part of the payload and is counted in the size sent.
    payload.push_back('\0');
    int code = SendFrame(kCmdLogin, reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
    // The payload holds the password: wipe the copy and never log it.
    std::fill(payload.begin(), payload.end(), '\0');
    if (code < 0) {
        Logf(log_, "Login request failed (result = %d)", code);
        return -200;
    }
    std::uint8_t answer = 0;
    code = ReceiveFrame(&answer, 1, kTimeoutLogin, kCmdLogin);
    if (code < 0) {
        Logf(log_, "Login response failed (result = %d)", code);
        return -300;
    }
    if (result != nullptr)
        *result = answer;
    return 0;
}

// On success returns count, the number of slots asked, not the number of modules found. The first
// slot with a failed exchange ends the scan, and the entries before it stay filled.
int ZDmain_IF::GetModInf(ModuleInfo* modules, int count)
{
    if (modules == nullptr)
        return -1;
    if (count <= 0)
        return -2;
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::uint8_t>(i);
        ui_.ProcessMessages();
        // Users see slots counted from 1, whereas the protocol and the log count from 0.
        const std::string detail = Formatted("Checking slot %i", i + 1);
        ui_.SetWaitText(detail.c_str(), nullptr, 1);
        // The exchange below blocks the GUI thread, so messages are processed once more after the
        // text has changed.
        ui_.ProcessMessages();
        Logf(log_, "Sending request to retrieve module info of slot %u...", slot);
        int result = 0;
        // Only the sending is retried; a reply that is missing or wrong ends the scan at once.
        for (int attempt = 1; attempt <= kRequestAttempts; ++attempt) {
            result = SendFrame(kCmdModuleInfo, &slot, 1);
            if (result >= 0)
                break;
            Logf(log_, "Retry of retrieving module info... (result = %d)", result);
            Pause();
        }
        if (result < 0) {
            Logf(log_, "Retrieving module info of slot %u failed: error in request (status = %d)", slot, result);
            return -100;
        }
        Logf(log_, "Waiting for response to retrieve module info of slot %u...", slot);
        std::array<std::uint8_t, kModuleInfoBytes> reply {};
        result = ReceiveFrame(reply.data(), reply.size(), kTimeoutModuleInfo, kCmdModuleInfo);
        if (result < 0) {
            Logf(log_, "Retrieving module info of slot %u failed: error in response (status = %d)", slot, result);
            return -200;
        }
        ModuleInfo& info = modules[i];
        const ModuleInfoReply decoded = DecodeModuleInfo(reply, info);
        if (decoded.Type == ModuleInfoType::Empty) {
            Logf(log_, "Received empty module info for slot %u: no module present", slot);
            continue;
        }
        if (decoded.Type == ModuleInfoType::Refused) {
            Logf(log_, "Received invalid type of module info for slot %u: %u should be %u", slot, decoded.RawType, kInfoTypeModule);
            continue;
        }
        Logf(log_, "Received module info for slot %u: Vendor=%04X, Module=%04X, Revision=%u, Serial=%u", slot, info.VendorId,
            info.ModuleId, info.Revision, info.Serial);
        // Cleared before the early exit below, so an entry used in an earlier scan does not keep
        // the secondary processor data of another module.
        info.SecProcIndex = 0;
        info.SecProcData.fill(0);
        info.SecProcDataLength = 0;
        if (HasNoSecProcInfo(info.VendorId, info.ModuleId)) {
            Logf(log_, "Module in slot %u has no secondairy processor info.", slot);
            continue;
        }
        result = GetSecProcInfo(slot, info);
        if (result < 0) {
            Logf(log_, "Secondary processor info of slot %u failed (status = %d)", slot, result);
            return -300;
        }
        const std::size_t processors = SecProcCount(info);
        // Also reached when GetSecProcInfo returned 0, that is, found no matching descriptor: the
        // data is then still all zero, and so is its count byte.
        if (info.SecProcData[kSecProcCountOffset] == 0) {
            Logf(log_, "Module in slot %u does not publish its secondairy processor info.", slot);
        } else {
            for (std::size_t p = 0; p < processors; ++p) {
                const SecProcVersion version = SecProcVersionOf(info, p);
                Logf(log_, "Module in slot %u has secondairy processor info: V%d.%d.%d ", slot, version.Major, version.Minor,
                    version.Patch);
            }
        }
    }
    return count;
}

// Walks the descriptor table until one descriptor yields the secondary processor data. Returns 1
// when found, 0 when the module has enough descriptors but none fits, and -100 when too few could
// be read.
int ZDmain_IF::GetSecProcInfo(std::uint8_t slot, ModuleInfo& info)
{
    Logf(log_, "Sending request to retrieve firmware version of slot %u...", slot);
    unsigned i = 0;
    for (; i < kMaxDescriptors; ++i) {
        std::array<std::uint8_t, 2> entry {};
        int result = -1;
        for (int attempt = 1; attempt <= kRequestAttempts; ++attempt) {
            // Table entries are two bytes long, so entry 5 is read at offset 10; its first byte is
            // the descriptor type.
            result = AcyclicRead(slot, kDescriptorTableIndex, 2 * i, 0, entry.size(), entry.data());
            if (result >= 0)
                break;
            if (attempt < kRequestAttempts) {
                Logf(log_, "Retry of sending request to retrieve firmware version of slot %u...", slot);
                Pause();
            }
        }
        // A table entry that cannot be read after all attempts counts as the end of the table, and
        // i is then the number of entries read.
        if (result < 0)
            break;
        std::array<std::uint8_t, kSecProcDataBytes> data {};
        std::size_t received = 0;
        const auto index = static_cast<std::uint8_t>(i);
        // Any result but 1, a failed read included, just moves on to the next descriptor. The data
        // goes to a local buffer first, so a partial read never reaches info.
        if (ReadSecProcDescriptor(slot, index, entry[0], data.data(), data.size(), &received) == 1) {
            info.SecProcIndex = index;
            info.SecProcData = data;
            info.SecProcDataLength = static_cast<std::uint8_t>(received);
            return 1;
        }
    }
    if (i < kMinDescriptors) {
        Logf(log_, "Module in slot %u returned %u descriptors, there are at least 5 required.", slot, i);
        return -100;
    }
    return 0;
}

// Checks type, group and subgroup before reading length and data, so an unsuitable descriptor
// costs few exchanges. Results -10 to -12 mean another kind of descriptor, -3 data too large for
// the buffer, and -200 to -500 a read that failed on every attempt.
int ZDmain_IF::ReadSecProcDescriptor(std::uint8_t slot, std::uint8_t index, std::uint8_t type, std::uint8_t* destination,
    std::size_t size, std::size_t* received)
{
    if (type != kDescriptorSecProc)
        return -10;
    // One read of the descriptor, tried up to five times; false when all failed (status holds the last result).
    int status = 0;
    auto readTried = [&](std::uint8_t attribute, std::size_t length, std::uint8_t* into, auto&& logRetry) {
        for (int attempt = 1; attempt <= kRequestAttempts; ++attempt) {
            status = AcyclicRead(slot, index, 0, attribute, length, into);
            if (status >= 0)
                return true;
            // No message or pause follows the last attempt, since no retry comes after it.
            if (attempt < kRequestAttempts) {
                logRetry();
                Pause();
            }
        }
        return false;
    };
    std::uint8_t group = 0;
    if (!readTried(kAttrSecProcGroup, 1, &group, [&] {
            Logf(log_, "Retry of retrieving module %u SECPROC_GROUP (SECPROC_GROUP on index %u, status = %d)", slot, index, status);
        })) {
        Logf(log_, "Secondary processor info of slot %u failed (SECPROC_GROUP on index %u, status = %d)", slot, index, status);
        return -200;
    }
    if (group != kSecProcGroup)
        return -11;
    std::uint8_t subgroup = 0;
    if (!readTried(kAttrSecProcSubgroup, 1, &subgroup,
            [&] { Logf(log_, "Retry of retrieving module %u SECPROC_SUBGROUP (result = %d)", slot, status); })) {
        Logf(log_, "Secondary processor info of slot %u failed (SECPROC_SUBGROUP on index %u, status = %d)", slot, index, status);
        return -300;
    }
    if (subgroup != kSecProcSubgroup)
        return -12;
    std::array<std::uint8_t, 2> lengthBytes {};
    if (!readTried(kAttrSecProcDataLength, lengthBytes.size(), lengthBytes.data(), [&] {
            Logf(log_, "Retry of retrieving module %u SECPROC_DATALEN (SECPROC_DATALEN on index %u, status = %d)", slot, index, status);
        })) {
        Logf(log_, "Secondary processor info of slot %u failed (SECPROC_DATALEN on index %u, status = %d)", slot, index, status);
        return -400;
    }
    const std::size_t dataLength = *win32::readU16le(lengthBytes, 0);
    // The data attribute is read with two bytes more than the announced length, so the room is
    // checked for both: a length of 10 needs 12 bytes. The count handed back includes these two.
    if (dataLength + 2 > size) {
        Logf(log_, "Secondary processor info of slot %u failed (SECPROC_DATALEN on index %u: %d < (%d+2))", slot, index,
            static_cast<int>(size), static_cast<int>(dataLength));
        return -3;
    }
    if (!readTried(kAttrSecProcData, dataLength + 2, destination, [&] {
            Logf(log_, "Retry of retrieving module %u SECPROC_DATA (SECPROC_DATA on index %u, status = %d)", slot, index, status);
        })) {
        Logf(log_, "Secondary processor info of slot %u failed (SECPROC_DATA on index %u, status = %d)", slot, index, status);
        return -500;
    }
    if (received != nullptr)
        *received = dataLength + 2;
    return 1;
}

// Needs an info whose SecProcIndex was set by GetModInf, as that index selects the descriptor to
// write to. Processors count from 0 and take three bytes each, so processor 2 is written 6 bytes
// after the first.
int ZDmain_IF::SetModuleVer(std::uint8_t slot, std::uint32_t version, unsigned processor, const ModuleInfo& info)
{
    // The version sits in the upper three bytes and the lowest is ignored: 0x01020300 is sent as
    // 1, 2, 3.
    const std::uint8_t bytes[3] {static_cast<std::uint8_t>(version >> 24), static_cast<std::uint8_t>(version >> 16),
        static_cast<std::uint8_t>(version >> 8)};
    // A lost acknowledgement also leads to another attempt; repeating the write is possible
    // because it puts the same bytes at the same offset.
    for (int attempt = 1; attempt <= kSetModuleVerAttempts; ++attempt) {
        if (AcyclicWrite(slot, info.SecProcIndex, static_cast<std::uint32_t>(kSecProcVersionsOffset + 3 * processor),
                kAttrSecProcData, 1, sizeof(bytes), bytes, 1)
            == 0)
            return 0;
    }
    return -100;
}

} // namespace moduleupdater
