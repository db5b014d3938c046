// The about control on the offscreen platform: the page from a local file, links that leave the
// page only through the desktop's URL opener and only with private dialogs enabled, Close.
#include "implementation/ui/Elmquiss/AboutView.h"
#include "implementation/ui/Elmquiss/UICtrl.h"
#include "implementation/ui/common/tests/ControlTest.h"
#include "implementation/uiframework/frame/StatusArea.h"
#include "platform/ui/Prompt.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QUrl>

#include <cstdlib>
#include <fstream>

using namespace elmquiss;

namespace {

class ElmquissTest : public ui::test::ControlTest<CUICtrl> {
protected:
    ElmquissTest()
    {
        page = dir.path() / "About.html";
        std::ofstream(page) << "<html><body><p>Osmarel about page</p>"
                               "<a href='https://Example.invalid/Docs'>docs</a></body></html>";
        dtm->items[u"ABOUT_VIEW_URL"] = page.u16string();
        dtm->items[u"DTMName"] = u"Osmarel";
        ui::SetUrlOpener([this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        });
    }
    ~ElmquissTest() override
    {
        Close();
        ui::SetUrlOpener({});
    }
    void Open(bool privateDialogs)
    {
        dtm->dtmInfo = privateDialogs ? u"<DTMInfo isPrivateDialogEnabled='1'/>" : u"<DTMInfo/>";
        ASSERT_EQ(OpenControl(u"invoke-5"), S_OK);
        view = control->GetEditModel().GetView();
        ASSERT_NE(view, nullptr);
    }

    testsupport::TempDir dir;
    std::filesystem::path page;
    CAboutView* view = nullptr;
    std::vector<std::string> opened;
};

TEST_F(ElmquissTest, ThePageNamedByTheDtmIsShownAndCloseAsksTheDtm)
{
    Open(false);
    EXPECT_TRUE(view->GetBrowser()->toPlainText().contains("Osmarel about page"));
    view->GetCloseButton()->click();
    EXPECT_EQ(dtm->Take(), std::vector<std::string>{"CloseRequest invoke-5"});
}

TEST_F(ElmquissTest, ALinkLeavesThePageOnlyThroughTheDesktopAndOnlyWithPrivateDialogs)
{
    struct Case {
        bool privateDialogs;
        QUrl link;
        std::vector<std::string> opened;
        bool stays;  // the navigation goes ahead in the view
    };
    const QUrl self = QUrl::fromLocalFile(QString::fromStdString(page.string()).toUpper());
    // The address leaves as given (a host name is case-blind; path and query are not).
    for (const Case& c : {Case{true, QUrl("https://Example.invalid/Docs"), {"https://example.invalid/Docs"}, false},
                          Case{true, QUrl("https://example.invalid/A/Page.htm?Id=XyZ"),
                               {"https://example.invalid/A/Page.htm?Id=XyZ"}, false},
                          Case{false, QUrl("https://Example.invalid/Docs"), {}, false},
                          Case{true, QUrl("file:///usr/bin/xterm"), {}, false},
                          Case{true, QUrl::fromLocalFile(QString::fromStdString(page.string()) + "#top"), {}, false},
                          Case{true, self, {}, true}}) {
        SCOPED_TRACE(c.link.toString().toStdString());
        Open(c.privateDialogs);
        opened.clear();
        EXPECT_EQ(view->OnBeforeNavigate2(c.link), c.stays);
        EXPECT_EQ(opened, c.opened);
        Close();
    }
}

// The desktop's own opener ("xdg-open", here a stand-in first on PATH) that finds no program for the
// page: the link is reported with the opener's message, not passed over as opened.
TEST_F(ElmquissTest, ALinkTheDesktopCannotOpenIsReportedWithTheOpenersMessage)
{
    ui::SetUrlOpener({});
    const auto stub = dir.write("bin/xdg-open", "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\n"
                                                "exit 3\n");
    std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    testsupport::ScopedEnv withStub("PATH", (dir.path() / "bin").string() + ":" + (path ? path : ""));
    Open(true);
    EXPECT_FALSE(view->OnBeforeNavigate2(QUrl("https://example.invalid/Docs")));
    EXPECT_EQ(control->GetStatusAreaWindow()->PaneText(8).toStdString(),
              "https://example.invalid/Docs: xdg-open: no method available for opening 'https://example.invalid/Docs'");
}

TEST_F(ElmquissTest, ThePageKeepsItsMenuAndShortcutsAwayButNotTab)
{
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(CDocHostUIHandlerImpl::TranslateAccelerator(&tab));
    EXPECT_TRUE(CDocHostUIHandlerImpl::TranslateAccelerator(&copy));
    EXPECT_TRUE(CDocHostUIHandlerImpl::TranslateAccelerator(nullptr));
}

} // namespace
