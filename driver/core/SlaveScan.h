#pragma once
// The slave scan of one station address ("ScanSlave"): the DP diagnosis tells whether a slave answers
// and its ident number; in the modes Advanced and Topo the scan then opens a DP-V1 class-2 connection
// of its own, reads the PA directory and the identification parameters of the profile tables, and
// reports each as "@PrmAdded" before the closing "#ScanSlave" reply. Stepped once per pass of the
// command client's thread. The diagnosis is awaited as long as the FDL mailbox allows (a missing
// answer counts as an absent slave); the DP-V1 answers as long as it takes (a new ScanSlave starts over).
#include "driver/core/FdlMailbox.h"
#include "driver/core/PaDecoding.h"

#include <cstdint>
#include <span>
#include <string>

namespace quandrix {

class ClientContext;
class Dpv1DataCache;
class ManufacturerList;
class ZD_PB_Client;
struct OwnC2Connection;
namespace scan {
struct ProfileRow;
}

class SlaveScan {
public:
    SlaveScan(ClientContext& context, ZD_PB_Client& client, OwnC2Connection& own, FdlMailbox& fdl,
              Dpv1DataCache& cache, ManufacturerList& manufacturers);

    // Starts over at `address` in `mode` (0 Basic, 1 Advanced, 2 Topo); the caller checked both.
    void Start(unsigned address, int mode);
    // ScanSlaveStateMachine: one step.
    void Step();
    bool Running() const { return state_ != 0; }
    unsigned Address() const { return address_; }
    int State() const { return state_; }

private:
    std::span<const scan::ProfileRow> Rows() const;
    int ReadRequest(unsigned slot, unsigned index);
    // The data of the last read answer on the scan's connection (bounds-checked against the copy).
    std::span<const std::uint8_t> ReadData() const;
    void Report(std::string_view name, std::string_view value);
    bool Convert(const scan::ProfileRow& row, std::span<const std::uint8_t> data, std::string& text);
    void SendAbort();

    ClientContext& context_;
    ZD_PB_Client& client_;
    OwnC2Connection& own_;
    FdlMailbox& fdl_;
    Dpv1DataCache& cache_;
    ManufacturerList& manufacturers_;

    int state_ = 0;
    int lastLogged_ = 0;
    unsigned address_ = 0;
    int mode_ = 0;
    bool present_ = false;
    unsigned counter_ = 0;
    unsigned directoryObjects_ = 0;
    PaDirectory directory_;
};

} // namespace quandrix
