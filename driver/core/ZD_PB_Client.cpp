/*
 * Sends requests straight to the transport on the caller's thread, while a connect request travels
 * as a byte block through commands_ to the client's own thread, which makes the connection and
 * then watches the transport state for a loss. Both outcomes become entries in events_, which
 * NextReceived hands out as frames built here once no transport frame waits. mutex_ guards host,
 * port, events, notifier and flags. It is released before every call into the transport, because
 * the transport calls TransportActivity under its own lock and that takes mutex_; holding both in
 * the other order could deadlock.
 */
#include "driver/core/ZD_PB_Client.h"

#include "driver/core/HeadStationTexts.h"
#include "driver/xwkip/ByteOrder.h"
#include "monitor/base/Base64.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

namespace quandrix {

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // The extra byte holds the NUL; vsnprintf cuts a longer text at MaxLineLength characters
    // instead of writing past the buffer.
    char line[traffic::MaxLineLength + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    return line;
}

// A byte beyond the end of the payload reads as 0, so a log line can be built from a record that
// is too short. A logged 0 may therefore mean that the byte was absent.
unsigned Byte(std::span<const std::uint8_t> payload, std::size_t offset)
{
    return xwkip::readU8(payload, offset).value_or(0);
}

unsigned U32(std::span<const std::uint8_t> payload, std::size_t offset)
{
    return xwkip::readU32le(payload, offset).value_or(0);
}

// The connect request block as it waits in the command queue; equal requests are equal bytes.
std::array<std::uint8_t, zdclient::ConnectRequestBytes> ConnectBlock(std::string_view host, std::uint16_t port,
                                                                     std::uint32_t keepAliveTimeMs)
{
    std::array<std::uint8_t, zdclient::ConnectRequestBytes> block {};
    // Layout: total size at 0, kind at 4, host from 5, port at 70, keep-alive time at 72, interval
    // at 76. A host of 64 characters fills bytes 5 to 68 and leaves byte 69 as its NUL, just
    // before the port. ServeConnectRequest reads the same offsets, so both must change together.
    xwkip::writeU32le(block, 0, static_cast<std::uint32_t>(block.size()));
    block[4] = zdclient::KindConnect;
    std::copy(host.begin(), host.end(), block.begin() + 5); // NUL-terminated by the zeros after it
    xwkip::writeU16le(block, 70, port);
    xwkip::writeU32le(block, 72, keepAliveTimeMs);
    xwkip::writeU32le(block, 76, zdclient::KeepAliveIntervalMs);
    return block;
}

} // namespace

ZD_PB_Client::ZD_PB_Client(win32::Clock& clock)
    : clock_(clock),
      commands_(zdclient::CommandSlotBytes, zdclient::CommandSlots),
      status_(zdclient::StatusSlotBytes, zdclient::StatusSlots),
      traffic_(traffic::MaxLines, clock),
      transport_(zdclient::ResponseRingBytes, zdclient::SecondaryRingBytes)
{
    Log(traffic::Remark, zdlog::Started);
    // The notifier is set before the thread starts, and the thread starts last, when all members
    // that Run uses are constructed.
    transport_.SetActivityNotifier([this] { TransportActivity(); });
    thread_ = std::thread([this] { Run(); });
}

ZD_PB_Client::~ZD_PB_Client()
{
    // The transport outlives this object's lock and closes its connection as it goes.
    transport_.SetFrameConsumer({});
    transport_.SetActivityNotifier({});
    {
        // Run tests stop_ under this lock, so setting it here cannot fall between that test and
        // the start of the wait, where the wake-up would be lost.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // The transport's destructor closes a live connection with "Object terminated".
}

// ---------------------------------------------------------------------------------------------
// Requests

int ZD_PB_Client::Request(std::uint16_t command, std::span<const std::uint8_t> payload, std::string_view logLine)
{
    // Logged before sending, so the request's line is made before that of its answer. The line
    // records the attempt and is there even when SendFrame fails.
    Log(traffic::ToHeadStation, logLine);
    return transport_.SendFrame(command, 0, payload);
}

int ZD_PB_Client::SendLogin(std::string_view userName, std::string_view password)
{
    // "user:base64(password)" and its NUL; the whole must fit the login buffer.
    std::string text(userName);
    text += ':';
    text += monitor::Base64EncodeAll(
        std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()));
    // Base64 turns every 3 password bytes into 4 characters: a 5-character name with a 6-byte
    // password needs 5 + 1 + 8 bytes, and 1 for the NUL, 15 in all. A login that is too long is
    // refused before anything is logged or sent.
    if (text.size() + 1 > zdclient::LoginRoom)
        return zdresult::LoginTooLong;
    std::vector<std::uint8_t> payload(text.begin(), text.end());
    payload.push_back(0);
    const std::string name(userName);
    // The log line is given the user name alone; the encoded password stays in the payload.
    return Request(xwkip::XWKIP_CMD_LOGIN, payload, Format("XWKIP_CMD_LOGIN (username=%s)", name.c_str()));
}

int ZD_PB_Client::SendDataServer(std::string_view command)
{
    // The command goes out with a closing NUL, which counts towards the payload length.
    std::vector<std::uint8_t> payload(command.begin(), command.end());
    payload.push_back(0);
    const std::string text(command);
    return Request(xwkip::XWKIP_CMD_DATASERVER, payload, Format("XWKIP_CMD_DATASERVER (cmd=%s)", text.c_str()));
}

int ZD_PB_Client::SendSelectNetwork(std::uint8_t network)
{
    const std::array<std::uint8_t, 1> payload {network};
    return Request(xwkip::XWKIP_CMD_SELECT_NETWORK, payload, Format("XWKIP_CMD_SELECT_NETWORK (nw=%u)", network));
}

int ZD_PB_Client::SendBusPrmSet(std::span<const std::uint8_t> record)
{
    return Request(xwkip::XWKIP_FDL_CMD_BUSPRM_SET, record,
                   Format("XWKIP_FDL_CMD_BUSPRM_SET (master=%u)", Byte(record, 0)));
}

int ZD_PB_Client::SendFdl(std::span<const std::uint8_t> record)
{
    // The record is sent as it stands; its first four bytes are picked out for the log line only.
    return Request(xwkip::XWKIP_FDL_CMD_SEND_FDL, record,
                   Format("XWKIP_FDL_CMD_SEND_FDL (SSAP=%u, DSAP=%u, addr=%u, length=%u)", Byte(record, 0),
                          Byte(record, 1), Byte(record, 2), Byte(record, 3)));
}

int ZD_PB_Client::SendAutoBusPrm()
{
    return Request(xwkip::XWKIP_FDL_CMD_AUTOBUSPRM, {}, "XWKIP_FDL_CMD_AUTOBUSPRM");
}

int ZD_PB_Client::SendAutoBusPrmAbort()
{
    return Request(xwkip::XWKIP_FDL_CMD_AUTOBUSPRM_ABORT, {}, "XWKIP_FDL_CMD_AUTOBUSPRM_ABORT");
}

int ZD_PB_Client::SendFdlConnect(std::uint8_t timeoutSeconds)
{
    const std::array<std::uint8_t, 1> payload {timeoutSeconds};
    return Request(xwkip::XWKIP_FDL_CMD_CONNECT, payload, Format("XWKIP_FDL_CMD_CONNECT (timeout=%u)", timeoutSeconds));
}

int ZD_PB_Client::SendFdlDisconnect()
{
    return Request(xwkip::XWKIP_FDL_CMD_DISCONNECT, {}, "XWKIP_FDL_CMD_DISCONNECT");
}

int ZD_PB_Client::SendGetLiveList()
{
    return Request(xwkip::XWKIP_FDL_CMD_GET_LIVELIST, {}, "XWKIP_FDL_CMD_GET_LIVELIST");
}

int ZD_PB_Client::SendFunctionsClaim()
{
    return Request(xwkip::XWKIP_V1C2_CMD_FUNCTIONS_CLAIM, {}, "XWKIP_V1C2_CMD_FUNCTIONS_CLAIM");
}

int ZD_PB_Client::SendV1C2Initiate(int channel, const xwkip::C2InitiateRecord* record)
{
    // The checks run before Request, so a refused initiate leaves neither a frame nor a log line.
    // The null test must precede valid(), which uses the record.
    if (channel != 0)
        return zdresult::WrongChannel;
    if (!record)
        return zdresult::RecordMissing;
    if (!record->valid())
        return zdresult::RecordInvalid;
    const auto bytes = record->encode();
    return Request(xwkip::XWKIP_V1C2_CMD_INITIATE, bytes,
                   Format("XWKIP_V1C2_CMD_INITIATE (userref=%u, addr=%u)", record->userReference, record->stationAddress));
}

int ZD_PB_Client::SendV1C2Abort(int channel, const std::uint8_t* record)
{
    if (channel != 0)
        return zdresult::WrongChannel;
    if (!record)
        return zdresult::RecordMissing;
    // The pointer carries no length, so the caller must supply at least C2AbortBytes readable
    // bytes.
    const std::span<const std::uint8_t> bytes(record, zdclient::C2AbortBytes);
    return Request(xwkip::XWKIP_V1C2_CMD_ABORT, bytes, Format("XWKIP_V1C2_CMD_ABORT (cref=%u)", Byte(bytes, 1)));
}

int ZD_PB_Client::SendV1C2ReadReq(int channel, std::span<const std::uint8_t> record)
{
    if (channel != 0)
        return zdresult::WrongChannel;
    // Read and write requests share the positions logged here: reference at 1, slot at 3, index at
    // 4, length at 5. The record's size is not checked; it is sent as given.
    return Request(xwkip::XWKIP_V1C2_CMD_READREQ, record,
                   Format("XWKIP_V1C2_CMD_READREQ (cref=%u, slot=%u, index=%u, length=%u)", Byte(record, 1),
                          Byte(record, 3), Byte(record, 4), Byte(record, 5)));
}

int ZD_PB_Client::SendV1C2WriteReq(int channel, std::span<const std::uint8_t> record)
{
    if (channel != 0)
        return zdresult::WrongChannel;
    return Request(xwkip::XWKIP_V1C2_CMD_WRITEREQ, record,
                   Format("XWKIP_V1C2_CMD_WRITEREQ (cref=%u, slot=%u, index=%u, length=%u)", Byte(record, 1),
                          Byte(record, 3), Byte(record, 4), Byte(record, 5)));
}

// ---------------------------------------------------------------------------------------------
// Connection

int ZD_PB_Client::TcpConnect(std::string_view host, std::uint16_t port, std::uint32_t keepAliveTimeMs)
{
    // Logged ahead of the checks, so an attempt that is refused below still shows in the traffic
    // log.
    Log(traffic::ToHeadStation, zdlog::TcpConnect);
    if (host.size() > zdclient::MaxHostLength)
        return zdresult::HostTooLong;
    const auto block = ConnectBlock(host, port, keepAliveTimeMs);
    {
        std::lock_guard lock(mutex_);
        host_ = host;
        port_ = port;
        // An expectation left over from an earlier connection would hide the first loss of the new
        // one.
        disconnectExpected_ = false;
    }
    const int queued = commands_.Put(block.data(), block.size(), false);
    // Put tells an identical waiting block by -3; any other negative result is reported as a full
    // queue.
    if (queued < 0)
        return queued == -3 ? zdresult::AlreadyWaiting : zdresult::QueueFull;
    wake_.notify_all();
    return 0;
}

void ZD_PB_Client::TcpDisconnect()
{
    Log(traffic::ToHeadStation, zdlog::TcpDisconnect);
    {
        // Host and port are forgotten before the connection closes, so whoever reacts to the close
        // no longer finds the old address here.
        std::lock_guard lock(mutex_);
        host_.clear();
        port_ = 0;
    }
    transport_.Close(zdlog::DisconnectReason, false, 0);
}

void ZD_PB_Client::CloseAsLost(std::string_view reason)
{
    Log(traffic::ToHeadStation, zdlog::TcpDisconnect);
    transport_.Close(reason, true, 0);
}

int ZD_PB_Client::GetTcpState() const
{
    return transport_.GetState();
}

std::string ZD_PB_Client::GetHostText() const
{
    std::lock_guard lock(mutex_);
    return host_;
}

int ZD_PB_Client::GetPortNr() const
{
    std::lock_guard lock(mutex_);
    return port_;
}

void ZD_PB_Client::ExpectDisconnect()
{
    // Call this before closing. The flag lasts until Run notices the closed state or TcpConnect
    // clears it. Erasing covers a loss that Run has already queued; finished connects stay in the
    // queue.
    std::lock_guard lock(mutex_);
    disconnectExpected_ = true;
    std::erase_if(events_, [](const Event& event) { return event.kind == EventKind::ConnectionLost; });
}

bool ZD_PB_Client::GetCloseFlag() const
{
    return transport_.GetErrorFlag();
}

std::string ZD_PB_Client::GetCloseText() const
{
    return transport_.GetErrorText();
}

void ZD_PB_Client::Run()
{
    // The last state seen turns a lasting state into a single event: a change from connected to 0
    // queues one loss, and later passes that still read 0 find no difference and queue nothing.
    int remembered = transport_.GetState();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        lock.unlock();
        // A connection made in this pass counts as standing, so a loss right after it is reported.
        if (commands_.Count() > 0 && ServeConnectRequest())
            remembered = HeadStationLink::TcpConnected;
        const int state = transport_.GetState();
        lock.lock();
        if ((state & 0xFF) != remembered) {
            if (remembered != 0 && state == 0 && !disconnectExpected_) {
                events_.push_back({EventKind::ConnectionLost, xwkip::kFlagLocalConnectionLost});
                if (activity_)
                    activity_();
            }
            // The expectation covers one disconnect; the next loss is reported again.
            if (state == 0)
                disconnectExpected_ = false;
            remembered = state & 0xFF;
        }
        // TcpConnect fills the queue without holding mutex_, so its wake-up can arrive just before
        // this wait begins. The time limit then bounds the delay, and it also makes the state be
        // checked again when nothing signals.
        wake_.wait_for(lock, zdclient::Pass, [this] { return stop_ || transportChanged_ || commands_.Count() > 0; });
        transportChanged_ = false;
    }
}

bool ZD_PB_Client::ServeConnectRequest()
{
    std::array<std::uint8_t, zdclient::CommandSlotBytes> block {};
    std::size_t length = 0;
    if (commands_.Get(block.data(), block.size(), &length) != 1)
        return false;
    const std::span<const std::uint8_t> bytes(block.data(), length);
    // A block of another kind or a short one is dropped without an event. The length test also
    // guarantees that the host range below lies inside the block.
    if (Byte(bytes, 4) != zdclient::KindConnect || length < zdclient::ConnectRequestBytes)
        return false;
    const auto hostBytes = bytes.subspan(5, zdclient::MaxHostLength + 1);
    const std::string host(hostBytes.begin(), std::find(hostBytes.begin(), hostBytes.end(), 0));
    const std::uint16_t port = xwkip::readU16le(bytes, 70).value_or(0);
    const std::uint32_t keepAlive = xwkip::readU32le(bytes, 72).value_or(zdclient::KeepAliveTimeMs);
    const std::uint32_t interval = xwkip::readU32le(bytes, 76).value_or(zdclient::KeepAliveIntervalMs);
    const int result = transport_.Connect(host, port, keepAlive, interval, zdclient::SocketBufferBytes,
                                          zdclient::SocketBufferBytes);
    // Success gives 0x4000; a failure sets 0x0B in the low bits as well, giving 0x400B.
    const std::uint16_t flags = result >= 0 ? xwkip::kFlagLocalConnect : static_cast<std::uint16_t>(xwkip::kFlagLocalConnect | 0x0B);
    std::lock_guard lock(mutex_);
    // Queued for success and failure alike, so a caller waiting for the outcome of its connect
    // gets a frame either way.
    events_.push_back({EventKind::ConnectFinished, flags});
    if (activity_)
        activity_();
    return result >= 0;
}

void ZD_PB_Client::SetActivityNotifier(const std::function<void()>& notify)
{
    // The notifier is called with this lock held. Replacing it therefore waits for a call in
    // progress, and the notifier itself must not call methods of this client that take the lock.
    std::lock_guard lock(mutex_);
    activity_ = notify;
}

void ZD_PB_Client::SetFrameRunner(const std::function<bool()>& run)
{
    transport_.SetFrameConsumer(run);
}

void ZD_PB_Client::TransportActivity()
{
    {
        std::lock_guard lock(mutex_);
        // The flag is set under the lock and remembers the change while Run is busy outside its
        // wait, so the next wait ends at once.
        transportChanged_ = true;
        if (activity_)
            activity_();
    }
    wake_.notify_all();
}

int ZD_PB_Client::NextReceived(xwkip::ReceivedFrame& frame)
{
    // The transport is drained before events_ is looked at, so answers that arrived ahead of a
    // loss are delivered ahead of it.
    for (;;) {
        const int read = transport_.ReadFrame(frame);
        if (read == 1) {
            LogAnswer(frame);
            return 1;
        }
        if (read == 0)
            break;
        // A frame with a bad checksum or bad packing is lost; the next one may be whole.
    }
    Event event {};
    {
        std::lock_guard lock(mutex_);
        if (events_.empty())
            return 0;
        event = events_.front();
        events_.pop_front();
    }
    // A connection event has no bytes from the wire, so the frame is given the length of a bare
    // frame and an empty payload. Clearing the payload keeps data of an earlier frame in a reused
    // record from showing through.
    frame.length = static_cast<std::uint16_t>(xwkip::kFrameOverhead);
    frame.flags = event.flags;
    frame.payload.fill(0);
    frame.payloadLength = 0;
    if (event.kind == EventKind::ConnectFinished) {
        frame.command = xwkip::XWKIP_CMD_TCP_CONNECT;
        Log(traffic::FromHeadStation, "XWKIP_CMD_TCP_CONNECT");
    } else {
        frame.command = xwkip::XWKIP_CMD_TCP_DISCONNECT;
        Log(traffic::FromHeadStation, "XWKIP_CMD_TCP_DISCONNECT (indication): " + transport_.GetErrorText());
    }
    return 1;
}

void ZD_PB_Client::LogAnswer(const xwkip::ReceivedFrame& frame)
{
    const char* outcome = frame.resultCode() != 0 ? zdlog::Error.data() : zdlog::Ok.data();
    // The offsets below belong to each command's answer layout. An error answer with a shorter
    // payload still gives a full line, with 0 for the missing fields.
    const auto p = frame.data();
    std::string line;
    switch (frame.command) {
    case xwkip::XWKIP_V1C2_CMD_INITIATE:
        line = Format("XWKIP_V1C2_CMD_INITIATE %s (cref=%u, err=%u, maxsize=%u)", outcome, U32(p, 1), Byte(p, 5), Byte(p, 9));
        break;
    case xwkip::XWKIP_V1C2_CMD_ABORT:
        line = Format("XWKIP_V1C2_CMD_ABORT %s (cref=%u)", outcome, Byte(p, 1));
        break;
    case xwkip::XWKIP_V1C2_CMD_READREQ:
    case xwkip::XWKIP_V1C2_CMD_WRITEREQ:
        line = Format("%s %s (cref=%u, slot=%u, index=%u, length=%u, err=%u)", xwkip::CommandName(frame.command).data(),
                      outcome, Byte(p, 1), Byte(p, 3), Byte(p, 4), Byte(p, 5), Byte(p, 6));
        break;
    case xwkip::XWKIP_V1C2_IND_INITIATE_CREF:
        line = Format("XWKIP_V1C2_IND_INITIATE_CREF %s (userref=%u, cref=%u)", outcome, U32(p, 0), Byte(p, 4));
        break;
    default:
        // A command without a known name is logged by its number in four hex digits, for example
        // 0x0123.
        if (const std::string_view name = xwkip::CommandName(frame.command); !name.empty())
            line = Format("%.*s %s", static_cast<int>(name.size()), name.data(), outcome);
        else
            line = Format("UNKNOWN_CMD (0x%04X) %s", frame.command, outcome);
        break;
    }
    Log(traffic::FromHeadStation, line);
}

// ---------------------------------------------------------------------------------------------
// Status texts and traffic log

int ZD_PB_Client::PushStatusText(std::string_view text)
{
    // Stored with its NUL, so an empty text (which hides the status form) is a block of its own.
    std::vector<std::uint8_t> block(text.begin(), text.end());
    block.push_back(0);
    // A text that fills the slot or exceeds it is cut to StatusSlotBytes and loses its NUL;
    // PopStatusText therefore also stops at the stored length.
    return status_.Put(block.data(), std::min(block.size(), zdclient::StatusSlotBytes), false);
}

int ZD_PB_Client::PopStatusText(std::string& text)
{
    std::array<std::uint8_t, zdclient::StatusSlotBytes> block {};
    std::size_t length = 0;
    const int result = status_.Get(block.data(), block.size(), &length);
    // The text ends at the first NUL or at the stored length, whichever comes first. When nothing
    // was taken, the caller's string keeps its old content.
    if (result == 1)
        text.assign(block.begin(), std::find(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(length), 0));
    return result;
}

void ZD_PB_Client::Log(int kind, std::string_view message)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder gives the part within the second: 1234567 ms since the epoch is second 1234
    // and 567 ms.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    // localtime_r fills a local structure; localtime would share one static result among the
    // threads that log.
    localtime_r(&seconds, &local);
    const std::string_view kindText =
        kind >= 0 && kind < static_cast<int>(std::size(traffic::KindText)) ? traffic::KindText[kind] : std::string_view();
    // The atomic counter gives each line its own number without a lock. The number is drawn before
    // the line is stored, so lines logged at the same moment by two threads may be stored in the
    // other order.
    std::string line = Format("%u: %04u-%02u-%02u %02u:%02u:%02u,%03u: %.*s", lineCounter_.fetch_add(1),
                              static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
                              static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_hour),
                              static_cast<unsigned>(local.tm_min), static_cast<unsigned>(local.tm_sec),
                              static_cast<unsigned>(milliseconds), static_cast<int>(kindText.size()), kindText.data());
    // The message gets the room the prefix leaves: after a prefix of 60 characters, at most
    // MaxLineLength - 60. The min keeps the unsigned subtraction from wrapping round.
    line.append(message.substr(0, traffic::MaxLineLength - std::min(line.size(), traffic::MaxLineLength)));
    traffic_.AddLine(line);
}

int ZD_PB_Client::GetTrafficLine(std::string& line)
{
    return traffic_.GetLine(line);
}

} // namespace quandrix
