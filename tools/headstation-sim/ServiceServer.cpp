/*
 * Answers framed service requests against a set of module slots over TCP. readFrom gathers a
 * connection's bytes, cuts complete frames from them, and for each one records the request and has
 * answer build the reply under mutex_. It then passes the reply to transmit with the lock free,
 * where at most one queued fault alters, withholds or splits it. The setters that tests call and
 * the request path share the modules, options, faults and late-answer rule through mutex_, so a
 * change applies between requests, not in the middle of one.
 */
#include "tools/headstation-sim/ServiceServer.h"

#include "tools/headstation-sim/SimBase64.h"

#include <algorithm>
#include <string_view>

namespace headstation {

namespace {

// Applies to each write call, so a split answer can take three times this long plus its pauses.
constexpr std::chrono::milliseconds kWriteTimeout {2000};
// A payload of exactly 4096 bytes is still accepted; 4097 makes readFrom hang up.
constexpr std::size_t kMaxRequestPayload = 4096;
constexpr std::uint8_t kDelimiter = 0x55;
constexpr std::uint8_t kErrorBit = 0x80;

constexpr std::uint8_t kCmdHeadVersion = 1;
constexpr std::uint8_t kCmdRead = 23;
constexpr std::uint8_t kCmdWrite = 24;
constexpr std::uint8_t kCmdTransaction = 25;
constexpr std::uint8_t kCmdServiceLogin = 29;
constexpr std::uint8_t kCmdModuleInformation = 32;
constexpr std::size_t kModuleInformationBytes = 157;

// The length has only two bytes, so a payload must stay below 65536 bytes. A payload of 157 bytes
// gives the length bytes 0x9D 0x00 and a frame of 162 bytes.
std::vector<std::uint8_t> frame(std::uint8_t command, std::uint8_t counter, const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(payload.size() + 5);
    bytes.push_back(command);
    bytes.push_back(counter);
    bytes.push_back(static_cast<std::uint8_t>(payload.size() & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
    for (std::uint8_t byte : payload)
        bytes.push_back(byte);
    bytes.push_back(kDelimiter);
    return bytes;
}

// The acyclic head: slot, index, u32 offset, attribute, option, u16 length.
struct AcyclicHead {
    std::uint8_t slot = 0, index = 0, attribute = 0, option = 0;
    std::uint32_t offset = 0;
    std::uint16_t length = 0;
};

// Gives nothing for a payload under 10 bytes, so a caller that got a head may take the data from
// byte 10 on. Offset bytes 10 02 00 00 (hex) become 0x210, which is 528.
std::optional<AcyclicHead> acyclicHead(const std::vector<std::uint8_t>& payload)
{
    if (payload.size() < 10)
        return std::nullopt;
    AcyclicHead head;
    head.slot = payload[0];
    head.index = payload[1];
    head.offset = static_cast<std::uint32_t>(payload[2]) | (static_cast<std::uint32_t>(payload[3]) << 8)
        | (static_cast<std::uint32_t>(payload[4]) << 16) | (static_cast<std::uint32_t>(payload[5]) << 24);
    head.attribute = payload[6];
    head.option = payload[7];
    head.length = static_cast<std::uint16_t>(payload[8] | (payload[9] << 8));
    return head;
}

} // namespace

ServiceServer::ServiceServer(Options options)
    : options_(std::move(options))
{
}

ServiceServer::ServiceServer()
    : ServiceServer(Options {})
{
}

ServiceServer::~ServiceServer()
{
    // Must happen here: the members of this class are destroyed before the base destructor runs,
    // and the overrides called while serving use them.
    stop();
}

bool ServiceServer::start(std::string* error)
{
    return listenAndServe(options_.address, options_.port, error);
}

void ServiceServer::setModule(unsigned slot, SimModuleConfig config)
{
    std::lock_guard lock(mutex_);
    // A slot of 32 or more is ignored without notice. An occupied slot gets a new module, so the
    // state of the old one is lost.
    if (slot < kSlots)
        modules_[slot] = std::make_unique<SimModule>(std::move(config));
}

void ServiceServer::removeModule(unsigned slot)
{
    std::lock_guard lock(mutex_);
    if (slot < kSlots)
        modules_[slot].reset();
}

void ServiceServer::setHeadVersion(std::uint8_t byte0, std::uint8_t byte1)
{
    std::lock_guard lock(mutex_);
    options_.headVersion = {byte0, byte1};
}

void ServiceServer::setLoginResult(std::optional<std::uint8_t> result)
{
    std::lock_guard lock(mutex_);
    // An empty result brings back the comparison with the administrator password.
    options_.loginResult = result;
}

void ServiceServer::setAdminPassword(const std::string& password)
{
    std::lock_guard lock(mutex_);
    options_.adminPassword = password;
}

void ServiceServer::queueFault(ServiceFault fault)
{
    std::lock_guard lock(mutex_);
    // Faults wait in order and each answer uses up one, whichever connection it goes to.
    faults_.push_back(fault);
}

void ServiceServer::answerLate(std::function<bool(const ServiceRequest&)> match, std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    // Only one rule is held: a second call replaces a rule that has not matched yet.
    lateMatch_ = std::move(match);
    lateDelay_ = delay;
}

void ServiceServer::inspectModule(unsigned slot, const std::function<void(const SimModule*)>& f) const
{
    std::lock_guard lock(mutex_);
    // The lock keeps setModule and removeModule from destroying the module while f looks at it;
    // the pointer must not be kept after f returns.
    f(slot < kSlots ? modules_[slot].get() : nullptr);
}

std::vector<ServiceRequest> ServiceServer::received() const
{
    return received_.entries();
}

void ServiceServer::clearReceived()
{
    // mutex_ comes before the record's own lock, the same order as in readFrom. Holding it also
    // keeps a request from being handled between the two resets.
    std::lock_guard lock(mutex_);
    received_.clear();
    acknowledgements_ = 0;
}

std::size_t ServiceServer::acknowledgementsSent() const
{
    std::lock_guard lock(mutex_);
    return acknowledgements_;
}

std::shared_ptr<StationConnection> ServiceServer::newConnection()
{
    return std::make_shared<StationConnection>();
}

bool ServiceServer::admitLocked(StationConnection& connection)
{
    // Answers are small frames: send each at once.
    connection.socket.setNoDelay(true);
    return true;
}

void ServiceServer::readFrom(const std::shared_ptr<StationConnection>& connection)
{
    // One call reads at most 4096 bytes and does not wait for more; a longer frame is completed
    // over several calls.
    std::array<std::uint8_t, 4096> chunk;
    const net::IoResult read = connection->socket.readSome(chunk.data(), chunk.size(), std::chrono::milliseconds(0));
    if (read.status == net::IoResult::Status::TimedOut)
        return;
    if (read.status != net::IoResult::Status::Ok) {
        drop(connection);
        return;
    }
    // Holds the start of an unfinished frame from one call to the next.
    auto& pending = connection->pending;
    pending.insert(pending.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(read.count));
    // Four bytes are needed to know the length. The closed flag is tested each round because
    // transmit may have dropped the connection while more frames were pending.
    while (pending.size() >= 4 && !connection->closed) {
        // Length bytes 0A 00 (hex) mean 10 payload bytes, so the whole frame takes 15: four of
        // header, the payload and the delimiter.
        const std::size_t length = pending[2] | (pending[3] << 8);
        ServiceRequest request;
        request.connection = connection->id;
        request.command = pending[0];
        request.counter = pending[1];
        // Tested before the wait for the rest of the frame, so an oversized length is refused from
        // the header alone.
        if (length > kMaxRequestPayload) {
            request.problem = "length " + std::to_string(length) + " too large";
        } else if (pending.size() < length + 5) {
            return;
        } else if (pending[length + 4] != kDelimiter) {
            request.problem = "no end delimiter";
        }
        if (!request.problem.empty()) {
            // The stream cannot be cut any more: the station hangs up.
            received_.add(std::move(request));
            drop(connection);
            return;
        }
        request.payload.assign(pending.begin() + 4, pending.begin() + 4 + static_cast<std::ptrdiff_t>(length));
        // Taken out before the request is handled, so pending starts at the next frame when the
        // loop comes round.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length + 5));
        std::vector<std::uint8_t> reply;
        std::chrono::milliseconds late {0};
        {
            // Recording and carrying out share one lock. A test woken by the record that then
            // calls inspectModule waits for mutex_ and so sees the modules after the request.
            std::lock_guard lock(mutex_);
            received_.add(request);
            reply = answer(request);
            if (lateMatch_ && lateMatch_(request)) {
                late = lateDelay_;
                // The rule serves a single request; later ones are answered without delay until
                // answerLate is called again.
                lateMatch_ = nullptr;
            }
        }
        changed_.notify_all();
        // Busy with this request: nothing else is read or answered meanwhile.
        if (late.count() > 0)
            std::this_thread::sleep_for(late);
        // The lock is released by now, which is required because transmit takes it again, and
        // which lets tests call the setters during the delay.
        transmit(connection, std::move(reply));
    }
}

// Runs under the lock.
std::vector<std::uint8_t> ServiceServer::answer(const ServiceRequest& request)
{
    // A refusal keeps the request's counter and sets bit 7 of its command: a refused read, 23, is
    // answered with 151.
    const auto refuse = [&] { return frame(static_cast<std::uint8_t>(request.command | kErrorBit), request.counter, {}); };
    switch (request.command) {
    case kCmdHeadVersion:
        return frame(request.command, request.counter, {options_.headVersion[0], options_.headVersion[1]});
    case kCmdServiceLogin: {
        // "admin:" + Base64 of the password + NUL.
        const auto& payload = request.payload;
        const auto nul = std::find(payload.begin(), payload.end(), 0);
        const std::string text(payload.begin(), nul);
        // The prefix test guards the substr(6) below, and decodeBase64 then sets ok to whether the
        // rest was well formed.
        bool ok = nul != payload.end() && text.rfind("admin:", 0) == 0;
        const std::string password = ok ? decodeBase64(std::string_view(text).substr(6), &ok) : std::string();
        // A set loginResult wins even over a malformed payload; otherwise a malformed login gets
        // 1, like a wrong password.
        const std::uint8_t result = options_.loginResult ? *options_.loginResult : (ok && password == options_.adminPassword ? 2 : 1);
        return frame(request.command, request.counter, {result});
    }
    case kCmdModuleInformation: {
        if (request.payload.size() != 1)
            return refuse();
        const unsigned slot = request.payload[0];
        if (slot < kSlots && modules_[slot])
            return frame(request.command, request.counter, modules_[slot]->ModuleInformation());
        // An empty or out-of-range slot is not refused here: it is reported as a block of zeros.
        return frame(request.command, request.counter, std::vector<std::uint8_t>(kModuleInformationBytes, 0));
    }
    case kCmdRead:
    case kCmdWrite:
    case kCmdTransaction: {
        const auto head = acyclicHead(request.payload);
        if (!head || head->slot >= kSlots || !modules_[head->slot])
            return refuse();
        SimModule& module = *modules_[head->slot];
        // Cannot run past the payload, since acyclicHead has required its 10 bytes; a payload of
        // exactly 10 gives empty data.
        const std::span<const std::uint8_t> data = std::span<const std::uint8_t>(request.payload).subspan(10);
        // Handled before the size test below, because for a read the length is the amount wanted,
        // not the amount of data sent along.
        if (request.command == kCmdRead) {
            const auto bytes = module.Read(head->index, head->offset, head->attribute, head->length);
            return bytes ? frame(request.command, request.counter, *bytes) : refuse();
        }
        // Writes and transactions must carry exactly the announced data: with length 2 the payload
        // has to be 12 bytes.
        if (data.size() != head->length)
            return refuse();
        if (request.command == kCmdWrite) {
            if (!module.Write(head->index, head->offset, head->attribute, head->option, data))
                return refuse();
            ++acknowledgements_;
            return frame(request.command, request.counter, {});
        }
        // A transaction answers with the module's bytes and does not count as an acknowledgement.
        const auto bytes = module.Transaction(head->index, head->offset, head->attribute, data);
        return bytes ? frame(request.command, request.counter, *bytes) : refuse();
    }
    default:
        return refuse();
    }
}

// Takes the fault and the pause under the lock but writes without it, so a slow client does not
// block the tests' calls.
void ServiceServer::transmit(const std::shared_ptr<StationConnection>& connection, std::vector<std::uint8_t> bytes)
{
    std::optional<ServiceFault> fault;
    std::chrono::milliseconds pause;
    {
        std::lock_guard lock(mutex_);
        if (!faults_.empty()) {
            fault = faults_.front();
            faults_.pop_front();
        }
        pause = options_.splitPause;
    }
    auto write = [&](std::span<const std::uint8_t> part) {
        // Once a piece has failed and the connection is dropped, the remaining pieces of a split
        // answer are skipped.
        if (!connection->closed && connection->socket.writeAll(part.data(), part.size(), kWriteTimeout).status != net::IoResult::Status::Ok)
            drop(connection);
    };
    if (!fault) {
        write(bytes);
        return;
    }
    switch (*fault) {
    case ServiceFault::Silence:
        return;
    case ServiceFault::Close:
        drop(connection);
        return;
    case ServiceFault::ExtraBytes:
        // These follow the delimiter, so a client that reads on meets them where the next frame
        // should begin.
        bytes.insert(bytes.end(), {0xEE, 0xEE, 0xEE});
        break;
    case ServiceFault::WrongCommand:
        // The sum wraps at 256: command 23 becomes 123, and 200 becomes 44.
        bytes[0] = static_cast<std::uint8_t>(bytes[0] + 100);
        break;
    case ServiceFault::NoDelimiter:
        bytes.back() = 0x00;
        break;
    case ServiceFault::Split: {
        const std::span<const std::uint8_t> all(bytes);
        // A 5-byte frame goes out as 1, 1 and 3 bytes: the last piece takes what the division
        // leaves over.
        const std::size_t third = std::max<std::size_t>(1, all.size() / 3);
        write(all.first(third));
        std::this_thread::sleep_for(pause);
        write(all.subspan(third, std::min(third, all.size() - third)));
        std::this_thread::sleep_for(pause);
        if (all.size() > 2 * third)
            write(all.subspan(2 * third));
        return;
    }
    }
    write(bytes);
}

std::vector<std::pair<unsigned, SimModuleConfig>> ServiceServer::demoModules()
{
    SimModuleConfig m25p;
    m25p.flash = SimFlashKind::M25P;
    m25p.productName = "Simulated M25P Module";
    m25p.secProcData = {1, 0, 1, 1, 2, 3};
    SimModuleConfig at45;
    at45.flash = SimFlashKind::AT45;
    at45.moduleId = 0x0043;
    at45.serial = 4712;
    at45.productName = "Simulated AT45 Module";
    at45.secProcData = {1, 0, 2, 1, 2, 3, 1, 4, 0};
    SimModuleConfig plain;
    plain.vendorId = 1;
    plain.moduleId = 0x300;
    plain.serial = 17;
    plain.productName = "Simulated Interface Module";
    // Each pair is a slot and its configuration, as setModule takes them; nothing is installed
    // here. Fields not set above keep their defaults.
    return {{0, m25p}, {1, at45}, {2, plain}};
}

} // namespace headstation
