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
    items_ = groups_ = itemsInGroup_ = 0;
}

bool HttpQuery::Append(const std::string& piece)
{
    const std::size_t room = static_cast<std::size_t>(capacity_) - 1 - text_.size();
    if (piece.size() > room) {
        text_.append(piece, 0, room);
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
    Append(std::string(name) + "=");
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
    const std::string item = FormatTextV(format, args);
    va_end(args);
    if (!Append(item))
        return false;
    ++items_;
    ++itemsInGroup_;
    return true;
}

} // namespace monitor
