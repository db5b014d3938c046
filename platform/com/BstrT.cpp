/*
 * Shares one BSTR among wrappers through a counted Data block; the last release frees both. A null
 * data_ stands for no text, and adopt creates each Data. GetBSTR, GetAddress and Detach first make
 * sure this wrapper has a Data of its own, so replacing the text there leaves other wrappers
 * unchanged.
 */
#include "platform/com/BstrT.h"

#include <new>
#include <utility>

// Owns text from the moment of the call: if no Data can be allocated, the BSTR is freed before the
// throw, so callers have nothing to clean up.
_bstr_t::Data* _bstr_t::adopt(BSTR text)
{
    auto* data = new (std::nothrow) Data;
    if (data == nullptr) {
        SysFreeString(text);
        throw std::bad_alloc();
    }
    data->text = text;
    return data;
}

_bstr_t::_bstr_t(const _bstr_t& other) noexcept : data_(other.data_)
{
    // Relaxed order is enough because other already holds a reference, so the count cannot reach
    // zero here.
    if (data_ != nullptr)
        data_->refs.fetch_add(1, std::memory_order_relaxed);
}

_bstr_t::_bstr_t(_bstr_t&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}

_bstr_t::_bstr_t(const char* utf8)
{
    if (utf8 != nullptr)
        data_ = adopt(com::allocBstr(com::utf8ToUtf16(utf8)));
}

_bstr_t::_bstr_t(const OLECHAR* text)
{
    if (text != nullptr)
        data_ = adopt(SysAllocString(text));
}

_bstr_t::_bstr_t(std::u16string_view text) : data_(adopt(com::allocBstr(text))) {}

_bstr_t::_bstr_t(BSTR text, bool copy)
{
    // Copying through the view uses the stored length, so zeros inside the text survive.
    if (text != nullptr)
        data_ = adopt(copy ? com::allocBstr(com::bstrView(text)) : text);
}

_bstr_t::~_bstr_t()
{
    release();
}

_bstr_t _bstr_t::fromUtf8(std::string_view text)
{
    return _bstr_t(std::u16string_view(com::utf8ToUtf16(text)));
}

void _bstr_t::release() noexcept
{
    if (Data* data = std::exchange(data_, nullptr)) {
        // Acquire-release order makes the other owners' earlier use of the text happen before the
        // last one frees it.
        if (data->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            SysFreeString(data->text);
            delete data;
        }
    }
}

_bstr_t& _bstr_t::operator=(const _bstr_t& other) noexcept
{
    if (this != &other) {
        // After the swap, copy holds the old Data and drops that reference when it goes out of
        // scope.
        _bstr_t copy(other);
        std::swap(data_, copy.data_);
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(_bstr_t&& other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(const char* utf8)
{
    return *this = _bstr_t(utf8);
}

_bstr_t& _bstr_t::operator=(const OLECHAR* text)
{
    return *this = _bstr_t(text);
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& other)
{
    // Joining in a separate string keeps both sources intact while they are read, so appending a
    // text to itself works.
    std::u16string joined(view());
    joined += other.view();
    return *this = _bstr_t(std::u16string_view(joined));
}

_bstr_t operator+(const _bstr_t& a, const _bstr_t& b)
{
    _bstr_t result(a);
    result += b;
    return result;
}

_bstr_t operator+(const OLECHAR* a, const _bstr_t& b)
{
    return _bstr_t(a) + b;
}

_bstr_t operator+(const _bstr_t& a, const OLECHAR* b)
{
    return a + _bstr_t(b);
}

_bstr_t operator+(const char* a, const _bstr_t& b)
{
    return _bstr_t(a) + b;
}

_bstr_t operator+(const _bstr_t& a, const char* b)
{
    return a + _bstr_t(b);
}

unsigned int _bstr_t::length() const noexcept
{
    return SysStringLen(raw());
}

std::u16string_view _bstr_t::view() const noexcept
{
    return com::bstrView(raw());
}

std::string _bstr_t::toUtf8() const
{
    return com::utf16ToUtf8(view());
}

BSTR _bstr_t::copy(bool copy) const
{
    if (!copy)
        return raw();
    if (raw() == nullptr)
        return nullptr;
    BSTR result = com::allocBstr(view());
    if (result == nullptr)
        throw std::bad_alloc();
    return result;
}

void _bstr_t::makeUnique()
{
    if (data_ == nullptr) {
        data_ = adopt(nullptr);
    } else if (data_->refs.load(std::memory_order_acquire) != 1) {
        // The copy is made before release, while this wrapper's reference still keeps the shared
        // text alive; if adopt throws, data_ is unchanged.
        Data* own = adopt(data_->text == nullptr ? nullptr : com::allocBstr(view()));
        release();
        data_ = own;
    }
}

BSTR& _bstr_t::GetBSTR()
{
    makeUnique();
    return data_->text;
}

BSTR* _bstr_t::GetAddress()
{
    release();
    data_ = adopt(nullptr);
    return &data_->text;
}

void _bstr_t::Attach(BSTR text)
{
    release();
    if (text != nullptr)
        data_ = adopt(text);
}

BSTR _bstr_t::Detach()
{
    if (data_ == nullptr)
        return nullptr;
    // With three sharers, the other two keep the old text and the caller gets a separate copy.
    // Clearing the slot next makes release delete only the Data, not the string being returned.
    makeUnique();
    BSTR text = std::exchange(data_->text, nullptr);
    release();
    return text;
}

void _bstr_t::Assign(BSTR text)
{
    *this = _bstr_t(text, true);
}
