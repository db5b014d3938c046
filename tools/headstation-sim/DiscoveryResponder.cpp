/*
 * Plays the device side of a UDP discovery protocol whose requests and replies are text fields
 * separated by ';'. A background thread receives datagrams, cuts them into fields, checks their
 * form, applies them to the hosted devices and sends the answers by the configured route. The
 * device list is shared between that thread and the callers and is guarded by a mutex. Devices can
 * be added at any time, but answers flow only between start and stop.
 */
#include "tools/headstation-sim/DiscoveryResponder.h"

#include "platform/net/Ipv4Text.h"

#include <cstring>
#include <netinet/in.h>

namespace headstation {

namespace {

constexpr std::size_t kReceiveLimit = 1500;
constexpr auto kPollInterval = std::chrono::milliseconds(100);

// The device cuts requests at every ';' and knows no quoting.
std::vector<std::string> cutFields(const std::string& text)
{
    // The result has at least one field, even for an empty text, so callers may read fields[0]
    // unchecked. Empty fields are kept: "a;;b" gives "a", "" and "b".
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(';', start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// A reply field holding ';' or '"' goes quoted, with doubled quotes inside.
std::string quoted(const std::string& field)
{
    // For example, A;"B" becomes "A;""B""", while a field with neither character is returned
    // unchanged.
    if (field.find_first_of(";\"") == std::string::npos)
        return field;
    std::string text = "\"";
    for (const char c : field) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + '"';
}

// Each field gets its own leading ';', so an empty one still holds its place and the later ones
// keep their positions. The word itself is not quoted.
std::string joinReply(const char* word, const std::vector<std::string>& fields)
{
    std::string text = word;
    for (const std::string& field : fields)
        text += ';' + quoted(field);
    return text;
}

std::string searchReply(const SimulatedDevice& d)
{
    // A reader finds these 16 values by position alone, so their order is part of the protocol.
    return joinReply("DISCOVER-REPLY",
        { d.stationType, d.vendor, d.serial, d.softwareRevision, d.hardwareRevision, d.mac, d.ipAddress, d.netmask,
            d.gateway, d.reserved, d.uptime, d.name, std::to_string(d.dhcp), std::to_string(d.httpPort),
            std::to_string(d.port38888), std::to_string(d.xwkipPort) });
}

bool credentialsMatch(const std::string& field, const SimulatedDevice& device)
{
    // The whole field is compared, so the password "admin" needs exactly "admin:admin". A password
    // holding ';' could not match, because the request is cut there.
    return field == "admin:" + device.adminPassword;
}

// A device takes a request only when its constant fields read as the PC writes them: the number of
// fields, the empty credentials and target of a search, the constants 5 and 16, the "admin:" prefix
// and the DHCP flag with its empty address fields. Anything else is not a request it knows.
bool wellFormed(const std::vector<std::string>& f)
{
    const std::string& word = f[0];
    // Only the prefix is tested here. A wrong password is still a well-formed request, so that
    // handle can answer it with a refusal instead of dropping it.
    const bool credentials = f.size() > 1 && f[1].rfind("admin:", 0) == 0;
    if (word == "VELDQUARN-DISCOVER")
        return f.size() == 4 && f[1].empty() && f[2].empty() && f[3] == "5";
    if (word == "VELDQUARN-FLASHLED")
        return f.size() == 4 && f[1].empty() && !f[2].empty() && f[3] == "16";
    if (word == "VELDQUARN-IPCHANGE") {
        // Older PC tools end the request after the gateway: fixed settings, no DHCP flag.
        if ((f.size() != 6 && f.size() != 7) || !credentials || f[2].empty())
            return false;
        // Six fields mean the short form without a flag. With "1" the three address fields must be
        // empty; with "0" their content is checked later, in handle, where a bad address earns a
        // reply.
        return f.size() == 6 || f[6] == "0" || (f[6] == "1" && f[3].empty() && f[4].empty() && f[5].empty());
    }
    if (word == "VELDQUARN-NAMECHANGE")
        return f.size() == 4 && credentials && !f[2].empty();
    return false;
}

} // namespace

DiscoveryResponder::DiscoveryResponder(Options options) : options_(std::move(options)) { }

DiscoveryResponder::~DiscoveryResponder()
{
    // Ends the thread first, since destroying a std::thread that is still joinable terminates the
    // program.
    stop();
}

void DiscoveryResponder::addDevice(SimulatedDevice device)
{
    std::lock_guard lock(mutex_);
    devices_.push_back(std::move(device));
}

bool DiscoveryResponder::start(std::string* error)
{
    int code = 0;
    socket_ = net::UdpSocket::open(&code);
    const auto bindAddress = net::parseDottedQuad(options_.bindAddress);
    // The options are set before the bind below, as address reuse has no effect on a bind already
    // made.
    if (!socket_.valid() || !bindAddress || !socket_.setBroadcast(true) || !socket_.setReuseAddress(true)
        || !socket_.setPacketInfo(true)) {
        if (error)
            *error = "cannot open the discovery socket";
        return false;
    }
    code = socket_.bind(*bindAddress, options_.port);
    if (code != 0) {
        if (error)
            *error = std::string("cannot bind the discovery port: ") + std::strerror(code);
        return false;
    }
    // Read back from the socket because port 0 in the options lets the system choose. It is stored
    // before the thread starts, since reply falls back to it.
    port_ = socket_.localPort();
    thread_ = std::thread([this] { run(); });
    return true;
}

void DiscoveryResponder::stop()
{
    if (thread_.joinable()) {
        // run leaves its loop only when woken, not on a timeout, so the join would wait forever
        // without this. The socket is closed after the join, when the thread no longer uses it.
        waker_.wake();
        thread_.join();
    }
    socket_.close();
}

std::vector<SimulatedDevice> DiscoveryResponder::devices() const
{
    std::lock_guard lock(mutex_);
    return devices_;
}

std::vector<std::string> DiscoveryResponder::requestWords() const
{
    return requestWords_.entries();
}

bool DiscoveryResponder::sendRaw(const std::string& datagram)
{
    // There is no sender here, so address 0 is passed and the ReplyTo::Sender route sends nothing.
    // The interface is that of the last request received, or 0 before the first one.
    reply(datagram, 0, 0, lastInterface_);
    return true;
}

void DiscoveryResponder::run()
{
    char buffer[kReceiveLimit];
    for (;;) {
        const net::UdpReceiveResult got = socket_.receive(buffer, sizeof buffer, kPollInterval, &waker_);
        if (got.status == net::UdpReceiveResult::Status::WokenUp)
            return;
        // Timeouts end up here too and just start the next wait. Truncated datagrams are dropped
        // whole, so a cut request is not taken for a shorter valid one.
        if (got.status != net::UdpReceiveResult::Status::Ok || got.truncated || got.count == 0)
            continue;
        lastInterface_ = got.arrivalInterface;
        handle(std::string(buffer, got.count), got.senderAddress, got.senderPort, got.arrivalInterface);
    }
}

void DiscoveryResponder::handle(const std::string& text, std::uint32_t senderAddress, std::uint16_t senderPort,
    int arrivalInterface)
{
    const std::vector<std::string> fields = cutFields(text);
    const std::string& word = fields[0];
    // Answers are collected under the lock and sent after it is released, so sending does not hold
    // up callers that read or add devices.
    std::vector<std::string> replies;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the form check, so tests also see the words of requests that are then
        // dropped.
        requestWords_.add(word);
        if (!wellFormed(fields)) {
            // dropped without an answer, as a device does with a request it cannot read
        } else if (word == "VELDQUARN-DISCOVER") {
            for (const SimulatedDevice& device : devices_)
                replies.push_back(searchReply(device));
        } else if (word == "VELDQUARN-FLASHLED") {
            for (SimulatedDevice& device : devices_) {
                // The MAC is compared as text, so case and separators must agree. This request
                // changes only the counter and gets no reply.
                if (device.mac == fields[2])
                    ++device.ledFlashes;
            }
        } else if (word == "VELDQUARN-IPCHANGE") {
            const std::string dhcp = fields.size() == 7 ? fields[6] : "0";
            for (SimulatedDevice& device : devices_) {
                if (device.mac != fields[2])
                    continue;
                if (!credentialsMatch(fields[1], device)) {
                    replies.push_back("IPCHANGE-REPLY;Wrong password, settings not changed.");
                    continue;
                }
                if (dhcp == "1") {
                    // Only the flag changes; the device keeps its old addresses, and the reply
                    // below reports them.
                    device.dhcp = 1;
                } else {
                    const auto ip = net::parseDottedQuad(fields[3]);
                    const auto mask = net::parseDottedQuad(fields[4]);
                    const auto gateway = net::parseDottedQuad(fields[5]);
                    // All three addresses are parsed before any is stored, so one bad field leaves
                    // the device as it was.
                    if (!ip || !mask || !gateway) {
                        replies.push_back("IPCHANGE-REPLY;Invalid IP settings, settings not changed.");
                        continue;
                    }
                    device.ipAddress = net::formatDottedQuad(*ip);
                    device.netmask = net::formatDottedQuad(*mask);
                    device.gateway = net::formatDottedQuad(*gateway);
                    device.dhcp = 0;
                }
                replies.push_back(joinReply("IPCHANGE-REPLY", { device.mac, device.ipAddress, device.netmask,
                    device.gateway, "IP settings changed.", std::to_string(device.dhcp) }));
            }
        } else if (word == "VELDQUARN-NAMECHANGE") {
            for (SimulatedDevice& device : devices_) {
                if (device.mac != fields[2])
                    continue;
                if (!credentialsMatch(fields[1], device)) {
                    replies.push_back("NAMECHANGE-REPLY;Wrong password, name not changed.");
                    continue;
                }
                device.name = fields[3];
                replies.push_back(joinReply("NAMECHANGE-REPLY", { device.mac, device.name, "Device name changed." }));
            }
        }
    }
    for (const std::string& answer : replies)
        reply(answer, senderAddress, senderPort, arrivalInterface);
}

void DiscoveryResponder::reply(const std::string& text, std::uint32_t senderAddress, std::uint16_t senderPort,
    int arrivalInterface)
{
    // This port serves broadcast and fixed-address replies. Replies to the sender go to the port
    // the request came from.
    const std::uint16_t port = options_.replyPort != 0 ? options_.replyPort : port_;
    switch (options_.replyTo) {
    case ReplyTo::Broadcast:
        // The limited broadcast address names no network, so the interface has to be given for the
        // reply to leave where the request came in.
        socket_.sendTo(text.data(), text.size(), 0xFFFFFFFFu, port, arrivalInterface);
        return;
    case ReplyTo::Sender:
        if (senderAddress != 0)
            socket_.sendTo(text.data(), text.size(), senderAddress, senderPort);
        return;
    case ReplyTo::FixedAddress:
        // An address that does not parse means that nothing is sent, without an error.
        if (const auto address = net::parseDottedQuad(options_.replyAddress))
            socket_.sendTo(text.data(), text.size(), *address, port);
        return;
    }
}

} // namespace headstation
