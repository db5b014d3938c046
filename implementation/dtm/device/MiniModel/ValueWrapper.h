#pragma once
// Binds one parameter's value to its place (offset) in the byte buffers of a CVirtualMemory.
#include "platform/com/BstrT.h"

#include <cstdint>

class CBinaryData;
class CVirtualMemory;

class CValueWrapper {
public:
    CValueWrapper(std::uint32_t id, CVirtualMemory* memory);
    CValueWrapper(const CValueWrapper&) = delete;
    CValueWrapper& operator=(const CValueWrapper&) = delete;
    virtual ~CValueWrapper() = default;

    // The value's bytes in the working buffer (the committed one while no edit is open).
    virtual void GetWorkingBytes(CBinaryData& out) const;
    virtual void GetCommittedBytes(CBinaryData& out) const;
    // Writes the value's bytes into the working and the committed buffer, so that the value counts
    // as unchanged afterwards. invalid_argument when `bytes` holds fewer than GetSize bytes.
    virtual void SetBytes(const CBinaryData& bytes);
    // Same size and equal committed bytes.
    virtual bool IsEqualTo(const CValueWrapper& other) const;
    // The working value equals the committed one (always while no edit is open).
    virtual bool IsUnchanged() const;
    // The committed bytes equal the bytes at the same offset of `buffer`.
    virtual bool CommittedEquals(const CBinaryData& buffer) const;

    virtual std::uint32_t GetValue(bool fromWorking) const = 0;
    virtual std::uint32_t GetUnsignedValue(bool fromWorking) const = 0;
    virtual double GetValueAsDouble(bool fromWorking) const = 0;
    virtual void GetValueText(_bstr_t& out, bool fromWorking) const = 0;
    virtual void SetSignedValue(std::int32_t value) = 0;
    virtual void SetValue(std::uint32_t value) = 0;
    virtual void SetValueFromText(const _bstr_t& text) = 0;
    virtual std::uint32_t GetSize() const = 0;

    std::uint32_t GetOffset() const { return offset; }
    std::uint32_t GetId() const { return id; }

protected:
    void ReadBytes(CBinaryData& out, bool fromWorking) const;

    std::uint32_t offset = 0;
    std::uint32_t id = 0;
    CVirtualMemory* memory = nullptr;
};
