#pragma once
// The DTM's handle on one child DTM of its topology, named by the child's system tag: the child is
// obtained from the frame through the container services on demand, kept, and given back when the
// proxy is destroyed (or by ReleaseDTM). Used on the thread that calls the DTM; no lock.
#include "platform/com/BstrT.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

class CBusInformation;
class CDTMParameterDocument;
class IContainerServices;
class IDtmParameter;

class CDTMProxy {
public:
    // The container services must outlive the proxy.
    CDTMProxy(IContainerServices* containerServices, const _bstr_t& systemTag);
    virtual ~CDTMProxy();
    CDTMProxy(const CDTMProxy&) = delete;
    CDTMProxy& operator=(const CDTMProxy&) = delete;

    const _bstr_t& GetSystemTag() const { return systemTag; }
    // The child with a reference for the caller, asked of the frame only while none is held; 539
    // "DTM is not found in the topology" when the frame gives none.
    com::ComPtr<IUnknown> LoadDTM();
    // Gives a held child back to the frame; nothing without one.
    void ReleaseDTM();
    // Loads the child's parameter document (IDtmParameter, path "FDT") into `document`; 540 with
    // "IDtmParameter" for a child without that interface. A child that fails to answer raises its
    // COM error and leaves `document` as it was.
    void GetBusInformation(CDTMParameterDocument& document);
    // Lets `busInformation` parse the bus information of the child's parameter document.
    void GetBusInformation(CBusInformation& busInformation);
    // Writes `document` to the child; 541 unless the child answers VARIANT_TRUE.
    void SetParameterDocument(CDTMParameterDocument& document);
    // Puts `busInformation` into the child's parameter document, writes it to the child and reads it
    // back; 541 when the child refuses it or keeps another bus information.
    void SetBusInformation(CBusInformation& busInformation);

private:
    // The held child's IDtmParameter (loading the child first); 540 "IDtmParameter" without it.
    com::ComPtr<IDtmParameter> ParameterInterface(const char* method);

    _bstr_t systemTag;
    IContainerServices* containerServices;
    com::ComPtr<IUnknown> child;
};
