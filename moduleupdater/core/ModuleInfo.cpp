/*
 * Turns the raw bytes a module sends about itself into a ModuleInfo and reads secondary-processor
 * versions back out of that record. DecodeModuleInfo judges a payload by its length and type byte
 * before it writes any field. The version functions work on SecProcData, a block the decoder does
 * not fill, and bound their indexing by the length the module sent.
 */
#include "moduleupdater/core/ModuleInfo.h"

#include "moduleupdater/core/DivuzezaProtocol.h"
#include "platform/win32/ByteReader.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace moduleupdater {

std::size_t SecProcCount(const ModuleInfo& info)
{
    const std::size_t received = std::min<std::size_t>(info.SecProcDataLength, info.SecProcData.size());
    if (received <= kSecProcVersionsOffset)
        return 0;
    // Only whole triples count: 7 bytes behind the offset hold 2 versions, so a count byte of 5
    // still yields 2.
    const std::size_t fitting = (received - kSecProcVersionsOffset) / 3;
    return std::min<std::size_t>(info.SecProcData[kSecProcCountOffset], fitting);
}

SecProcVersion SecProcVersionOf(const ModuleInfo& info, std::size_t processor)
{
    // An index out of range yields 0.0.0, which looks the same as a stored version of zeros.
    if (processor >= SecProcCount(info))
        return {};
    const std::size_t at = kSecProcVersionsOffset + 3 * processor;
    return {info.SecProcData[at], info.SecProcData[at + 1], info.SecProcData[at + 2]};
}

namespace {

void CopyName(std::span<const std::uint8_t> payload, std::size_t offset, char (&name)[64])
{
    const std::string text = win32::readFixedText(payload, offset, kModInfNameBytes);
    // One byte is kept for the terminator, so at most 63 characters are copied.
    const std::size_t length = std::min(text.size(), sizeof(name) - 1);
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
}

} // namespace

ModuleInfoReply DecodeModuleInfo(std::span<const std::uint8_t> payload, ModuleInfo& info)
{
    ModuleInfoReply reply;
    // Passing this check is what lets the reads below dereference their results untested.
    if (payload.size() < kModuleInfoBytes)
        return reply;
    reply.RawType = *win32::readU8(payload, kModInfType);
    // An empty slot leaves info as it was, so old contents stay until the caller clears them.
    if (reply.RawType == kInfoTypeEmpty) {
        reply.Type = ModuleInfoType::Empty;
        return reply;
    }
    if (reply.RawType != kInfoTypeModule)
        return reply;
    reply.Type = ModuleInfoType::Module;
    info.VendorId = *win32::readU16le(payload, kModInfVendorId);
    info.ModuleId = *win32::readU16le(payload, kModInfModuleId);
    info.Revision = *win32::readU16le(payload, kModInfRevision);
    info.Serial = *win32::readU32le(payload, kModInfSerial);
    CopyName(payload, kModInfVendorName, info.VendorName);
    CopyName(payload, kModInfProductName, info.ProductName);
    return reply;
}

bool HasNoSecProcInfo(std::uint16_t vendorId, std::uint16_t moduleId)
{
    return std::find(kModulesWithoutSecProc.begin(), kModulesWithoutSecProc.end(), std::make_pair(vendorId, moduleId))
        != kModulesWithoutSecProc.end();
}

} // namespace moduleupdater
