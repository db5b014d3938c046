#pragma once
// A parameter with one value, held at its place in the memory through a value wrapper that the
// concrete class creates.
#include "implementation/dtm/device/MiniModel/ParameterBase.h"

#include <memory>

class CValueWrapper;

class CPrimitiveParameter : public CParameterBase {
public:
    CPrimitiveParameter(const _bstr_t& name, CVirtualMemory* memory, std::uint32_t id);
    ~CPrimitiveParameter() override;

    // A copy of the value's working bytes.
    CBinaryData GetValueBytes() const override;
    virtual CValueWrapper* GetValueWrapper() const { return wrapper.get(); }
    // Empty for no unit; the unit as it stands when it is literal, else its language text.
    virtual _bstr_t GetUnitText() const;
    virtual std::uint32_t GetValueSize() const = 0;
    virtual _bstr_t GetUnit() const { return unit; }
    virtual void ResetToDefault() = 0;
    virtual bool SetFromEngineeringValue(const _bstr_t& text) = 0;
    // The working value as text.
    virtual _bstr_t GetValueText() const = 0;

    void SetUnit(const _bstr_t& text) { unit = text; }
    bool IsVisible() const { return visible; }
    void SetVisible(bool isVisible) { visible = isVisible; }
    std::int32_t GetValueType() const { return valueType; }

protected:
    std::unique_ptr<CValueWrapper> wrapper;
    bool visible = true;
    _bstr_t unit;
    std::int32_t valueType = 0;
};
