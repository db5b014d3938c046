#pragma once
// A date as the user's locale writes a short date.
#include "platform/com/BstrT.h"
#include "platform/com/Variant.h"

// The date part of an OLE Automation date in the short date form of the user's default locale (the
// LC_TIME/LC_ALL/LANG environment, "C" when that names no installed locale); at most 255 characters.
// Raises a COM error for a date outside the calendar.
_bstr_t FormatShortDate(DATE date);
