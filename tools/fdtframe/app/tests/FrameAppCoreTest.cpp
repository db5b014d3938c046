// The frame program's core with the DTM in this process (offscreen, no driver host): what a save does
// to the project file its user keeps, and to the folder around it.
#include "platform/com/qt/QtApartment.h"
#include "tools/fdtframe/app/FrameAppCore.h"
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

} // namespace
