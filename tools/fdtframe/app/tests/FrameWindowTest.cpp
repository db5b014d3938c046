// The frame program's window over the DTM in this process, as its user has it: the DTM's messages in
// message boxes (answered here through the prompt hook) and its error texts in the status bar.
#include "platform/com/qt/QtApartment.h"
#include "platform/ui/Prompt.h"
#include "tools/fdtframe/app/FrameAppCore.h"
#include "tools/fdtframe/app/FrameAppTexts.h"
#include "tools/fdtframe/app/FrameWindow.h"
#include "tools/testsupport/QtApplication.h"
#include "tools/testsupport/TempDir.h"

#include "BuiltPaths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMessageBox>

#include <algorithm>
#include <cstdlib>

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

} // namespace
