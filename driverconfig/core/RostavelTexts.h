#pragma once
// The texts and fixed values of Rostavel, the driver configuration tool.
#include <string_view>

namespace rostavel::texts {

inline constexpr std::string_view Title = "ZANdrolix Connection Configurator";
inline constexpr std::string_view CaptionFormat = "%s V%u.%u";
inline constexpr unsigned VersionMajor = 1;
inline constexpr unsigned VersionMinor = 1;

// The command-line option that names the configuration file, followed by the path in double quotes.
inline constexpr std::string_view ConfigFileOption = "-qvmcfgfile_";

// Input checks.
inline constexpr std::string_view BlankPattern = "[<WS>]<lineend>";
inline constexpr std::string_view PortPattern = "[<WS>]<Unsigned16>[<WS>]<lineend>";

// Message boxes.
inline constexpr std::string_view ErrorCaption = "Error";
inline constexpr std::string_view NoIpNr = "No IP-Nr./DNS name specified";
inline constexpr std::string_view InvalidPassword = "Invalid password.";
inline constexpr std::string_view InvalidPort = "Invalid Port-Nr.";
inline constexpr std::string_view SaveFailed = "Error saving settings";
// At start, for a configuration file that exists but cannot be read whole: its path and what is wrong.
inline constexpr std::string_view WarningCaption = "Warning";
inline constexpr std::string_view UnreadableFile =
    "The configuration file \"%s\" cannot be read: %s.\n\n"
    "The form shows the default settings; Ok will replace the file with them, Cancel leaves the file as it is.";

// Design values of the form.
inline constexpr std::string_view DesignIpNr = "192.168.1.1";
inline constexpr std::string_view DefaultPort = "38890";
inline constexpr int DefaultConnectTimeout = 240;
inline constexpr int MinConnectTimeout = 1;
inline constexpr int MaxConnectTimeout = 255;

// Controls.
inline constexpr std::string_view ConnectionGroup = "Connection Settings";
inline constexpr std::string_view RemoteGroup = "Remote settings";
inline constexpr std::string_view IpNrLabel = "IP Nr./DNS name";
inline constexpr std::string_view DiscoverButton = "Veldquarn discovery tool";
inline constexpr std::string_view PortLabel = "Port";
inline constexpr std::string_view DefaultPortButton = "< Default (38890)";
inline constexpr std::string_view NetworkLabel = "Network Nr.";
inline constexpr std::string_view Networks[] = {"Network 1", "Network 2", "Network 3", "Network 4"};
inline constexpr std::string_view MasterTimeoutLabel = "Master timeout (sec)";
inline constexpr std::string_view UsePasswordBox = "Use Password";
inline constexpr std::string_view UserNameLabel = "Username";
inline constexpr std::string_view UserNames[] = {"User", "Admin"};
inline constexpr std::string_view PasswordLabel = "Password";
inline constexpr std::string_view OkButton = "Ok";
inline constexpr std::string_view CancelButton = "Cancel";
inline constexpr std::string_view FontFamily = "Tahoma";
inline constexpr int ClientWidth = 513;
inline constexpr int ClientHeight = 385;

} // namespace rostavel::texts
