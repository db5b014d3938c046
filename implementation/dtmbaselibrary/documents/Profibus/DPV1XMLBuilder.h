#pragma once
// The DTM's answers to PROFIBUS DPV1 communication requests: connect, disconnect, read and write
// responses filled into fixed templates, and the CommunicationError answer in the DPV1 namespace.
// Each operation returns the finished document's XML text; nothing is kept between calls.
#include "platform/com/BstrT.h"
#include "platform/com/WinTypes.h"

class CBinaryData;

class CDPV1XMLBuilder {
public:
    virtual ~CDPV1XMLBuilder() = default;

    // An empty error code keeps the template's "000000".
    _bstr_t ConnectResponse(BYTE api, BYTE busAddress, const _bstr_t& communicationReference,
                            const _bstr_t& errorCode);
    _bstr_t DisconnectResponse(BYTE api, BYTE busAddress, const _bstr_t& communicationReference,
                               const _bstr_t& errorCode);
    // The data go into fdt:CommunicationData/@byteArray as upper-case hexadecimal.
    _bstr_t ReadResponse(BYTE slot, BYTE index, const CBinaryData& data, const _bstr_t& communicationReference,
                         const _bstr_t& errorCode);
    _bstr_t WriteResponse(BYTE slot, BYTE index, const _bstr_t& communicationReference, const _bstr_t& errorCode);
    // The FDT communication error number (7 "timeout", ...).
    _bstr_t CommunicationError(LONG errorValue, const _bstr_t& tag, const _bstr_t& errorCode,
                               const _bstr_t& descriptor);
};
