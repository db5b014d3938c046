#pragma once
// A simulated head station's service side on loopback and a connected protocol client whose pauses
// run on a fake clock.
#include "moduleupdater/core/LogSink.h"
#include "moduleupdater/core/UpdaterUi.h"
#include "moduleupdater/core/ZDmain_IF.h"
#include "tools/headstation-sim/ServiceServer.h"
#include "tools/testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moduleupdater::testing {

class RecordingUi final : public UiHooks {
public:
    void ProcessMessages() override { ++processed; }
    void SetWaitText(const char* detail, const char*, int) override
    {
        if (detail != nullptr)
            details.emplace_back(detail);
    }
    int processed = 0;
    std::vector<std::string> details;
};

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(station.start(&error)) << error;
        client.SetPort(station.port());
        ASSERT_EQ(client.Connect("127.0.0.1", 5), 0);
    }

    // Log lines containing the text.
    std::size_t CountLog(const std::string& text) const
    {
        std::size_t count = 0;
        for (const auto& line : log.Lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    headstation::ServiceServer station;
    MemoryLog log;
    RecordingUi ui;
    testsupport::FakeClock clock;
    ZDmain_IF client {log, ui, clock};
};

} // namespace moduleupdater::testing
