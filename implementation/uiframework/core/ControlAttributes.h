#pragma once
// Readers of a control element's attributes, shared by the control factory, the controls and the
// views. A missing attribute gives the reader's default; the strict readers raise the conversion
// errors of CConversions.
#include "implementation/uiframework/core/Choice.h"
#include "implementation/uiframework/core/LayoutItem.h"
#include "platform/msxml/XmlNode.h"

#include <cstdint>
#include <string>

namespace uiframework {

// The element's controlId, or, when it is 0 or missing, the next number of a process-wide counter
// that starts at 0.
int32_t GetControlIdAttribute(const msxml::XmlNode& element);
// Only exactly "1" enables; a missing attribute enables.
bool GetEnabledAttribute(const msxml::XmlNode& element);
std::u16string GetLabelAttribute(const msxml::XmlNode& element);
std::u16string GetUnitAttribute(const msxml::XmlNode& element);
std::u16string GetTagAttribute(const msxml::XmlNode& element);
LayoutPoint GetLocationAttribute(const msxml::XmlNode& element);
// True unless Location/@newRow is exactly "0".
bool GetNewRowAttribute(const msxml::XmlNode& element);
// 0 when missing, 1 when the text is not a number.
int32_t GetColumnAttribute(const msxml::XmlNode& element);
std::u16string GetImagePathAttribute(const msxml::XmlNode& element);
uint32_t GetResourceIdAttribute(const msxml::XmlNode& element);
LayoutSize GetImageSizeAttribute(const msxml::XmlNode& element);
int32_t GetActionIdAttribute(const msxml::XmlNode& element);
int32_t GetOverwriteWidthAttribute(const msxml::XmlNode& element);
int32_t GetOverwriteHeightAttribute(const msxml::XmlNode& element);
int32_t GetLabelLinesAttribute(const msxml::XmlNode& element);
int32_t GetStringLengthAttribute(const msxml::XmlNode& element);
int32_t GetGroupTypeAttribute(const msxml::XmlNode& element);
bool GetAutoSizeAttribute(const msxml::XmlNode& element);
// ApplicationArea/@enableIconTooltip anywhere in the element's document.
bool GetEnableIconTooltipAttribute(const msxml::XmlNode& element);
CChoiceCollection GetChoiceList(const msxml::XmlNode& element);
CBitEnumeratorList GetBitEnumeratorList(const msxml::XmlNode& element);

// Sets the next control id the counter gives (for tests that need a fresh process's numbering).
void ResetControlIdCounter(int32_t next = 0);

} // namespace uiframework
