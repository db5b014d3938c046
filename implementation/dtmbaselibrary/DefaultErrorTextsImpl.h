/*
 * Declares the map-backed error text table, whose one mutex serialises writers and readers alike.
 */
#pragma once
#include "implementation/dtmbaselibrary/DefaultErrorTexts.h"

#include <map>
#include <mutex>

class CDefaultErrorTextsImpl : public CDefaultErrorTexts {
public:
    // Filled with the framework's 74 default texts.
    CDefaultErrorTextsImpl();

    void SetText(std::uint16_t errorId, const _bstr_t& text) override;
    _bstr_t GetText(std::uint16_t errorId) const override;

private:
    // Mutable so that the const GetText can lock it.
    mutable std::mutex lock_;
    std::map<std::uint16_t, _bstr_t> texts_;
};
