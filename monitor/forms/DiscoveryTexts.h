#pragma once
// The discovery library the monitor loads for its discover buttons: file, accepted versions, texts.
namespace monitor::forms {

// Loaded only from the program's own folder, never through the library search path.
inline constexpr const char* DiscoveryLibraryName = "libTamberon.so";
inline constexpr const char* AcceptedDiscoveryVersions[] = {"V1.4.4", "V1.4.5", "V1.4.6"};
// Some builds export the functions under their decorated names; those are tried first.
inline constexpr const char* DecoratedExportFormat = "_%s@24";

inline constexpr const char* UnableToLoadLibrary = "Error: Unable to load library '%s'.";
inline constexpr const char* UnableToBindLibrary = "Error: Unable to initialize one or more library functions in '%s'.";
inline constexpr const char* LibraryVersionMismatch =
    "Error: Version of library '%s' does not match. Expected version(s): '%s'. Found version: '%s'.";

} // namespace monitor::forms
