#pragma once
// Fixed texts of the parameter, information and channel bodies of the DTM base.
namespace DTMBaseParameterTexts {

inline constexpr const char* ReturnedParameters = "Returned parameter document";
inline constexpr const char* ReturnedInformation = "Returned information XML";
// The only namespace a parameter document from the frame may use.
inline constexpr const char* ParameterNamespace = "x-schema:DTMParameterSchema.xml";

} // namespace DTMBaseParameterTexts
