/*
 * Reads and writes one unsigned 32-bit number at a fixed offset of the memory's buffers. The text
 * and signed setters check their input and end in SetValue, the one place here that changes an
 * existing value.
 */
#include "implementation/dtm/device/MiniModel/UInt32ValueWrapper.h"

#include "implementation/dtm/device/MiniModel/MiniModelTexts.h"
#include "implementation/dtm/device/MiniModel/VirtualMemory.h"
#include "implementation/dtmbaselibrary/Conversions.h"

#include <stdexcept>

CUInt32ValueWrapper::CUInt32ValueWrapper(std::uint32_t valueId, CVirtualMemory* valueMemory)
    : CValueWrapper(valueId, valueMemory)
{
    // Starting from an empty buffer, the first such value gets offset 0 and the second offset 4.
    // An edit that is already open does not receive the appended bytes, so construct wrappers
    // before BeginEdit.
    offset = memory->GetBuffer(false).AppendUInt32(0);
}

std::uint32_t CUInt32ValueWrapper::GetValue(bool fromWorking) const
{
    return memory->GetBuffer(fromWorking).ReadUInt32(offset);
}

std::uint32_t CUInt32ValueWrapper::GetUnsignedValue(bool fromWorking) const
{
    return GetValue(fromWorking);
}

double CUInt32ValueWrapper::GetValueAsDouble(bool fromWorking) const
{
    // A double holds each 32-bit unsigned number exactly, so nothing is rounded.
    return static_cast<double>(GetUnsignedValue(fromWorking));
}

void CUInt32ValueWrapper::GetValueText(_bstr_t& out, bool fromWorking) const
{
    out = CConversions::to_string(static_cast<unsigned int>(GetValue(fromWorking)));
}

void CUInt32ValueWrapper::SetSignedValue(std::int32_t value)
{
    // Without this test the cast would turn -1 into 4294967295.
    if (value < 0)
        throw std::invalid_argument(minimodel::kSignedValueNotAccepted);
    SetValue(static_cast<std::uint32_t>(value));
}

void CUInt32ValueWrapper::SetValue(std::uint32_t value)
{
    if (value != GetValue(true))
        memory->GetBuffer(true).WriteUInt32(value, offset);
}

void CUInt32ValueWrapper::SetValueFromText(const _bstr_t& text)
{
    // The conversion finishes before SetValue runs, so a text that fails leaves the buffer
    // untouched.
    SetValue(CConversions::to_unsigned_int(text, 10));
}

std::uint32_t CUInt32ValueWrapper::GetSize() const
{
    return minimodel::kUInt32Size;
}
