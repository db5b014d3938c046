/*
 * Declares a header widget that takes its texts and pictures through an area interface, keeps them
 * in five child labels and places those labels by hand instead of through a Qt layout.
 */
#pragma once
// The header of a control: three lines of text between two pictures on white.
#include "implementation/uiframework/core/IInternalUpdateUI.h"
#include "implementation/uiframework/frame/AreaInterfaces.h"

#include <QWidget>

class QLabel;

namespace uiframework {

class CIdentificationArea : public QWidget, public IInternalUpdateUI, public IIdentificationArea {
public:
    // The area's full height in pixels; pictures are at most 20 pixels lower.
    static constexpr int kDefaultHeight = 70;
    explicit CIdentificationArea(QWidget* parent = nullptr, int fullHeight = kDefaultHeight);

    // Update notifications change nothing here; the content comes in through the setters below.
    void UpdateUI(int32_t, const std::u16string&) override {}
    void SetTitle(const std::u16string& text) override;
    void SetSubtitle(const std::u16string& text) override;
    void SetInfo(const std::u16string& text) override;
    void SetLeftImage(const QImage& image) override;
    void SetLeftImageResource(int resourceId) override;
    void SetLeftImageFile(const std::u16string& path) override;
    void SetRightImage(const QImage& image) override;
    void SetRightImageResource(int resourceId) override;
    void SetRightImageFile(const std::u16string& path) override;

    // The height given at construction, not the current one after a resize.
    int GetFullHeight() const { return fullHeight_; }
    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }
    QLabel* info() const { return info_; }
    QLabel* leftPicture() const { return left_; }
    QLabel* rightPicture() const { return right_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetPicture(QLabel* picture, const QImage& image);
    void Layout();

    // The labels are created as children of this widget, so Qt deletes them with it.
    QLabel* left_;
    QLabel* right_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* info_;
    int fullHeight_;
    // fullHeight_ - 20, so 50 at the default height; SetPicture scales taller images down to it.
    int maxPictureHeight_;
};

} // namespace uiframework
