/*
 * Builds a query string piece by piece within a fixed capacity. SetCapacity comes first and starts
 * a new query, then each AddGroup opens a group that the following AddItem calls fill; items are
 * refused until a group exists.
 */
#include "monitor/core/HttpQuery.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/base/TextUtilities.h"
#include "monitor/core/TranslatedText.h"

#include <cstdarg>

namespace monitor {

void HttpQuery::SetCapacity(int bytes)
{
    text_.clear();
    hasBuffer_ = bytes > 0;
    capacity_ = bytes > 0 ? bytes : 0;
    text_.reserve(static_cast<std::size_t>(capacity_)); // a query is built for every exchange: no regrowing
    items_ = groups_ = itemsInGroup_ = 0;
}

bool HttpQuery::Append(std::string_view piece)
{
    // One byte is reserved for the terminating zero, so a capacity of 10 holds 9 characters. Both
    // callers require a buffer first, which keeps this from wrapping.
    const std::size_t room = static_cast<std::size_t>(capacity_) - 1 - text_.size();
    if (piece.size() > room) {
        text_.append(piece.substr(0, room));
        return false;
    }
    text_ += piece;
    return true;
}

bool HttpQuery::AddGroup(const char* name)
{
    if (!name || !hasBuffer_)
        return false;
    if (groups_ > 0)
        Append("&");
    if (Append(name))
        Append("=");
    ++groups_;
    itemsInGroup_ = 0;
    return true;
}

bool HttpQuery::AddItem(const char* format, ...)
{
    if (!format || groups_ == 0)
        return false;
    if (itemsInGroup_ > 0)
        Append("+");
    va_list args;
    va_start(args, format);
    bool whole;
    if (format[0] == '%' && format[1] == 's' && format[2] == '\0') {
        // The usual item, a text as it is: no formatting and no copy.
        const char* text = va_arg(args, const char*);
        whole = Append(text ? std::string_view(text) : std::string_view("(null)"));
    } else {
        whole = Append(FormatTextV(format, args));
    }
    va_end(args);
    // A cut item is not counted, though the part that fitted stays in the text.
    if (!whole)
        return false;
    ++items_;
    ++itemsInGroup_;
    return true;
}

} // namespace monitor
