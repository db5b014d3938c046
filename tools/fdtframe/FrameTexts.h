#pragma once
// Argument texts of the frame stand-in's records, and the child-nodes document it builds.
#include "platform/com/Bstr.h"

#include <string>
#include <vector>

namespace fdtframe {

// A BSTR as UTF-8 (a null text is empty).
std::string text(BSTR value);
std::string flag(VARIANT_BOOL value);
// The frame's answer to GetChildNodes: one DtmSystemTag element per child, in the given order.
std::u16string childNodesDocument(const std::vector<std::u16string>& systemTags);

} // namespace fdtframe
