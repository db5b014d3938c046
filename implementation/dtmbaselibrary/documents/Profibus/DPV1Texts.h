#pragma once
// The PROFIBUS DPV1 communication documents: the response templates the builder fills and the
// attribute selections of requests and responses.
namespace dpv1texts {

inline constexpr const char* kDpv1Namespace = "x-schema:FDTProfibusDPV1CommunicationSchema.xml";

// The four response templates share their head; a tab stands where the frame's documents have one.
#define DPV1_TEMPLATE_HEAD                                                                                \
    "<?xml version=\"1.0\"?>"                                                                            \
    "<FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" "                                    \
    "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" xmlns:fdtparam=\"x-schema:DTMParameterSchema.xml\">"
inline constexpr const char* kConnectResponseTemplate =
    DPV1_TEMPLATE_HEAD "\t<ConnectResponse api=\"\" busAddress=\"\" communicationReference=\"\" errorCode=\"000000\"/></FDT>";
inline constexpr const char* kDisconnectResponseTemplate =
    DPV1_TEMPLATE_HEAD "\t<DisconnectResponse api=\"\" busAddress=\"\" communicationReference=\"\" errorCode=\"000000\"/></FDT>";
inline constexpr const char* kReadResponseTemplate =
    DPV1_TEMPLATE_HEAD "<ReadResponse slot=\"\" index=\"\" communicationReference=\"\" errorCode=\"000000\">"
                       "\t<fdt:CommunicationData byteArray=\"\"/></ReadResponse></FDT>";
inline constexpr const char* kWriteResponseTemplate =
    DPV1_TEMPLATE_HEAD "<WriteResponse slot=\"\" index=\"\" communicationReference=\"\" errorCode=\"000000\"/></FDT>";
#undef DPV1_TEMPLATE_HEAD

// Attribute selections, evaluated from the document root.
inline constexpr const char* kApi = "//@api";
inline constexpr const char* kBusAddress = "//@busAddress";
inline constexpr const char* kCommunicationReference = "//@communicationReference";
inline constexpr const char* kErrorCode = "//@errorCode";
inline constexpr const char* kSlot = "//@slot";
inline constexpr const char* kIndex = "//@index";
inline constexpr const char* kByteArray = "//@byteArray";

// What the data-exchange job asks to tell a write from a read.
inline constexpr const char* kWriteRequest = "//FDT/WriteRequest";
inline constexpr const char* kReadRequest = "//FDT/ReadRequest";

} // namespace dpv1texts
