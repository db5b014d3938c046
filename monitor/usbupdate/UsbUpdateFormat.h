#pragma once
// The monitor's USB update of one head station in firmware-update mode: states, errors, their texts
// and the timing of the service thread. The records themselves are hid/download's.
#include <chrono>

namespace monitor::usbupdate {

enum State : int {
    StateNoDevice = 0,
    StateTooManyDevices = 1,
    StateReady = 2,
    StateConnecting = 3,
    StateUploadingApplication = 4,
    StateUploadingPackage = 5,
    StateApplying = 6,
    StateFinished = 7,
    StateCancelled = 8,
    StateError = 9,
};

enum Error : int {
    ErrorNone = 0,
    ErrorCancelled = 1,
    ErrorPackage = 2,
    ErrorNoDevices = 3,
    ErrorTooManyDevices = 4,
    ErrorOpen = 5,
    ErrorUploadApplication = 6,
    ErrorUploadPackage = 7,
    ErrorApply = 8,
};

using std::chrono::milliseconds;
// How often the attached head stations are counted while the service waits.
inline constexpr milliseconds CountInterval {100};
// After a finished download the head station restarts; the service waits before counting again.
inline constexpr milliseconds AfterFinishPause {1000};
// After a failed download the error stays shown this long before the counting replaces it.
inline constexpr milliseconds AfterErrorPause {3000};

namespace text {
inline constexpr const char* NoDevice = "No Head Station found, or not in firmware update mode";
inline constexpr const char* TooManyDevices = "%u Head Stations found. Please connect only one";
inline constexpr const char* Ready = "Head Station found and in firmware update mode";
inline constexpr const char* Connecting = "Connecting to Head Station...";
inline constexpr const char* UploadingApplication = "Uploading application...(%u%%)";
inline constexpr const char* UploadingPackage = "Uploading package...(%u%%)";
inline constexpr const char* Applying = "Applying USB update...";
inline constexpr const char* Finished = "Finished successfully";
inline constexpr const char* Cancelled = "Cancelled by user";
inline constexpr const char* UnknownState = "Error: Unknown state %d";

inline constexpr const char* NoError = "No error";
inline constexpr const char* CancelledError = "Cancelled";
inline constexpr const char* PackageError = "Error in package: %s";
inline constexpr const char* NoDevicesError = "Error: No devices connected";
inline constexpr const char* TooManyDevicesError = "Error: Too many devices connected";
inline constexpr const char* OpenError = "Error: Unable to open data connection to Head Station";
inline constexpr const char* UploadApplicationError = "Error: Uploading the application failed";
inline constexpr const char* UploadPackageError = "Error: Uploading the package failed";
inline constexpr const char* ApplyError = "Error: Applying the update failed";
inline constexpr const char* UnknownError = "Error: unknown error %u";
} // namespace text

} // namespace monitor::usbupdate
