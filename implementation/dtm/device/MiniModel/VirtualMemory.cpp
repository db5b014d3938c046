/*
 * Keeps a parameter set's bytes in a committed buffer and, during an edit, in a separate working
 * copy. BeginEdit makes the copy, value wrappers change it through GetBuffer, and Commit copies it
 * back. Wrappers address their bytes by fixed offsets, so both buffers must keep the same layout.
 * The registry owns the parameters, whose wrappers point back to this memory.
 */
#include "implementation/dtm/device/MiniModel/VirtualMemory.h"

#include "implementation/dtm/device/MiniModel/MiniModelTexts.h"
#include "implementation/dtm/device/MiniModel/PrimitiveParameter.h"
#include "implementation/dtm/device/MiniModel/ValueWrapper.h"

#include <stdexcept>

CVirtualMemory::CVirtualMemory(CBinaryData* committedBuffer)
{
    if (committedBuffer != nullptr) {
        committed = committedBuffer;
    } else {
        ownedCommitted = std::make_unique<CBinaryData>();
        committed = ownedCommitted.get();
    }
}

CVirtualMemory::~CVirtualMemory()
{
    // The map is declared before the buffers and would otherwise be destroyed after them;
    // resetting here lets the parameters go while the buffers still exist.
    for (auto& entry : parameters)
        entry.second.reset();
    parameters.clear();
}

void CVirtualMemory::RemoveAllParameters()
{
    for (auto& entry : parameters)
        entry.second.reset();
    parameters.clear();
    registrations = 0;
    working.reset();
    // The buffer is emptied but not replaced, so a buffer given by the caller stays in use.
    // Parameters created afterwards start again at offset 0.
    committed->Clear();
}

CParameterBase* CVirtualMemory::AddParameter(std::unique_ptr<CParameterBase> parameter, std::uint32_t id)
{
    if (Contains(id))
        throw std::logic_error(minimodel::kParameterIdRegisteredTwice);
    // Taken before the move, which leaves the unique_ptr empty.
    CParameterBase* registered = parameter.get();
    parameters.emplace(id, std::move(parameter));
    ++registrations;
    return registered;
}

void CVirtualMemory::GetData(CBinaryData& out, bool fromWorking) const
{
    out = GetBuffer(fromWorking);
}

void CVirtualMemory::SetData(const CBinaryData& bytes)
{
    // Wrappers keep their offsets, so the new bytes must follow the layout in which the parameters
    // were constructed.
    GetBuffer(true) = bytes;
}

bool CVirtualMemory::HasChanges() const
{
    return working != nullptr && *working != *committed;
}

bool CVirtualMemory::Commit()
{
    if (working == nullptr)
        return false;
    // Compared before the copy, since afterwards both buffers are equal. The modified flag is only
    // ever raised here, so a later commit without changes does not clear it.
    const bool changed = HasChanges();
    if (changed)
        modified = true;
    *committed = *working;
    return changed;
}

CBinaryData& CVirtualMemory::GetBuffer(bool fromWorking)
{
    return fromWorking && working != nullptr ? *working : *committed;
}

const CBinaryData& CVirtualMemory::GetBuffer(bool fromWorking) const
{
    return fromWorking && working != nullptr ? *working : *committed;
}

void CVirtualMemory::BeginEdit()
{
    // Replaces any earlier working copy, which drops its changes and invalidates references
    // obtained from GetBuffer(true).
    working = std::make_unique<CBinaryData>(*committed);
}

bool CVirtualMemory::DiscardChanges()
{
    if (working == nullptr)
        return false;
    BeginEdit();
    return true;
}

CParameterBase* CVirtualMemory::GetParameter(std::uint32_t id) const
{
    CParameterBase* parameter = FindParameter(id);
    if (parameter == nullptr)
        throw std::invalid_argument(minimodel::kParameterIsUnknown);
    return parameter;
}

CParameterBase* CVirtualMemory::FindParameter(std::uint32_t id) const
{
    const auto found = parameters.find(id);
    return found == parameters.end() ? nullptr : found->second.get();
}

std::vector<std::uint32_t> CVirtualMemory::GetChangedParameterIds() const
{
    std::vector<std::uint32_t> ids;
    for (const auto& [id, parameter] : parameters) {
        // Parameters that are not primitive, or have no wrapper, hold no single value to compare
        // and are skipped.
        const auto* primitive = dynamic_cast<const CPrimitiveParameter*>(parameter.get());
        if (primitive != nullptr && primitive->GetValueWrapper() != nullptr &&
            !primitive->GetValueWrapper()->IsUnchanged())
            ids.push_back(id);
    }
    return ids;
}
