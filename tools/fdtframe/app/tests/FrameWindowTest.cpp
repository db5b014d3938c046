// The frame program's window over the DTM in this process, as its user has it: the DTM's messages in
// message boxes (answered here through the prompt hook) and its error texts in the status bar; the
// pictures of its controls it saves.
#include "platform/com/qt/QtApartment.h"
#include "platform/ui/Prompt.h"
#include "tools/fdtframe/app/FrameAppCore.h"
#include "tools/fdtframe/app/FrameAppTexts.h"
#include "tools/fdtframe/app/FrameWindow.h"
#include "tools/testsupport/FileSizeLimit.h"
#include "tools/testsupport/QtApplication.h"
#include "tools/testsupport/TempDir.h"

#include "BuiltPaths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMessageBox>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A box the user saw, and whether the DTM's function had ended when it opened.
struct ShownBox {
    QString name;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool functionEnded = false;
};

// An entry of the window's menus by its text.
QAction* MenuEntry(const fdtframe::app::FrameWindow& window, const QString& name)
{
    const QList<QAction*> actions = window.findChildren<QAction*>();
    const auto found = std::find_if(actions.begin(), actions.end(), [&](QAction* a) { return a->text() == name; });
    return found == actions.end() ? nullptr : *found;
}

std::string Path()
{
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "";
}

class FrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(apartment.result(), S_OK);
        // The desktop's opener finds no program for the help page.
        const fs::path opener =
            dir.write("bin/xdg-open", "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        fs::permissions(opener, fs::perms::owner_all);
        fdtframe::app::Installation installation;
        installation.folder = dir.path() / "install";
        installation.library = ZX_OSMAREL;
        installation.satellite = ZX_FDT_SATELLITE;
        installation.settings = ZX_OSMAREL_SETTINGS;
        for (const char* module : {ZX_CONTROL_MODULES})
            installation.controlModules.emplace_back(module);
        ASSERT_TRUE(core.install(installation)) << ::testing::PrintToString(steps);
    }

    void TearDown() override { ui::SetPromptFunction({}); }

    testsupport::TempDir dir;
    testsupport::ScopedEnv path{"PATH", (dir.path() / "bin").string() + ":" + Path()};
    // The DTM's log.
    testsupport::ScopedEnv data{"XDG_DATA_HOME", (dir.path() / "data").string()};
    com::QtApartment apartment;
    std::vector<std::string> steps;
    fdtframe::app::FrameAppCore core{fs::path(ZX_DOCUMENT_SCHEMAS).u16string(),
                                     [this](const std::string& line) { steps.push_back(line); }};
};

// Online help that cannot open its page: the DTM's message opens in a box once the DTM's function has
// ended (its call returned), and the error the DTM gave at its start (no driver host here) is the
// status bar's text.
TEST_F(FrameWindowTest, TheDtmsMessageOpensInABoxAndItsErrorIsInTheStatusBar)
{
    ASSERT_TRUE(core.start({}) && core.allowPrivateDialogs()) << ::testing::PrintToString(steps);
    std::vector<ShownBox> shown;
    ui::SetPromptFunction([&](QDialog& dialog) {
        const auto* box = qobject_cast<QMessageBox*>(&dialog);
        shown.push_back({dialog.objectName(), dialog.windowTitle(), box != nullptr ? box->text() : QString(),
                         box != nullptr ? box->icon() : QMessageBox::NoIcon,
                         !core.frame()->log().callsOf("IDtmEvents::OnInvokedFunctionFinished").empty()});
        return static_cast<int>(QMessageBox::Ok);
    });
    {
        fdtframe::app::FrameWindow window(core, {});
        window.setFunctions(fdtframe::app::FunctionEntries(core.functions()));
        EXPECT_EQ(window.statusText(), "The driver host program is not installed or its registry entry is missing.");

        QAction* help = MenuEntry(window, "Online help");
        ASSERT_NE(help, nullptr);
        help->trigger();
        ASSERT_TRUE(testsupport::waitUntilProcessingEvents([&] { return !shown.empty(); }));
        const std::string page = (dir.path() / "install" / "Help" / "1033" / "XWK_VozaDUD.chm" / "general_features.htm").string();
        EXPECT_EQ(shown[0].name, fdtframe::app::MessageBoxName);
        EXPECT_EQ(shown[0].title, "DTM");
        EXPECT_EQ(shown[0].text.toStdString(), "The help page " + page + " could not be opened: xdg-open: no method "
                                               "available for opening '" + page + "'");
        EXPECT_EQ(shown[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(shown[0].functionEnded) << "the box opened inside the DTM's call";
        QApplication::processEvents();
        EXPECT_EQ(shown.size(), 1u);
    }
    core.release();
}

// A picture of a control over an older one the user keeps (--screenshots into the same folder again):
// a disk that fills up leaves the older picture whole with its mode and names the reason; with room it
// is replaced whole and keeps its mode, and a new one follows the umask.
TEST_F(FrameWindowTest, APictureReplacesAnOlderOneWholeOrNotAtAll)
{
    ASSERT_TRUE(core.start({})) << ::testing::PrintToString(steps);
    {
        fdtframe::app::FrameWindow window(core, {}, false);
        const std::vector<fdtframe::app::FunctionEntry> functions = fdtframe::app::FunctionEntries(core.functions());
        window.setFunctions(functions);
        window.show();
        std::string progId;
        const bool opened = std::any_of(functions.begin(), functions.end(), [&](const fdtframe::app::FunctionEntry& function) {
            return !function.hidden && function.enabled && window.openFunction(function.id, &progId);
        });
        ASSERT_TRUE(opened) << ::testing::PrintToString(steps);
        QApplication::processEvents();
        const fs::path older = dir.write("shots/older.png", "an older picture");
        ::chmod(older.c_str(), 0640);

        std::string reason;
        {
            testsupport::FileSizeLimit disk(512);
            EXPECT_FALSE(window.screenshot(progId, older, &reason));
        }
        EXPECT_EQ(reason, "cannot write " + older.string() + ": File too large");
        EXPECT_EQ(testsupport::readFile(older), "an older picture");
        EXPECT_EQ(testsupport::fileMode(older), 0640u);
        EXPECT_EQ(testsupport::fileNames(dir / "shots"), std::vector<std::string>{"older.png"});

        const mode_t umask = ::umask(022);
        const bool saved = window.screenshot(progId, older, &reason) && window.screenshot(progId, dir / "shots" / "new.png", &reason);
        ::umask(umask);
        ASSERT_TRUE(saved) << reason;
        EXPECT_EQ(testsupport::readFile(older).substr(1, 3), "PNG");
        EXPECT_EQ(testsupport::fileMode(older), 0640u);
        EXPECT_EQ(testsupport::readFile(dir / "shots" / "new.png").substr(1, 3), "PNG");
        EXPECT_EQ(testsupport::fileMode(dir / "shots" / "new.png"), 0644u);
        EXPECT_EQ(testsupport::fileNames(dir / "shots"), (std::vector<std::string>{"new.png", "older.png"}));
        window.closeControls();
    }
    core.release();
}

} // namespace
