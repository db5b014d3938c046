#pragma once
// What the polling thread asks a head station's data server, the remote actions it carries out and
// their result codes, and the timing of the status engine.
#include <cstdint>

namespace monitor {

// One query group per poll step, in the order of a cycle. Step 9 ends the cycle without an exchange.
constexpr std::uint32_t PollStepDetails = 0;
constexpr std::uint32_t PollStepStatisticFirst = 1; // steps 1..4: statistics 0, 1, 2, 4
constexpr std::uint32_t PollStepLivelist = 5;
constexpr std::uint32_t PollStepBargraph = 6;
constexpr std::uint32_t PollStepMeasurements = 7;
constexpr std::uint32_t PollStepClusters = 8;
constexpr std::uint32_t PollStepCycleEnd = 9;

constexpr unsigned PolledStatistics[4] = {0, 1, 2, 4};

namespace query {
constexpr const char* Property = "property";
constexpr const char* Setting = "setting";
constexpr const char* Data = "data";
constexpr const char* Action = "action";

constexpr const char* DetailItems[8] = {"sysDeviceName", "serial", "swversion", "macaddr",
                                        "uptime", "time", "SerialNoPad", "Maintenance-Enabled"};
constexpr const char* UpdatePortItem = "port-update";
constexpr const char* MaintenanceItem = "Maintenance-Enabled";
constexpr const char* Statistics = "statistics:%u:%u";
constexpr const char* Livelist = "livelist:%u";
constexpr const char* BargraphData = "bargraphData:%u";
constexpr const char* BargraphLimit = "bargraphlimit:%u";
constexpr const char* Measurements = "ScopeSpecificData";
constexpr const char* Clusters = "clusterstatus";
constexpr const char* ResetLivelist = "resetlivelist:%u";
constexpr const char* ResetStatistics = "resetallstatistic:%u";
constexpr const char* ResetBargraph = "ResetBargraph:%u";
constexpr const char* ClearAllData = "clearalldata";
constexpr const char* DisableMaintenance = "DisableMaintenanceMode:%u";
constexpr const char* EnableMaintenance = "EnableMaintenanceMode:%u";
} // namespace query

constexpr int StepQueryCapacity = 256;
constexpr int ClearWarningsQueryCapacity = 1024;
constexpr int ClearAllDataQueryCapacity = 128;
constexpr int MaintenanceQueryCapacity = 256;
// Maintenance mode is switched for all four networks at once.
constexpr unsigned AllNetworksMask = 15;

// Remote actions (the handler's operations, the collector's request and the thread's command table).
constexpr std::uint32_t CommandClearProfibusWarnings = 1;
constexpr std::uint32_t CommandClearAllData = 2;
constexpr std::uint32_t CommandDisableMaintenanceMode = 3;
constexpr std::uint32_t CommandEnableMaintenanceMode = 4;

// Remote-action results: 0 and 1000.. are the monitor's own, the others come from the head station.
constexpr std::uint32_t ResultNoResponse = 0;
constexpr std::uint32_t ResultOk = 200;
constexpr std::uint32_t ResultForbidden = 403;
constexpr std::uint32_t ResultTransactionError = 1000;
constexpr std::uint32_t ResultDecodeError1 = 1001;
constexpr std::uint32_t ResultDecodeError2 = 1002;
constexpr std::uint32_t ResultDecodeError3 = 1003;
constexpr std::uint32_t ResultDecodeError4 = 1004;
constexpr std::uint32_t ResultInvalidHandle = 1005;
constexpr std::uint32_t ResultUnknownFunction = 1006;
constexpr std::uint32_t ResultNoRequestUrl = 1007;
constexpr std::uint32_t ResultNoRequestHandler = 1008;
constexpr std::uint32_t ResultNoResponseHandler = 1009;
constexpr std::uint32_t ResultInconsistent = 1010;
constexpr std::uint32_t ResultNotSupported = 1011;

// Timing.
constexpr std::uint32_t DefaultPollPauseMs = 100;
constexpr int ConnectTimeoutMs = 10000;
constexpr int KeepAliveTimeMs = 5000;
constexpr int KeepAliveIntervalMs = 1000;
constexpr int ReconnectWaitMs = 5000;
constexpr int LoopSleepMs = 10;
constexpr int SweepIntervalMs = 100;
constexpr int ResponseWaitPassMs = 100;
constexpr int DefaultResponseTimeoutMs = 5000;

constexpr int DeviceTableSize = 1000;

// Remote-action bits of a collector.
constexpr std::uint8_t RemoteFinishBit = 0x01;
constexpr std::uint8_t RemoteRequestBit = 0x02;

namespace text {
constexpr const char* Connecting = "Connecting...";
constexpr const char* UrlFormat = "%s (port %u)";
constexpr const char* UrlWithUpdatePortFormat = "%s (port %u/%s)";
constexpr const char* UnknownPort = "Unknown";
constexpr const char* NotActive = "Not active";
constexpr const char* InvalidHandle = "Error: Invalid handle";
constexpr const char* UnknownError = "Unknown error";
} // namespace text

} // namespace monitor
