/*
 * Exercises CDTMSettings against throwaway installations on disk: a copied fixture library, an
 * optional settings file beside it, and an application data folder that an environment variable
 * redirects. A test first builds an Installation, then writes the settings file if it needs one,
 * and then asks a settings object for paths, properties, images, device types or the information
 * template. Loggers and language tables are not passed to the settings; a test just keeps one
 * alive while the calls run and then reads what it recorded. The expectations pin down three
 * separate outcomes that must not be mixed up: a default, an empty answer and an exception.
 */
#include "implementation/dtm/device/DTMSettings.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"
#include "implementation/dtmbaselibrary/tests/RecordingLogger.h"
#include "platform/msxml/XmlDocument.h"
#include "tools/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The template builder writes this name into the settings file and the device type tests look it
// up again, so both sides have to use this one constant.
const char* const kDeviceType = "ZANdrolix PROFIBUS DP/V1 Communication";

// The information template of the settings; {dtmVersion} is the DTM's version attribute text.
std::string informationTemplate(const std::string& dtmVersion = "", const std::string& extraDeviceType = "")
{
    // Both version and date attributes of the device type, and the date of the DTM itself, start
    // out empty so that the tests can see the settings fill them in. The two prefixes are declared
    // on dtmInfo:FDT, which lets that element be cut out and parsed alone. extraDeviceType is
    // inserted as raw XML next to the standard device type.
    return "<DTMInformation>"
           "<dtmInfo:FDT xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           "<dtmInfo:DtmInfo><fdt:VersionInformation name='Osmarel' vendor='VELDQUARN' version='" +
           dtmVersion +
           "' date=''/>"
           "<dtmInfo:DtmDeviceTypes>"
           "<fdt:DtmDeviceType><fdt:VersionInformation name='" +
           std::string(kDeviceType) +
           "' version='' date=''/><fdt:DeviceIcon path=''/></fdt:DtmDeviceType>" + extraDeviceType +
           "</dtmInfo:DtmDeviceTypes></dtmInfo:DtmInfo></dtmInfo:FDT></DTMInformation>";
}

// Name and value go into the markup unescaped between single quotes, so a caller must pass text
// that is already valid there. To get the value "LL" including its double quotes, the table below
// passes &quot;LL&quot;.
std::string property(const std::string& name, const std::string& value)
{
    return "<Property name='" + name + "' value='" + value + "'/>";
}

// A folder that stands for the DTM's installation: the library (a copy of a fixture library with a
// version record) with its settings file beside it, and the user's application data.
struct Installation {
    // Must stay the first member: library and dataHome are initialized from it in declaration
    // order, and they are destroyed before it.
    testsupport::TempDir dir;
    fs::path library = dir / "lib" / "Osmarel.so";
    // Points the application data at the temporary folder, so log folders created by a test land
    // inside it and not in the real user's data. The variable stays redirected for the lifetime of
    // the installation.
    testsupport::ScopedEnv dataHome{"XDG_DATA_HOME", (dir / "data").string()};

    Installation()
    {
        // copy_file does not create folders, so lib has to exist first. No Config folder or
        // settings file is made here, which is what the tests for a missing settings file rely on.
        fs::create_directories(library.parent_path());
        fs::copy_file(ZX_DEVICE_LIBRARY_FIXTURE, library);
    }

    // qvmConfig becomes the content of the QVMConfig section, while rest is placed after that
    // section as its sibling inside Properties; other sections therefore go into rest with their
    // own tags. The image named device deliberately has no file attribute, for the lookup that
    // finds an image but no path.
    void writeSettings(const std::string& qvmConfig, const std::string& rest = "") const
    {
        dir.write("lib/Config/Osmarel.config",
                  "<?xml version='1.0' encoding='utf-8'?><DTMSettings><Properties><QVMConfig>" + qvmConfig +
                      "</QVMConfig>" + rest + "</Properties>"
                      "<Images><Image name='icon' file='Osmarel.ico'/><Image name='company' file='logo.bmp'/>"
                      "<Image name='device'/></Images>" +
                      informationTemplate() + "</DTMSettings>");
    }

    std::string libraryFolder() const { return library.parent_path().string(); }
    // Builds a new object on each call. A test that checks what one object remembers between calls
    // has to keep the result in a variable.
    CDTMSettings settings() const { return CDTMSettings(_bstr_t(library.string().c_str())); }
};

std::string text(const _bstr_t& value)
{
    return value.toUtf8();
}

// The paths are derived from the library's path alone: no settings file exists here, and none of
// the Config, Images, Help or NLS folders do either. The language id appears twice in the language
// file's path, as the folder and as a suffix of the file name.
TEST(DTMSettingsFiles, FoldersBesideTheLibrary)
{
    Installation installation;
    CDTMSettings settings(_bstr_t(installation.library.string().c_str()));
    const std::string folder = installation.libraryFolder();
    EXPECT_EQ(text(settings.GetDllFolder()), folder);
    EXPECT_EQ(text(settings.GetDllBaseName()), "Osmarel");
    EXPECT_EQ(text(settings.GetConfigFilePath()), folder + "/Config/Osmarel.config");
    EXPECT_EQ(text(settings.GetImagesFolder()), folder + "/Images");
    EXPECT_EQ(text(settings.GetHelpFolder("1031")), folder + "/Help/1031");
    EXPECT_EQ(text(settings.GetNlsFolder("1033")), folder + "/NLS/1033");
    EXPECT_EQ(text(settings.GetLanguageFilePath("1033")), folder + "/NLS/1033/Osmarel_1033.xml");
    EXPECT_EQ(text(settings.GetLogRootFolder()), (installation.dir / "data" / "VELDQUARN").string());

    // With no folder in the library's path the folder becomes ".", so the result is still a usable
    // relative path and not one starting at the root.
    CDTMSettings bare("Osmarel.so");
    EXPECT_EQ(text(bare.GetConfigFilePath()), "./Config/Osmarel.config");
}

TEST(DTMSettingsFiles, TheLibraryIsTheBinaryThatHoldsTheSettings)
{
    // Linked into the test program, the settings find the program's own file.
    const CDTMSettings settings;
    EXPECT_EQ(text(settings.GetDllFolder()), fs::canonical(testsupport::programDir()).string());
    EXPECT_EQ(text(settings.GetDllBaseName()), "dtm_device_test");
}

TEST(DTMSettingsFiles, WithoutApplicationDataTheLogFolderIsRelative)
{
    Installation installation;
    // Declared after the installation so that it overrides the installation's own XDG_DATA_HOME
    // and is undone first. HOME has to be emptied as well, because it is the other place the data
    // folder could come from.
    testsupport::ScopedEnv noData("XDG_DATA_HOME", "");
    testsupport::ScopedEnv noHome("HOME", "");
    EXPECT_EQ(text(installation.settings().GetLogRootFolder()), "./VELDQUARN");
}

// One property: its getter, the key in section QVMConfig (or another section), and the answers for
// a missing, an empty and a given attribute.
struct PropertyCase {
    const char* key;
    std::function<std::string(const CDTMSettings&)> get;
    std::string missing;
    std::string empty;
    std::string given;
    // Differs from given where the XML parser changes the text: &quot;LL&quot; in the file is read
    // as "LL" with plain double quotes.
    std::string expectedGiven;
    const char* section = "QVMConfig";
};

std::vector<PropertyCase> propertyCases()
{
    // Wraps a member function pointer so that getters with different integer return types all fit
    // the one std::function signature of the table. textOf does the same for the getters that
    // return text.
    auto number = [](auto getter) {
        return [getter](const CDTMSettings& settings) { return std::to_string((settings.*getter)()); };
    };
    auto textOf = [](auto getter) {
        return [getter](const CDTMSettings& settings) { return (settings.*getter)().toUtf8(); };
    };
    // An empty attribute is not treated like a missing one. For text getters a missing key gives
    // the default and an empty one gives "". QVMRetryTimeOut and QVMRetries fall back to their
    // default in both cases, but the four tick counts raise on an empty value while still having a
    // default for a missing key.
    return {
        {"QVMVersion", textOf(&CDTMSettings::GetExpectedDriverVersion), "*", "", "2.1", "2.1"},
        {"QVMRetryTimeOut", number(&CDTMSettings::GetRetryTimeOut), "250", "250", "500", "500"},
        {"QVMRetries", number(&CDTMSettings::GetRetries), "1", "1", "4", "4"},
        {"ConnectTimeoutTicks", number(&CDTMSettings::GetConnectTimeoutTicks), "3", "<raises>", "7", "7"},
        {"DataExchangeTimeoutTicks", number(&CDTMSettings::GetDataExchangeTimeoutTicks), "3", "<raises>", "8", "8"},
        {"DisconnectTimeoutTicks", number(&CDTMSettings::GetDisconnectTimeoutTicks), "3", "<raises>", "9", "9"},
        {"ScanTimeoutTicks", number(&CDTMSettings::GetScanTimeoutTicks), "24", "<raises>", "50", "50"},
        {"QVMConfigurationFormName", textOf(&CDTMSettings::GetConfigurationFormName), "\"QVM config\"", "", "Cfg",
         "Cfg"},
        {"QVMExtendedDiagnosticFormName", textOf(&CDTMSettings::GetExtendedDiagnosticFormName), "\"Advanced diag\"",
         "", "Diag", "Diag"},
        {"QVMAdvancedLiveListFormName", textOf(&CDTMSettings::GetAdvancedLiveListFormName), "", "", "&quot;LL&quot;",
         "\"LL\""},
        {"QVMHelpFileName", textOf(&CDTMSettings::GetHelpFileName), "XWK_VozaDUD.chm", "", "X.chm", "X.chm"},
        {"productPage", textOf(&CDTMSettings::GetProductPage), "", "", "about.htm", "about.htm", "Elmquiss"},
        {"copyrightText", textOf(&CDTMSettings::GetCopyrightText), "", "", "(C) V", "(C) V", "Elmquiss"},
    };
}

// Turns an exception into the marker "<raises>", so that a failure can stand in the same table
// column as an ordinary answer. The kind of exception is not checked here.
std::string answer(const PropertyCase& row, const CDTMSettings& settings)
{
    try {
        return row.get(settings);
    } catch (const std::exception&) {
        return "<raises>";
    }
}

TEST(DTMSettingsProperties, MissingEmptyAndGivenAttributes)
{
    for (const PropertyCase& row : propertyCases()) {
        SCOPED_TRACE(row.key);
        // Returns the two arguments for writeSettings. For QVMRetries the element comes first and
        // the second part is empty; for productPage the first part is empty and the second is the
        // element wrapped in <Elmquiss>...</Elmquiss>.
        const auto inSection = [&](const std::string& element) {
            return std::string(row.section) == "QVMConfig"
                       ? std::make_pair(element, std::string())
                       : std::make_pair(std::string(), "<" + std::string(row.section) + ">" + element + "</" +
                                                           row.section + ">");
        };
        Installation missing;
        // Another property is written so that the file loads and the section exists; what is
        // missing is just the key. Each of the three cases gets its own installation, so no file
        // or loaded state carries over.
        missing.writeSettings(property("Other", "1"));
        EXPECT_EQ(answer(row, missing.settings()), row.missing) << "missing";

        Installation empty;
        const auto emptyParts = inSection(property(row.key, ""));
        empty.writeSettings(emptyParts.first, emptyParts.second);
        EXPECT_EQ(answer(row, empty.settings()), row.empty) << "empty";

        Installation given;
        const auto givenParts = inSection(property(row.key, row.given));
        given.writeSettings(givenParts.first, givenParts.second);
        EXPECT_EQ(answer(row, given.settings()), row.expectedGiven) << "given";
    }
}

TEST(DTMSettingsProperties, PropertiesWithoutSectionAndIntegerFallbacks)
{
    Installation installation;
    // "12ms" starts with digits but is not a number as a whole, so the default 250 is expected and
    // not 12. "-2" is a valid integer and comes back signed. The second argument adds a property
    // directly under Properties, which an empty section name selects, and a second QVMConfig
    // element whose properties must be found as well.
    installation.writeSettings(property("QVMRetries", "-2") + property("QVMRetryTimeOut", "12ms"),
                               property("Plain", "top") + "<QVMConfig>" + property("Late", "second") + "</QVMConfig>");
    const CDTMSettings settings = installation.settings();
    EXPECT_EQ(text(settings.GetProperty("", "Plain", "d")), "top");
    EXPECT_EQ(text(settings.GetProperty("", "Absent", "d")), "d");
    EXPECT_EQ(text(settings.GetProperty("QVMConfig", "Late", "d")), "second") << "a second section element counts";
    EXPECT_EQ(settings.GetIntProperty("QVMConfig", "QVMRetries", 1), -2);
    EXPECT_EQ(settings.GetRetryTimeOut(), 250u) << "a value that is not a number gives the default";
}

TEST(DTMSettingsProperties, BadTickTextsRaiseTheConversionErrors)
{
    // 4294967296 is 2 to the power of 32, one more than a 32-bit unsigned value can hold. "-1" is
    // rejected as badly formed and not as out of range, because a sign is not accepted for a tick
    // count.
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "Input format is not valid"},
        {"", "Input is empty"},
        {"-1", "Input format is not valid"},
        {"4294967296", "Value is out of range"},
    };
    for (const auto& [value, message] : cases) {
        Installation installation;
        installation.writeSettings(property("ConnectTimeoutTicks", value));
        const CDTMSettings settings = installation.settings();
        try {
            settings.GetConnectTimeoutTicks();
            // ADD_FAILURE lets the loop go on to the remaining texts, where FAIL would leave the
            // whole test.
            ADD_FAILURE() << "'" << value << "' must raise";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), message) << value;
        }
        EXPECT_EQ(settings.GetScanTimeoutTicks(), 24u) << "the other tick counts stay readable";
    }
}

// Separates a missing file from a missing property: the driver version has the default "*" for an
// absent key, yet raises when the file itself cannot be loaded. GetRetries and
// IsDeviceTypeSupported answer with 1 and false instead.
TEST(DTMSettingsProperties, AMissingSettingsFileFailsEveryReaderButTheLenientOnes)
{
    Installation installation;
    dtmtest::RecordingLogger logger;
    const CDTMSettings settings = installation.settings();
    try {
        settings.GetExpectedDriverVersion();
        FAIL() << "a missing settings file must raise";
    } catch (const CBaseException& error) {
        // The location names the loader and not the getter, so the error raised while loading
        // reaches the caller with its origin intact.
        EXPECT_NE(error.GetLocation().str().find(u"Configurator::LoadConfigFile"), std::u16string::npos);
    }
    EXPECT_THROW(settings.GetConnectTimeoutTicks(), CBaseException);
    EXPECT_EQ(settings.GetRetries(), 1u);
    EXPECT_FALSE(settings.IsDeviceTypeSupported(kDeviceType));

    // The next reader tries again.
    installation.writeSettings(property("QVMVersion", "3"));
    EXPECT_EQ(text(settings.GetExpectedDriverVersion()), "3");
    EXPECT_TRUE(settings.IsDeviceTypeSupported(kDeviceType));
}

TEST(DTMSettingsProperties, HelpFileNames)
{
    struct HelpCase {
        std::string properties;
        const char* language;
        const char* file;
    };
    // With the flag at 1 the language id is inserted before the last dot: my.help.chm with 1031
    // becomes my.help_1031.chm. A name without a dot is left as it is. The flag also applies to
    // the default name, as the row without QVMHelpFileName shows.
    const HelpCase cases[] = {
        {property("QVMHelpFileName", "X.chm") + property("QVMHelpFileNameWithNlsId", "1"), "1033", "X_1033.chm"},
        {property("QVMHelpFileName", "my.help.chm") + property("QVMHelpFileNameWithNlsId", "1"), "1031",
         "my.help_1031.chm"},
        {property("QVMHelpFileName", "nodot") + property("QVMHelpFileNameWithNlsId", "1"), "1033", "nodot"},
        {property("QVMHelpFileName", "X.chm") + property("QVMHelpFileNameWithNlsId", "0"), "1033", "X.chm"},
        {property("QVMHelpFileNameWithNlsId", "1"), "1033", "XWK_VozaDUD_1033.chm"},
        {"", "1033", "XWK_VozaDUD.chm"},
    };
    for (const HelpCase& row : cases) {
        Installation installation;
        installation.writeSettings(row.properties);
        EXPECT_EQ(text(installation.settings().GetHelpFilePath(row.language)),
                  installation.libraryFolder() + "/Help/" + row.language + "/" + row.file)
            << row.properties;
    }
}

// Keeps the configuration texts the logger is given.
struct ConfigurationRecorder : dtmtest::RecordingLogger {
    // Reports success without opening a log file, so the tests can compare the exact element text
    // and the log folder stays free of other output.
    bool Configure(const _bstr_t& configuration) override
    {
        configurations.push_back(configuration.toUtf8());
        return true;
    }
    std::vector<std::string> configurations;
};

TEST(DTMSettingsLogger, ConfigurationElementAndLogFolder)
{
    Installation installation;
    // Both properties are present but empty, and the remaining ones are absent. The element
    // expected below therefore consists of defaults throughout, with the log file named after the
    // library.
    installation.writeSettings("", "<Logger>" + property("logLevel", "") + property("logTruncate", "") + "</Logger>");
    ConfigurationRecorder logger;
    CDTMSettings settings = installation.settings();
    settings.ConfigureLogger();

    const fs::path folder = installation.dir / "data" / "VELDQUARN" / "DtmLogging";
    ASSERT_EQ(logger.configurations.size(), 1u);
    // The whole text is compared, so the order of the attributes and the spaces between them count
    // too. The size 16777216 is 16 * 1024 * 1024.
    EXPECT_EQ(logger.configurations[0], "<Configuration outFile='" + (folder / "Osmarel.log").string() +
                                            "' logLevel='1' maxSizeInBytes='16777216' numberOfMaxLogFiles='32'"
                                            " truncate='1' />");
    // Nothing in the test creates this folder, so ConfigureLogger has to do so.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(text(settings.GetLogFolder()), folder.string());

    // Configuring also writes one entry with the library's version, which is read from the version
    // record of the fixture library.
    ASSERT_EQ(logger.entries.size(), 1u);
    EXPECT_EQ(logger.entries[0].level, 3);
    EXPECT_EQ(logger.entries[0].component, u"DTMSettings");
    EXPECT_EQ(logger.entries[0].location, u"");
    EXPECT_EQ(logger.entries[0].text, u"DTM DLL version:");
    EXPECT_EQ(logger.entries[0].details, u"01.05.0012");
}

TEST(DTMSettingsLogger, GivenValuesAndLevelZero)
{
    {
        Installation installation;
        installation.writeSettings("", "<Logger>" + property("logLevel", "4") + property("logFile", "dtm.log") +
                                           property("logTruncate", "0") + property("maxSizeInBytes", "1000") +
                                           property("numberOfMaxLogFiles", "3") + "</Logger>");
        ConfigurationRecorder logger;
        CDTMSettings settings = installation.settings();
        settings.ConfigureLogger();
        ASSERT_EQ(logger.configurations.size(), 1u);
        // Searches for the tail of the element only, since its start holds the path of the
        // temporary folder. A plain logFile name is placed inside DtmLogging.
        EXPECT_NE(logger.configurations[0].find("DtmLogging/dtm.log' logLevel='4' maxSizeInBytes='1000'"
                                                " numberOfMaxLogFiles='3' truncate='0' />"),
                  std::string::npos)
            << logger.configurations[0];
    }
    // The text "0" switches logging off, while " 0" with a leading blank still configures the
    // logger: the level is not trimmed or converted before that decision. With logging off, not
    // even the vendor folder may be created.
    for (const char* off : {"0", " 0"}) {
        Installation installation;
        installation.writeSettings("", "<Logger>" + property("logLevel", off) + "</Logger>");
        ConfigurationRecorder logger;
        CDTMSettings settings = installation.settings();
        settings.ConfigureLogger();
        const bool configured = !logger.configurations.empty();
        EXPECT_EQ(configured, std::string(off) != "0") << "'" << off << "'";
        EXPECT_EQ(fs::exists(installation.dir / "data" / "VELDQUARN"), configured);
    }
    {
        Installation installation; // no settings file: nothing configured, nothing raised
        ConfigurationRecorder logger;
        CDTMSettings settings = installation.settings();
        settings.ConfigureLogger();
        EXPECT_TRUE(logger.configurations.empty());
    }
}

TEST(DTMSettingsLogger, AFolderNameWithAnApostropheKeepsTheElementWellFormed)
{
    Installation installation;
    installation.writeSettings("");
    // The folder name holds both characters that matter here: outFile is enclosed in single
    // quotes, so a raw apostrophe would end its value, and a raw ampersand would start an entity.
    // It must follow the installation, whose own redirection it overrides.
    testsupport::ScopedEnv dataHome("XDG_DATA_HOME", (installation.dir / "o'neil & co").string());
    ConfigurationRecorder logger;
    CDTMSettings settings = installation.settings();
    settings.ConfigureLogger();
    ASSERT_EQ(logger.configurations.size(), 1u);
    // Parsing the element and comparing the attribute proves that the characters were escaped and
    // that they come back as the original path.
    msxml::XmlDocument element;
    ASSERT_TRUE(element.loadXml(logger.configurations[0])) << logger.configurations[0];
    EXPECT_EQ(*element.documentElement().getAttribute("outFile"),
              (installation.dir / "o'neil & co" / "VELDQUARN" / "DtmLogging" / "Osmarel.log").string());
}

// Sets the access time and the modification time to the same moment. The assertion leaves just
// this helper when it fails, and the calling test goes on.
void setModificationTime(const fs::path& file, std::time_t when)
{
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
}

TEST(DTMSettingsTemplate, VersionDateAndIconAreFilledIn)
{
    Installation installation;
    installation.writeSettings("");
    // Has to happen before the first question about the date, as the date is kept from then on.
    // Noon UTC falls on 29 February in every time zone from UTC-12 to UTC+11, so the expected day
    // does not depend on a local zone in that range.
    setModificationTime(installation.library, 1709208000); // 2024-02-29 12:00 UTC
    const CDTMSettings settings = installation.settings();
    EXPECT_EQ(text(settings.GetDllVersion()), "01.05.0012");
    EXPECT_EQ(text(settings.GetDllDate()), "2024-02-29");

    // The returned node is dtmInfo:FDT itself, not the DTMInformation element around it in the
    // settings file.
    const msxml::XmlNode node = settings.LoadDTMInformationTemplate();
    ASSERT_TRUE(node);
    EXPECT_EQ(node.nodeName(), "dtmInfo:FDT");
    // Dereferences the result directly, so it suits queries that must find a node. The document
    // behind the node has to know the prefixes dtmInfo and fdt already, because none are
    // registered here.
    const auto value = [&](const char* query) { return *node.selectSingleNode(query).nodeValue(); };
    EXPECT_EQ(value("//dtmInfo:DtmInfo/fdt:VersionInformation/@version"), "01.05.0012");
    EXPECT_EQ(value("//dtmInfo:DtmInfo/fdt:VersionInformation/@date"), "2024-02-29");
    EXPECT_EQ(value("//fdt:DtmDeviceType/fdt:VersionInformation/@version"), "01.05.0012");
    EXPECT_EQ(value("//fdt:DtmDeviceType/fdt:VersionInformation/@date"), "2024-02-29");
    EXPECT_EQ(value("//fdt:DtmDeviceType/fdt:DeviceIcon/@path"), installation.libraryFolder() + "/Images/Osmarel.ico");

    // The template text stands on its own: its prefixes are declared in it.
    msxml::XmlDocument standalone;
    ASSERT_TRUE(standalone.loadXml16(settings.GetDTMInformationTemplateText().view()));
    // Prefixes in a selection are not taken from the loaded document; they have to be bound
    // separately, even though the text declares them itself.
    standalone.setProperty("SelectionNamespaces", "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");
    EXPECT_EQ(*standalone.selectSingleNode("//fdt:DtmDeviceType/fdt:VersionInformation/@name").nodeValue(),
              kDeviceType);

    // A second call finds the same values.
    setModificationTime(installation.library, 1735732800); // 2025-01-01
    EXPECT_EQ(settings.GetDTMInformationTemplateText(), settings.GetDTMInformationTemplateText());
    EXPECT_EQ(*settings.LoadDTMInformationTemplate().selectSingleNode("//dtmInfo:DtmInfo/fdt:VersionInformation/@date")
                   .nodeValue(),
              "2024-02-29");
}

TEST(DTMSettingsTemplate, AVersionInTheTemplateIsKept)
{
    Installation installation;
    // Uses its own file because writeSettings has no parameter for the version. The version is
    // filled in when the attribute is empty, so 9.9 survives. Images is empty here, so no icon
    // file can be found and the path stays "".
    installation.dir.write("lib/Config/Osmarel.config",
                           "<DTMSettings><Images/>" + informationTemplate("9.9") + "</DTMSettings>");
    const msxml::XmlNode node = installation.settings().LoadDTMInformationTemplate();
    EXPECT_EQ(*node.selectSingleNode("//dtmInfo:DtmInfo/fdt:VersionInformation/@version").nodeValue(), "9.9");
    EXPECT_EQ(*node.selectSingleNode("//fdt:DtmDeviceType/fdt:DeviceIcon/@path").nodeValue(), "")
        << "no icon image is named";
}

// Unrelated to any interface by inheritance: a LoadTemplate method taking the text is enough for
// LoadDTMInformation to accept it.
struct InformationDocument {
    void LoadTemplate(const _bstr_t& text) { templates.push_back(text.toUtf8()); }
    std::vector<std::string> templates;
};

TEST(DTMSettingsTemplate, LoadDTMInformationHandsTheTextOnOrRaises)
{
    Installation installation;
    installation.writeSettings("");
    InformationDocument document;
    installation.settings().LoadDTMInformation(document);
    ASSERT_EQ(document.templates.size(), 1u);
    // rfind with start position 0 can match at the very beginning only, which makes this a test
    // for the prefix.
    EXPECT_EQ(document.templates[0].rfind("<dtmInfo:FDT", 0), 0u) << document.templates[0];

    Installation withoutTemplate;
    // The file loads without error but holds no template. LoadDTMInformationTemplate then gives a
    // null node, whereas LoadDTMInformation raises, because it has nothing to hand on.
    withoutTemplate.dir.write("lib/Config/Osmarel.config", "<DTMSettings/>");
    dtmtest::RecordingLogger logger;
    EXPECT_FALSE(withoutTemplate.settings().LoadDTMInformationTemplate());
    try {
        withoutTemplate.settings().LoadDTMInformation(document);
        FAIL() << "no template must raise";
    } catch (const CBaseException& error) {
        EXPECT_NE(error.GetLocation().str().find(u"CDTMSettings::LoadDTMInformation"), std::u16string::npos);
        EXPECT_EQ(error.GetErrorId(), 549) << "a COM error";
        EXPECT_NE(error.GetMessage().str().find(u"Invalid pointer"), std::u16string::npos) << error.GetMessage().toUtf8();
    }
    // Still the one text from the first half: the failing call must not reach the document, not
    // even with an empty text.
    EXPECT_EQ(document.templates.size(), 1u);
}

TEST(DTMSettingsTemplate, LibraryWithoutVersionRecordOrFile)
{
    Installation installation;
    // The file exists but has no version record, which gives a version of zeros in the usual
    // format. The second path has no file at all, and there the date is empty. Neither case
    // raises.
    installation.dir.write("plain/Osmarel.so", "not a library");
    CDTMSettings plain(_bstr_t((installation.dir / "plain" / "Osmarel.so").string().c_str()));
    EXPECT_EQ(text(plain.GetDllVersion()), "00.00.0000");
    CDTMSettings absent(_bstr_t((installation.dir / "absent" / "Osmarel.so").string().c_str()));
    EXPECT_EQ(text(absent.GetDllDate()), "");
}

TEST(DTMSettingsDeviceTypes, NamesAreComparedNotPastedIntoTheSelection)
{
    Installation installation;
    installation.writeSettings("");
    const CDTMSettings settings = installation.settings();
    EXPECT_TRUE(settings.IsDeviceTypeSupported(kDeviceType));
    // A name that is merely the beginning of a supported one must not match, and neither must the
    // empty name.
    EXPECT_FALSE(settings.IsDeviceTypeSupported("ZANdrolix PROFIBUS DP/V1"));
    EXPECT_FALSE(settings.IsDeviceTypeSupported(""));
    // Inside a selection such as [@name='...'] these names would change its meaning: x' or '1'='1
    // would hold for any name, and a lone apostrophe would leave the literal open. Compared as
    // plain text they are simply unknown names.
    for (const char* hostile : {"O'Brien", "x' or '1'='1", "']|//*|//*['", "'"})
        EXPECT_FALSE(settings.IsDeviceTypeSupported(hostile)) << hostile;

    // A device type whose own name holds an apostrophe is found as it stands.
    Installation quoted;
    quoted.dir.write("lib/Config/Osmarel.config",
                     "<DTMSettings>" +
                         informationTemplate("", "<fdt:DtmDeviceType><fdt:VersionInformation name=\"O'Brien\"/>"
                                                 "</fdt:DtmDeviceType>") +
                         "</DTMSettings>");
    EXPECT_TRUE(quoted.settings().IsDeviceTypeSupported("O'Brien"));
    EXPECT_FALSE(quoted.settings().IsDeviceTypeSupported("O'Brie"));
}

TEST(DTMSettingsImages, PathsAndTheirLogEntries)
{
    Installation installation;
    installation.writeSettings("");
    dtmtest::MemoryLanguageTable texts;
    // The one text given to the table. Messages whose key has no text are logged as "##" followed
    // by the key, which is why the entries for locating and finding an image appear in that form
    // below.
    texts.SetText("DTM_SETTINGS__GET_IMAGE_PATH__IMAGE_NOT_FOUND", "Image not found:");
    dtmtest::RecordingLogger logger;
    const CDTMSettings settings = installation.settings();

    EXPECT_EQ(text(settings.GetImagePath("company")), installation.libraryFolder() + "/Images/logo.bmp");
    // Each lookup writes two entries, the first with the requested name and the second with the
    // outcome.
    ASSERT_EQ(logger.entries.size(), 2u);
    EXPECT_EQ(logger.entries[0].level, 4);
    EXPECT_EQ(logger.entries[0].text, u"##DTM_SETTINGS__GET_IMAGE_PATH__LOCATE_IMAGE");
    EXPECT_EQ(logger.entries[0].details, u"company");
    EXPECT_EQ(logger.entries[1].text, u"##DTM_SETTINGS__GET_IMAGE_PATH__IMAGE_FOUND");

    // Cleared so that the indexes start again: two lookups give four entries, and index 3 is the
    // outcome for "it's". An image without a file and an unknown image both give "" and do not
    // raise.
    logger.entries.clear();
    EXPECT_EQ(text(settings.GetImagePath("device")), "") << "an image without a file";
    EXPECT_EQ(text(settings.GetImagePath("it's")), "");
    ASSERT_EQ(logger.entries.size(), 4u);
    EXPECT_EQ(logger.entries[3].text, u"Image not found:");
    EXPECT_EQ(logger.entries[3].details, u"//Images/Image[@name='it's']/@file");

    // No settings file is written, and that does raise, unlike an image that is not found. The
    // location names GetImagePath here.
    Installation missing;
    try {
        missing.settings().GetImagePath("icon");
        FAIL() << "a missing settings file must raise";
    } catch (const CBaseException& error) {
        EXPECT_NE(error.GetLocation().str().find(u"CDTMSettings::GetImagePath"), std::u16string::npos);
    }
}

// Checks the settings file that is delivered against the same numbers and names the property table
// expects for missing keys, so the two cannot drift apart unnoticed. It must also support the
// standard device type and name an icon.
TEST(DTMSettingsShipped, TheShippedSettingsFileServesTheDefaults)
{
    Installation installation;
    fs::create_directories(installation.library.parent_path() / "Config");
    fs::copy_file(ZX_DEVICE_SHIPPED_SETTINGS, installation.library.parent_path() / "Config" / "Osmarel.config");
    const CDTMSettings settings = installation.settings();
    EXPECT_EQ(text(settings.GetExpectedDriverVersion()), "*");
    EXPECT_EQ(settings.GetConnectTimeoutTicks(), 3u);
    EXPECT_EQ(settings.GetDataExchangeTimeoutTicks(), 3u);
    EXPECT_EQ(settings.GetDisconnectTimeoutTicks(), 3u);
    EXPECT_EQ(settings.GetScanTimeoutTicks(), 24u);
    EXPECT_EQ(settings.GetRetries(), 1u);
    EXPECT_EQ(settings.GetRetryTimeOut(), 250u);
    EXPECT_EQ(text(settings.GetConfigurationFormName()), "\"QVM config\"");
    EXPECT_EQ(text(settings.GetExtendedDiagnosticFormName()), "\"Advanced diag\"");
    EXPECT_TRUE(settings.IsDeviceTypeSupported(kDeviceType));
    EXPECT_EQ(text(settings.GetHelpFilePath("1033")), installation.libraryFolder() + "/Help/1033/XWK_VozaDUD.chm");
    EXPECT_NE(text(settings.GetImagePath("icon")), "");
}

// A text in every language installed: each language folder's file read on its own (the process-wide
// table is not touched), in the order of the language ids; a file that does not load, a folder that is
// no language id and a language without the text add nothing.
TEST(DTMSettingsLanguages, ATextInEveryInstalledLanguage)
{
    Installation installation;
    // Builds a language file in which the lcid of the folder is tied to a code, and the texts
    // refer to that code. An empty texts argument gives a valid file with a language but no text.
    const auto file = [](const std::string& lcid, const std::string& code, const std::string& texts) {
        return "<nls><languages><language lcid='" + lcid + "' code='" + code + "'/></languages>" + texts + "</nls>";
    };
    const auto text = [](const std::string& code, const std::string& value) {
        return "<text key='NONE'><locale code='" + code + "'>" + value + "</locale></text>";
    };
    installation.dir.write("lib/NLS/1033/Osmarel_1033.xml", file("1033", "en", text("en", "(none)")));
    installation.dir.write("lib/NLS/1031/Osmarel_1031.xml", file("1031", "de", text("de", "(keine)")));
    installation.dir.write("lib/NLS/2052/Osmarel_2052.xml", file("2052", "zh", ""));
    // The elements are left open, so this file fails to parse. In folder 1036 the file has a name
    // other than Osmarel_1036.xml, and "old" is not a number; their texts must therefore not
    // appear.
    installation.dir.write("lib/NLS/3082/Osmarel_3082.xml", "<nls><languages>");
    installation.dir.write("lib/NLS/1036/other.xml", file("1036", "fr", text("fr", "(aucune)")));
    installation.dir.write("lib/NLS/old/Osmarel_old.xml", file("1040", "it", text("it", "(nessuna)")));
    // Shows that the ids are ordered as numbers: 12 comes before 1031, although as text "1031"
    // sorts before "12".
    installation.dir.write("lib/NLS/12/Osmarel_12.xml", file("12", "xx", text("xx", "(xx)")));
    // Taken before the call and compared afterwards, to show that reading the language files
    // leaves the process-wide answer for this key unchanged.
    const std::vector<_bstr_t> before{GetLanguageText("NONE")};

    CDTMSettings settings(_bstr_t(installation.library.string().c_str()));
    EXPECT_EQ(settings.GetTextInEveryLanguage("NONE"), (std::vector<_bstr_t>{"(xx)", "(keine)", "(none)"}));
    EXPECT_EQ(std::vector<_bstr_t>{GetLanguageText("NONE")}, before);

    // A library folder that does not exist gives an empty list and no exception.
    CDTMSettings bare("/nonexistent/Osmarel.so");
    EXPECT_TRUE(bare.GetTextInEveryLanguage("NONE").empty());
}

} // namespace
