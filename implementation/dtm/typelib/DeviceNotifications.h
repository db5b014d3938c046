#pragma once
// Numbers of the notifications (IUpdateUI::UpdateUI ids) that the DTM sends to the open
// user-interface controls; each comes with a text argument.
#include <cstdint>

namespace osmarel {
inline constexpr int32_t g_notifyBusParametersDetected = static_cast<int32_t>(0xFF0000A1); // empty text
inline constexpr int32_t g_notifyChildChanged = static_cast<int32_t>(0xFF0000A4);      // text: the child's key
inline constexpr int32_t g_notifyStationsFound = static_cast<int32_t>(0xFF0000B1); // live list; text: the count
inline constexpr int32_t g_notifySetOnlineAddressResult = static_cast<int32_t>(0xFF0000B2); // text: driver answer
inline constexpr int32_t g_notifyTopologyChanged = static_cast<int32_t>(0xFF0000C1);
inline constexpr int32_t g_notifyHighestStationAddressSet = static_cast<int32_t>(0xFF0000C2);
inline constexpr int32_t g_notifyStationAddressSet = static_cast<int32_t>(0xFF0000C3);
inline constexpr int32_t g_notifyBusParametersChanged = static_cast<int32_t>(0xFF0000C4);
// To the configuration control, empty text: the timing took the driver's defaults; the highest
// station address or the master's station address (or their choices) changed.
inline constexpr int32_t g_notifyTimingChanged = static_cast<int32_t>(0xFF0000D1);
inline constexpr int32_t g_notifyHighestAddressChanged = static_cast<int32_t>(0xFF0000D2);
inline constexpr int32_t g_notifyStationAddressChanged = static_cast<int32_t>(0xFF0000D3);
inline constexpr int32_t g_notifyCommunicationEstablished = static_cast<int32_t>(0xFF0000D4);
inline constexpr int32_t g_notifyCommunicationReleased = static_cast<int32_t>(0xFF0000D5);
inline constexpr int32_t g_notifyAutoDetectionEnded = static_cast<int32_t>(0xFF0000E1); // empty text
// The live-list scan: its end (text: the final grid), an answer it did not expect (empty text), its
// progress (text: percent) and the grid so far.
inline constexpr int32_t g_notifyScanEnded = static_cast<int32_t>(0xFF0000F5);
inline constexpr int32_t g_notifyScanUnexpectedAnswer = static_cast<int32_t>(0xFF0000F6);
inline constexpr int32_t g_notifyScanProgress = static_cast<int32_t>(0xFF0000F7);
inline constexpr int32_t g_notifyScanGrid = static_cast<int32_t>(0xFF0000F8);
} // namespace osmarel
