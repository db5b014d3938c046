/*
 * Implements one-dimensional safe arrays, the life cycle of VARIANT values, the conversion between
 * calendar parts and DATE, and the coercion of a VARIANT from one type to another. VariantClear
 * and VariantCopy build on the array functions, and VariantChangeType builds on both. A coercion
 * first reduces the source to a Plain value, which convert then turns into the wanted type through
 * the number, date and text helpers. Results are built in a local VARIANT and moved into the
 * target only after its old content has been cleared, so a failed call leaves the target as it
 * was.
 */
#include "platform/com/Variant.h"

#include "platform/com/Dispatch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

// ---------------------------------------------------------------------------------------------
// SAFEARRAY (one dimension)

namespace {

// Gives the bytes per element, and 0 for a type that cannot be an array element here;
// SafeArrayCreateVector takes 0 as a refusal. The listed types own nothing, which lets
// SafeArrayCopy and SafeArrayDestroy treat the data as plain bytes.
std::size_t elementSize(VARTYPE type)
{
    switch (type) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_DATE: case VT_CY: return 8;
    default: return 0;
    }
}

} // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count)
{
    // Arrays of texts, objects or VARIANTs would need element ownership; nothing here uses them.
    const std::size_t size = elementSize(type);
    // The zero test must come first because it guards the division. The second test keeps count *
    // size within a ULONG.
    if (size == 0 || count > std::numeric_limits<ULONG>::max() / size)
        return nullptr;
    // Zeroed memory also sets cLocks to 0, so a new array starts unlocked.
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (array == nullptr)
        return nullptr;
    // An empty array still gets room for one element, so a null pvData can only mean that the
    // allocation failed.
    array->pvData = std::calloc(count == 0 ? 1 : count, size);
    if (array->pvData == nullptr) {
        std::free(array);
        return nullptr;
    }
    array->cDims = 1;
    array->cbElements = static_cast<ULONG>(size);
    array->rgsabound[0] = {count, lowerBound};
    array->vt = type;
    return array;
}

// Destroying null succeeds. An array with open accesses is refused and left intact, since freeing
// it would leave the pointers given out by SafeArrayAccessData dangling.
HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (array == nullptr)
        return S_OK;
    if (array->cLocks != 0)
        return DISP_E_ARRAYISLOCKED;
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}

// Builds the copy through SafeArrayCreateVector, so it starts unlocked even when the source is
// locked. A null source yields a null target and S_OK.
HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** target)
{
    if (target == nullptr)
        return E_POINTER;
    *target = nullptr;
    if (source == nullptr)
        return S_OK;
    SAFEARRAY* copy = SafeArrayCreateVector(source->vt, source->rgsabound[0].lLbound, source->rgsabound[0].cElements);
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    // A byte copy is enough because the supported element types hold no pointers or references of
    // their own.
    std::memcpy(copy->pvData, source->pvData, std::size_t(source->cbElements) * source->rgsabound[0].cElements);
    *target = copy;
    return S_OK;
}

// Each successful call adds a lock that one SafeArrayUnaccessData call must take back; until then
// SafeArrayDestroy, and so VariantClear, refuses the array.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (array == nullptr || data == nullptr)
        return E_INVALIDARG;
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array)
{
    if (array == nullptr)
        return E_INVALIDARG;
    // An unmatched call is refused here, as the decrement below would otherwise take the lock
    // count past zero.
    if (array->cLocks == 0)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    // Dimensions are numbered from 1, and these arrays have just the one.
    if (dimension != 1)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

// The upper bound is the last valid index, not one past it: lower bound 0 with 5 elements gives 4.
// An empty array gives the lower bound minus 1. The sum is formed in 64 bits so that adding the
// count cannot overflow on the way.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    if (dimension != 1)
        return DISP_E_BADINDEX;
    *bound = static_cast<LONG>(array->rgsabound[0].lLbound + static_cast<LONGLONG>(array->rgsabound[0].cElements) - 1);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array)
{
    return array == nullptr ? 0 : array->cDims;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array)
{
    return array == nullptr ? 0 : array->cbElements;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type)
{
    if (array == nullptr || type == nullptr)
        return E_INVALIDARG;
    *type = array->vt;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// VARIANT life cycle

void VariantInit(VARIANT* value)
{
    if (value == nullptr)
        return;
    std::memset(value, 0, sizeof(VARIANT));
    value->vt = VT_EMPTY;
}

// Releases what the value owns and resets it to VT_EMPTY. A VT_BYREF value points at storage owned
// elsewhere, so it is merely forgotten. If an array is locked, the error is returned before the
// reset and the value stays usable.
HRESULT VariantClear(VARIANT* value)
{
    if (value == nullptr)
        return E_INVALIDARG;
    if ((value->vt & VT_BYREF) == 0) {
        if ((value->vt & VT_ARRAY) != 0) {
            const HRESULT hr = SafeArrayDestroy(value->parray);
            if (FAILED(hr))
                return hr;
        } else if (value->vt == VT_BSTR) {
            SysFreeString(value->bstrVal);
        } else if (value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) {
            // punkVal also serves VT_DISPATCH: the pointer shares the same storage, and Release is
            // reached through the common IUnknown base.
            if (value->punkVal != nullptr)
                value->punkVal->Release();
        }
    }
    VariantInit(value);
    return S_OK;
}

// Makes an independent copy first and clears the target afterwards, so running out of memory or
// meeting a locked array in the target does not lose the target's old value.
HRESULT VariantCopy(VARIANT* target, const VARIANT* source)
{
    if (target == nullptr || source == nullptr)
        return E_INVALIDARG;
    // Copying a value onto itself needs no work, and this avoids duplicating and then clearing the
    // same content.
    if (target == source)
        return S_OK;
    VARIANT copy;
    VariantInit(&copy);
    // The plain assignment carries over numbers and by-reference pointers. For owned content it
    // copies just the pointer, which the branches below replace by a duplicate or back with a
    // reference of its own.
    copy = *source;
    if ((source->vt & VT_BYREF) == 0) {
        if ((source->vt & VT_ARRAY) != 0) {
            const HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
            if (FAILED(hr))
                return hr;
        } else if (source->vt == VT_BSTR) {
            if (source->bstrVal != nullptr) {
                copy.bstrVal = com::allocBstr(com::bstrView(source->bstrVal));
                if (copy.bstrVal == nullptr)
                    return E_OUTOFMEMORY;
            }
        } else if (source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) {
            if (source->punkVal != nullptr)
                source->punkVal->AddRef();
        }
    }
    const HRESULT hr = VariantClear(target);
    if (FAILED(hr)) {
        // The target could not be cleared, so the duplicate made above has no owner and is
        // released here.
        VariantClear(&copy);
        return hr;
    }
    *target = copy;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Dates

namespace com {

namespace {
// Days between 1970-01-01 and the civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from 1 March, which puts the leap day at the very end; January and
    // February therefore belong to the year before.
    y -= m <= 2;
    // An era is 400 years or 146097 days, after which the calendar repeats. The adjustment makes
    // the division round down for negative years.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0 and February month 11. The term (153 * month + 2) / 5 gives the days
    // before that month: 0 for March, 31 for April, 275 for December.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1899-12-30 the era is 4 and
    // the day of the era 109511, so the result is 584388 + 109511 - 719468 = -25569.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of daysFromCivil. For z = 0 the shifted day is 719468, which gives era 4, day of era
// 135080, year of era 369, day of year 306 and month index 10: 1 January, and the year 1969 is
// raised to 1970.
void civilFromDays(long long z, int* y, int* m, int* d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days of the 4-, 100- and 400-year cycles, so that dividing
    // by 365 gives the right year even on the last day of a leap year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long year = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int>(year + (*m <= 2));
}

// Day 0 of a DATE as a count from 1970-01-01. It is negative, so it is subtracted to go from Unix
// days to a DATE and added to go back.
constexpr long long dateEpochUnixDays = -25569; // 1899-12-30
constexpr int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
} // namespace

// Accepts only real calendar dates in the years 100 to 9999 and times up to 23:59:59. On false,
// the output is not written.
bool dateFromParts(int year, int month, int day, int hour, int minute, int second, DATE* out)
{
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    if (day > daysInMonth[month - 1] + (month == 2 && isLeap(year) ? 1 : 0))
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    const long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - dateEpochUnixDays;
    // 06:00 gives 21600 / 86400 = 0.25. On 1899-12-29, where days is -1, the stored value becomes
    // -1.25 and not -0.75.
    const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the epoch the day counts back while the time of day still counts forward.
    *out = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    return true;
}

// Splits a DATE into parts, rounded to whole seconds. The outputs are meaningful only when it
// returns true.
bool dateToParts(DATE value, int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    // -657434 is 0100-01-01 and 2958466 is 10000-01-01. Testing for a finite value first keeps NaN
    // and infinities away from the integer conversion below.
    if (!std::isfinite(value) || value < -657434.0 || value >= 2958466.0)
        return false;
    // Truncation toward zero with an absolute fraction matches the way dateFromParts stores
    // negative dates: -1.25 is day -1 with 0.25 of a day, or 06:00.
    long long days = static_cast<long long>(std::trunc(value));
    long long seconds = std::llround(std::fabs(value - static_cast<double>(days)) * 86400.0);
    // Rounding can reach a full day: 0.999999 of a day is 86399.9 seconds, which becomes 86400 and
    // must turn into 00:00:00 of the next day.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    civilFromDays(days + dateEpochUnixDays, year, month, day);
    *hour = static_cast<int>(seconds / 3600);
    *minute = static_cast<int>(seconds / 60 % 60);
    *second = static_cast<int>(seconds % 60);
    // The carry above can move the last instant of 9999 into the year 10000, so the year is
    // checked again.
    return *year >= 100 && *year <= 9999;
}

} // namespace com

// ---------------------------------------------------------------------------------------------
// VariantChangeType

namespace {

// The value of the source in one of a few plain forms.
struct Plain {
    // The kind decides which field below holds the value: i for Signed, Bool, Currency and Error,
    // u for Unsigned, r for Real and Date, text for Text. Currency stays scaled by 10000.
    enum Kind { Empty, Null, Signed, Unsigned, Real, Bool, Text, Date, Currency, Error, Object, Other } kind = Other;
    long long i = 0;
    unsigned long long u = 0;
    double r = 0;
    // A view into the source's BSTR, so the source must stay alive and unchanged while the Plain
    // is in use.
    std::u16string_view text;
};

// The switch compares the whole type, so a value with the VT_ARRAY or VT_BYREF flag ends up as
// Other and its union is not read.
Plain plainOf(const VARIANT& v)
{
    Plain p;
    switch (v.vt) {
    case VT_EMPTY: p.kind = Plain::Empty; break;
    case VT_NULL: p.kind = Plain::Null; break;
    // The cast keeps negative values negative however CHAR is defined.
    case VT_I1: p.kind = Plain::Signed, p.i = static_cast<signed char>(v.cVal); break;
    case VT_I2: p.kind = Plain::Signed, p.i = v.iVal; break;
    case VT_I4: p.kind = Plain::Signed, p.i = v.lVal; break;
    case VT_INT: p.kind = Plain::Signed, p.i = v.intVal; break;
    case VT_I8: p.kind = Plain::Signed, p.i = v.llVal; break;
    case VT_UI1: p.kind = Plain::Unsigned, p.u = v.bVal; break;
    case VT_UI2: p.kind = Plain::Unsigned, p.u = v.uiVal; break;
    case VT_UI4: p.kind = Plain::Unsigned, p.u = v.ulVal; break;
    case VT_UINT: p.kind = Plain::Unsigned, p.u = v.uintVal; break;
    case VT_UI8: p.kind = Plain::Unsigned, p.u = v.ullVal; break;
    case VT_R4: p.kind = Plain::Real, p.r = v.fltVal; break;
    case VT_R8: p.kind = Plain::Real, p.r = v.dblVal; break;
    // Any non-zero boolean is normalized to -1, the numeric value of True.
    case VT_BOOL: p.kind = Plain::Bool, p.i = v.boolVal != 0 ? -1 : 0; break;
    case VT_BSTR: p.kind = Plain::Text, p.text = com::bstrView(v.bstrVal); break;
    case VT_DATE: p.kind = Plain::Date, p.r = v.date; break;
    case VT_CY: p.kind = Plain::Currency, p.i = v.cyVal.int64; break;
    case VT_ERROR: p.kind = Plain::Error, p.i = v.scode; break;
    case VT_UNKNOWN: case VT_DISPATCH: p.kind = Plain::Object; break;
    default: p.kind = Plain::Other; break;
    }
    return p;
}

std::u16string_view trim(std::u16string_view s)
{
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t'))
        s.remove_suffix(1);
    return s;
}

// Narrows text for the parsers. One character above 0x7E makes the whole result empty, which both
// parsers then reject just like empty text.
std::string asciiOf(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s) {
        if (c > 0x7E)
            return {};
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// Only the first argument is folded to lower case, so b must be given in lower case. Folding
// covers A to Z alone.
bool equalsIgnoreCase(std::u16string_view a, const char* b)
{
    std::size_t i = 0;
    for (; b[i] != 0; ++i) {
        if (i >= a.size())
            return false;
        char16_t c = a[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(b[i]))
            return false;
    }
    return i == a.size();
}

// A number in invariant form: [sign] digits [. digits] [e [sign] digits]. An integer text keeps
// its exact value; anything else becomes a double. nullopt for any other text.
struct ParsedNumber {
    // real is filled for integral texts as well. magnitude carries no sign and is complete only
    // when magnitudeOverflow is false.
    bool integral = false;
    bool negative = false;
    unsigned long long magnitude = 0; // integral, when it fits
    bool magnitudeOverflow = false;
    double real = 0;
};

// Checks the whole text against the grammar before converting it, so forms that strtod itself
// would take, such as hexadecimal or "inf", are turned away.
std::optional<ParsedNumber> parseNumber(std::u16string_view text)
{
    const std::string s = asciiOf(trim(text));
    if (s.empty())
        return std::nullopt;
    std::size_t i = 0;
    ParsedNumber n;
    if (s[i] == '+' || s[i] == '-')
        n.negative = s[i++] == '-';
    const std::size_t digitsStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    std::size_t digits = i - digitsStart;
    bool integral = true;
    if (i < s.size() && s[i] == '.') {
        integral = false;
        ++i;
        const std::size_t fractionStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        // Digits on both sides of the point count together: "5." and ".5" are numbers, a lone "."
        // is not.
        digits += i - fractionStart;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        integral = false;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t expStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == expStart)
            return std::nullopt;
    }
    // Anything left over after the number, as in "12abc", rejects the text.
    if (i != s.size())
        return std::nullopt;
    n.integral = integral;
    n.real = std::strtod(s.c_str(), nullptr);
    if (integral) {
        for (std::size_t k = digitsStart; k < s.size(); ++k) {
            const unsigned d = static_cast<unsigned>(s[k] - '0');
            // Tests before multiplying whether the next digit still fits. With 1844674407370955161
            // collected so far, a final 5 reaches exactly the largest 64-bit value, while a 6 is
            // reported as overflow.
            if (n.magnitude > (std::numeric_limits<unsigned long long>::max() - d) / 10) {
                n.magnitudeOverflow = true;
                break;
            }
            n.magnitude = n.magnitude * 10 + d;
        }
    }
    return n;
}

// Texts of dates: "YYYY-MM-DD[(T| )hh:mm[:ss]]", "M/D/YYYY[ h:mm[:ss][ AM|PM]]", "h:mm[:ss][ AM|PM]".
std::optional<DATE> parseDate(std::u16string_view text)
{
    const std::string s = asciiOf(trim(text));
    if (s.empty())
        return std::nullopt;
    std::size_t i = 0;
    // Reads up to maxDigits digits and moves i past them. The limit keeps the int from
    // overflowing, and a surplus digit then fails the separator expected next.
    auto number = [&](int maxDigits, int* out) {
        const std::size_t start = i;
        int value = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && static_cast<int>(i - start) < maxDigits)
            value = value * 10 + (s[i++] - '0');
        *out = value;
        return i > start;
    };
    auto expect = [&](char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    // The defaults are day 0 of a DATE, so a text with a time alone gives a pure fraction: "3:30
    // PM" becomes 55800 / 86400, about 0.6458.
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    bool hasDate = false;
    const std::size_t dash = s.find('-'), slash = s.find('/');
    if (dash != std::string::npos && dash > 0) {
        if (!number(4, &year) || !expect('-') || !number(2, &month) || !expect('-') || !number(2, &day))
            return std::nullopt;
        hasDate = true;
        if (i < s.size() && (s[i] == 'T' || s[i] == ' '))
            ++i;
    } else if (slash != std::string::npos) {
        if (!number(2, &month) || !expect('/') || !number(2, &day) || !expect('/') || !number(4, &year))
            return std::nullopt;
        hasDate = true;
        while (i < s.size() && s[i] == ' ')
            ++i;
    }
    if (i < s.size()) {
        if (!number(2, &hour) || !expect(':') || !number(2, &minute))
            return std::nullopt;
        // Seconds are optional, but once the second colon is there digits must follow: "10:30"
        // passes and "10:30:" does not.
        if (expect(':') && !number(2, &second))
            return std::nullopt;
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i < s.size()) {
            const std::string suffix = s.substr(i);
            // With a suffix the hour must be 1 to 12. 12 AM becomes 0, 12 PM stays 12 and 3 PM
            // becomes 15; "13:00 PM" is rejected.
            if ((suffix == "AM" || suffix == "am") && hour >= 1 && hour <= 12)
                hour = hour == 12 ? 0 : hour;
            else if ((suffix == "PM" || suffix == "pm") && hour >= 1 && hour <= 12)
                hour = hour == 12 ? 12 : hour + 12;
            else
                return std::nullopt;
            i = s.size();
        }
    } else if (!hasDate) {
        return std::nullopt;
    }
    DATE result = 0;
    // The digits were checked only for form; ranges are checked here, so 2023-02-30 or 25:00 fails
    // at this point.
    if (!com::dateFromParts(year, month, day, hour, minute, second, &result))
        return std::nullopt;
    return result;
}

// Widens char by char, which is right for the ASCII digits, signs and words that convert passes
// in.
std::u16string widen(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Returns an empty string for a date that dateToParts refuses; convert reports that as overflow.
std::string formatDate(DATE value)
{
    int y, mo, d, h, mi, s;
    if (!com::dateToParts(value, &y, &mo, &d, &h, &mi, &s))
        return {};
    char buffer[48];
    const bool hasTime = h != 0 || mi != 0 || s != 0;
    // The date is left out only for a time on day 0: 0.5 prints as "12:00:00", while 0 itself
    // prints as "12/30/1899".
    const bool hasDay = std::trunc(value) != 0.0 || !hasTime;
    if (hasDay && hasTime)
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", mo, d, y, h, mi, s);
    else if (hasDay)
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", mo, d, y);
    else
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", h, mi, s);
    return buffer;
}

std::string formatReal(double value, int digits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
    return buffer;
}

bool isIntegerType(VARTYPE t)
{
    switch (t) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
        return true;
    default:
        return false;
    }
}

bool isSignedType(VARTYPE t)
{
    return t == VT_I1 || t == VT_I2 || t == VT_I4 || t == VT_I8 || t == VT_INT;
}

// The default branch stands for VT_UI8, so callers must pass an integer type; convert makes sure
// of that with isIntegerType.
void integerRange(VARTYPE t, long double* low, long double* high)
{
    switch (t) {
    case VT_I1: *low = -128, *high = 127; break;
    case VT_I2: *low = -32768, *high = 32767; break;
    case VT_I4: case VT_INT: *low = -2147483648.0L, *high = 2147483647.0L; break;
    case VT_I8: *low = -9223372036854775808.0L, *high = 9223372036854775807.0L; break;
    case VT_UI1: *low = 0, *high = 255; break;
    case VT_UI2: *low = 0, *high = 65535; break;
    case VT_UI4: case VT_UINT: *low = 0, *high = 4294967295.0L; break;
    default: *low = 0, *high = 18446744073709551615.0L; break;
    }
}

// Signed types take s and unsigned types take u, narrowed without a check. Range checks are the
// caller's task.
void storeInteger(VARIANT* out, VARTYPE t, long long s, unsigned long long u)
{
    out->vt = t;
    switch (t) {
    case VT_I1: out->cVal = static_cast<CHAR>(s); break;
    case VT_I2: out->iVal = static_cast<SHORT>(s); break;
    case VT_I4: out->lVal = static_cast<LONG>(s); break;
    case VT_INT: out->intVal = static_cast<INT>(s); break;
    case VT_I8: out->llVal = s; break;
    case VT_UI1: out->bVal = static_cast<BYTE>(u); break;
    case VT_UI2: out->uiVal = static_cast<USHORT>(u); break;
    case VT_UI4: out->ulVal = static_cast<ULONG>(u); break;
    case VT_UINT: out->uintVal = static_cast<UINT>(u); break;
    default: out->ullVal = u; break;
    }
}

// An exact integer (negative flag and magnitude) into an integer type, with the range check.
HRESULT toIntegerExact(VARIANT* out, VARTYPE t, bool negative, unsigned long long magnitude)
{
    long double low, high;
    integerRange(t, &low, &high);
    const long double value = negative ? -static_cast<long double>(magnitude) : static_cast<long double>(magnitude);
    if (value < low || value > high)
        return DISP_E_OVERFLOW;
    if (isSignedType(t)) {
        // Negating in unsigned arithmetic also works for the magnitude 9223372036854775808, whose
        // negative is the smallest 64-bit value but which has no positive signed form.
        const long long s = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
        storeInteger(out, t, s, 0);
    } else {
        storeInteger(out, t, 0, magnitude);
    }
    return S_OK;
}

// Reals round half to even, as OLE Automation does.
HRESULT toIntegerFromReal(VARIANT* out, VARTYPE t, double value)
{
    if (!std::isfinite(value))
        return DISP_E_OVERFLOW;
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The range is checked after
    // rounding, so 255.4 still fits VT_UI1.
    const double rounded = std::nearbyint(value);
    long double low, high;
    integerRange(t, &low, &high);
    if (rounded < low || rounded > high)
        return DISP_E_OVERFLOW;
    // -0.4 rounds to negative zero, which is not below 0, so it takes the last line and is stored
    // as 0 even in an unsigned type.
    if (rounded < 0)
        return toIntegerExact(out, t, true, static_cast<unsigned long long>(-static_cast<long double>(rounded)));
    return toIntegerExact(out, t, false, static_cast<unsigned long long>(rounded));
}

// Numeric value of a Plain for the real, currency, date and boolean targets. Empty counts as 0 and
// True as -1. *error is set only when nullopt is returned.
std::optional<double> realOf(const Plain& p, HRESULT* error)
{
    switch (p.kind) {
    case Plain::Empty: return 0.0;
    case Plain::Signed: case Plain::Bool: return static_cast<double>(p.i);
    case Plain::Unsigned: return static_cast<double>(p.u);
    case Plain::Real: case Plain::Date: return p.r;
    case Plain::Currency: return static_cast<double>(p.i) / 10000.0;
    case Plain::Text: {
        const auto n = parseNumber(p.text);
        if (!n) {
            *error = DISP_E_TYPEMISMATCH;
            return std::nullopt;
        }
        return n->real;
    }
    default:
        *error = DISP_E_TYPEMISMATCH;
        return std::nullopt;
    }
}

// Converts into out, which the caller must have initialized and which owns any string or reference
// stored in it. The source is only read.
HRESULT convert(VARIANT* out, const VARIANT& source, USHORT flags, VARTYPE type)
{
    const Plain p = plainOf(source);
    HRESULT error = S_OK;

    // Must come before the test for Other: plainOf maps flagged types to Other too, and they are
    // to be answered with a type mismatch instead of a bad type.
    if ((type & (VT_ARRAY | VT_BYREF)) != 0 || (source.vt & (VT_ARRAY | VT_BYREF)) != 0)
        return DISP_E_TYPEMISMATCH;
    if (p.kind == Plain::Other)
        return DISP_E_BADVARTYPE;
    // Unlike Empty, Null does not stand for zero or an empty text, so it is refused for the other
    // types.
    if (p.kind == Plain::Null)
        return type == VT_NULL ? (out->vt = VT_NULL, S_OK) : DISP_E_TYPEMISMATCH;

    if (isIntegerType(type)) {
        switch (p.kind) {
        case Plain::Empty: return toIntegerExact(out, type, false, 0);
        case Plain::Signed: case Plain::Bool:
            // True is -1 and would fail the range check of an unsigned type, so it bypasses
            // toIntegerExact; in VT_UI1 the narrowed value is 255.
            if (p.kind == Plain::Bool && !isSignedType(type)) {
                // True has all bits set in the unsigned types.
                storeInteger(out, type, 0, p.i != 0 ? ~0ULL : 0ULL);
                return S_OK;
            }
            // The magnitude is formed in unsigned arithmetic because negating the smallest 64-bit
            // value as a signed number would overflow.
            return toIntegerExact(out, type, p.i < 0, p.i < 0 ? 0ULL - static_cast<unsigned long long>(p.i) : static_cast<unsigned long long>(p.i));
        case Plain::Unsigned: return toIntegerExact(out, type, false, p.u);
        case Plain::Real: case Plain::Date: return toIntegerFromReal(out, type, p.r);
        case Plain::Currency: return toIntegerFromReal(out, type, static_cast<double>(p.i) / 10000.0);
        case Plain::Text: {
            const auto n = parseNumber(p.text);
            if (!n)
                return DISP_E_TYPEMISMATCH;
            // Whole numbers skip the double: 9007199254740993 has no exact double and would
            // otherwise arrive as 9007199254740992.
            if (n->integral)
                return n->magnitudeOverflow ? DISP_E_OVERFLOW : toIntegerExact(out, type, n->negative, n->magnitude);
            return toIntegerFromReal(out, type, n->real);
        }
        default: return DISP_E_TYPEMISMATCH;
        }
    }

    switch (type) {
    case VT_EMPTY:
        out->vt = VT_EMPTY;
        return S_OK;
    case VT_NULL:
        return DISP_E_TYPEMISMATCH;
    case VT_R4: case VT_R8: {
        const auto r = realOf(p, &error);
        if (!r)
            return error;
        if (type == VT_R4) {
            // Only a finite value too large for a float is an overflow; infinities and NaN pass
            // through as they are.
            if (std::isfinite(*r) && std::fabs(*r) > std::numeric_limits<float>::max())
                return DISP_E_OVERFLOW;
            out->vt = VT_R4, out->fltVal = static_cast<float>(*r);
        } else {
            out->vt = VT_R8, out->dblVal = *r;
        }
        return S_OK;
    }
    case VT_CY: {
        const auto r = realOf(p, &error);
        if (!r)
            return error;
        // Currency keeps four decimals as an integer: 1.23456 becomes 12346, meaning 1.2346.
        const double scaled = std::nearbyint(*r * 10000.0);
        // The limit is 2^63 as a double. Excluding it and everything beyond keeps the cast to a
        // 64-bit integer defined.
        if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
            return DISP_E_OVERFLOW;
        out->vt = VT_CY, out->cyVal.int64 = static_cast<long long>(scaled);
        return S_OK;
    }
    case VT_DATE: {
        // Text must look like a date or a time here. A number such as "1.5" is not taken as a
        // count of days, although a numeric source is.
        if (p.kind == Plain::Text) {
            const auto d = parseDate(p.text);
            if (!d)
                return DISP_E_TYPEMISMATCH;
            out->vt = VT_DATE, out->date = *d;
            return S_OK;
        }
        const auto r = realOf(p, &error);
        if (!r)
            return error;
        if (!std::isfinite(*r) || *r < -657434.0 || *r >= 2958466.0)
            return DISP_E_OVERFLOW;
        out->vt = VT_DATE, out->date = *r;
        return S_OK;
    }
    case VT_BOOL: {
        // The two words are tried first; other text must be a number, so "0" is false, "2" is true
        // and "yes" is a type mismatch.
        if (p.kind == Plain::Text) {
            if (equalsIgnoreCase(trim(p.text), "true")) {
                out->vt = VT_BOOL, out->boolVal = VARIANT_TRUE;
                return S_OK;
            }
            if (equalsIgnoreCase(trim(p.text), "false")) {
                out->vt = VT_BOOL, out->boolVal = VARIANT_FALSE;
                return S_OK;
            }
        }
        const auto r = realOf(p, &error);
        if (!r)
            return error;
        out->vt = VT_BOOL, out->boolVal = *r != 0.0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    case VT_BSTR: {
        std::string text;
        switch (p.kind) {
        case Plain::Empty: break;
        case Plain::Signed: text = std::to_string(p.i); break;
        case Plain::Unsigned: text = std::to_string(p.u); break;
        // A float gets 7 digits so that its widening to double does not show: 0.1 held as a float
        // would print as 0.100000001490116 with 15.
        case Plain::Real: text = formatReal(p.r, source.vt == VT_R4 ? 7 : 15); break;
        case Plain::Bool:
            // Both flags select the same English words; without them True is written as its
            // number, -1.
            if ((flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) != 0)
                text = p.i != 0 ? "True" : "False";
            else
                text = p.i != 0 ? "-1" : "0";
            break;
        case Plain::Date:
            text = formatDate(p.r);
            if (text.empty())
                return DISP_E_OVERFLOW;
            break;
        case Plain::Currency: {
            text = formatReal(static_cast<double>(p.i) / 10000.0, 19);
            break;
        }
        case Plain::Text:
            out->vt = VT_BSTR;
            out->bstrVal = com::allocBstr(p.text);
            return out->bstrVal == nullptr ? E_OUTOFMEMORY : S_OK;
        default:
            return DISP_E_TYPEMISMATCH;
        }
        out->vt = VT_BSTR;
        out->bstrVal = com::allocBstr(widen(text));
        return out->bstrVal == nullptr ? E_OUTOFMEMORY : S_OK;
    }
    case VT_ERROR:
        if (p.kind != Plain::Error)
            return DISP_E_TYPEMISMATCH;
        out->vt = VT_ERROR, out->scode = static_cast<SCODE>(p.i);
        return S_OK;
    case VT_UNKNOWN: case VT_DISPATCH: {
        if (p.kind != Plain::Object)
            return DISP_E_TYPEMISMATCH;
        // A null pointer can be relabelled without asking any object for an interface.
        if (source.punkVal == nullptr) {
            out->vt = type, out->punkVal = nullptr;
            return S_OK;
        }
        void* object = nullptr;
        // QueryInterface returns a pointer with its own reference. out takes that reference over,
        // and VariantClear releases it later.
        const HRESULT hr = source.punkVal->QueryInterface(type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object);
        if (FAILED(hr))
            return hr == E_NOINTERFACE ? DISP_E_TYPEMISMATCH : hr;
        out->vt = type;
        out->punkVal = static_cast<IUnknown*>(object);
        return S_OK;
    }
    default:
        return DISP_E_BADVARTYPE;
    }
}

} // namespace

// Returns the source's value as the given type. When the types already match it is a plain copy,
// so arrays and by-reference values, which convert refuses, still succeed for their own type.
HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE type)
{
    if (target == nullptr || source == nullptr)
        return E_INVALIDARG;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr;
    if (source->vt == type)
        hr = VariantCopy(&result, source);
    else
        hr = convert(&result, *source, flags, type);
    if (FAILED(hr))
        return hr;
    // The source may be the target: the result replaces it only now.
    hr = VariantClear(target);
    // Clearing fails when the target holds a locked array; the finished result must then be
    // released because nobody else owns it.
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *target = result;
    return S_OK;
}

// The locale is ignored: number and date texts have one fixed form here, whatever the caller asks
// for.
HRESULT VariantChangeTypeEx(VARIANT* target, const VARIANT* source, LCID, USHORT flags, VARTYPE type)
{
    return VariantChangeType(target, source, flags, type);
}
