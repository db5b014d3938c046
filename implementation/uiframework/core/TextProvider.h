#pragma once
// Texts of a DTM user interface: by key from the DTM (so its language applies), the framework's
// numbered texts with English defaults.
#include "implementation/uiframework/core/ITextResource.h"
#include "platform/com/ComPtr.h"

class IDTMBaseServices;
class IDTMBaseServices2;

namespace uiframework {

class CTextProvider : public ITextResource {
public:
    CTextProvider();
    ~CTextProvider() override;

    std::u16string GetTextOfKey(const std::u16string& key) override;
    std::u16string GetText(int number) override;

    // out := the DTM's text, or "##" + key; true when the DTM had one.
    bool TryGetText(const std::u16string& key, std::u16string& out);
    // A text the DTM supplies itself (device name): its translation, or the text when there is none.
    std::u16string Translate(const std::u16string& text);

    // The DTM's texts come through the second interface when set, else through the first.
    void SetBaseServices(IDTMBaseServices* services);
    void SetBaseServices2(IDTMBaseServices2* services);

private:
    bool Ask(const std::u16string& key, std::u16string& answer);

    com::ComPtr<IDTMBaseServices2> services2_;
    com::ComPtr<IDTMBaseServices> services_;
};

} // namespace uiframework
