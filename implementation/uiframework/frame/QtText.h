#pragma once
// The framework's UTF-16 texts as Qt strings.
#include <QString>

#include <string>
#include <string_view>

namespace uiframework {

inline QString ToQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace uiframework
