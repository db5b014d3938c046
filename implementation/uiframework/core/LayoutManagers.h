#pragma once
// Layout managers: place a view's controls in one column, in two columns, or where their
// descriptions put them; then tell the view the size of its content.
#include "implementation/uiframework/core/LayoutItem.h"

#include <list>
#include <string>
#include <vector>

namespace uiframework {

class ILayoutManager {
public:
    virtual ~ILayoutManager() = default;
    // Null items are not added; the manager does not own its items.
    virtual void AddItem(ILayoutItem* item) = 0;
    virtual void Arrange() = 0;
    virtual void SetHost(IApplicationViewLayout* host) = 0;
};

class CSingleColumnLayout : public ILayoutManager {
public:
    void AddItem(ILayoutItem* item) override;
    void Arrange() override;
    void SetHost(IApplicationViewLayout* host) override { host_ = host; }

private:
    std::list<ILayoutItem*> items_;
    IApplicationViewLayout* host_ = nullptr;
};

class CDoubleColumnLayout : public ILayoutManager {
public:
    void AddItem(ILayoutItem* item) override;
    void Arrange() override;
    void SetHost(IApplicationViewLayout* host) override { host_ = host; }
    void SetVerticalDivider(bool divider) { divider_ = divider; }
    bool HasVerticalDivider() const { return divider_; }

private:
    std::vector<ILayoutItem*> items_;
    IApplicationViewLayout* host_ = nullptr;
    bool divider_ = false;
};

// Items keep their own positions; the content extent only grows from one Arrange to the next.
class CDummyLayout : public ILayoutManager {
public:
    void AddItem(ILayoutItem* item) override;
    void Arrange() override;
    void SetHost(IApplicationViewLayout* host) override { host_ = host; }

private:
    std::list<ILayoutItem*> items_;
    IApplicationViewLayout* host_ = nullptr;
    LayoutSize extent_;
};

class CLayoutManagerFactory {
public:
    virtual ~CLayoutManagerFactory() = default;
    static CLayoutManagerFactory& Instance();
    // A new manager with its host set, or null for a name other than the three (exact case).
    ILayoutManager* CreateLayoutManager(const std::u16string& name, IApplicationViewLayout* host, bool divider) const;
};

} // namespace uiframework
