#pragma once
// A small keyed store of VARIANT values with a modified flag and a stream form, kept in the DTM data
// set. Keys are ordered by their UTF-16 code units (a null key and an empty key are the same).
//
// Stream form: u32 count, then per item in key order the key as text and the value as VARIANT (see
// StreamWrapper.h).
#include "implementation/dtmbaselibrary/StreamWrapper.h"
#include "platform/com/BstrT.h"
#include "platform/com/VariantT.h"

#include <map>

class IRepository {
public:
    virtual ~IRepository() = default;
    // Stores a copy; COM error with the copy's result when the value cannot be copied.
    virtual void SetItem(const _bstr_t& key, const VARIANT& value) = 0;
    // A copy of the value; std::runtime_error "CRepository: Item not found" for an absent key.
    virtual _variant_t GetItem(const _bstr_t& key) const = 0;
    virtual void WriteToStream(CStreamWrapper& stream) const = 0;
    // Adds (or replaces) the items of the stream; the others stay. A failure ends the read with
    // the items read so far kept and the repository still dirty.
    virtual void ReadFromStream(CStreamWrapper& stream) = 0;
    virtual bool IsDirty() const = 0;
    virtual void ClearDirty() = 0;
};

class CRepository : public IRepository {
public:
    void SetItem(const _bstr_t& key, const VARIANT& value) override;
    _variant_t GetItem(const _bstr_t& key) const override;
    void WriteToStream(CStreamWrapper& stream) const override;
    void ReadFromStream(CStreamWrapper& stream) override;
    bool IsDirty() const override { return dirty_; }
    void ClearDirty() override { dirty_ = false; }

private:
    std::map<_bstr_t, _variant_t> items_;
    bool dirty_ = true;
};
