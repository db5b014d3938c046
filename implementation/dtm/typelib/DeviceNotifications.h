#pragma once
// Numbers of the notifications (IUpdateUI::UpdateUI ids) that the device core sends to the open
// user-interface controls; each comes with a text argument.
#include <cstdint>

namespace osmarel {
inline constexpr int32_t g_notifyBusParametersDetected = static_cast<int32_t>(0xFF0000A1); // empty text
inline constexpr int32_t g_notifyChildChanged = static_cast<int32_t>(0xFF0000A4);      // text: the child's key
inline constexpr int32_t g_notifySetOnlineAddressResult = static_cast<int32_t>(0xFF0000B2); // text: driver answer
inline constexpr int32_t g_notifyTopologyChanged = static_cast<int32_t>(0xFF0000C1);
inline constexpr int32_t g_notifyHighestStationAddressSet = static_cast<int32_t>(0xFF0000C2);
inline constexpr int32_t g_notifyStationAddressSet = static_cast<int32_t>(0xFF0000C3);
inline constexpr int32_t g_notifyBusParametersChanged = static_cast<int32_t>(0xFF0000C4);
inline constexpr int32_t g_notifyCommunicationEstablished = static_cast<int32_t>(0xFF0000D4);
inline constexpr int32_t g_notifyCommunicationReleased = static_cast<int32_t>(0xFF0000D5);
inline constexpr int32_t g_notifyAutoDetectionEnded = static_cast<int32_t>(0xFF0000E1); // empty text
} // namespace osmarel
