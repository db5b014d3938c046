#pragma once
// Everything the DTM takes from its installation rather than from a project: driver connection
// properties and time-outs, logger settings, the driver's form names, the help file, images and the
// template of the DTM information document with the supported device types. All of it comes from
// the settings file "Config/<library base name>.config" beside the library, loaded on first use and
// never written. The object also knows the folders beside the library (images, help, language
// files), the library's version and date, and configures the framework's logger.
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtm/device/Configurator.h"
#include "implementation/dtm/device/DTMSettingsTexts.h"
#include "platform/com/BstrT.h"
#include "platform/msxml/XmlNode.h"

#include <cstdint>
#include <vector>

class CDTMSettings {
public:
    // The library is the binary that holds this code.
    CDTMSettings();
    // The library is the given file (tests place one in a folder of their own).
    explicit CDTMSettings(const _bstr_t& libraryFile);
    CDTMSettings(const CDTMSettings&) = delete;
    CDTMSettings& operator=(const CDTMSettings&) = delete;
    virtual ~CDTMSettings() = default;

    // Folders and files. Paths are joined with "/"; the library folder has no trailing separator.
    virtual _bstr_t GetHelpFolder(const _bstr_t& language) const;
    virtual _bstr_t GetConfigFilePath() const;
    virtual _bstr_t GetImagesFolder() const;
    _bstr_t GetDllFolder() const;
    // The library's file name without its extension (cut at the last ".").
    _bstr_t GetDllBaseName() const;
    _bstr_t GetNlsFolder(const _bstr_t& language) const;
    // NLS/<language>/<base name>_<language>.xml
    _bstr_t GetLanguageFilePath(const _bstr_t& language) const;
    // The key's text in every language whose file lies in the NLS folder (languages by their decimal
    // id, in ascending order); a file that cannot be read, or lacks the key, adds nothing.
    std::vector<_bstr_t> GetTextInEveryLanguage(const _bstr_t& key) const;
    // The help file in the language's help folder; with "QVMHelpFileNameWithNlsId" "1" the language
    // goes into its name before the last "." (XWK_VozaDUD.chm → XWK_VozaDUD_1033.chm).
    _bstr_t GetHelpFilePath(const _bstr_t& language) const;
    // <application data>/VELDQUARN ("./VELDQUARN" when the application data cannot be found).
    _bstr_t GetLogRootFolder() const;

    // The value of the property (in a section element below Properties, or directly below it for an
    // empty section). A missing property gives the default, a present but empty one the empty text.
    // A settings file that cannot be loaded raises its error.
    _bstr_t GetProperty(const _bstr_t& section, const _bstr_t& key, const _bstr_t& defaultValue) const;
    // The property as a signed decimal; any failure, a load failure included, gives the default.
    std::int32_t GetIntProperty(const _bstr_t& section, const _bstr_t& key, std::int32_t defaultValue) const;

    // Section QVMConfig.
    _bstr_t GetExpectedDriverVersion() const;  // "QVMVersion", "*"
    std::uint32_t GetRetryTimeOut() const;     // "QVMRetryTimeOut", 250 ms
    std::uint32_t GetRetries() const;          // "QVMRetries", 1
    // Time-outs in ticks of 100 ms. A value that is not an unsigned decimal raises the conversion
    // error ("Input is empty", "Input format is not valid", "Value is out of range").
    std::uint32_t GetConnectTimeoutTicks() const;      // "ConnectTimeoutTicks", 3
    std::uint32_t GetDataExchangeTimeoutTicks() const; // "DataExchangeTimeoutTicks", 3
    std::uint32_t GetDisconnectTimeoutTicks() const;   // "DisconnectTimeoutTicks", 3
    std::uint32_t GetScanTimeoutTicks() const;         // "ScanTimeoutTicks", 24
    _bstr_t GetConfigurationFormName() const;          // "QVMConfigurationFormName", "\"QVM config\""
    _bstr_t GetExtendedDiagnosticFormName() const;     // "QVMExtendedDiagnosticFormName", "\"Advanced diag\""
    _bstr_t GetAdvancedLiveListFormName() const;       // "QVMAdvancedLiveListFormName", empty
    _bstr_t GetHelpFileName() const;                   // "QVMHelpFileName", "XWK_VozaDUD.chm"
    // Section Elmquiss: "productPage", empty; "copyrightText", empty.
    _bstr_t GetProductPage() const;
    _bstr_t GetCopyrightText() const;

    // The file of the named image in the images folder; empty when the settings name none.
    _bstr_t GetImagePath(const _bstr_t& imageName) const;
    // True when a device type of the information template carries this version-information name.
    // False otherwise and on any error.
    bool IsDeviceTypeSupported(const _bstr_t& deviceTypeName) const;
    // The FDT element of the information template (null when the settings have none), with the
    // library's version and date filled into empty version and date attributes and the "icon" image
    // as every device type's icon. The template is changed in the loaded document.
    msxml::XmlNode LoadDTMInformationTemplate() const;
    // Hands the template's XML text to the information document's LoadTemplate.
    template <class InformationDocument>
    void LoadDTMInformation(InformationDocument& document) const
    {
        DTM_TRY
        {
            document.LoadTemplate(GetDTMInformationTemplateText());
        }
        DTM_CATCH_RETHROW(dtmsettings::kLoadInformationLocation)
    }
    // The template's XML text; E_POINTER as a COM error when there is no template.
    _bstr_t GetDTMInformationTemplateText() const;

    // The FileVersion of the library's version record, "00.00.0000" without one.
    _bstr_t GetDllVersion() const;
    // The library file's modification date in UTC, "YYYY-MM-DD"; empty when it cannot be read.
    _bstr_t GetDllDate() const;

    // Configures the framework's logger from the Logger section and creates the log folder; with
    // "logLevel" "0" nothing is configured. Failures are dropped (logging keeps its own defaults).
    void ConfigureLogger();
    const _bstr_t& GetLogLevel() const { return logLevel; }
    const _bstr_t& GetLogFile() const { return logFile; }
    const _bstr_t& GetLogTruncate() const { return logTruncate; }
    const _bstr_t& GetMaxSizeInBytes() const { return maxSizeInBytes; }
    const _bstr_t& GetNumberOfMaxLogFiles() const { return numberOfMaxLogFiles; }
    const _bstr_t& GetLogFolder() const { return logFolder; }

private:
    // The settings document, loaded on first use; a load failure is raised.
    const msxml::XmlDocument& Document() const;
    std::uint32_t GetTicks(const char* key, const char* defaultValue) const;

    _bstr_t libraryFile;
    mutable Configurator configurator;
    _bstr_t logLevel;
    _bstr_t logFile;
    _bstr_t logTruncate;
    _bstr_t maxSizeInBytes;
    _bstr_t numberOfMaxLogFiles;
    _bstr_t logFolder;
};
