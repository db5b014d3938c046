#include "implementation/dtmbaselibrary/Repository.h"

#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "platform/com/ComError.h"

#include <stdexcept>

namespace {
// The least an item takes on the stream: an empty key (u32) and a VARTYPE (u16).
constexpr std::uint64_t kSmallestItem = 6;
} // namespace

void CRepository::SetItem(const _bstr_t& key, const VARIANT& value)
{
    _variant_t copy;
    const HRESULT result = VariantCopy(&copy, &value);
    if (FAILED(result))
        _com_issue_error(result);
    items_.insert_or_assign(key, std::move(copy));
    dirty_ = true;
}

_variant_t CRepository::GetItem(const _bstr_t& key) const
{
    const auto found = items_.find(key);
    if (found == items_.end())
        throw std::runtime_error("CRepository: Item not found");
    return found->second;
}

void CRepository::WriteToStream(CStreamWrapper& stream) const
{
    stream.WriteDWORD(static_cast<std::uint32_t>(items_.size()));
    for (const auto& [key, value] : items_) {
        stream.WriteString(key);
        stream.WriteVariant(value);
    }
}

void CRepository::ReadFromStream(CStreamWrapper& stream)
{
    const std::uint32_t count = stream.ReadDWORD();
    // A count the rest of the stream cannot hold is damage, not a reason to loop.
    if (count > stream.GetBytesLeft() / kSmallestItem)
        throw CBaseException(DTM_LOCATION("CRepository::ReadFromStream"), FrameworkError::StreamError,
                             CConversions::to_string(static_cast<long>(STG_E_READFAULT)));
    for (std::uint32_t i = 0; i < count; ++i) {
        const _bstr_t key = stream.ReadString();
        _variant_t value;
        stream.ReadVariant(&value);
        SetItem(key, value);
    }
    dirty_ = false;
}
