#pragma once
// The environment settings that choose the devices behind the HID_* functions.
namespace fenstrup {

// "hidraw" (the default): the machine's HID devices. "simulated": head stations in update mode,
// simulated in the process, for demonstrations and tests without hardware.
inline constexpr const char* kBackendSetting = "ZANDROLIX_HID_BACKEND";
inline constexpr const char* kBackendHidraw = "hidraw";
inline constexpr const char* kBackendSimulated = "simulated";
// How many simulated head stations are attached (default 1).
inline constexpr const char* kSimulatedDevicesSetting = "ZANDROLIX_HID_SIM_DEVICES";
// A folder where each simulated head station leaves what it received ("application.bin",
// "filepackage.bin") once it is told to start.
inline constexpr const char* kSimulatedReceivedSetting = "ZANDROLIX_HID_SIM_RECEIVED";

} // namespace fenstrup
