/*
 * Splits an OLE Automation date into calendar fields and prints them with the locale's own date
 * pattern, through a locale object that leaves the process-wide locale untouched.
 */
#include "implementation/dtmbaselibrary/documents/ShortDate.h"

#include "implementation/dtmbaselibrary/XmlCall.h"
#include "platform/com/HResults.h"

#include <clocale>
#include <ctime>
#include <locale.h>
#include <memory>

namespace {

struct LocaleDeleter {
    void operator()(locale_t locale) const { freelocale(locale); }
};
using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter>;

LocaleHandle userTimeLocale()
{
    if (locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr)))
        return LocaleHandle(user);
    // Should this fail as well, the handle is null and FormatShortDate prints with the process's
    // current locale.
    return LocaleHandle(newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr)));
}

} // namespace

_bstr_t FormatShortDate(DATE date)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!com::dateToParts(date, &year, &month, &day, &hour, &minute, &second))
        RaiseXmlComError(DISP_E_OVERFLOW, "The date lies outside the calendar.");
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0: 5 March 2024 becomes 124, 2, 5.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    const LocaleHandle locale = userTimeLocale();
    char text[256] = {};
    // The result is 0 when the text does not fit; building by length then gives an empty text.
    const std::size_t length = locale ? strftime_l(text, sizeof text, "%x", &parts, locale.get())
                                      : std::strftime(text, sizeof text, "%x", &parts);
    return _bstr_t::fromUtf8(std::string_view(text, length));
}
