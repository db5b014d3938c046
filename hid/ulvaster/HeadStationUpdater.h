#pragma once
// The whole USB update of one head station: pick a package, find exactly one head station in
// update mode, download the application and the file package, and start it. Runs on the caller's
// thread; every wait on the head station is bounded by HidComm's time-outs.
#include "hid/ulvaster/HidComm.h"
#include "hid/ulvaster/UpdaterView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ulvaster {

class HeadStationUpdater {
public:
    explicit HeadStationUpdater(UpdaterView& view);
    ~HeadStationUpdater();

    // The update button; withSender is true when the button itself was pressed, which adds the
    // closing message.
    void btnDoUpdateCbClick(bool withSender);

    int LoadAndDownload(const std::string& fileName);
    int DownloadApplication();
    int DownloadPackage();
    int CheckFilePackage();
    int StartHeadStation();

    int CountHeadStations() { return hid_.HidCountDevices(); }
    bool UpdateFinished() const { return updateFinished_; }
    void ClearUpdateFinished() { updateFinished_ = false; }
    HidComm& Hid() { return hid_; }

private:
    bool ReplyGood();
    // The blocks and the end record of one transfer; sendFailure for a failed block, endFailure for
    // a failed end record, replyFailure for a bad reply.
    int Transfer(std::uint8_t command, const std::vector<std::uint8_t>& data, int sendFailure, int endFailure,
        int replyFailure);

    UpdaterView& view_;
    HidComm hid_;
    std::vector<std::uint8_t> image_;
    std::uint32_t imageLength_ = 0;
    std::vector<std::uint8_t> filePackage_;
    // Set by LoadAndDownload once the file package read passed CheckFilePackage.
    bool filePackageChecked_ = false;
    bool updateFinished_ = false;
    std::uint8_t header_[64] = {};
};

} // namespace ulvaster
