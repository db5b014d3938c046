#pragma once
// `_bstr_t`: a shared, reference-counted UTF-16 text over a BSTR. Copies share one BSTR; a change
// (+=, GetAddress, Attach) gives the changed object a BSTR of its own. A null text and an empty text
// are the same value; texts compare by their UTF-16 code units, the shorter first when one is a
// prefix of the other. The BSTR handed to callees stays null for a text that holds no string at all.
#include "platform/com/Bstr.h"

#include <atomic>
#include <compare>
#include <functional>
#include <string>
#include <string_view>

class _bstr_t {
public:
    _bstr_t() noexcept = default;
    _bstr_t(const _bstr_t& other) noexcept;
    _bstr_t(_bstr_t&& other) noexcept;
    // UTF-8 text (narrow texts of the system are UTF-8).
    _bstr_t(const char* utf8);
    _bstr_t(const OLECHAR* text);
    _bstr_t(std::u16string_view text);
    // Takes a copy of the BSTR, or (copy false) takes it over.
    _bstr_t(BSTR text, bool copy);
    ~_bstr_t();

    static _bstr_t fromUtf8(std::string_view text);

    _bstr_t& operator=(const _bstr_t& other) noexcept;
    _bstr_t& operator=(_bstr_t&& other) noexcept;
    _bstr_t& operator=(const char* utf8);
    _bstr_t& operator=(const OLECHAR* text);

    _bstr_t& operator+=(const _bstr_t& other);
    friend _bstr_t operator+(const _bstr_t& a, const _bstr_t& b);
    friend _bstr_t operator+(const OLECHAR* a, const _bstr_t& b);
    friend _bstr_t operator+(const _bstr_t& a, const OLECHAR* b);
    friend _bstr_t operator+(const char* a, const _bstr_t& b);
    friend _bstr_t operator+(const _bstr_t& a, const char* b);

    // The BSTR, or null when the text holds no string.
    operator const OLECHAR*() const noexcept { return raw(); }
    operator OLECHAR*() const noexcept { return raw(); }
    bool operator!() const noexcept { return length() == 0; }

    unsigned int length() const noexcept;
    std::u16string_view view() const noexcept;
    std::u16string str() const { return std::u16string(view()); }
    std::string toUtf8() const;

    // A new BSTR owned by the caller (copy true), or the shared one (copy false).
    BSTR copy(bool copy = true) const;
    // The wrapper's BSTR slot.
    BSTR& GetBSTR();
    // For out parameters: empties the wrapper and gives a slot of its own for the callee to fill.
    BSTR* GetAddress();
    void Attach(BSTR text);
    BSTR Detach();
    void Assign(BSTR text);

    friend bool operator==(const _bstr_t& a, const _bstr_t& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const _bstr_t& a, const OLECHAR* b) noexcept { return a.view() == viewOf(b); }
    friend bool operator==(const _bstr_t& a, const char* b) { return a == _bstr_t(b); }
    friend std::strong_ordering operator<=>(const _bstr_t& a, const _bstr_t& b) noexcept
    {
        return a.view().compare(b.view()) <=> 0;
    }
    friend std::strong_ordering operator<=>(const _bstr_t& a, const OLECHAR* b) noexcept
    {
        return a.view().compare(viewOf(b)) <=> 0;
    }

private:
    struct Data {
        std::atomic<long> refs{1};
        BSTR text = nullptr;
    };

    static std::u16string_view viewOf(const OLECHAR* text) noexcept
    {
        return text == nullptr ? std::u16string_view() : std::u16string_view(text);
    }
    OLECHAR* raw() const noexcept { return data_ == nullptr ? nullptr : data_->text; }
    void release() noexcept;
    // Makes data_ a Data of this wrapper alone (created when absent).
    void makeUnique();
    static Data* adopt(BSTR text);

    Data* data_ = nullptr;
};

template <>
struct std::hash<_bstr_t> {
    std::size_t operator()(const _bstr_t& text) const noexcept { return std::hash<std::u16string_view>()(text.view()); }
};
