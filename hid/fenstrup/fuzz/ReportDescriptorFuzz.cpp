// A device's report descriptor is outside input: any bytes must give lengths or a refusal.
#include "hid/fenstrup/ReportDescriptor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)fenstrup::parseReportDescriptor({data, size});
    return 0;
}
