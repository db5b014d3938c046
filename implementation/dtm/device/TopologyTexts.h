#pragma once
// Names and language keys of the topology of child DTMs and the child validation.
// The XPaths into a child's parameter document and the topology document's names are in
// implementation/dtm/adapter/TopologyConstants.h.
#include <cstdint>

namespace topology {

inline constexpr const char* kTopologyElement = "Topology";
inline constexpr const char* kDevQuery = "//Dev";
inline constexpr const char* kMasterSlaveBusQuery = "//BusInformation/MasterSlaveBus";
inline constexpr const char* kBusAddressAttribute = "busAddress";
inline constexpr const char* kChannelId = "PROFIBUS DPV1";

// A new entry: empty texts and this address.
inline constexpr std::uint32_t kNewEntryAddress = 126;
// GetLowestFreeAddress when no address is free.
inline constexpr std::uint32_t kNoFreeAddress = 255;

inline constexpr const char* kMaxDevicesKey = "VALIDATE_NEW_CHILD_MAX_DEVICES";
inline constexpr const char* kParameterDocumentKey = "VALIDATE_NEW_CHILD_VALIDATE_PARAMETER_DOCUMENT";
inline constexpr const char* kChannelIdKey = "ERROR_JOB_SCAN_CHANNEL_ID_SET_CHILD_ADDRESS";
inline constexpr const char* kChannelIdSeparator = " ";

} // namespace topology
