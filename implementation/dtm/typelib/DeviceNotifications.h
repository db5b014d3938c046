#pragma once
// Numbers of the notifications (IUpdateUI::UpdateUI ids) that the device core sends to the open
// user-interface controls; each comes with a text argument.
namespace osmarel {
inline constexpr long g_notifyBusParametersDetected = static_cast<long>(0xFF0000A1); // empty text
inline constexpr long g_notifyChildChanged = static_cast<long>(0xFF0000A4);      // text: the child's key
inline constexpr long g_notifySetOnlineAddressResult = static_cast<long>(0xFF0000B2); // text: driver answer
inline constexpr long g_notifyTopologyChanged = static_cast<long>(0xFF0000C1);
inline constexpr long g_notifyHighestStationAddressSet = static_cast<long>(0xFF0000C2);
inline constexpr long g_notifyStationAddressSet = static_cast<long>(0xFF0000C3);
inline constexpr long g_notifyBusParametersChanged = static_cast<long>(0xFF0000C4);
inline constexpr long g_notifyCommunicationEstablished = static_cast<long>(0xFF0000D4);
inline constexpr long g_notifyCommunicationReleased = static_cast<long>(0xFF0000D5);
inline constexpr long g_notifyAutoDetectionEnded = static_cast<long>(0xFF0000E1); // empty text
} // namespace osmarel
