#pragma once
// A radio button of an option control: the tag of the choice it stands for and the control it
// belongs to.
#include <QRadioButton>

#include <string>

namespace uiframework {

class CFdtOptionControl;

class COptionButton : public QRadioButton {
public:
    COptionButton(const QString& caption, std::u16string tag, CFdtOptionControl* owner, QWidget* parent)
        : QRadioButton(caption, parent), tag_(std::move(tag)), owner_(owner)
    {
    }

    const std::u16string& GetTag() const { return tag_; }
    CFdtOptionControl* GetOwner() const { return owner_; }

private:
    std::u16string tag_;
    CFdtOptionControl* owner_;  // not owned
};

} // namespace uiframework
