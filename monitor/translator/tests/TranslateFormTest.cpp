/*
 * Runs TranslateForm over a real Qt window and compares captions, tips, list entries, widths and
 * result codes. The fixture starts the Qt application, loads a small German file and selects its
 * language before a test creates its SettingsForm. Each test builds a fresh form, because a window
 * is translated only once and remembers it.
 */
#include "monitor/translator/TranslateForm.h"

#include "monitor/translator/Translator.h"
#include "monitor/translator/TranslatorFormat.h"
#include "monitor/translator/tests/LanguageFixture.h"
#include "tools/testsupport/QtApplication.h"
#include "tools/testsupport/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace monitor {
namespace {

using namespace translation;

// "Keep me" and "Child dialog" have translations on purpose, so that finding them unchanged proves
// they were skipped and not merely unknown. "Unknown" and "All (*)" have no entry and must stay as
// they are. "Cancel" is listed without the accelerator mark that the button's caption carries.
const char* const kGerman =
    "Key\tDeutsch\n"
    "Settings\tEinstellungen\n"
    "Window tip\tFenstertipp\n"
    "Name\tName, lang und breit\n"
    "Cancel\tAbbrechen\n"
    "Enabled\tEingeschaltet\n"
    "Keep me\tNicht benutzt\n"
    "Tip\tHinweis\n"
    "Text\tTexte\n"
    "Red\tRot\n"
    "Green\tGrün\n"
    "Apple\tApfel\n"
    "Column A\tSpalte A\n"
    "Options\tOptionen\n"
    "General\tAllgemein\n"
    "Line one\tZeile eins\n"
    "Line two\tZeile zwei\n"
    "Open file\tDatei öffnen\n"
    "Text files (*.txt)\tTextdateien (*.txt)\n"
    "&File\t&Datei\n"
    "Quit\tBeenden\n"
    "Quit the program\tProgramm beenden\n"
    "Child dialog\tUnterdialog\n";

// A window with one part of every kind the translator knows.
struct SettingsForm {
    // Owns the other parts through Qt's parent links and deletes them when the form ends. The
    // pointers below only give the tests access and must not be deleted.
    QWidget window;
    QLabel* fittedLabel;
    QPushButton* fittedButton;
    QCheckBox* fittedCheck;
    QLabel* plainLabel;
    QLabel* keptLabel;
    QLabel* keptByBits;
    QLineEdit* edit;
    QComboBox* combo;
    QListWidget* list;
    QTreeWidget* tree;
    QGroupBox* group;
    QRadioButton* radio;
    QTabWidget* tabs;
    QLabel* tabLabel;
    QPlainTextEdit* memo;
    QMenu* menu;
    QAction* quit;
    QFileDialog* fileDialog;
    QDialog* childDialog;
    QLabel* childLabel;

    // Needs a running Qt application, which the fixture's constructor provides before a test body
    // creates the form.
    SettingsForm()
    {
        window.setWindowTitle("Settings");
        window.setToolTip("Window tip");
        auto* layout = new QVBoxLayout(&window);
        auto* menuBar = new QMenuBar(&window);
        layout->setMenuBar(menuBar);
        menu = menuBar->addMenu("&File");
        quit = menu->addAction("Quit");
        quit->setStatusTip("Quit the program");

        // Fitted parts stand outside the layout, which would otherwise set their width.
        fittedLabel = new QLabel("Name", &window);
        fittedButton = new QPushButton("&Cancel", &window);
        fittedButton->setToolTip("Tip");
        fittedCheck = new QCheckBox("Enabled", &window);
        for (QWidget* w : {static_cast<QWidget*>(fittedLabel), static_cast<QWidget*>(fittedButton), static_cast<QWidget*>(fittedCheck)}) {
            SetComponentTag(w, kTagFitWidth);
            // A width of 10 pixels is too narrow for the captions, so a missing resize shows up.
            w->setGeometry(0, 0, 10, 20);
        }
        // Has the same caption and size as the fitted label but no tag, to show that the text
        // changes while the width stays.
        plainLabel = new QLabel("Name", &window);
        plainLabel->setGeometry(0, 0, 10, 20);
        keptLabel = new QLabel("Keep me", &window);
        keptLabel->setToolTip("Tip");
        SetComponentTag(keptLabel, kTagKeepTexts);
        keptByBits = new QLabel("Keep me", &window);
        // The combined tag is 0x70000003. It holds all bits of kTagKeepTexts and is not exactly
        // kTagFitWidth, so keeping the texts wins.
        SetComponentTag(keptByBits, kTagKeepTexts | kTagFitWidth);

        // The parts from here on get no parent at first; adding them to the layout below hands
        // them to the window.
        edit = new QLineEdit("Text");
        combo = new QComboBox;
        combo->addItems({"Red", "Green", "Unknown"});
        // A choice other than the first reveals whether replacing the entries loses the current
        // one. The list below does the same with its row.
        combo->setCurrentIndex(1);
        list = new QListWidget;
        list->addItems({"Apple", "Green"});
        list->setCurrentRow(1);
        tree = new QTreeWidget;
        tree->setHeaderLabels({"Column A", "Name"});
        group = new QGroupBox("Options");
        // Sits inside the group box and not directly in the window, so the pass has to descend to
        // find it. The label on the tab page serves the same purpose.
        radio = new QRadioButton("Enabled", group);
        tabs = new QTabWidget;
        tabLabel = new QLabel("Text");
        tabs->addTab(tabLabel, "General");
        memo = new QPlainTextEdit("Line one\nLine two\nUnknown");
        for (QWidget* w : std::initializer_list<QWidget*>{edit, combo, list, tree, group, tabs, memo})
            layout->addWidget(w);

        // Both dialogs are children of the window but are treated differently: the file dialog's
        // texts change along with the window, while the plain dialog waits for its own call.
        fileDialog = new QFileDialog(&window, "Open file");
        fileDialog->setNameFilters({"Text files (*.txt)", "All (*)"});
        childDialog = new QDialog(&window);
        childDialog->setWindowTitle("Child dialog");
        childLabel = new QLabel("Name", childDialog);
    }
};

class TranslateFormTest : public testing::Test {
protected:
    TranslateFormTest()
    {
        // Comes first in the body since widgets cannot be created without the application.
        testsupport::qtApplication();
        translator.SetScrambledFiles(true);
        const auto file = fixture::WriteLanguageFile(dir / "lang.de.dat", kGerman, fixture::Encoding::Utf16LE, true, true);
        // The result is the number of languages named in the header, here one, and that language
        // gets index 0.
        EXPECT_EQ(translator.AddLanguageFile(file, kFolderIndexDepth), 1);
        EXPECT_EQ(translator.SelectLanguageByName("Deutsch"), 0);
    }

    testsupport::TempDir dir;
    Translator translator;
};

TEST_F(TranslateFormTest, SwapsTheTextsOfEveryPartOnce)
{
    SettingsForm form;
    ASSERT_EQ(TranslateForm(&translator, &form.window), kFormTranslated);
    // A successful pass leaves tag 1 on the window; after a refusal the tag is still 0.
    EXPECT_EQ(ComponentTag(&form.window), 1);

    EXPECT_EQ(form.window.windowTitle(), "Einstellungen");
    EXPECT_EQ(form.window.toolTip(), "Fenstertipp");
    EXPECT_EQ(form.menu->title(), "&Datei");
    EXPECT_EQ(form.quit->text(), "Beenden");
    EXPECT_EQ(form.quit->statusTip(), "Programm beenden");
    EXPECT_EQ(form.fittedLabel->text(), "Name, lang und breit");
    EXPECT_EQ(form.fittedButton->text(), "Abbrechen");  // through the key without the accelerator mark
    EXPECT_EQ(form.fittedButton->toolTip(), "Hinweis");
    EXPECT_EQ(form.fittedCheck->text(), "Eingeschaltet");
    EXPECT_EQ(form.plainLabel->text(), "Name, lang und breit");
    EXPECT_EQ(form.keptLabel->text(), "Keep me");
    EXPECT_EQ(form.keptLabel->toolTip(), "Tip");
    EXPECT_EQ(form.keptByBits->text(), "Keep me");
    EXPECT_EQ(form.edit->text(), "Texte");
    EXPECT_EQ(form.combo->itemText(0), "Rot");
    EXPECT_EQ(form.combo->itemText(1), "Grün");
    EXPECT_EQ(form.combo->itemText(2), "Unknown");
    EXPECT_EQ(form.combo->currentIndex(), 1);
    EXPECT_EQ(form.list->item(0)->text(), "Apfel");
    EXPECT_EQ(form.list->currentRow(), 1);
    EXPECT_EQ(form.tree->headerItem()->text(0), "Spalte A");
    EXPECT_EQ(form.tree->headerItem()->text(1), "Name, lang und breit");
    EXPECT_EQ(form.group->title(), "Optionen");
    EXPECT_EQ(form.radio->text(), "Eingeschaltet");
    EXPECT_EQ(form.tabs->tabText(0), "Allgemein");
    EXPECT_EQ(form.tabLabel->text(), "Texte");
    // The text is looked up line by line, since the three lines together are not a key. The line
    // without an entry keeps its place.
    EXPECT_EQ(form.memo->toPlainText(), "Zeile eins\nZeile zwei\nUnknown");
    EXPECT_EQ(form.fileDialog->windowTitle(), "Datei öffnen");
    EXPECT_EQ(form.fileDialog->nameFilters(), QStringList({"Textdateien (*.txt)", "All (*)"}));
    // A dialog the window holds is a window of its own.
    EXPECT_EQ(form.childDialog->windowTitle(), "Child dialog");
    EXPECT_EQ(form.childLabel->text(), "Name");
    // The label still holds its key at this point, so a call on the dialog itself can translate
    // it.
    EXPECT_EQ(TranslateForm(&translator, form.childDialog), kFormTranslated);
    EXPECT_EQ(form.childLabel->text(), "Name, lang und breit");

    // A second pass changes nothing.
    form.edit->setText("Text");
    EXPECT_EQ(TranslateForm(&translator, &form.window), kFormTranslatedBefore);
    EXPECT_EQ(form.edit->text(), "Text");
}

TEST_F(TranslateFormTest, FittedPartsTakeTheWidthOfTheirTranslatedCaption)
{
    SettingsForm form;
    ASSERT_EQ(TranslateForm(&translator, &form.window), kFormTranslated);
    // The margins are written as numbers instead of the kFitMargin constants, so a changed
    // constant makes the test fail. A button caption 60 pixels wide, for example, has to give a
    // width of 76.
    const struct {
        QWidget* widget;
        QString caption;
        int margin;
    } cases[] = {
        {form.fittedLabel, "Name, lang und breit", 2},
        {form.fittedButton, "Abbrechen", 16},
        {form.fittedCheck, "Eingeschaltet", 18},
    };
    // Measures with the widget's own font, because the default font may differ from it and give
    // another width.
    for (const auto& c : cases)
        EXPECT_EQ(c.widget->width(), QFontMetrics(c.widget->font()).horizontalAdvance(c.caption) + c.margin)
            << c.caption.toStdString();
    EXPECT_EQ(form.plainLabel->width(), 10);
}

TEST_F(TranslateFormTest, RefusalsLeaveTheWindowAlone)
{
    Translator withoutFiles;
    SettingsForm form;
    // The refusal comes before the window is marked or changed, so the same window could still be
    // translated later.
    EXPECT_EQ(TranslateForm(&withoutFiles, &form.window), kFormNoLanguageFile);
    EXPECT_EQ(ComponentTag(&form.window), 0);
    EXPECT_EQ(form.window.windowTitle(), "Settings");

    // A QObject that is no widget at all, against the line edit below, which is a widget but lies
    // inside a window.
    QTimer notAWidget;
    const struct {
        Translator* translator;
        QObject* form;
        int result;
    } cases[] = {
        {nullptr, &form.window, kFormNoDatabase},
        {&translator, nullptr, kFormNull},
        {&translator, &notAWidget, kFormNotAForm},
        {&translator, form.edit, kFormNotAForm},  // a part, not a window
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateForm(c.translator, c.form), c.result);
    EXPECT_EQ(ComponentTag(&form.window), 0);
    EXPECT_EQ(form.edit->text(), "Text");
}

TEST_F(TranslateFormTest, TheInstalledTranslatorIsUsedWhenNoneIsGiven)
{
    SettingsForm form;
    // Expects that no translator is installed at the start. The refused call leaves the window
    // unmarked, which is why the next call on the same form can succeed.
    EXPECT_EQ(TranslateForm(&form.window), kFormNoDatabase);
    InstallTranslator(&translator);
    EXPECT_EQ(TranslateForm(&form.window), kFormTranslated);
    EXPECT_EQ(form.window.windowTitle(), "Einstellungen");
    // Takes the fixture's translator out again before it is destroyed, and lets later tests start
    // with none installed.
    InstallTranslator(nullptr);
}

} // namespace
} // namespace monitor
