#pragma once
// The UDP discovery side of simulated devices: one socket on the discovery port answers, for every
// device it hosts, the search, the LED, the IP change and the name change requests as a device of
// the family does. Replies go back by broadcast out of the interface the request came in on (the
// device may sit in another network than the PC), or to the sender or a fixed address when a test
// asks for it. The responder keeps what the devices applied so tests can read it back.
#include "platform/net/UdpSocket.h"
#include "platform/net/Waker.h"
#include "tools/headstation-sim/RequestRecord.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace headstation {

struct SimulatedDevice {
    std::string stationType = "ZanDrolix Head Station Type 1";
    std::string vendor = "ZANdrolix";
    std::string serial = "1001";
    std::string softwareRevision = "V1.300";
    std::string hardwareRevision = "HW 2";
    std::string mac = "00:1A:2B:00:00:01";
    std::string ipAddress = "192.168.1.50";
    std::string netmask = "255.255.255.0";
    std::string gateway = "192.168.1.1";
    std::string reserved;
    std::string uptime = "0d 01:00:00";
    std::string name = "Station";
    int dhcp = 0;
    std::uint16_t httpPort = 80;
    std::uint16_t port38888 = 38888;
    std::uint16_t xwkipPort = 38890;
    std::string adminPassword = "admin";
    int ledFlashes = 0; // LED requests received
};

class DiscoveryResponder {
public:
    enum class ReplyTo { Broadcast, Sender, FixedAddress };
    struct Options {
        std::string bindAddress = "0.0.0.0";
        std::uint16_t port = 26986;
        ReplyTo replyTo = ReplyTo::Broadcast;
        std::string replyAddress; // for FixedAddress
        std::uint16_t replyPort = 0; // 0: the discovery port
    };

    explicit DiscoveryResponder(Options options);
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    void addDevice(SimulatedDevice device);
    bool start(std::string* error);
    void stop();
    std::uint16_t port() const { return port_; }

    std::vector<SimulatedDevice> devices() const;
    // Request words received, in order (never the credentials), as far as the record kept them.
    std::vector<std::string> requestWords() const;
    // The record behind requestWords(): its limit, its switch, how many words it did not keep.
    RequestRecord<std::string>& requestWordRecord() { return requestWords_; }
    // Sends a datagram of its own the way replies go (for unasked or malformed replies in tests).
    bool sendRaw(const std::string& datagram);

private:
    void run();
    void handle(const std::string& text, std::uint32_t senderAddress, std::uint16_t senderPort, int arrivalInterface);
    void reply(const std::string& text, std::uint32_t senderAddress, std::uint16_t senderPort, int arrivalInterface);

    Options options_;
    net::UdpSocket socket_;
    net::Waker waker_;
    std::thread thread_;
    std::uint16_t port_ = 0;
    std::atomic<int> lastInterface_ {0};
    mutable std::mutex mutex_;
    std::vector<SimulatedDevice> devices_;
    RequestRecord<std::string> requestWords_;
};

} // namespace headstation
