/*
 * Keeps a VARIANT's value under single ownership. Constructors set the type tag together with the
 * matching union member, copies go through VariantCopy, and moves transfer the raw bits and then
 * reset the source to VT_EMPTY. That reset is what keeps two destructors from freeing the same
 * string, array or object reference. Reads as a C++ type run through converted(), which builds a
 * temporary with VariantChangeType and leaves the original untouched. Failed HRESULTs become
 * exceptions in check().
 */
#include "platform/com/VariantT.h"

#include "platform/com/Dispatch.h"

#include <cstring>
#include <utility>

namespace {
// Only failure codes throw; a success code such as S_FALSE passes silently.
void check(HRESULT hr)
{
    if (FAILED(hr))
        _com_issue_error(hr);
}
} // namespace

_variant_t::_variant_t() noexcept
{
    VariantInit(this);
}

_variant_t::_variant_t(const VARIANT& source)
{
    VariantInit(this);
    check(VariantCopy(this, &source));
}

_variant_t::_variant_t(const _variant_t& source) : _variant_t(static_cast<const VARIANT&>(source)) {}

// The bitwise copy carries any pointer across without a new allocation or AddRef, so the source
// has to be emptied or both destructors would free it.
_variant_t::_variant_t(_variant_t&& source) noexcept : VARIANT(source)
{
    VariantInit(&source);
}

// With copy false the caller's VARIANT is left VT_EMPTY, so a later VariantClear on it frees
// nothing.
_variant_t::_variant_t(VARIANT& source, bool copy)
{
    VariantInit(this);
    if (copy) {
        check(VariantCopy(this, &source));
    } else {
        static_cast<VARIANT&>(*this) = source;
        VariantInit(&source);
    }
}

_variant_t::_variant_t(bool value)
{
    VariantInit(this);
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

_variant_t::_variant_t(char value)
{
    VariantInit(this);
    vt = VT_I1;
    cVal = value;
}

_variant_t::_variant_t(unsigned char value)
{
    VariantInit(this);
    vt = VT_UI1;
    bVal = value;
}

// A type other than VT_BOOL is stored as VT_I2.
_variant_t::_variant_t(short value, VARTYPE type)
{
    VariantInit(this);
    if (type == VT_BOOL) {
        vt = VT_BOOL;
        // Any nonzero number becomes VARIANT_TRUE, so 2 is stored as -1 and not as 2.
        boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        vt = VT_I2;
        iVal = value;
    }
}

_variant_t::_variant_t(unsigned short value)
{
    VariantInit(this);
    vt = VT_UI2;
    uiVal = value;
}

_variant_t::_variant_t(int value, VARTYPE type)
{
    VariantInit(this);
    switch (type) {
    case VT_BOOL:
        vt = VT_BOOL;
        boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_ERROR:
        vt = VT_ERROR;
        scode = value;
        break;
    case VT_INT:
        vt = VT_INT;
        intVal = value;
        break;
    // Types not listed above fall back to VT_I4 without an error.
    default:
        vt = VT_I4;
        lVal = value;
        break;
    }
}

_variant_t::_variant_t(unsigned int value, VARTYPE type)
{
    VariantInit(this);
    if (type == VT_UINT) {
        vt = VT_UINT;
        uintVal = value;
    } else {
        vt = VT_UI4;
        ulVal = value;
    }
}

// Carried as 64 bits, so 5L becomes VT_I8 while plain 5 becomes VT_I4, and operator== treats the
// two as different.
_variant_t::_variant_t(long value) : _variant_t(static_cast<long long>(value)) {}

_variant_t::_variant_t(unsigned long value) : _variant_t(static_cast<unsigned long long>(value)) {}

_variant_t::_variant_t(long long value)
{
    VariantInit(this);
    vt = VT_I8;
    llVal = value;
}

_variant_t::_variant_t(unsigned long long value)
{
    VariantInit(this);
    vt = VT_UI8;
    ullVal = value;
}

_variant_t::_variant_t(float value)
{
    VariantInit(this);
    vt = VT_R4;
    fltVal = value;
}

_variant_t::_variant_t(double value, VARTYPE type)
{
    VariantInit(this);
    if (type == VT_DATE) {
        vt = VT_DATE;
        date = value;
    } else {
        vt = VT_R8;
        dblVal = value;
    }
}

_variant_t::_variant_t(const _bstr_t& text)
{
    VariantInit(this);
    vt = VT_BSTR;
    // The variant needs a string of its own here, because its destructor frees bstrVal.
    bstrVal = text.copy();
}

_variant_t::_variant_t(const OLECHAR* text) : _variant_t(_bstr_t(text)) {}

_variant_t::_variant_t(const char* utf8) : _variant_t(_bstr_t(utf8)) {}

// With addRef false the variant takes over the caller's reference, which the destructor later
// releases. A null object is kept as VT_UNKNOWN with a null pointer.
_variant_t::_variant_t(IUnknown* object, bool addRef)
{
    VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = object;
    if (object != nullptr && addRef)
        object->AddRef();
}

_variant_t::_variant_t(IDispatch* object, bool addRef)
{
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = object;
    if (object != nullptr && addRef)
        object->AddRef();
}

_variant_t::~_variant_t()
{
    VariantClear(this);
}

_variant_t& _variant_t::operator=(const _variant_t& source)
{
    check(VariantCopy(this, &source));
    return *this;
}

_variant_t& _variant_t::operator=(_variant_t&& source) noexcept
{
    // Without this test a self-move would clear the value before copying it.
    if (this != &source) {
        VariantClear(this);
        static_cast<VARIANT&>(*this) = source;
        VariantInit(&source);
    }
    return *this;
}

_variant_t& _variant_t::operator=(const VARIANT& source)
{
    check(VariantCopy(this, &source));
    return *this;
}

// Converts into a separate variant, so a failure throws and leaves this one as it was.
_variant_t _variant_t::converted(VARTYPE type) const
{
    _variant_t result;
    check(VariantChangeType(&result, this, 0, type));
    return result;
}

// Each operator below reads the union member that belongs to the type it asked for; the number is
// copied out before the temporary is destroyed.
_variant_t::operator bool() const { return converted(VT_BOOL).boolVal != VARIANT_FALSE; }
_variant_t::operator BYTE() const { return converted(VT_UI1).bVal; }
_variant_t::operator char() const { return converted(VT_I1).cVal; }
_variant_t::operator short() const { return converted(VT_I2).iVal; }
_variant_t::operator unsigned short() const { return converted(VT_UI2).uiVal; }
_variant_t::operator int() const { return converted(VT_I4).lVal; }
_variant_t::operator unsigned int() const { return converted(VT_UI4).ulVal; }
_variant_t::operator long() const { return converted(VT_I8).llVal; }
_variant_t::operator unsigned long() const { return converted(VT_UI8).ullVal; }
_variant_t::operator long long() const { return converted(VT_I8).llVal; }
_variant_t::operator unsigned long long() const { return converted(VT_UI8).ullVal; }
_variant_t::operator float() const { return converted(VT_R4).fltVal; }
_variant_t::operator double() const { return converted(VT_R8).dblVal; }

_variant_t::operator _bstr_t() const
{
    _variant_t text = converted(VT_BSTR);
    BSTR raw = text.bstrVal;
    // Emptying the temporary stops its destructor from freeing the string, which the returned
    // _bstr_t takes over without copying.
    text.bstrVal = nullptr;
    text.vt = VT_EMPTY;
    return _bstr_t(raw, false);
}

// The reference held by the temporary passes to the caller, who has to release it.
_variant_t::operator IUnknown*() const
{
    _variant_t object = converted(VT_UNKNOWN);
    IUnknown* result = object.punkVal;
    object.punkVal = nullptr;
    object.vt = VT_EMPTY;
    return result;
}

_variant_t::operator IDispatch*() const
{
    _variant_t object = converted(VT_DISPATCH);
    IDispatch* result = object.pdispVal;
    object.pdispVal = nullptr;
    object.vt = VT_EMPTY;
    return result;
}

void _variant_t::Clear()
{
    check(VariantClear(this));
}

void _variant_t::ChangeType(VARTYPE type, const _variant_t* source)
{
    // A null source means converting in place, which VariantChangeType allows.
    check(VariantChangeType(this, source == nullptr ? this : source, 0, type));
}

void _variant_t::Attach(VARIANT& source)
{
    // The old value is freed first, since the raw assignment below would overwrite its pointer and
    // leak it.
    Clear();
    static_cast<VARIANT&>(*this) = source;
    VariantInit(&source);
}

// The caller becomes the owner and has to call VariantClear on the result; this variant is left
// empty.
VARIANT _variant_t::Detach()
{
    VARIANT result = *this;
    VariantInit(this);
    return result;
}

// Drops the current value first, so a function that fills the VARIANT through this pointer does
// not overwrite something still owned. It is therefore no way to read the value.
VARIANT* _variant_t::GetAddress()
{
    Clear();
    return this;
}

bool _variant_t::operator==(const VARIANT& other) const
{
    // No conversion is tried: a VT_I4 of 5 and a VT_I8 of 5 are unequal.
    if (vt != other.vt)
        return false;
    switch (vt) {
    case VT_EMPTY: case VT_NULL: return true;
    case VT_BSTR: return com::bstrView(bstrVal) == com::bstrView(other.bstrVal);
    // Compares truth and not bits, so a stored 1 equals VARIANT_TRUE (-1).
    case VT_BOOL: return (boolVal != 0) == (other.boolVal != 0);
    case VT_I1: return cVal == other.cVal;
    case VT_UI1: return bVal == other.bVal;
    case VT_I2: return iVal == other.iVal;
    case VT_UI2: return uiVal == other.uiVal;
    // These types share the same 32 bits of the union, so one member serves for all three.
    case VT_I4: case VT_ERROR: case VT_INT: return lVal == other.lVal;
    case VT_UI4: case VT_UINT: return ulVal == other.ulVal;
    case VT_R4: return fltVal == other.fltVal;
    case VT_R8: case VT_DATE: return dblVal == other.dblVal;
    case VT_I8: case VT_UI8: case VT_CY: return llVal == other.llVal;
    case VT_UNKNOWN: case VT_DISPATCH: return punkVal == other.punkVal;
    default:
        // Byte arrays are the only arrays compared by content; two null arrays are equal, a null
        // and an empty one are not.
        if (vt == (VT_ARRAY | VT_UI1)) {
            if (parray == nullptr || other.parray == nullptr)
                return parray == other.parray;
            // The count comes first, so memcmp never reads past the shorter array. Elements are
            // one byte, which makes the count the length too; lower bounds are ignored.
            return parray->rgsabound[0].cElements == other.parray->rgsabound[0].cElements &&
                   std::memcmp(parray->pvData, other.parray->pvData, parray->rgsabound[0].cElements) == 0;
        }
        return false;
    }
}

_variant_t makeByteArrayVariant(const std::uint8_t* data, std::size_t size)
{
    // The element count is a 32-bit ULONG; a size of 0x100000000 would be cut to 0 by the cast
    // below.
    if (size > 0xFFFFFFFFu)
        _com_issue_error(E_INVALIDARG);
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
    if (array == nullptr)
        _com_issue_error(E_OUTOFMEMORY);
    // An empty input may come with a null pointer, which memcpy must not be given.
    if (size > 0)
        std::memcpy(array->pvData, data, size);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = array;
    // Passing false hands the array over instead of duplicating it.
    return _variant_t(value, false);
}
