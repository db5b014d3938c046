#pragma once
// The command layer of M25P serial flash chips on a module, reached through the head station: the
// layer's state (interface, flash object index, slot) lives in the object.
#include "moduleupdater/core/FlashCommands.h"
#include "moduleupdater/core/FlashTarget.h"
#include "moduleupdater/core/LogSink.h"
#include "platform/win32/Clock.h"

#include <cstddef>
#include <cstdint>

namespace moduleupdater {

class M25PLayer : public FlashTarget {
public:
    explicit M25PLayer(LogSink& log, win32::Clock& clock = win32::Clock::system());

    int DeInit();
    // command: one of the kM25P* codes; reply receives the bytes clocked in after the command and
    // address of a reading command.
    int Command(std::uint8_t command, std::uint32_t address, std::uint8_t* reply, const std::uint8_t* data,
        std::size_t length, unsigned acknowledgements);
    int DisWp();
    // The chip size in bytes, or a failure.
    int ReadId();
    int ReadStatus();
    int SectorErase(unsigned sector);
    int ProgPage(std::uint32_t address, const std::uint8_t* data, std::size_t length);

private:
    LogSink& log_;
    win32::Clock& clock_;
};

} // namespace moduleupdater
