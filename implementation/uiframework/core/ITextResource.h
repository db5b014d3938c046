#pragma once
// Where the framework takes its texts: by key from the DTM, and its own numbered texts.
#include <string>

namespace uiframework {

class ITextResource {
public:
    virtual ~ITextResource() = default;
    virtual std::u16string GetTextOfKey(const std::u16string& key) = 0;
    virtual std::u16string GetText(int number) = 0;
};

} // namespace uiframework
