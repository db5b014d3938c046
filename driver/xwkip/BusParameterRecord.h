#pragma once
// The bus-parameter record of the PROFIBUS master: 19 bytes in the request that sets them
// (XWKIP_FDL_CMD_BUSPRM_SET), the first 17 in the answer of bus-parameter detection
// (XWKIP_FDL_CMD_AUTOBUSPRM). Little-endian.
//
//   0 master address   1 baud-rate index   2 u16 TSlot   4 MinTsdr   5 u16 MaxTsdr   7 u16 TSet
//   9 TQuiet   10 GapFactor   11 MaxRetry   12 u32 Ttr   16 HSA   17 u16 always 1 (request only)
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace xwkip {

// Baud rates in bit/s by their index in the record.
inline constexpr std::array<std::uint32_t, 10> kBaudRates {
    9600, 19200, 45454, 93750, 187500, 500000, 1500000, 3000000, 6000000, 12000000};

std::optional<std::uint8_t> BaudRateIndex(std::uint32_t bitsPerSecond);
std::optional<std::uint32_t> BaudRateOfIndex(std::uint8_t index);

struct BusParameterRecord {
    static constexpr std::size_t kRequestSize = 19;
    static constexpr std::size_t kAnswerSize = 17;

    std::uint8_t masterAddress = 0;
    std::uint8_t baudRateIndex = 0;
    std::uint16_t tSlot = 0;
    std::uint8_t minTsdr = 0;
    std::uint16_t maxTsdr = 0;
    std::uint16_t tSet = 0;
    std::uint8_t tQuiet = 0;
    std::uint8_t gapFactor = 0;
    std::uint8_t maxRetry = 0;
    std::uint32_t ttr = 0;
    std::uint8_t hsa = 0;

    std::array<std::uint8_t, kRequestSize> encode() const;
    // From an answer payload; nullopt when it holds fewer than 17 bytes.
    static std::optional<BusParameterRecord> decode(std::span<const std::uint8_t> payload);
};

} // namespace xwkip
