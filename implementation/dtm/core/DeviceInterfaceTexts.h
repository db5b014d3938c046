#pragma once
// Texts and numbers of the bodies of the device interfaces (bus-parameter administration, offline
// and online address setting, live list): the file their log entries name, the notifications of the
// online address change, the refusal of a change and the station-address range.
#include <cstdint>

namespace deviceinterface {

// Log entries of the bodies name the device core's file, as every entry of its COM methods does.
inline constexpr const char* SourceFile = "DTMCoreImpl";

// The DTM's status notification; with a DTMStatusChanged text it tells the online address control
// that a driver request runs ("1") or has ended ("0").
inline constexpr std::uint32_t NotifyStatusChanged = 1;
inline constexpr const char* CommunicationStarted = "<DTMStatusChanged isCommunicating='1'/>";
inline constexpr const char* CommunicationEnded = "<DTMStatusChanged isCommunicating='0'/>";

// Logged (level 1) when a caller without the right to change data or the bus is refused.
inline constexpr const char* ChangeRefused =
    "Refused: the data set is not locked for a user interface or the user is an observer";

// The lowest PROFIBUS station address a child or a slave may be given; the highest is
// osmarel::g_highestStationAddress.
inline constexpr long LowestStationAddress = 0;

} // namespace deviceinterface
