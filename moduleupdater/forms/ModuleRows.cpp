/*
 * Turns the raw data of a head station and its modules into what the main form decides on and
 * shows. The functions keep no state, so they can be called in any order.
 */
#include "moduleupdater/forms/ModuleRows.h"

#include "moduleupdater/core/LogSink.h"
#include "moduleupdater/forms/UpdaterFormTexts.h"

#include <cstring>

namespace moduleupdater {

// Either number is enough: 3.0 and 1.300 need the login, 2.100 does not.
bool NeedsLogin(unsigned major, unsigned minor)
{
    const unsigned loginMinor = texts::LoginMinor;
    return major >= 3 || minor >= loginMinor;
}

ModuleRow MakeModuleRow(int slot, const ModuleInfo& info)
{
    ModuleRow row;
    row.Cells[0] = std::to_string(slot + 1);
    // The name may fill its array without a closing zero, so the length is bounded by the array
    // size.
    const std::size_t vendorLength = strnlen(info.VendorName, sizeof info.VendorName);
    if (vendorLength == 0) {
        row.Cells[2] = std::string(texts::EmptySlot);
        return row;
    }
    row.Found = true;
    row.Cells[1].assign(info.VendorName, vendorLength);
    row.Cells[2].assign(info.ProductName, strnlen(info.ProductName, sizeof info.ProductName));
    // The high byte comes first: a revision of 0x0102 is shown with the numbers 1 and 2.
    row.Cells[3] = Formatted(texts::HardwareVersion, static_cast<unsigned>(info.Revision >> 8), static_cast<unsigned>(info.Revision & 0xFF));
    row.Cells[4] = Formatted(texts::SerialNumber, static_cast<int>(info.Serial));
    const std::size_t processors = SecProcCount(info);
    for (std::size_t p = 0; p < processors; ++p) {
        const SecProcVersion version = SecProcVersionOf(info, p);
        // The separator goes in front of every version but the first, so none trails at the end.
        if (p > 0)
            row.Cells[5] += texts::VersionJoin;
        row.Cells[5] += Formatted(texts::FirmwareVersion, version.Major, version.Minor, version.Patch);
    }
    return row;
}

bool IsUpdatable(const ModuleInfo& info)
{
    return info.SecProcData[0] != 0;
}

} // namespace moduleupdater
