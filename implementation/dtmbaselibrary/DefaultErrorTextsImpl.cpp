/*
 * Keeps the error texts in a map behind a mutex: the constructor seeds it from the framework's
 * table, and later calls replace or look up single entries.
 */
#include "implementation/dtmbaselibrary/DefaultErrorTextsImpl.h"

#include "implementation/dtmbaselibrary/FrameworkErrors.h"

CDefaultErrorTextsImpl::CDefaultErrorTextsImpl()
{
    for (const auto& entry : FrameworkError::DefaultTexts)
        texts_[entry.id] = _bstr_t(entry.text);
}

void CDefaultErrorTextsImpl::SetText(std::uint16_t errorId, const _bstr_t& text)
{
    std::lock_guard guard(lock_);
    texts_[errorId] = text;
}

_bstr_t CDefaultErrorTextsImpl::GetText(std::uint16_t errorId) const
{
    std::lock_guard guard(lock_);
    const auto found = texts_.find(errorId);
    // The result is copied out while the guard still holds the lock, so a concurrent SetText
    // cannot change it midway.
    return found == texts_.end() ? _bstr_t(FrameworkError::TextNotFound) : found->second;
}

CDefaultErrorTexts& GetDefaultErrorTexts()
{
    static CDefaultErrorTextsImpl texts;
    return texts;
}
