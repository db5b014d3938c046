#pragma once
// The session of a driver that has no head-station client: every head-station command gets the answer
// the command language gives when its request cannot be sent (the dispatcher has checked its
// arguments). No request stays pending, so a client never waits for a reply that cannot come.
#include "driver/core/HeadStationSession.h"

namespace quandrix {

class OfflineHeadStationSession : public HeadStationSession {
public:
    explicit OfflineHeadStationSession(ClientContext& context) : context_(context) {}

    void OnCommand(const QvmCommandSpec& command, const QVMParser& parser, std::string_view text) override;

private:
    void StartWithConfig(std::string_view failedReply);

    ClientContext& context_;
};

} // namespace quandrix
