/*
 * Holds the captions, messages, size limits and colour parts of the entry forms as compile-time
 * constants. Some messages are printf-style formats, so their placeholders and the arguments
 * passed to them must change together.
 */
#pragma once
// Texts and sizes of the device entry forms. Texts pass the translator unless a comment says otherwise.
namespace monitor::forms {

inline constexpr const char* SelectCaption = "Select ZanDrolix";
inline constexpr int SelectMoreMinimumWidth = 576;
inline constexpr int SelectMoreMinimumHeight = 256;
inline constexpr int SelectMoreMaximumHeight = 800;
// Within SelectMoreMaximumHeight, 29 subforms of this height fit at most: 29 * 27 = 783, and one
// more makes 810.
inline constexpr int SubformHeight = 27;
inline constexpr int AddressMaxLength = 1000;
// Five digits are enough for 65535 but also admit 99999, so the length limit does not replace a
// range check.
inline constexpr int PortMaxLength = 5;
inline constexpr int LoginMaxLength = 64;
inline constexpr unsigned DefaultHttpPort = 80;
// The same port as DefaultHttpPort in text form; change both together.
inline constexpr const char* DefaultPortText = "80";
// The user-name choices; not translated.
inline constexpr const char* UserChoices[] = {"user", "admin"};

inline constexpr const char* DiscoverDevices = "Discover devices";
inline constexpr const char* AddManually = "Add manually";
inline constexpr const char* RemoteAddressLabel = "Remote address:";
inline constexpr const char* TcpPortLabel = "TCP port:";
inline constexpr const char* LoginUserLabel = "Login user name:";
inline constexpr const char* LoginPasswordLabel = "Login password:";
inline constexpr const char* IgnoreWarningsLabel = "Ignore application/system warnings:";
inline constexpr const char* OkCaption = "OK";
inline constexpr const char* ShowPasswords = "Show passwords";
inline constexpr const char* CopyPort = "Copy selected 'port' to others";
inline constexpr const char* CopyUserName = "Copy selected 'user name' to others";
inline constexpr const char* CopyPassword = "Copy selected 'password' to others";
inline constexpr const char* CopyIgnore = "Copy selected 'ignore checkbox' to others";
// The multiplication sign, used as a cross. It is not an ASCII character, so it must be converted
// with the right encoding.
inline constexpr const char* RemoveMeCaption = "\u00d7";
inline constexpr const char* RemoveMeHint = "Remove this ZanDrolix configuration";

// The limit is an unsigned argument, not part of the text: 32 gives "A maximum of 32 ZanDrolix".
inline constexpr const char* MaximumToAdd = "Error: A maximum of %u ZanDrolix are allowed to be added.";
// Takes one C string, so a std::string has to be passed through c_str().
inline constexpr const char* AlreadyInList = "Error: The ZanDrolix '%s' already exists in the list.";
inline constexpr const char* SelectConfiguration = "Please select a configuration.";
// Port 0 is outside the range. PortInvalid states the same limits in other words, so the two must
// stay in step.
inline constexpr const char* InvalidPortNumber = "Error: Invalid port number, should be in range 1..65535.";
inline constexpr const char* InvalidFields =
    "Error: The red-marked input field(s) contain an invalid value. Correct it before proceeding.";
inline constexpr const char* AddressInvalid = "The remote address is invalid. It should be an IP-address or DNS name.";
inline constexpr const char* PortInvalid = "The TCP port is invalid. It should be a number between 1 and 65535.";
// By this wording address and port count together: one address with ports 80 and 81 makes two
// distinct configurations.
inline constexpr const char* ConfigurationExists =
    "The entered configuration already exists. Please specify a unique Address/Port combination.";
inline constexpr const char* ConfigurationOk = "Configuration is OK.";

// The single-device form.
inline constexpr const char* HttpPrefix = "Http://";
inline constexpr const char* AddressLabel = "IP Nr./DNS name:";
inline constexpr const char* DiscoverIpNumber = "Discover IP Nr.";
inline constexpr const char* PortNumberLabel = "Port nr:";
inline constexpr const char* DefaultCaption = "Default";
inline constexpr const char* PasswordNote = "(only required if a password has been set in the ZanDrolix)";

// The light red of an invalid field.
inline constexpr int InvalidRed = 255;
// Green and blue are equal and lower than red, which gives a light red without a tint towards
// either; on a 0 to 255 scale 128 is about half.
inline constexpr int InvalidGreen = 128;
inline constexpr int InvalidBlue = 128;

} // namespace monitor::forms
