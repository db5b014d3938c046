/*
 * Picks the bus-information reader for a category id, trying the two built-in categories first and
 * the registered prototypes last, so a prototype registered under a built-in id is not reached
 * here.
 */
#include "implementation/dtmbaselibrary/base/CreateBusInformation.h"

#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "implementation/dtmbaselibrary/base/LinkedDTMTexts.h"
#include "implementation/dtmbaselibrary/base/UserDefinedBusInfos.h"
#include "implementation/dtmbaselibrary/documents/HART/SlaveAddressInfo.h"
#include "implementation/dtmbaselibrary/documents/Profibus/MasterSlaveBusInfo.h"

std::unique_ptr<CBusInformation> CreateBusInformation(const _bstr_t& busCategoryId)
{
    if (CStringUtilities::IsEqual(busCategoryId, _bstr_t(LinkedDTMTexts::ProfibusDpV1Category), true))
        return std::make_unique<CMasterSlaveBusInfo>();
    if (CStringUtilities::IsEqual(busCategoryId, _bstr_t(LinkedDTMTexts::HartCategory), true))
        return std::make_unique<CSlaveAddressInfo>();
    // The registry keeps its prototype and the caller owns the clone.
    if (const CBusInformation* prototype = CUserDefinedBusInfos::Instance().FindBusInformation(busCategoryId))
        return prototype->Clone();
    // An unknown category is no error here, so callers must test for null.
    return nullptr;
}
