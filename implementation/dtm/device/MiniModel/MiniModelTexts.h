#pragma once
// Fixed texts and numbers of the parameter model and of the ControlData description it serves to the
// user interfaces.
#include <cstdint>

namespace minimodel {

// Value types of a primitive parameter.
enum ValueType : std::int32_t {
    ValueTypeNone = 0,
    ValueTypeUInt32 = 1,
    ValueTypeInt32 = 2,
    ValueTypeEnum32 = 3,
};

// Every value lives in 4 bytes of the value store, least significant byte first.
inline constexpr std::uint32_t kUInt32Size = 4;

inline constexpr const char* kParameterIsUnknown = "Parameter is unknown";
inline constexpr const char* kParameterIdRegisteredTwice = "Parameter id is already registered";
inline constexpr const char* kSignedValueNotAccepted = "Negative values are not accepted";
inline constexpr const char* kTooFewValueBytes = "Too few bytes for the value";
// The text and description of a value that an enumeration does not list.
inline constexpr const char* kUnknownValue = "UNKNOWN_VALUE";

// ControlData: the description of one parameter.
inline constexpr const char* kControlDataTemplate =
    "<ControlData tag='' name='' label='' value='' unit='' dynamic='0' available='1' enabled='1' modified='0' />";
inline constexpr const char* kEmptyControlData = "<ControlData />";
inline constexpr const char* kControlDataSelection = "//ControlData";
inline constexpr const char* kSelf = ".";
inline constexpr const char* kAttributeTag = "tag";
inline constexpr const char* kAttributeParameterId = "parameterID";
inline constexpr const char* kAttributeName = "name";
inline constexpr const char* kAttributeLabel = "label";
inline constexpr const char* kAttributeValue = "value";
inline constexpr const char* kAttributeUnit = "unit";
inline constexpr const char* kAttributeTooltip = "tooltip";
inline constexpr const char* kAttributeModified = "modified";
inline constexpr const char* kAttributeVisible = "visible";
inline constexpr const char* kAttributeValueType = "valueType";
inline constexpr const char* kAttributeMin = "min";
inline constexpr const char* kAttributeMax = "max";
inline constexpr const char* kAttributeSelectedIndex = "selectedIndex";
inline constexpr const char* kValueTypeUInt32 = "EUInt32";
inline constexpr const char* kValueTypeInt32 = "EInt32";
inline constexpr const char* kValueTypeEnum32 = "EEnum32";
inline constexpr const char* kValueTypeUnknown = "EUnknownValueType";
inline constexpr const char* kBuilderLocation = "CParameterDescriptionBuilder::GetParameterDescription";

} // namespace minimodel
