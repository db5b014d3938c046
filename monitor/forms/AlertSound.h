#pragma once
// The alert of the traffic light: an event sound played by the desktop's event-sound service
// (libcanberra, loaded when first needed, so the program runs without it). The sound theme picks the
// sound for the event id "dialog-warning".
#include <string>

namespace monitor::forms {

inline constexpr const char* SoundServiceLibrary = "libcanberra.so.0";
inline constexpr const char* AlertEventId = "dialog-warning";
inline constexpr const char* AlertEventDescription = "Ferrovane: traffic light turned orange or red";

class AlertSound {
public:
    explicit AlertSound(std::string library = SoundServiceLibrary);
    ~AlertSound();
    AlertSound(const AlertSound&) = delete;
    AlertSound& operator=(const AlertSound&) = delete;

    // Asks the service to play the alert; false when the library cannot be loaded or the service
    // refuses (no sound server, no sound for the event), so the caller can sound the bell instead.
    bool Play();

private:
    bool Load();

    std::string library_;
    bool tried_ = false;
    void* handle_ = nullptr;
    void* context_ = nullptr;
    int (*play_)(void*, unsigned, ...) = nullptr;
    int (*destroy_)(void*) = nullptr;
};

} // namespace monitor::forms
