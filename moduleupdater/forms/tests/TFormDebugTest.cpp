// The updater's log window: lines kept from program start, the exact-case filter and its counts,
// "Clear log", and the proposed file names.
#include "moduleupdater/forms/TFormDebug.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>

#include <gtest/gtest.h>

namespace moduleupdater {
namespace {

TEST(UpdaterLogWindow, LinesLoggedWhileHiddenAppearWhenOpenedAndTheFilterCounts)
{
    TFormDebug log;
    Logf(log, "GetHeadVer: Command=%d, OK", 50);
    log.AddLog("  Login Error: -100  ");
    log.AddLog("login error: lower case");
    for (int i = 0; i < 20000; ++i) // the updater's log keeps every line
        log.AddLog("filler");
    EXPECT_TRUE(log.DisplayedLines().isEmpty()); // nothing shown before the window opens

    log.ShowForm();
    EXPECT_EQ(log.DisplayedLines().size(), 20003);
    EXPECT_EQ(log.DisplayedLines().first(), "GetHeadVer: Command=50, OK");

    log.ComboBoxFilter->setEditText(QStringLiteral(" *Error* "));
    log.Timer1Timer();
    EXPECT_EQ(log.DisplayedLines(), QStringList {"  Login Error: -100  "});
    EXPECT_EQ(log.StatusPanel->text(), "Total/Displayed lines: 20003/1");

    log.ButtonClearFilterClick();
    log.ButtonClearLogClick();
    log.Timer1Timer();
    EXPECT_EQ(log.DisplayedLines(), QStringList {"Log cleared by user."});
}

TEST(UpdaterLogWindow, SaveProposesTheUpdatersFileName)
{
    TFormDebug log;
    QString proposed;
    ui::SetPromptFunction([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog); files && !files->selectedFiles().isEmpty())
            proposed = files->selectedFiles().constFirst();
        return int(QDialog::Rejected);
    });
    log.ButtonSaveLogClick();
    ui::SetPromptFunction({});
    EXPECT_TRUE(proposed.contains(QStringLiteral("ZD-Module-updater_"))) << proposed.toStdString();
    EXPECT_TRUE(proposed.contains(QStringLiteral("_complete"))) << proposed.toStdString();
}

} // namespace
} // namespace moduleupdater
