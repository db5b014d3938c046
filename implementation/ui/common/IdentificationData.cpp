/*
 * Reads DTM items as text for the header and opens the online help. Reading is lenient, and any
 * failure gives an empty text, while OpenHelp raises _com_error through QueryDtm when the DTM or
 * its help interface is missing.
 */
#include "implementation/ui/common/IdentificationData.h"

#include "implementation/uiframework/frame/AreaInterfaces.h"
#include "platform/com/BstrT.h"
#include "platform/com/VariantT.h"
#include "platform/fdt/IDTMBaseServices.h"

#include <string>

namespace ui {

std::u16string ReadItemText(IDTMBaseServices* dtm, const char16_t* key)
{
    if (dtm == nullptr)
        return {};
    _variant_t value;
    _bstr_t name(key);
    if (FAILED(dtm->GetItem(name.GetBSTR(), &value)))
        return {};
    // A value without a text form makes the conversion throw. It counts as an empty item here, so
    // that one such item doesn't keep the others from the header.
    try {
        return static_cast<_bstr_t>(value).str();
    } catch (...) {
        return {};
    }
}

void SetIdentificationData(IDTMBaseServices* dtm, uiframework::IIdentificationArea* area)
{
    if (dtm == nullptr || area == nullptr)
        return;
    // The four reads are independent: one that fails blanks only its own place.
    const std::u16string tag = ReadItemText(dtm, u"Tag");
    const std::u16string logo = ReadItemText(dtm, u"CompanyLogoPath");
    const std::u16string image = ReadItemText(dtm, u"DeviceImagePath");
    const std::u16string category = ReadItemText(dtm, u"DeviceCategory");
    area->SetRightImageFile(logo);
    area->SetLeftImageFile(image);
    area->SetSubtitle(category);
    area->SetInfo(tag);
}

} // namespace ui

#include "implementation/dtm/typelib/OsmarelInterfaces.h"
#include "implementation/ui/common/DtmQuery.h"

namespace ui {

void OpenHelp(IDTMBaseServices* dtm, const char16_t* topic)
{
    auto help = QueryDtm<IHelpSupport>(dtm);
    _bstr_t text(topic);
    help->OpenOnlineHelp(text.GetBSTR());
}

} // namespace ui
