#pragma once
// The PROFIBUS master side of one simulated head station, served over its XWKIP side: network
// selection, bus parameters, putting the master online and offline, bus-parameter detection, the live
// list, the serial number of the data server, and DP-V1 class-2 connections to simulated DP slaves
// whose records (slot, index) can be read and, where allowed, written. Connections can be aborted by
// the client or by the station (abortConnection). Scripted faults: a result code for the next request
// of a command, silence, an answer held back until the test releases it (a late answer), or closing
// the TCP connection when a command arrives.
//
// Written from the head station's side of the protocol; login and the functions claim stay with the
// XWKIP side. A station holds one master; crefs are the station's and are freed when the connection
// that opened them closes.
#include "tools/headstation-sim/RequestRecord.h"
#include "tools/headstation-sim/XwkipServer.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace headstation {

// Command codes of the master side.
inline constexpr std::uint16_t kCmdDataServer = 2;
inline constexpr std::uint16_t kCmdSelectNetwork = 256;
inline constexpr std::uint16_t kCmdBusPrmSet = 257;
inline constexpr std::uint16_t kCmdSendFdl = 259;
inline constexpr std::uint16_t kCmdAutoBusPrm = 260;
inline constexpr std::uint16_t kCmdAutoBusPrmAbort = 261;
inline constexpr std::uint16_t kCmdFdlConnect = 262;
inline constexpr std::uint16_t kCmdFdlDisconnect = 263;
inline constexpr std::uint16_t kCmdGetLiveList = 264;
inline constexpr std::uint16_t kCmdC2Initiate = 512;
inline constexpr std::uint16_t kCmdC2Abort = 513;
inline constexpr std::uint16_t kCmdC2Read = 514;
inline constexpr std::uint16_t kCmdC2Write = 515;
inline constexpr std::uint16_t kIndInitiateCref = 516;

// DP-V1 error bytes (error decode, error code 1, error code 2) the station answers with.
using DpErrors = std::array<std::uint8_t, 3>;
inline constexpr DpErrors kErrNoSlave {0x80, 0x81, 0x00};     // no answer from the station address
inline constexpr DpErrors kErrInvalidIndex {0x80, 0xB0, 0x00}; // no record at slot and index
inline constexpr DpErrors kErrAccessDenied {0x80, 0xB6, 0x00}; // record not writable
inline constexpr DpErrors kErrNoConnection {0x80, 0xB5, 0x00}; // unknown cref

// Status values of an FDL telegram's answer (u32 at the start of the 259 answer).
inline constexpr std::uint32_t kFdlOk = 0;
inline constexpr std::uint32_t kFdlNoAnswer = 100;   // nothing answered at that station address
inline constexpr std::uint32_t kFdlRefused = 2;      // the slave refused the service
// Service access points of the DP services carried by FDL telegrams.
inline constexpr std::uint8_t kSapMaster = 62;       // the requesting master's SAP
inline constexpr std::uint8_t kSapDiagnosis = 60;    // Slave_Diag
inline constexpr std::uint8_t kSapSetSlaveAdd = 55;  // Set_Slave_Add
inline constexpr std::uint8_t kNoMaster = 255;       // diagnosis byte 3 when no master holds the slave

// One record of a DP slave.
struct SimRecord {
    std::vector<std::uint8_t> data;
    bool writable = false;
};

struct SimSlave {
    std::map<std::pair<std::uint8_t, std::uint8_t>, SimRecord> records; // by (slot, index)
    std::uint8_t maxLength = 240;    // the connection's maximum data length
    std::uint8_t initiateValue = 1;  // byte 8 of the positive initiate answer
    // What its diagnosis tells (Slave_Diag: three station-status bytes, the master that holds the
    // slave, the ident number, then any device-related bytes).
    std::uint16_t identNumber = 0;
    std::uint8_t master = kNoMaster; // the master that has it in data exchange
    std::vector<std::uint8_t> extendedDiagnosis;
    // Set_Slave_Add: a slave whose address was locked by an earlier change refuses further changes.
    bool addressLocked = false;
};

class ProfibusMaster {
public:
    struct Options {
        int networks = 2;                     // valid network indexes 0..networks-1
        std::string serialNumber = "1234";    // "property_SerialNoPad" of the data server
        // The detection's answer: the first 17 bytes of a bus-parameter record (1.5 Mbit/s, master 1).
        std::array<std::uint8_t, 17> detected {1, 6, 0x2C, 0x01, 11, 0x96, 0x00, 1, 0, 0, 10, 1, 0x20, 0x4E, 0, 0, 126};
        bool holdDetection = false;           // the detection answers only its abort
    };

    ProfibusMaster(XwkipServer& station, Options options);
    explicit ProfibusMaster(XwkipServer& station);
    ProfibusMaster(const ProfibusMaster&) = delete;
    ProfibusMaster& operator=(const ProfibusMaster&) = delete;

    void addSlave(std::uint8_t address, SimSlave slave);
    // Live-list status of a station that is no slave of ours (2 bits; 1 = slave present).
    void setStationStatus(std::uint8_t address, std::uint8_t status);
    void setDetected(const std::array<std::uint8_t, 17>& record);

    // Scripted faults for the next request of `command`.
    void failNext(std::uint16_t command, std::uint8_t resultCode);
    void silenceNext(std::uint16_t command);
    // The next request of `command` is carried out, but its answers wait until releaseHeld sends them
    // (to the connection the request came on), and so do the answers of that connection's later
    // requests: a station busy with one request. releaseHeld sends them in order, with any that queue
    // behind them meanwhile, and gives their number.
    void holdNext(std::uint16_t command);
    std::size_t releaseHeld();
    void closeOn(std::uint16_t command);

    // The station aborts a connection: an unsolicited abort frame to the client that owns it. False
    // when no connection has that cref.
    bool abortConnection(std::uint8_t cref, std::uint8_t reason1, std::uint8_t reason2);

    // What the clients did.
    std::optional<std::vector<std::uint8_t>> busParameters() const;
    std::optional<std::uint8_t> connectTimeout() const;
    std::optional<std::uint8_t> selectedNetwork() const;
    bool online() const;
    std::vector<std::uint8_t> openCrefs() const;
    std::vector<std::uint8_t> slaveAddresses() const;
    std::optional<SimSlave> slave(std::uint8_t address) const;
    // The FDL telegrams received (the 250-byte records) that the record kept, in order.
    std::vector<std::vector<std::uint8_t>> fdlTelegrams() const;
    // The record behind fdlTelegrams(): its limit, its switch, how many telegrams it did not keep.
    RequestRecord<std::vector<std::uint8_t>>& fdlTelegramRecord();
    std::optional<SimRecord> record(std::uint8_t address, std::uint8_t slot, std::uint8_t index) const;

private:
    struct State;
    std::shared_ptr<State> state_;
    XwkipServer& station_;
};

} // namespace headstation
