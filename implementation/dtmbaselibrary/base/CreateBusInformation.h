#pragma once
// The bus-information reader of a bus category: PROFIBUS DP/V1 and HART by their category ids
// (compared as whole texts ignoring case), else a copy of a prototype registered in
// CUserDefinedBusInfos; null for any other category (braces around an id make it another).
#include "platform/com/BstrT.h"

#include <memory>

class CBusInformation;

std::unique_ptr<CBusInformation> CreateBusInformation(const _bstr_t& busCategoryId);
