// Pellucar as a process: its start-up ("SpecificHost 127.0.0.1" with the service port override),
// driven by the scripted user of pellucar-demo, updates a module of a head station simulated in
// this test, and the module's emulated flash then holds the package's image.
#include "SimModulePackage.h"
#include "PrivateNetwork.h"
#include "tools/headstation-sim/ServiceServer.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fixture = moduleupdater::testing;

TEST(PellucarProgram, SpecificHostConnectsListsTenRowsAndUpdatesTheFirstModule)
{
    headstation::ServiceServer station;
    const auto modules = headstation::ServiceServer::demoModules();
    for (const auto& [slot, module] : modules)
        station.setModule(slot, module);
    std::string error;
    ASSERT_TRUE(station.start(&error)) << error;

    const std::vector<std::uint8_t> image = fixture::ImageBytes(5000, 11);
    const std::vector<std::uint8_t> package = fixture::M25PPackageFor(modules.at(0).second, image);
    testsupport::TempDir temp;
    const std::string path = (temp.path() / "module.pkg").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));

    std::string output;
    const int exitCode = discoverytest::RunProgram({PELLUCAR_DEMO, "--port", std::to_string(station.port()), "--package", path}, &output);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("module rows: 10"), std::string::npos) << output;
    EXPECT_NE(output.find("message box \"\": Update OK in "), std::string::npos) << output;
    EXPECT_NE(output.find("Connect OK"), std::string::npos) << output;
    station.inspectModule(0, [&](const headstation::SimModule* m) {
        ASSERT_NE(m, nullptr);
        const std::vector<std::uint8_t> flash = m->FlashContents();
        ASSERT_GE(flash.size(), image.size());
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
    });
}

} // namespace
