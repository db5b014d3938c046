#pragma once
// Identity and texts of a parameter. Label, tooltip and unit are language keys unless their literal
// flag is set, in which case they are shown as they stand.
#include "platform/com/BstrT.h"

#include <cstdint>

class CBinaryData;
class CVirtualMemory;

class CParameterBase {
public:
    CParameterBase(const _bstr_t& name, CVirtualMemory* memory, std::uint32_t id);
    CParameterBase(const CParameterBase&) = delete;
    CParameterBase& operator=(const CParameterBase&) = delete;
    virtual ~CParameterBase() = default;

    virtual CBinaryData GetValueBytes() const = 0;

    std::uint32_t GetId() const { return id; }
    const _bstr_t& GetName() const { return name; }
    CVirtualMemory* GetMemory() const { return memory; }
    const _bstr_t& GetLabel() const { return label; }
    void SetLabel(const _bstr_t& text) { label = text; }
    const _bstr_t& GetTooltip() const { return tooltip; }
    void SetTooltip(const _bstr_t& text) { tooltip = text; }
    bool IsLabelLiteral() const { return labelLiteral; }
    bool IsTooltipLiteral() const { return tooltipLiteral; }
    bool IsUnitLiteral() const { return unitLiteral; }
    void SetLabelLiteral(bool literal) { labelLiteral = literal; }
    void SetTooltipLiteral(bool literal) { tooltipLiteral = literal; }
    void SetUnitLiteral(bool literal) { unitLiteral = literal; }

private:
    _bstr_t name;
    CVirtualMemory* memory = nullptr;
    std::uint32_t id = 0;
    _bstr_t label;
    _bstr_t tooltip;
    bool labelLiteral = false;
    bool tooltipLiteral = false;
    bool unitLiteral = false;
};
