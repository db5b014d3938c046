// The monitor's shipped language file: it offers English and German, switching to German changes the
// windows, and every text the windows and their messages pass to the translator has a row in it. The
// texts are gathered from the windows themselves (every lookup while each one is built and translated)
// and from the message texts of the text headers. With German chosen, every list of the monitor shows
// its headings and cells whole.
//
// The simulator's device state has a member named "slots", which Qt's keyword macro (already defined
// by the precompiled header) would replace: the macro is lifted around its header.
#undef slots
#include "tools/headstation-sim/HttpDataServer.h"
#define slots Q_SLOTS

#include "monitor/base/PasswordEncoding.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/DeviceListModel.h"
#include "monitor/forms/FormTexts.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/forms/TAboutForm.h"
#include "monitor/forms/TDebugForm.h"
#include "monitor/forms/TFormActionResult.h"
#include "monitor/forms/TFormDetails.h"
#include "monitor/forms/TFormFirmwareUpdateConfirm.h"
#include "monitor/forms/TFormMain.h"
#include "monitor/forms/TFormMaintenance.h"
#include "monitor/forms/TFormMinimized.h"
#include "monitor/forms/TFormRemoteUpdate.h"
#include "monitor/forms/TFormRestartWarning.h"
#include "monitor/forms/TFormSelect.h"
#include "monitor/forms/TFormSelectMore.h"
#include "monitor/forms/TFormUsbUpdate.h"
#include "monitor/forms/TSettingsForm.h"
#include "monitor/package/PackageWriter.h"
#include "monitor/package/ZanDrolixPackage.h"
#include "monitor/translator/TranslateForm.h"
#include "monitor/translator/Translator.h"
#include "platform/ui/Prompt.h"
#include "tools/testsupport/ColumnCheck.h"
#include "tools/testsupport/QtApplication.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using namespace monitor;
using namespace monitor::forms;

// Names of header constants that are no shown texts (names, formats of files and addresses, versions,
// log tags) or are shown untranslated on purpose.
bool NotShownText(const std::string& name)
{
    static const std::set<std::string> names = {
        "ProgramName", "MakerNotice", "TitleFormat", "AboutVersionFormat", "MakerSite", "ProductSite",
        "HttpUserAgent", "TrayArgument", "InstanceName", "SettingsVendorFolder", "SettingsProgramFolder",
        "SettingsFileName", "AlternativeFileFormat", "LanguagePattern", "ModuleUpdaterProgram",
        "ModuleUpdaterHostWord", "WebPageFormat", "DefaultLanguage", "DetailsFolded", "DetailsExpanded",
        "UnknownValue", "UserChoices", "DefaultPortText", "RemoveMeCaption", "HttpPrefix", "DiscoveryLibraryName",
        "AcceptedDiscoveryVersions", "DecoratedExportFormat", "FirstRemoteUpdateVersion", "UnknownStatistic",
        "StationMillivolts", "SignedMillivolts", "Nanoseconds"};
    for (const char* prefix : {"Tag", "Key", "Section", "Requested"})
        if (name.rfind(prefix, 0) == 0 && name.size() > std::strlen(prefix) && std::isupper(static_cast<unsigned char>(name[std::strlen(prefix)])))
            return true;
    return names.count(name) > 0;
}

std::string ReadSource(const std::string& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text of C++ string literals (adjacent ones joined, the escapes \n, \" and \\ decoded).
std::string LiteralText(const std::string& code)
{
    std::string text;
    bool inside = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            inside = !inside;
        } else if (inside && c == '\\' && i + 1 < code.size()) {
            const char next = code[++i];
            text += next == 'n' ? '\n' : next;
        } else if (inside) {
            text += c;
        }
    }
    return text;
}

// The message texts of a text header: every text constant, except those marked "not translated" and
// the names above; of a protocol header only the block "namespace text".
std::vector<std::string> HeaderTexts(const std::string& path, bool textBlockOnly)
{
    std::string source = ReadSource(path);
    if (textBlockOnly) {
        const std::size_t begin = source.find("namespace text {");
        const std::size_t end = source.find("} // namespace text", begin);
        EXPECT_NE(end, std::string::npos) << path;
        source = begin == std::string::npos || end == std::string::npos ? std::string() : source.substr(begin, end - begin);
    }
    std::vector<std::string> texts;
    const std::regex constant(R"(constexpr\s+const\s+char\s*\*\s*(?:const\s+)?(\w+)(?:\[\])?\s*=([^;]*);([^\n]*))");
    for (std::sregex_iterator it(source.begin(), source.end(), constant), end; it != end; ++it) {
        const std::string value = (*it)[2];
        if (NotShownText((*it)[1]) || (*it)[3].str().find("not translated") != std::string::npos ||
            value.find("not translated") != std::string::npos)
            continue;
        if (std::string text = LiteralText(value); !text.empty())
            texts.push_back(text);
    }
    return texts;
}

// Texts written where they are used: each first group of the pattern in the file.
std::vector<std::string> SourceTexts(const std::string& path, const std::string& pattern)
{
    const std::string source = ReadSource(path);
    std::vector<std::string> texts;
    const std::regex literal(pattern);
    for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it)
        texts.push_back(LiteralText('"' + (*it)[1].str() + '"'));
    return texts;
}

std::unique_ptr<package::ZanDrolixPackage> SamplePackage()
{
    const auto bytes = package::PackageWriter::package(package::PackageWriter::sample(0x8000 + 2000, 2, 5));
    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    int code = -1;
    auto pkg = std::make_unique<package::ZanDrolixPackage>(file, "/tmp/sample.pkg", &code, nullptr);
    EXPECT_EQ(code, 0);
    return pkg;
}

class ShippedLanguages : public testing::Test {
protected:
    ShippedLanguages()
    {
        translator.SetScrambledFiles(true);
        loaded = translator.AddLanguageFolder(LANGUAGE_FOLDER, LanguagePattern);
    }

    Translator translator;
    int loaded = 0;
};

TEST_F(ShippedLanguages, OfferEnglishAndGerman)
{
    ASSERT_EQ(loaded, 1);
    ASSERT_EQ(translator.LanguageCount(), 2);
    EXPECT_EQ(translator.LanguageName(0).value_or(""), DefaultLanguage);
    EXPECT_EQ(translator.LanguageName(1).value_or(""), "Deutsch");
    ASSERT_EQ(translator.SelectLanguageByName("Deutsch"), 1);
    EXPECT_EQ(translator.TranslateText("Settings"), "Einstellungen");
    EXPECT_EQ(translator.TranslateText("&Cancel"), "Abbrechen");
    EXPECT_EQ(translator.TranslateText(RemoveQuestion).find("%s\n\n"), 0u);
    ASSERT_EQ(translator.SelectLanguageByName(DefaultLanguage), 0);
    EXPECT_EQ(translator.TranslateText("Settings"), "Settings");
}

TEST_F(ShippedLanguages, EveryTextOfTheWindowsAndMessagesHasARow)
{
    ASSERT_EQ(loaded, 1);
    testsupport::TempDir dir;
    dir.write("config.ini", "[RemoteHosts]\r\nHost0=127.0.0.1\r\nPort0=1\r\n");
    SettingsPaths paths{dir.path(), dir / "config.ini", dir / "config_20261217_080000.ini"};
    TFormMain main(&paths);

    // From here on every lookup goes to this translator, German selected.
    InstallTranslator(&translator);
    ASSERT_EQ(translator.SelectLanguageByName("Deutsch"), 1);
    std::set<std::string> gathered;
    std::set<std::string> missing;
    // Texts without a letter (numbers, "?") and addresses are no words to translate.
    const auto words = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) &&
               text.find("://") == std::string_view::npos;
    };
    translator.SetLookupObserver([&](std::string_view text, bool found) {
        gathered.emplace(text);
        if (!found && words(text))
            missing.emplace(text);
    });
    const auto translate = [&](QWidget* window) {
        SetComponentTag(window, 0);
        EXPECT_EQ(TranslateForm(&translator, window), 0) << window->objectName().toStdString();
    };
    translate(&main);
    translate(main.SettingsForm()); // a dialog: a window of its own (the debug window is a part of the main one)
    for (int column = 0; column < DeviceListModel::ColumnCount; ++column)
        main.Devices()->headerData(column, Qt::Horizontal, Qt::DisplayRole);
    {
        TAboutForm about(&main);
        TFormDetails details(&main, 0, *main.Handler());
        TFormMaintenance maintenance(&main, *main.Handler());
        TFormMinimized minimized(&main);
        TFormActionResult result(&main, {{0, "a", "1", "u", 1005}}, QStringLiteral("Clear all data"));
        TFormFirmwareUpdateConfirm confirm(&main);
        TFormRestartWarning warning(&main);
        TFormSelectMore more(&main, *main.Handler());
        TFormSelect select(&main);
        const auto pkg = SamplePackage();
        TFormRemoteUpdate remote(&main, false, 0, pkg.get(), *main.Handler());
        TFormUsbUpdate usb(&main, false, pkg.get());
    }
    const std::size_t fromWindows = gathered.size();
    const std::string monitorFolder = TEXT_HEADERS;
    for (const char* header : {"/forms/FormTexts.h", "/forms/EntryTexts.h", "/forms/UpdateTexts.h",
                               "/forms/DiscoveryTexts.h", "/core/TrafficLightTexts.h"})
        for (const std::string& text : HeaderTexts(monitorFolder + header, false))
            translator.TranslateText(text);
    for (const char* header : {"/core/PollingProtocol.h", "/remoteupdate/RemoteUpdateFormat.h", "/usbupdate/UsbUpdateFormat.h"})
        for (const std::string& text : HeaderTexts(monitorFolder + header, true))
            translator.TranslateText(text);
    const std::string literal = R"re("((?:[^"\\]|\\.)*)")re";
    const struct {
        const char* file;
        std::string pattern;
    } sources[] = {
        {"/base/TimeCounter.cpp", "Translate(?:UiText|UiFormat)\\(" + literal},
        {"/base/TimeCounter.cpp", "formatDays\\(days == 1 \\? " + literal},
        {"/base/TimeCounter.cpp", "formatDays\\(days == 1 \\? \"[^\"]*\" : " + literal},
        {"/base/TextUtilities.cpp", "value \\? " + literal},
        {"/base/TextUtilities.cpp", "value \\? \"[^\"]*\" : " + literal},
        {"/core/ZDHandler.cpp", "\\{Result\\w+, " + literal + "\\}"},
        {"/package/ZanDrolixPackage.cpp", "return " + literal + ";"},
    };
    for (const auto& source : sources) {
        const std::vector<std::string> texts = SourceTexts(monitorFolder + source.file, source.pattern);
        EXPECT_FALSE(texts.empty()) << source.file << ": " << source.pattern;
        for (const std::string& text : texts)
            translator.TranslateText(text);
    }
    translator.SetLookupObserver({});
    InstallTranslator(nullptr);

    EXPECT_GT(fromWindows, 100u);
    std::string list;
    for (const std::string& text : missing)
        list += "  \"" + text + "\"\n";
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << gathered.size() << " texts have no row:\n" << list;
    // The windows show the German texts.
    EXPECT_EQ(main.ButtonAdd->text().toStdString(), translator.TranslateText("Add..."));
}

// The settings window offers both languages; choosing the active one says nothing, choosing another
// tells that it comes with the next start, which then shows the windows in it.
TEST(FerrovaneLanguage, SwitchingTakesEffectAtTheNextStart)
{
    testsupport::TempDir dir;
    SettingsPaths paths{dir.path(), dir / "config.ini", dir / "config_20261217_080000.ini"};
    std::vector<std::string> boxes;
    QString choice;
    QStringList offered;
    ui::SetPromptFunction([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            boxes.push_back(box->text().toStdString());
            return int(QMessageBox::Ok);
        }
        if (auto* settings = qobject_cast<TSettingsForm*>(&dialog)) {
            settings->show(); // fills the language list
            offered.clear();
            for (int i = 0; i < settings->ComboBoxLanguage->count(); ++i)
                offered << settings->ComboBoxLanguage->itemText(i);
            settings->ComboBoxLanguage->setCurrentText(choice);
            settings->ButtonOk->click();
            return settings->result();
        }
        return int(QDialog::Rejected);
    });
    {
        TFormMain main(&paths);
        EXPECT_EQ(main.ButtonAdd->text(), QStringLiteral("Add..."));
        choice = QStringLiteral("English");
        main.Settings1Click();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("English"), QStringLiteral("Deutsch")}));
        EXPECT_TRUE(boxes.empty());
        choice = QStringLiteral("Deutsch");
        main.Settings1Click();
        EXPECT_EQ(boxes, std::vector<std::string>{LanguageAfterRestart});
        EXPECT_EQ(main.ButtonAdd->text(), QStringLiteral("Add..."));
        main.close();
    }
    {
        TFormMain main(&paths);
        EXPECT_EQ(main.ButtonAdd->text(), QString::fromUtf8("Hinzufügen..."));
        EXPECT_EQ(main.Devices()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QString::fromUtf8("Gerätename"));
        main.close();
    }
    ui::SetPromptFunction({});
}

// With German chosen, each list of the monitor fits its columns to the German headings and to what
// its rows hold, by the column check the window tests use: the main list, the maintenance, result and
// remote update windows, and the debug window.
TEST(FerrovaneLanguage, GermanHeadingsAndRowsShowWholeInEveryList)
{
    headstation::HttpDataServer station;
    ASSERT_TRUE(station.Start());
    testsupport::TempDir dir;
    dir.write("config.ini", "[Language]\r\nCurrentLanguage=Deutsch\r\n[RemoteHosts]\r\nHost0=127.0.0.1\r\nPort0=" +
                                std::to_string(station.Port()) + "\r\nUser0=admin\r\nPass0=" +
                                EncodeStoredPassword("secret", true).value() + "\r\n");
    SettingsPaths paths{dir.path(), dir / "config.ini", dir / "config_20261217_080000.ini"};
    TFormMain main(&paths);
    ASSERT_EQ(main.Devices()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("SW-Version"));
    ASSERT_TRUE(testsupport::waitUntilProcessingEvents([&] {
        return main.Devices()->data(main.Devices()->index(0, 1), Qt::DisplayRole).toString() == "HS-0001234" &&
               main.Handler()->HasUpdatePort(0);
    }));
    const auto clipped = [](const QAbstractItemView& view, const QHeaderView& header) {
        QCoreApplication::processEvents();
        return testsupport::ClippedColumnTexts(view, header).join('\n').toStdString();
    };
    main.show();
    EXPECT_EQ(clipped(*main.ListViewDevices, *main.ListViewDevices->horizontalHeader()), "");

    TFormMaintenance maintenance(&main, *main.Handler());
    maintenance.show();
    EXPECT_EQ(clipped(*maintenance.ListViewDevices, *maintenance.ListViewDevices->header()), "");

    char url[256] = {};
    main.Handler()->GetUrlText(0, url, sizeof url);
    TFormActionResult result(&main, {{0, "Halle 7", "HS-0001234", url, 403}, {0, "Halle 8", "HS-0001235", url, 1010}},
                             QStringLiteral("Alle Daten löschen"));
    result.show();
    result.ButtonDetailsClick();
    EXPECT_EQ(clipped(*result.ListViewResponses, *result.ListViewResponses->header()), "");

    const auto pkg = SamplePackage();
    TFormRemoteUpdate remote(&main, false, 0, pkg.get(), *main.Handler());
    remote.show();
    EXPECT_EQ(clipped(*remote.ListViewDevices, *remote.ListViewDevices->header()), "");

    TDebugForm* debug = main.DebugForm();
    debug->show();
    ASSERT_TRUE(testsupport::waitUntilProcessingEvents([&] { return debug->ListView1->topLevelItemCount() == 1; }));
    testsupport::waitUntilProcessingEvents([] { return false; }, std::chrono::milliseconds(300)); // a tick with the row
    // Its eleven columns are wider than the screen, so the list scrolls sideways; each heading and
    // cell still shows whole.
    QCoreApplication::processEvents();
    QStringList debugClipped = testsupport::ClippedColumnTexts(*debug->ListView1, *debug->ListView1->header());
    debugClipped.removeIf([](const QString& line) { return line.startsWith(QLatin1String("column ")); });
    EXPECT_EQ(debugClipped.join('\n').toStdString(), "");
    // So do the fields its timers fill: the global light index, the times and the counts.
    EXPECT_EQ(testsupport::CutEditTexts(*debug).join('\n').toStdString(), "");
    main.close();
}

} // namespace
