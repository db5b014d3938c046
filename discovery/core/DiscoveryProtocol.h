#pragma once
// The UDP discovery protocol as the family's devices speak it: request texts, reply words, the field
// capacities of the reply records and the limits of the receiving side.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace discovery {

inline constexpr std::uint16_t kDiscoveryPort = 26986;
// The limited broadcast address, host order.
inline constexpr std::uint32_t kLimitedBroadcast = 0xFFFFFFFFu;

// Requests. No terminating zero goes on the wire. The numbers 5 and 16 are constants the devices
// expect; the PC never sends other values.
inline constexpr char kSearchRequestFormat[] = "VELDQUARN-DISCOVER;;;%u";
inline constexpr unsigned kSearchConstant = 5;
inline constexpr char kFlashLedRequestFormat[] = "VELDQUARN-FLASHLED;;%s;%u";
inline constexpr unsigned kFlashLedConstant = 16;
inline constexpr char kIpChangeWord[] = "VELDQUARN-IPCHANGE";
inline constexpr char kNameChangeWord[] = "VELDQUARN-NAMECHANGE";
inline constexpr char kCredentialPrefix[] = "admin:";
inline constexpr char kTestDatagram[] = "DISCOVER-TEST";
inline constexpr char kFieldSeparator = ';';

// Replies.
inline constexpr char kDiscoverReplyWord[] = "DISCOVER-REPLY";
inline constexpr char kIpChangeReplyWord[] = "IPCHANGE-REPLY";
inline constexpr char kNameChangeReplyWord[] = "NAMECHANGE-REPLY";
inline constexpr std::size_t kReplyWordLimit = 63;
inline constexpr std::size_t kDiscoverReplyMinFields = 6;
inline constexpr std::size_t kIpChangeReplyFullFields = 5;
inline constexpr std::size_t kNameChangeReplyFullFields = 3;

// Capacities of the kept texts in bytes, the terminating zero included: a text keeps at most
// capacity - 1 characters.
inline constexpr std::size_t kStationTypeCapacity = 256;
inline constexpr std::size_t kVendorCapacity = 128;
inline constexpr std::size_t kSerialCapacity = 16;
inline constexpr std::size_t kRevisionCapacity = 32;
inline constexpr std::size_t kAddressTextCapacity = 32;
inline constexpr std::size_t kUptimeCapacity = 64;
inline constexpr std::size_t kDeviceNameCapacity = 256;
inline constexpr std::size_t kMessageCapacity = 1024;

inline constexpr std::uint16_t kDefaultHttpPort = 80;
inline constexpr std::uint16_t kDefaultPort38888 = 38888;
inline constexpr std::uint16_t kDefaultXwkipPort = 38890;

// DhcpState of a search reply record: the reply value plus one, 0 when unknown.
inline constexpr int kDhcpUnknown = 0;
inline constexpr int kDhcpOff = 1;
inline constexpr int kDhcpOn = 2;

// Receiving: a datagram of up to 1499 bytes is taken; a longer one is not.
inline constexpr std::size_t kMaxDatagram = 1499;
inline constexpr std::size_t kMessageDataSize = 1500;
inline constexpr int kSocketReceiveBuffer = 65535;
// Received datagrams wait in a queue until the window takes them; a flood beyond this many is
// dropped (newest first) and counted, so memory stays bounded.
inline constexpr std::size_t kMessageQueueLimit = 4096;
// How often the receive loop looks at its stop request when nothing arrives.
inline constexpr std::chrono::milliseconds kReceivePollInterval {100};

// Change replies are taken only for a device this process asked within this time.
inline constexpr std::chrono::seconds kChangeReplyWindow {10};

// Result codes of taking a datagram apart.
inline constexpr int kReplyEmpty = -1;
inline constexpr int kReplyNoField = -2;
inline constexpr int kReplyUnknownWord = -3;
// A change reply for a device this process did not ask: dropped without a word.
inline constexpr int kReplyNotAsked = -4;

// Result codes of the request senders.
inline constexpr int kSendOk = 0;
inline constexpr int kSendInvalidInput = -2;
inline constexpr int kSendFailed = -4;

} // namespace discovery
