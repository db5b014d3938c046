#pragma once
// The header of a view control: the DTM's tag, category, logo and device image.
class IDTMBaseServices;

namespace uiframework {
class IIdentificationArea;
}

#include <string>

namespace ui {

// The DTM item as text; empty when the DTM does not answer it or there is no DTM.
std::u16string ReadItemText(IDTMBaseServices* dtm, const char16_t* key);

// Reads the DTM items "Tag", "CompanyLogoPath", "DeviceImagePath" and "DeviceCategory" and gives
// them to the header: logo right, device image left, category on the second line, tag on the
// third. An item the DTM does not answer stays empty; nothing happens without DTM or header.
void SetIdentificationData(IDTMBaseServices* dtm, uiframework::IIdentificationArea* area);

} // namespace ui
