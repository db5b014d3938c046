// The status, progress and password dialogs on the offscreen platform.
#include "moduleupdater/forms/TWaitdlg.h"
#include "moduleupdater/forms/TfrmPassWd.h"
#include "moduleupdater/forms/TfrmProgress.h"
#include "platform/ui/Prompt.h"
#include "tools/testsupport/FakeClock.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace moduleupdater {
namespace {

// Answers each prompt with one fixed button for as long as it lives. The installed function
// captures this, so the destructor has to remove it before asked and text go away. Either
// instance's destructor clears whatever function is installed, so two lifetimes must not overlap
// by accident.
class PromptAnswer {
public:
    explicit PromptAnswer(int answer)
    {
        ui::SetPromptFunction([this, answer](QDialog& dialog) {
            ++asked;
            // asked counts dialogs of all kinds, but text changes only for a message box and holds
            // the latest one.
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                text = box->text().toStdString();
            return answer;
        });
    }
    ~PromptAnswer() { ui::SetPromptFunction({}); }
    int asked = 0;
    std::string text;
};

TEST(TfrmProgress, StepsShowTenthsOfAPercentAndStopAtTheEnd)
{
    TfrmProgress progress;
    progress.ResetProgress();
    EXPECT_EQ(progress.lblPercent->text(), "0.0%");
    // One step is a tenth of a percent: 5 + 2 + 1 = 8 steps read as 0.8%.
    for (int steps : {5, 2, 1})
        progress.StepProgress(steps);
    EXPECT_EQ(progress.Position(), 8);
    EXPECT_EQ(progress.lblPercent->text(), "0.8%");
    // 2008 steps would be 200.8%, so this overshoots the end on purpose to see the text stop at
    // 100.0%.
    progress.StepProgress(2000);
    EXPECT_EQ(progress.lblPercent->text(), "100.0%");
}

TEST(TfrmProgress, CancelAsksAndOnlyYesSetsTheRequest)
{
    TfrmProgress progress;
    EXPECT_TRUE(progress.CancelRequested()); // set when the form is made; the update clears it
    progress.SetCancelRequest(false);
    {
        // The braces end this answer before the next one is installed; otherwise its destructor
        // would remove the Yes answer.
        PromptAnswer no(QMessageBox::No);
        progress.btnCancelClick();
        EXPECT_EQ(no.text, "Do you really want to cancel?");
    }
    EXPECT_FALSE(progress.CancelRequested());
    PromptAnswer yes(QMessageBox::Yes);
    progress.btnCancelClick();
    EXPECT_TRUE(progress.CancelRequested());
}

TEST(TWaitdlg, ForcedTextsAlwaysRepaintTimedRefreshesAtMostEvery25ms)
{
    testsupport::FakeClock clock;
    TWaitdlg wait(nullptr, clock);
    wait.ShowWait(true, nullptr, nullptr);
    EXPECT_TRUE(wait.Button1->isHidden());
    EXPECT_EQ(wait.windowTitle(), "Process status info");

    wait.SetWaitText("detail 1", "message", 2);
    // A null message leaves Label2 as it was. The clock has not moved since the first text, yet
    // both calls repaint.
    wait.SetWaitText("detail 2", nullptr, 2);
    EXPECT_EQ(wait.Repaints(), 2);
    EXPECT_EQ(wait.Label1->text(), "detail 2");
    EXPECT_EQ(wait.Label2->text(), "message");

    // 30 ms is past the 25 ms limit, so the first timed refresh repaints; the second comes at the
    // same clock time and is dropped, giving 2 + 1 = 3.
    clock.advance(std::chrono::milliseconds(30));
    wait.RefreshWait(false);
    wait.RefreshWait(false);
    EXPECT_EQ(wait.Repaints(), 3);
    wait.CloseWait();
    EXPECT_FALSE(wait.isVisible());
    wait.RefreshWait(true); // not showing: nothing
    EXPECT_EQ(wait.Repaints(), 3);
}

TEST(TfrmPassWd, PasswordIsTakenOnceAndNotOfferedAgain)
{
    TfrmPassWd password;
    // 19 characters go in, and the first 16 come out.
    password.edPasswd->setText(QStringLiteral("0123456789abcdefXYZ"));
    password.btnOkClick();
    EXPECT_EQ(password.TakePassword(), "0123456789abcdef"); // at most 16 characters
    EXPECT_TRUE(password.edPasswd->text().isEmpty());
    EXPECT_EQ(password.TakePassword(), "");
}

} // namespace
} // namespace moduleupdater
