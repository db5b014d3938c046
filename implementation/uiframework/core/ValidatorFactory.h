#pragma once
// Builds the validator a ControlData element's "Validator" child asks for.
#include "implementation/uiframework/core/Validator.h"
#include "platform/msxml/XmlNode.h"

#include <memory>

namespace uiframework {

// Validators of types the framework does not know; nothing in the system sets one.
class ICustomValidatorFactory {
public:
    virtual ~ICustomValidatorFactory() = default;
    virtual std::unique_ptr<IValidator> CreateValidator(const msxml::XmlNode& controlData, ITextResource* provider) = 0;
};

class CValidatorFactory {
public:
    virtual ~CValidatorFactory() = default;
    // Null when the element has no Validator, its type is unknown or its bounds do not convert.
    std::unique_ptr<IValidator> CreateValidator(const msxml::XmlNode& controlData, ITextResource* provider,
                                                ICustomValidatorFactory* custom) const;
};

// The process-wide factory.
CValidatorFactory& GetValidatorFactory();

} // namespace uiframework
