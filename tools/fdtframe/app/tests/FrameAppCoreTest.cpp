// The frame program's core with the DTM in this process (offscreen, no driver host): what a save does
// to the project file its user keeps, and to the folder around it; what the install step does to an
// older installation.
#include "platform/com/qt/QtApartment.h"
#include "platform/fdt/FdtIds.h"
#include "tools/fdtframe/app/FrameAppCore.h"
#include "tools/fdtframe/app/FrameAppTexts.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/QtApplication.h"
#include "tools/testsupport/TempDir.h"

#include "BuiltPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FrameAppCoreTest : public ::testing::Test {
protected:
    // A new data set, and the bytes a save of it gives (saved once into a folder of its own).
    void SetUp() override
    {
        ASSERT_EQ(apartment.result(), S_OK);
        fdtframe::app::Installation installation;
        installation.folder = dir.path() / "install";
        installation.library = ZX_OSMAREL;
        installation.satellite = ZX_FDT_SATELLITE;
        installation.settings = ZX_OSMAREL_SETTINGS;
        ASSERT_TRUE(core.install(installation) && core.start({})) << ::testing::PrintToString(steps);
        const fs::path first = dir.path() / "first.osmarel";
        ASSERT_TRUE(core.saveProject(first)) << ::testing::PrintToString(steps);
        saved = testsupport::readFile(first);
        ASSERT_FALSE(saved.empty());
    }

    void TearDown() override { core.release(); }

    std::string savedStep(const fs::path& project, bool ok) const
    {
        return "save " + project.string() + " (" + std::to_string(saved.size()) + " bytes): " + (ok ? "ok" : "failed");
    }

    testsupport::TempDir dir;
    // The DTM's log.
    testsupport::ScopedEnv data{"XDG_DATA_HOME", (dir.path() / "data").string()};
    com::QtApartment apartment;
    std::vector<std::string> steps;
    fdtframe::app::FrameAppCore core{fs::path(ZX_DOCUMENT_SCHEMAS).u16string(),
                                     [this](const std::string& line) { steps.push_back(line); }};
    std::string saved;
    // The user's folder of projects.
    testsupport::TempDir projects;
};

// The project as its user keeps it: private, or in another folder behind a link. A save replaces its
// content and keeps the rest: its permissions, the link, a folder without anything new.
TEST_F(FrameAppCoreTest, ASaveKeepsTheProjectsPermissionsAndItsLink)
{
    struct Case {
        const char* name;
        bool linked;
        unsigned mode;
    };
    const Case cases[] = {{"a private project", false, 0600}, {"a project behind a link", true, 0640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir elsewhere;
        const fs::path project = projects / "plant.osmarel";
        const fs::path file = (c.linked ? elsewhere : projects).write("plant.osmarel", "old project");
        if (c.linked)
            fs::create_symlink(file, project);
        ::chmod(file.c_str(), c.mode);

        ASSERT_TRUE(core.saveProject(project));
        EXPECT_EQ(steps.back(), savedStep(project, true));
        EXPECT_EQ(fs::is_symlink(project), c.linked);
        EXPECT_EQ(testsupport::readFile(file), saved);
        EXPECT_EQ(testsupport::fileMode(file), c.mode);
        EXPECT_EQ(testsupport::fileNames(file.parent_path()), std::vector<std::string>{file.filename().string()});
        fs::remove(project);
    }
}

// A disk that fills up while the project is written: the save fails with the reason, and the old
// project (longer than the room, so it was not rewritten in place) stays byte for byte, alone.
TEST_F(FrameAppCoreTest, ASaveThatRunsOutOfRoomLeavesTheOldProject)
{
    const std::string old(saved.size() + 1000, 'o');
    const fs::path project = projects.write("plant.osmarel", old);
    {
        testsupport::FileSizeLimit disk(saved.size() / 2);
        EXPECT_FALSE(core.saveProject(project));
    }
    EXPECT_EQ(steps.back(), savedStep(project, false) + " (cannot write " + project.string() + ": File too large)");
    EXPECT_EQ(testsupport::readFile(project), old);
    EXPECT_EQ(testsupport::fileNames(projects.path()), std::vector<std::string>{"plant.osmarel"});
}

// The install step over an older installation its user keeps private. On a disk that fills up it
// fails with the system's reason and leaves every older file whole with its mode; with room, each file
// is replaced whole and keeps its mode, and a new one gets the built file's (the library and the
// satellite stay executable).
TEST(FrameAppInstallTest, EachFileIsReplacedWholeWithItsModeOrNotAtAll)
{
    testsupport::TempDir dir;
    const testsupport::ScopedEnv data{"XDG_DATA_HOME", (dir.path() / "data").string()};
    com::QtApartment apartment;
    ASSERT_EQ(apartment.result(), S_OK);
    std::vector<std::string> steps;
    fdtframe::app::FrameAppCore core{fs::path(ZX_DOCUMENT_SCHEMAS).u16string(),
                                     [&](const std::string& line) { steps.push_back(line); }};
    fdtframe::app::Installation installation;
    installation.folder = dir.path() / "install";
    installation.library = ZX_OSMAREL;
    installation.satellite = ZX_FDT_SATELLITE;
    installation.settings = ZX_OSMAREL_SETTINGS;
    const fs::path built = fs::path(ZX_OSMAREL).parent_path();
    // Each older file, private, beside the file it is installed from.
    const std::pair<std::string, fs::path> older[] = {
        {fdtframe::app::LibraryFile, ZX_OSMAREL},
        {fdtframe::app::SettingsFile, ZX_OSMAREL_SETTINGS},
        {"NLS/1033/libOsmarel_1033.xml", built / "NLS" / "1033" / "libOsmarel_1033.xml"}};
    for (const auto& [name, from] : older)
        ::chmod(dir.write("install/" + name, "older " + name).c_str(), 0600);

    {
        testsupport::FileSizeLimit disk(64 * 1024);
        EXPECT_FALSE(core.install(installation));
    }
    const fs::path library = installation.folder / fdtframe::app::LibraryFile;
    EXPECT_EQ(steps.back(), "install " + installation.folder.string() + ": failed (cannot write " + library.string() +
                                ": File too large)");
    for (const auto& [name, from] : older) {
        EXPECT_TRUE(testsupport::readFile(installation.folder / name) == "older " + name) << name << " is not whole";
        EXPECT_EQ(testsupport::fileMode(installation.folder / name), 0600u) << name;
    }
    EXPECT_EQ(testsupport::fileNames(installation.folder), (std::vector<std::string>{"Config", "NLS", "libOsmarel.so"}));

    const mode_t umask = ::umask(022);
    const bool installed = core.install(installation);
    ::umask(umask);
    ASSERT_TRUE(installed) << ::testing::PrintToString(steps);
    for (const auto& [name, from] : older) {
        EXPECT_TRUE(testsupport::readFile(installation.folder / name) == testsupport::readFile(from)) << name;
        EXPECT_EQ(testsupport::fileMode(installation.folder / name), 0600u) << name;
    }
    for (const auto& [name, from] : {std::pair<std::string, fs::path>{fdt::satelliteLibraryName, ZX_FDT_SATELLITE},
                                     {"Images/Osmarel.ico", built / "Images" / "Osmarel.ico"}}) {
        EXPECT_TRUE(testsupport::readFile(installation.folder / name) == testsupport::readFile(from)) << name;
        EXPECT_EQ(testsupport::fileMode(installation.folder / name), testsupport::fileMode(from) & 0755u) << name;
    }
    EXPECT_EQ(testsupport::fileMode(installation.folder / fdt::satelliteLibraryName) & 0100u, 0100u);
}

} // namespace
