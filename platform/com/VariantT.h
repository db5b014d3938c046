#pragma once
// `_variant_t`: a VARIANT that owns its value. Conversions to a C++ type go through
// VariantChangeType and throw _com_error when the value has no such form.
#include "platform/com/BstrT.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

class _variant_t : public VARIANT {
public:
    _variant_t() noexcept;
    _variant_t(const VARIANT& source);
    _variant_t(const _variant_t& source);
    _variant_t(_variant_t&& source) noexcept;
    // Takes over the value (copy false) or copies it.
    _variant_t(VARIANT& source, bool copy);
    _variant_t(bool value);
    _variant_t(char value);                 // VT_I1
    _variant_t(unsigned char value);        // VT_UI1
    _variant_t(short value, VARTYPE type = VT_I2);  // VT_I2 or VT_BOOL
    _variant_t(unsigned short value);       // VT_UI2
    _variant_t(int value, VARTYPE type = VT_I4);    // VT_I4, VT_INT, VT_ERROR or VT_BOOL
    _variant_t(unsigned int value, VARTYPE type = VT_UI4); // VT_UI4 or VT_UINT
    _variant_t(long value);                 // VT_I8 (64 bits here)
    _variant_t(unsigned long value);        // VT_UI8
    _variant_t(long long value);            // VT_I8
    _variant_t(unsigned long long value);   // VT_UI8
    _variant_t(float value);
    _variant_t(double value, VARTYPE type = VT_R8); // VT_R8 or VT_DATE
    _variant_t(const _bstr_t& text);
    _variant_t(const OLECHAR* text);
    _variant_t(const char* utf8);
    // Takes a reference to the object.
    _variant_t(IUnknown* object, bool addRef = true);
    _variant_t(IDispatch* object, bool addRef = true);
    ~_variant_t();

    _variant_t& operator=(const _variant_t& source);
    _variant_t& operator=(_variant_t&& source) noexcept;
    _variant_t& operator=(const VARIANT& source);

    // Throwing conversions.
    operator bool() const;
    operator BYTE() const;
    operator char() const;
    operator short() const;
    operator unsigned short() const;
    operator int() const;
    operator unsigned int() const;
    operator long() const;
    operator unsigned long() const;
    operator long long() const;
    operator unsigned long long() const;
    operator float() const;
    operator double() const;
    operator _bstr_t() const;
    // A referenced object pointer, or a COM error for values that are not objects.
    operator IUnknown*() const;
    operator IDispatch*() const;

    void Clear();
    // Converts in place (or from source into this).
    void ChangeType(VARTYPE type, const _variant_t* source = nullptr);
    void Attach(VARIANT& source);
    VARIANT Detach();
    VARIANT& GetVARIANT() noexcept { return *this; }
    VARIANT* GetAddress();

    // Same type and same value (texts by code units; objects by pointer).
    bool operator==(const VARIANT& other) const;

private:
    _variant_t converted(VARTYPE type) const;
};

// Byte arrays travel as VT_ARRAY | VT_UI1.
_variant_t makeByteArrayVariant(const std::uint8_t* data, std::size_t size);
