#pragma once
// The frame application's interfaces, each fetched afresh from the global interface table for the
// calling thread's apartment. A reference is empty when the frame is not set or answers
// E_NOINTERFACE; any other failure leaves as a COM error.
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtmAuditTrailEvents.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/fdt/IFdtContainer.h"

class IFdtInterfaceAccess {
public:
    virtual ~IFdtInterfaceAccess() = default;
    // The parent channel's communication, given by IDtm::SetCommunication.
    virtual com::ComPtr<IFdtCommunication> GetFdtCommunication() = 0;
    virtual com::ComPtr<IFdtContainer> GetFdtContainer() = 0;
    virtual com::ComPtr<IDtmEvents> GetDtmEvents() = 0;
    virtual com::ComPtr<IDtmEvents2> GetDtmEvents2() = 0;
    // The FDT 1.2.1 scan events.
    virtual com::ComPtr<IDtmScanEvents> GetFrameInterface() = 0;
    virtual com::ComPtr<IDtmAuditTrailEvents> GetDtmAuditTrailEvents() = 0;
};
