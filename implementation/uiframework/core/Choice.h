#pragma once
// Choices of the choice controls: one choice (caption shown, tag as value), the owning list with a
// selected index, and the bit enumerators of a bit-enumerated group.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace uiframework {

class CChoice {
public:
    explicit CChoice(bool placeholder = false) : placeholder_(placeholder) {}
    CChoice(std::u16string caption, std::u16string tag, int32_t value = 0)
        : value_(value), caption_(std::move(caption)), tag_(std::move(tag))
    {
    }
    virtual ~CChoice() = default;
    CChoice(const CChoice&) = default;
    CChoice& operator=(const CChoice&) = default;

    int32_t GetValue() const { return value_; }
    const std::u16string& GetCaption() const { return caption_; }
    const std::u16string& GetTag() const { return tag_; }
    bool IsPlaceholder() const { return placeholder_; }

private:
    int32_t value_ = 0;
    std::u16string caption_;
    std::u16string tag_;
    bool placeholder_ = false;
};

class CChoiceCollection {
public:
    CChoiceCollection() = default;
    CChoiceCollection(const CChoiceCollection& other) { Assign(other); }
    CChoiceCollection& operator=(const CChoiceCollection& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~CChoiceCollection() = default;

    int GetCount() const { return static_cast<int>(choices_.size()); }
    // The placeholder for an index outside the list.
    const CChoice& GetAt(int index) const;
    // The placeholder when nothing is selected.
    const CChoice& GetSelected() const { return GetAt(selected_); }
    int GetSelectedIndex() const { return selected_; }
    int Add(const CChoice& choice);
    void Assign(const CChoiceCollection& other);
    // Selects the first choice with the tag and answers its index; -1 (also stored) when none has it.
    int FindByTag(const std::u16string& tag);
    // Deletes the choices; the selected index stays.
    void Clear() { choices_.clear(); }
    // Same tags and captions in the same order.
    bool operator==(const CChoiceCollection& other) const;

private:
    std::vector<std::unique_ptr<CChoice>> choices_;
    int selected_ = -1;
    CChoice placeholder_{true};
};

// One check box of a bit-enumerated group: its caption, tool-tip and the bits it stands for.
class CBitEnumerator {
public:
    CBitEnumerator() = default;
    CBitEnumerator(std::u16string caption, std::u16string tooltip, uint32_t mask)
        : caption_(std::move(caption)), tooltip_(std::move(tooltip)), mask_(mask)
    {
    }
    virtual ~CBitEnumerator() = default;
    const std::u16string& GetCaption() const { return caption_; }
    const std::u16string& GetTooltip() const { return tooltip_; }
    uint32_t GetMask() const { return mask_; }

private:
    std::u16string caption_;
    std::u16string tooltip_;
    uint32_t mask_ = 0xFFFFFFFFu;
};

class CBitEnumeratorList {
public:
    CBitEnumeratorList() = default;
    CBitEnumeratorList(const CBitEnumeratorList& other) { Assign(other); }
    CBitEnumeratorList& operator=(const CBitEnumeratorList& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~CBitEnumeratorList() = default;
    int GetCount() const { return static_cast<int>(items_.size()); }
    // A shared placeholder (empty texts, all bits) for an index outside the list.
    const CBitEnumerator& GetAt(int index) const;
    void Add(const CBitEnumerator& item) { items_.push_back(std::make_unique<CBitEnumerator>(item)); }
    void Assign(const CBitEnumeratorList& other);

private:
    std::vector<std::unique_ptr<CBitEnumerator>> items_;
};

// Keeps a control from raising events while it loads (no nesting count).
class CBlockEvents {
public:
    explicit CBlockEvents(bool& blocked) : blocked_(blocked) { blocked_ = true; }
    virtual ~CBlockEvents() { blocked_ = false; }
    CBlockEvents(const CBlockEvents&) = delete;
    CBlockEvents& operator=(const CBlockEvents&) = delete;

private:
    bool& blocked_;
};

// Sets a flag for the life of a scope (the controller's busy flag while it handles an event).
class CAutoFlag {
public:
    explicit CAutoFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~CAutoFlag() { flag_ = false; }
    CAutoFlag(const CAutoFlag&) = delete;
    CAutoFlag& operator=(const CAutoFlag&) = delete;

private:
    bool& flag_;
};

} // namespace uiframework
