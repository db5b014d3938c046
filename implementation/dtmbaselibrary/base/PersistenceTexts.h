#pragma once
// The DTM data set's fixed values: the marker of its header, its versions, the framework events of
// import and export, and the texts the data-set manager logs and reports.
#include <cstdint>

namespace PersistenceTexts {

// 36 characters, written as a text of 72 bytes.
inline constexpr const char16_t* Marker = u"786733B6-1A38-4008-8279-35199C31106C";
inline constexpr std::uint32_t NewestVersion = 4;
// What each version adds.
inline constexpr std::uint32_t VersionWithDataSetState = 2;
inline constexpr std::uint32_t VersionWithModifiedInDevice = 3;
inline constexpr std::uint32_t VersionWithRepository = 4;

// Codes of IDTMBaseCallback::OnFrameworkEvent.
inline constexpr long BeginImportDataSet = 2;
inline constexpr long EndImportingDataSet = 3;
inline constexpr long BeginExportingDataSet = 4;
inline constexpr long EndExportingDataSet = 5;

inline constexpr const char* SourceFile = "PersistenceManager";
inline constexpr const char* PublishWithoutLock = "Publish was called without having a lock!";
inline constexpr const char* MissingUnlock = "Missing UnlockDataSet!";
inline constexpr const char* ZombieReload = "Reload in state Zombie not allowed!";
inline constexpr const char* ShortWrite = "The frame's stream took fewer bytes than the data set holds";

} // namespace PersistenceTexts
