/*
 * Holds owned copies of choices and bit enumerators, and tracks the selected choice by index.
 * Adding leaves the selection alone, a tag search rewrites it, and assigning a choice list carries
 * it over. Lookups outside a list give a placeholder, so callers can use the returned reference
 * without testing the index.
 */
#include "implementation/uiframework/core/Choice.h"

namespace uiframework {

const CChoice& CChoiceCollection::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return placeholder_;
    return *choices_[static_cast<size_t>(index)];
}

int CChoiceCollection::Add(const CChoice& choice)
{
    // Each copy has its own heap block, so references from GetAt stay good when the vector grows.
    choices_.push_back(std::make_unique<CChoice>(choice));
    return GetCount() - 1;
}

void CChoiceCollection::Assign(const CChoiceCollection& other)
{
    // Clearing first would destroy the source when a list is assigned to itself.
    if (&other == this)
        return;
    choices_.clear();
    for (const auto& choice : other.choices_)
        choices_.push_back(std::make_unique<CChoice>(*choice));
    selected_ = other.selected_;
}

int CChoiceCollection::FindByTag(const std::u16string& tag)
{
    selected_ = -1;
    for (int i = 0; i < GetCount(); ++i)
        if (choices_[static_cast<size_t>(i)]->GetTag() == tag) {
            selected_ = i;
            break;
        }
    return selected_;
}

// Values and the selected index are left out, so lists that differ only there compare equal.
bool CChoiceCollection::operator==(const CChoiceCollection& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i).GetTag() != other.GetAt(i).GetTag() || GetAt(i).GetCaption() != other.GetAt(i).GetCaption())
            return false;
    return true;
}

const CBitEnumerator& CBitEnumeratorList::GetAt(int index) const
{
    static const CBitEnumerator placeholder;
    if (index < 0 || index >= GetCount())
        return placeholder;
    return *items_[static_cast<size_t>(index)];
}

void CBitEnumeratorList::Assign(const CBitEnumeratorList& other)
{
    if (&other == this)
        return;
    items_.clear();
    for (const auto& item : other.items_)
        items_.push_back(std::make_unique<CBitEnumerator>(*item));
}

} // namespace uiframework
