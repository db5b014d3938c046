/*
 * Lets callers drive the areas of the frame without knowing the widgets behind them. Each area has
 * a pure interface of its own, and showing or hiding is split off into one that different areas
 * can implement alongside theirs, as CActionArea does. Text crosses the interfaces as UTF-16
 * strings, while images, fonts and tree items stay Qt types.
 */
#pragma once
// The frame areas as the controller, the host and the edit models see them.
#include <optional>
#include <string>

// Declarations are enough because the interfaces take these types by reference or pointer; code
// that creates one includes the Qt header itself.
class QColor;
class QFont;
class QImage;
class QMenu;
class QRect;
class QTreeWidgetItem;

namespace uiframework {

// Holds the wish to be shown, apart from QWidget's own state. In CActionArea SetVisible only
// stores a flag; the host's Layout reads it, gives an unwanted area no height and then shows or
// hides the widget, so a change takes effect at the next layout.
class IWindowVisibility {
public:
    virtual ~IWindowVisibility() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
};

// The left and right images can each come from memory, from a resource id or from a file.
class IIdentificationArea {
public:
    virtual ~IIdentificationArea() = default;
    virtual void SetTitle(const std::u16string& text) = 0;
    virtual void SetSubtitle(const std::u16string& text) = 0;
    virtual void SetInfo(const std::u16string& text) = 0;
    virtual void SetLeftImage(const QImage& image) = 0;
    // A bitmap resource of the control's library (ModuleBitmapPath).
    virtual void SetLeftImageResource(int resourceId) = 0;
    virtual void SetLeftImageFile(const std::u16string& path) = 0;
    virtual void SetRightImage(const QImage& image) = 0;
    virtual void SetRightImageResource(int resourceId) = 0;
    virtual void SetRightImageFile(const std::u16string& path) = 0;
};

// States are passed as plain integers; the host gets the online and data set states from the DTM's
// information text through conversion functions.
class IStatusArea {
public:
    virtual ~IStatusArea() = default;
    virtual void SetText(const std::u16string& text) = 0;
    virtual void SetOnlineState(int state) = 0;
    virtual void SetDataSetState(int state) = 0;
    virtual void SetDataSource(int source) = 0;
    virtual void SetDeviceStatus(int status) = 0;
    virtual void SetCommunicating(bool communicating) = 0;
    virtual void SetModifiedInDevice(bool modified) = 0;
    virtual void SetDirectMode(bool direct) = 0;
};

// Buttons are addressed by the id they were added with. In CActionArea a click reports the same id
// to the controller, and a call for an unknown id changes nothing.
class IActionArea {
public:
    virtual ~IActionArea() = default;
    virtual void EnableButton(int id, bool enable) = 0;
    virtual void EnableAllButtons(bool enable) = 0;
    // CActionArea accepts a null rect, which leaves the button at its default size.
    virtual bool AddButtonWithRect(int id, const std::u16string& text, bool leftAligned, const QRect* rect) = 0;
    virtual bool AddButton(int id, const std::u16string& text, bool leftAligned) = 0;
    virtual bool RemoveButton(int id) = 0;
    // On false CActionArea still has its former logo.
    virtual bool SetLogoBitmap(const std::u16string& path) = 0;
    virtual bool SetLogoText(const std::u16string& text, const QFont& font, const QColor& colour) = 0;
    virtual void RemoveAllButtons() = 0;
    virtual bool SetButtonText(int id, const std::u16string& text) = 0;
};

class IToolbarArea {
public:
    virtual ~IToolbarArea() = default;
    // Button types: 0 check button shown pressed, 1 check button, 2 push button, other: disabled.
    virtual void AddIconButton(int command, int iconId, int type, const std::u16string& text) = 0;
    // A bitmap resource of the control's library at 16 x 15, black as the transparent colour.
    virtual void AddResourceButton(int command, int resourceId, int type, const std::u16string& text) = 0;
    virtual void AddFileButton(int command, const std::u16string& path, int type, const std::u16string& text) = 0;
    virtual void RemoveButton(int command) = 0;
    virtual void EnableButton(int command, bool enable) = 0;
    virtual void AddSeparator() = 0;
    virtual std::u16string GetToolTipText(int command) = 0;
};

struct TreeItemInfo {
    unsigned viewId = 0;
    QTreeWidgetItem* item = nullptr;
    int state = 0;
    std::u16string tag;
};

// View ids are unsigned here except in OnViewStateChanged, which takes an int, so callers convert
// between the two.
class INavigationArea {
public:
    virtual ~INavigationArea() = default;
    virtual void ExpandAll() = 0;
    virtual void CollapseAll() = 0;
    virtual void SetDisplayMode(int mode) = 0;
    virtual void OnViewStateChanged(int viewId) = 0;
    virtual void DeleteAll() = 0;
    // A QTreeWidgetItem is not a QObject, so QPointer cannot track it: a pointer the caller kept
    // dangles once the item is deleted.
    virtual bool DeleteEntry(QTreeWidgetItem* item) = 0;
    virtual TreeItemInfo* AddEntry(unsigned viewId, const std::u16string& label, QTreeWidgetItem* parent,
                                   QTreeWidgetItem* after) = 0;
    virtual void DeleteChildren(QTreeWidgetItem* item) = 0;
    virtual TreeItemInfo* FindEntryByTag(const std::u16string& tag) = 0;
    virtual QTreeWidgetItem* FindItemByViewId(unsigned viewId) = 0;
    virtual TreeItemInfo* GetItemInfo(QTreeWidgetItem* item) = 0;
    virtual bool SelectView(unsigned viewId) = 0;
    virtual int GetOverallState() = 0;
    virtual void SetStates(const std::u16string& text) = 0;
    virtual void ResetStateIcons() = 0;
    virtual void SetStateIcon(int state, int iconId) = 0;
    virtual void SetContextMenu(QMenu* menu) = 0;
};

} // namespace uiframework
