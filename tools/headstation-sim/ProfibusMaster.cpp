/*
 * Answers the master commands of a simulated head station from one State, which the station's
 * handlers and the public calls share under a mutex. A request enters serve, which applies the
 * scripted faults; what passes them goes to answerLocked and from there, for telegrams and class-2
 * connections, to fdl, initiate or transfer. A client selects a network and sets bus parameters
 * before it connects; that puts the master online, which initiate and fdl require. initiate hands
 * out the cref that later reads, writes and aborts name. Frames are sent and connections closed
 * through the station only after the mutex is released.
 */
#include "tools/headstation-sim/ProfibusMaster.h"

#include <algorithm>

namespace headstation {

namespace {

constexpr std::uint8_t kOk = 0;
constexpr std::uint8_t kRefused = 1;
constexpr std::size_t kBusPrmRequestBytes = 19;
constexpr std::size_t kInitiateRecordBytes = 522;
// Six header bytes and room for 255 data bytes, the most that the one-byte length can name.
constexpr std::size_t kTransferRecordBytes = 261;
constexpr std::size_t kLiveListBytes = 32;
constexpr std::size_t kFdlRecordBytes = 250;   // SSAP, DSAP, address, length, 244 data bytes, 2 service bytes
constexpr std::size_t kFdlDataRoom = 244;
constexpr std::size_t kSetSlaveAddBytes = 4;   // new address, ident high, ident low, No_Add_Chg
constexpr std::uint8_t kHighestSlaveAddress = 125;
constexpr std::uint8_t kHighestBaudIndex = 9;
constexpr std::uint8_t kFirstCref = 1;
constexpr std::uint8_t kLastCref = 254;

// Low word first: the bytes 02 00 01 00 give 0x00010002.
std::uint32_t getLe32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(getLe16(bytes, offset)) | (static_cast<std::uint32_t>(getLe16(bytes, offset + 2)) << 16);
}

// Reads a missing byte as 0, so a handler can pick out its fields before it checks the size, and a
// refusal can still echo them.
std::uint8_t byteAt(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return offset < bytes.size() ? bytes[offset] : 0;
}

void putLe32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    putLe16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    putLe16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

XwkipAnswer answer(std::uint16_t command, std::uint8_t code, std::vector<std::uint8_t> payload = {})
{
    return {command, code, std::move(payload)};
}

} // namespace

// Held by shared pointer, both by the master and by the handlers it registers. serve and closed
// lock the mutex themselves; answerLocked, initiate, transfer, fdl and liveList expect it to be
// held already and must not lock it again, as it is not recursive.
struct ProfibusMaster::State {
    struct Connection {
        int client = 0;           // the XWKIP connection that opened it
        std::uint8_t address = 0;
    };

    Options options;
    mutable std::mutex mutex;
    std::map<std::uint8_t, SimSlave> slaves;
    std::map<std::uint8_t, std::uint8_t> stationStatus;
    // Faults are kept by command code and used up by the request they meet. Asking twice before
    // that request comes does not queue two: the later result code replaces the earlier one, and
    // the sets keep a single entry.
    std::map<std::uint16_t, std::uint8_t> failures;
    std::set<std::uint16_t> silenced;
    std::set<std::uint16_t> holding;
    std::vector<std::pair<int, XwkipAnswer>> held; // by the connection to send them to
    std::set<std::uint16_t> closing;
    std::map<std::uint8_t, Connection> connections; // by cref
    int masterClient = 0;                            // the connection that selected the network
    std::optional<std::uint8_t> network;
    std::optional<std::vector<std::uint8_t>> busParameters;
    std::optional<std::uint8_t> timeout;
    bool online = false;
    // Set only when holdDetection leaves a detection unanswered, which is the one case where an
    // abort succeeds.
    bool detecting = false;

    std::vector<XwkipAnswer> serve(XwkipServer& station, const XwkipRequest& request);
    std::vector<XwkipAnswer> answerLocked(const XwkipRequest& request);
    std::vector<XwkipAnswer> initiate(int client, std::span<const std::uint8_t> p);
    std::vector<XwkipAnswer> transfer(std::uint16_t command, std::span<const std::uint8_t> p);
    std::vector<XwkipAnswer> fdl(std::span<const std::uint8_t> p);
    RequestRecord<std::vector<std::uint8_t>> telegrams;
    std::vector<std::uint8_t> liveList() const;
    void closed(int client);
};

// The faults are tried in a fixed order: close, silence, result code, hold. The first three return
// before answerLocked, so the request changes nothing in the master, while a held request is
// carried out and only its answers wait. Since the first match ends the search, silenceNext and
// failNext on the same command act on two requests: the first gets no answer, the second gets the
// code.
std::vector<XwkipAnswer> ProfibusMaster::State::serve(XwkipServer& station, const XwkipRequest& request)
{
    const std::uint16_t command = request.frame.command;
    bool close = false;
    std::vector<XwkipAnswer> answers;
    {
        std::lock_guard lock(mutex);
        close = closing.erase(command) > 0;
        if (!close) {
            if (silenced.erase(command) > 0)
                return {};
            if (const auto failure = failures.find(command); failure != failures.end()) {
                const std::uint8_t code = failure->second;
                failures.erase(failure);
                return {answer(command, code)};
            }
            answers = answerLocked(request);
            // A held answer holds every later one of its connection behind it.
            const bool behind = std::any_of(held.begin(), held.end(),
                                            [&](const auto& entry) { return entry.first == request.connection; });
            // The erase stands before the || so that the hold is used up even when the connection
            // is already waiting behind an earlier answer.
            if (holding.erase(command) > 0 || behind) {
                for (XwkipAnswer& frame : answers)
                    held.emplace_back(request.connection, std::move(frame));
                return {};
            }
        }
    }
    // Done with the mutex released, because closing a connection may lead to closed(), which locks
    // it.
    if (close)
        station.closeConnections();
    return answers;
}

std::vector<XwkipAnswer> ProfibusMaster::State::answerLocked(const XwkipRequest& request)
{
    const std::uint16_t command = request.frame.command;
    const std::span<const std::uint8_t> p = request.frame.payload;
    switch (command) {
    case kCmdDataServer: {
        // The name ends at the first zero byte, or at the end of the payload when there is none.
        const std::string property(p.begin(), std::find(p.begin(), p.end(), 0));
        if (property != "property_SerialNoPad")
            return {answer(command, kRefused)};
        std::vector<std::uint8_t> text(options.serialNumber.begin(), options.serialNumber.end());
        text.push_back(0);
        return {answer(command, kOk, std::move(text))};
    }
    case kCmdSelectNetwork:
        // The size is tested first, so p[0] is read only when it exists. With two networks,
        // indexes 0 and 1 pass.
        if (p.size() != 1 || p[0] >= options.networks)
            return {answer(command, kRefused)};
        network = p[0];
        // The latest client to select a network owns the master; closed() takes the master off the
        // bus when that client goes.
        masterClient = request.connection;
        return {answer(command, kOk)};
    case kCmdBusPrmSet:
        // Nineteen bytes, with a baud index of 0 to 9 in byte 1 and the value 1 in the last two.
        // The size test comes first because the others read as far as byte 18.
        if (p.size() != kBusPrmRequestBytes || p[1] > kHighestBaudIndex || getLe16(p, 17) != 1)
            return {answer(command, kRefused)};
        busParameters = std::vector<std::uint8_t>(p.begin(), p.end());
        return {answer(command, kOk)};
    case kCmdFdlConnect:
        // Stored before the checks, so connectTimeout() also shows the value of a refused connect,
        // and 0 for an empty payload.
        timeout = byteAt(p, 0);
        if (!network || !busParameters || p.size() != 1)
            return {answer(command, kRefused)};
        online = true;
        return {answer(command, kOk)};
    case kCmdFdlDisconnect:
        // Only the online flag falls. The network, the bus parameters and the open crefs stay, so
        // a client can connect again without repeating the set-up.
        online = false;
        return {answer(command, kOk)};
    case kCmdGetLiveList:
        if (!network)
            return {answer(command, kRefused)};
        return {answer(command, kOk, liveList())};
    case kCmdAutoBusPrm:
        if (!network)
            return {answer(command, kRefused)};
        if (options.holdDetection) {
            detecting = true;
            return {};
        }
        return {answer(command, kOk, std::vector<std::uint8_t>(options.detected.begin(), options.detected.end()))};
    case kCmdAutoBusPrmAbort: {
        // The exchange ends the detection as it tests it, so a second abort is refused.
        const bool running = std::exchange(detecting, false);
        return {answer(command, running ? kOk : kRefused)};
    }
    case kCmdSendFdl:
        return fdl(p);
    case kCmdC2Initiate:
        return initiate(request.connection, p);
    case kCmdC2Read:
    case kCmdC2Write:
        return transfer(command, p);
    case kCmdC2Abort: {
        const std::uint8_t cref = byteAt(p, 1);
        // The size is tested before the erase, so a malformed abort leaves the connection open.
        if (p.size() != 4 || connections.erase(cref) == 0)
            return {answer(command, kRefused, {0, cref, 0, 0})};
        return {answer(command, kOk, {0, cref, p[2], p[3]})};
    }
    default:
        return {answer(kCmdUnknown, kRefused)};
    }
}

// Answers with up to two frames. The indication comes first and carries the client's reference and
// the new cref; the result of the set-up follows under the command's own code. A request refused
// before a cref is chosen gets the indication alone, with cref 0.
std::vector<XwkipAnswer> ProfibusMaster::State::initiate(int client, std::span<const std::uint8_t> p)
{
    const std::uint32_t userRef = getLe32(p, 1);
    std::vector<std::uint8_t> indication(5, 0);
    putLe32(indication, 0, userRef);
    // The record must be whole and name a send time-out; the master must be on the bus.
    if (p.size() != kInitiateRecordBytes || getLe32(p, 6) == 0 || !online)
        return {answer(kIndInitiateCref, kRefused, indication)};
    // Takes the lowest free cref: with 1 and 3 open, the next is 2. When all are taken the loop
    // stops at 255, which still fits the byte, so it does not wrap round to 0.
    std::uint8_t cref = kFirstCref;
    while (cref <= kLastCref && connections.count(cref) > 0)
        ++cref;
    if (cref > kLastCref)
        return {answer(kIndInitiateCref, kRefused, indication)};
    const std::uint8_t address = p[5];
    indication[4] = cref;

    // Bytes 1 to 4 hold the cref, 5 to 7 the error bytes of a failure, 8 and 9 the slave's values
    // on success.
    std::vector<std::uint8_t> result(10, 0);
    putLe32(result, 1, cref);
    const auto slave = slaves.find(address);
    // No entry is made in connections, so this cref is free again for the next initiate.
    if (slave == slaves.end()) {
        // The cref was handed out; setting up the connection then failed.
        std::copy(kErrNoSlave.begin(), kErrNoSlave.end(), result.begin() + 5);
        return {answer(kIndInitiateCref, kOk, indication), answer(kCmdC2Initiate, kRefused, result)};
    }
    connections[cref] = {client, address};
    result[8] = slave->second.initiateValue;
    result[9] = slave->second.maxLength;
    return {answer(kIndInitiateCref, kOk, indication), answer(kCmdC2Initiate, kOk, result)};
}

std::vector<XwkipAnswer> ProfibusMaster::State::transfer(std::uint16_t command, std::span<const std::uint8_t> p)
{
    const std::uint8_t cref = byteAt(p, 1), slot = byteAt(p, 3), index = byteAt(p, 4), length = byteAt(p, 5);
    // The nine bytes that open every transfer answer: the request's cref, slot and index, the
    // length in byte 5 and the error bytes in 6 to 8. A read appends its data behind them.
    std::vector<std::uint8_t> result {0, cref, 0, slot, index, 0, 0, 0, 0};
    const auto refuse = [&](const DpErrors& errors) {
        std::copy(errors.begin(), errors.end(), result.begin() + 6);
        return std::vector<XwkipAnswer> {answer(command, kRefused, result)};
    };
    const auto connection = connections.find(cref);
    // A record of the wrong size gets the same error as an unknown cref. Past this point the
    // payload is known to be whole, which the iterator arithmetic of the write relies on.
    if (p.size() != kTransferRecordBytes || connection == connections.end())
        return refuse(kErrNoConnection);
    SimSlave& slave = slaves[connection->second.address];
    const auto found = slave.records.find({slot, index});
    if (found == slave.records.end())
        return refuse(kErrInvalidIndex);
    SimRecord& record = found->second;
    if (command == kCmdC2Write) {
        if (!record.writable)
            return refuse(kErrAccessDenied);
        // The written bytes replace the whole record: writing 3 bytes to a record of 10 leaves one
        // of 3.
        record.data.assign(p.begin() + 6, p.begin() + 6 + std::min<std::size_t>(length, p.size() - 6));
        result[5] = length;
        return {answer(command, kOk, result)};
    }
    // The smallest of what was asked for, what the record holds and what the connection allows:
    // 255 asked of a 300-byte record with a maximum of 240 gives 240. It fits the length byte
    // because the requested length is itself one byte.
    const std::size_t count = std::min<std::size_t>({length, record.data.size(), slave.maxLength});
    result[5] = static_cast<std::uint8_t>(count);
    result.insert(result.end(), record.data.begin(), record.data.begin() + static_cast<std::ptrdiff_t>(count));
    return {answer(command, kOk, result)};
}

// Refuses at frame level only when the telegram cannot go out. Once it has, the frame's code is
// kOk whatever the slave did, and the status at the start of the payload tells the outcome.
std::vector<XwkipAnswer> ProfibusMaster::State::fdl(std::span<const std::uint8_t> p)
{
    // A telegram goes out only from a master on the bus, and only as a whole record.
    if (p.size() != kFdlRecordBytes || !online || p[3] > kFdlDataRoom)
        return {answer(kCmdSendFdl, kRefused)};
    // Recorded before the slave is looked up, so telegrams to an empty address or with an
    // unsupported service are offered to the record too.
    telegrams.add(std::vector<std::uint8_t>(p.begin(), p.end()));
    const std::uint8_t dsap = p[1], address = p[2];
    const std::span<const std::uint8_t> data = p.subspan(4, p[3]);
    const auto result = [](std::uint32_t status, std::vector<std::uint8_t> bytes = {}) {
        std::vector<std::uint8_t> payload(5, 0);
        putLe32(payload, 0, status);
        payload[4] = static_cast<std::uint8_t>(bytes.size());
        payload.insert(payload.end(), bytes.begin(), bytes.end());
        return std::vector<XwkipAnswer> {answer(kCmdSendFdl, kOk, std::move(payload))};
    };
    const auto found = slaves.find(address);
    if (found == slaves.end())
        return result(kFdlNoAnswer);
    SimSlave& slave = found->second;
    if (dsap == kSapDiagnosis) {
        // Station status 1..3 (status 2 always has bit 2 set; bit 0 asks for parameters while no
        // master holds the slave), the master address, the ident number.
        std::vector<std::uint8_t> diagnosis {0x00, static_cast<std::uint8_t>(slave.master == kNoMaster ? 0x05 : 0x04),
                                             0x00, slave.master, static_cast<std::uint8_t>(slave.identNumber >> 8),
                                             static_cast<std::uint8_t>(slave.identNumber & 0xFF)};
        // The answer's length field is one byte, so six fixed bytes leave room for 249 of extended
        // diagnosis; longer data is cut.
        const std::size_t room = 255 - diagnosis.size();
        diagnosis.insert(diagnosis.end(), slave.extendedDiagnosis.begin(),
                         slave.extendedDiagnosis.begin() +
                             static_cast<std::ptrdiff_t>(std::min(room, slave.extendedDiagnosis.size())));
        return result(kFdlOk, std::move(diagnosis));
    }
    if (dsap == kSapSetSlaveAdd) {
        // Only an unlocked slave that is not in data exchange takes a free new address, and only
        // when the ident number is its own.
        if (data.size() < kSetSlaveAddBytes)
            return result(kFdlRefused);
        const std::uint8_t newAddress = data[0];
        // High byte first, unlike the little-endian fields of the records: 0x12, 0x34 gives
        // 0x1234.
        const std::uint16_t ident = static_cast<std::uint16_t>((data[1] << 8) | data[2]);
        // The slave's own address counts as free, so a telegram can set the lock without moving
        // the slave.
        if (slave.addressLocked || slave.master != kNoMaster || ident != slave.identNumber ||
            newAddress > kHighestSlaveAddress || (newAddress != address && slaves.count(newAddress) > 0))
            return result(kFdlRefused);
        // The slave is a reference into the map and ends with the erase, so its contents are moved
        // out first. Erasing before inserting also keeps the case where old and new address are
        // equal correct.
        SimSlave moved = std::move(slave);
        slaves.erase(found);
        moved.addressLocked = data[3] != 0;
        slaves[newAddress] = std::move(moved);
        return result(kFdlOk);
    }
    return result(kFdlRefused);
}

// Packs two status bits per address, four addresses to a byte, lowest address in the lowest bits.
// Address 9 with status 1 goes to byte 2, shifted by 2, and gives 0x04. Address 126 is the last
// that is marked.
std::vector<std::uint8_t> ProfibusMaster::State::liveList() const
{
    std::vector<std::uint8_t> list(kLiveListBytes, 0);
    const auto mark = [&](std::uint8_t address, std::uint8_t status) {
        if (address < 127)
            list[address / 4] |= static_cast<std::uint8_t>((status & 3) << ((address % 4) * 2));
    };
    for (const auto& [address, status] : stationStatus)
        mark(address, status);
    // The marks are ORed, so a slave at an address that also has station status 2 shows as 3.
    for (const auto& entry : slaves)
        mark(entry.first, 1);
    return list;
}

// Frees the crefs of whichever client left, but resets the master only for the client that
// selected the network. The bus parameters and the time-out are kept, so they can still be read
// afterwards, and a new client needs only to select a network before it connects.
void ProfibusMaster::State::closed(int client)
{
    std::lock_guard lock(mutex);
    std::erase_if(connections, [client](const auto& entry) { return entry.second.client == client; });
    if (client == masterClient) {
        // The master belonged to that client: it leaves the bus with it.
        masterClient = 0;
        network.reset();
        online = false;
        detecting = false;
    }
}

ProfibusMaster::ProfibusMaster(XwkipServer& station, Options options)
    : state_(std::make_shared<State>()), station_(station)
{
    // The options must be in place before the first handler is registered, since a request may
    // arrive from then on.
    state_->options = std::move(options);
    // The handlers hold the state, so a station that outlives this object still answers safely.
    const std::shared_ptr<State> state = state_;
    XwkipServer* server = &station;
    for (const std::uint16_t command : {kCmdDataServer, kCmdSelectNetwork, kCmdBusPrmSet, kCmdAutoBusPrm,
                                        kCmdAutoBusPrmAbort, kCmdFdlConnect, kCmdFdlDisconnect, kCmdGetLiveList,
                                        kCmdSendFdl, kCmdC2Initiate, kCmdC2Abort, kCmdC2Read, kCmdC2Write})
        station.setHandler(command, [state, server](const XwkipRequest& request, Session&) {
            return state->serve(*server, request);
        });
    station.setConnectionClosedHandler([state](int client) { state->closed(client); });
}

ProfibusMaster::ProfibusMaster(XwkipServer& station) : ProfibusMaster(station, Options {})
{
}

// A slave already at that address is replaced together with its records.
void ProfibusMaster::addSlave(std::uint8_t address, SimSlave slave)
{
    std::lock_guard lock(state_->mutex);
    state_->slaves[address] = std::move(slave);
}

void ProfibusMaster::setStationStatus(std::uint8_t address, std::uint8_t status)
{
    std::lock_guard lock(state_->mutex);
    state_->stationStatus[address] = status;
}

void ProfibusMaster::setDetected(const std::array<std::uint8_t, 17>& record)
{
    std::lock_guard lock(state_->mutex);
    state_->options.detected = record;
}

// The code comes back with an empty payload under the command's own number. For kCmdC2Initiate
// that means a single frame and no indication before it.
void ProfibusMaster::failNext(std::uint16_t command, std::uint8_t resultCode)
{
    std::lock_guard lock(state_->mutex);
    state_->failures[command] = resultCode;
}

void ProfibusMaster::silenceNext(std::uint16_t command)
{
    std::lock_guard lock(state_->mutex);
    state_->silenced.insert(command);
}

void ProfibusMaster::holdNext(std::uint16_t command)
{
    std::lock_guard lock(state_->mutex);
    state_->holding.insert(command);
}

// Must run in one caller at a time: two at once could both send the same front entry and then
// remove two.
std::size_t ProfibusMaster::releaseHeld()
{
    // Each answer stays held while it is sent, so an answer served meanwhile queues behind it.
    std::size_t sent = 0;
    for (;; ++sent) {
        std::pair<int, XwkipAnswer> next;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->held.empty())
                return sent;
            // Copied rather than moved, because the entry stays in the queue while the mutex is
            // free for sending and serve must find it there.
            next = state_->held.front();
        }
        station_.sendFrameTo(next.first, next.second.command, next.second.flags, next.second.payload);
        std::lock_guard lock(state_->mutex);
        // Still the entry just sent, as serve only appends to the queue.
        state_->held.erase(state_->held.begin());
    }
}

// The request that triggers this is not carried out, and other faults set for the same command
// stay for a later request.
void ProfibusMaster::closeOn(std::uint16_t command)
{
    std::lock_guard lock(state_->mutex);
    state_->closing.insert(command);
}

bool ProfibusMaster::abortConnection(std::uint8_t cref, std::uint8_t reason1, std::uint8_t reason2)
{
    int client = 0;
    {
        std::lock_guard lock(state_->mutex);
        const auto found = state_->connections.find(cref);
        if (found == state_->connections.end())
            return false;
        client = found->second.client;
        // The cref is freed before the abort frame goes out, so a request that the client sends on
        // receiving it already finds no connection.
        state_->connections.erase(found);
    }
    const std::vector<std::uint8_t> payload {0, cref, reason1, reason2};
    station_.sendFrameTo(client, kCmdC2Abort, 0, payload);
    return true;
}

std::optional<std::vector<std::uint8_t>> ProfibusMaster::busParameters() const
{
    std::lock_guard lock(state_->mutex);
    return state_->busParameters;
}

std::optional<std::uint8_t> ProfibusMaster::connectTimeout() const
{
    std::lock_guard lock(state_->mutex);
    return state_->timeout;
}

std::optional<std::uint8_t> ProfibusMaster::selectedNetwork() const
{
    std::lock_guard lock(state_->mutex);
    return state_->network;
}

bool ProfibusMaster::online() const
{
    std::lock_guard lock(state_->mutex);
    return state_->online;
}

// Ascending by cref, as the map is ordered, and not in the order of opening.
std::vector<std::uint8_t> ProfibusMaster::openCrefs() const
{
    std::lock_guard lock(state_->mutex);
    std::vector<std::uint8_t> crefs;
    for (const auto& entry : state_->connections)
        crefs.push_back(entry.first);
    return crefs;
}

std::vector<std::uint8_t> ProfibusMaster::slaveAddresses() const
{
    std::lock_guard lock(state_->mutex);
    std::vector<std::uint8_t> addresses;
    for (const auto& entry : state_->slaves)
        addresses.push_back(entry.first);
    return addresses;
}

// Gives a copy taken under the lock; changing it does not affect the simulated slave, for which
// addSlave is the way.
std::optional<SimSlave> ProfibusMaster::slave(std::uint8_t address) const
{
    std::lock_guard lock(state_->mutex);
    const auto found = state_->slaves.find(address);
    if (found == state_->slaves.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::vector<std::uint8_t>> ProfibusMaster::fdlTelegrams() const
{
    return state_->telegrams.entries();
}

RequestRecord<std::vector<std::uint8_t>>& ProfibusMaster::fdlTelegramRecord()
{
    return state_->telegrams;
}

// An empty result means either no slave at the address or no record at slot and index; slave()
// tells the two apart.
std::optional<SimRecord> ProfibusMaster::record(std::uint8_t address, std::uint8_t slot, std::uint8_t index) const
{
    std::lock_guard lock(state_->mutex);
    const auto slave = state_->slaves.find(address);
    if (slave == state_->slaves.end())
        return std::nullopt;
    const auto found = slave->second.records.find({slot, index});
    if (found == slave->second.records.end())
        return std::nullopt;
    return found->second;
}

} // namespace headstation
