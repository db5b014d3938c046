#pragma once
// A picture from a file (or a built-in bitmap by number) with its corner colour shown as the
// background, raising an action when clicked.
#include "implementation/uiframework/controls/FdtControlBase.h"

#include <QPointer>

#include <memory>

class QImage;
class QLabel;

namespace uiframework {

class CFdtImageControl : public CFdtControlBase {
public:
    CFdtImageControl(int32_t controlId, IApplicationView* view, IUIController* controller);
    ~CFdtImageControl() override;

    void Create() override;
    void Destroy() override;
    void SetLabel(const std::u16string& label) override;
    std::u16string GetTypeName() override;
    // Never fails to its caller; the old picture stays when a new one does not load.
    void LoadControlData(const msxml::XmlNode& controlData) override;
    void Refresh() override;
    std::vector<QWidget*> GetWindows() override;

    // A path without ":" or a leading "/" is taken beside the library.
    void SetImagePath(const std::u16string& path);
    void SetResourceId(int32_t id);
    void SetImageSize(int width, int height);
    void SetActionId(int32_t actionId) { actionId_ = actionId; }
    bool HasBitmap() const;
    bool LoadBitmap();
    void OnClicked();

    const std::u16string& GetImagePath() const { return imagePath_; }
    bool IsFromFile() const { return fromFile_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    QLabel* GetWindow() const;
    // The picture as shown (the key colour replaced).
    const QImage& GetShownImage() const;

private:
    void ShowImage();

    std::u16string imagePath_;
    int32_t resourceId_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool defaultSize_ = true;
    bool fromFile_ = true;
    int32_t actionId_ = -1;
    std::unique_ptr<QImage> bitmap_;
    std::unique_ptr<QImage> shown_;
    uint32_t keyColour_ = 0xFFFFFFu;
    QPointer<QLabel> window_;
    std::unique_ptr<QObject> filter_;
};

// The folder of the library that holds the framework (ends with "/").
std::u16string LibraryFolder();

} // namespace uiframework
