#pragma once
// The about page: the HTML page the DTM names, kept on that one page (a link elsewhere opens in
// the desktop's browser when private dialogs are enabled and is dropped otherwise), and Close.
#include "implementation/uiframework/views/ApplicationViews.h"
#include "platform/com/ComPtr.h"

#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>

#include <memory>
#include <string>

class IDTMBaseServices;
class QUrl;

namespace elmquiss {

// Keeps the page's own menu and shortcut keys away: no context menu, every key but Tab handled.
class CDocHostUIHandlerImpl : public QObject {
public:
    // True when the key message is handled here (the browser does nothing with it).
    static bool TranslateAccelerator(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CAboutView : public uiframework::CApplicationViewBase {
public:
    CAboutView(IDTMBaseServices* services, std::u16string invokeId, QWidget* parent);
    ~CAboutView() override;

    void OnInitDialog();
    void Activate() override;
    void OnNotify(int32_t, const std::u16string&) override {}

    // A navigation the page asks for; false when it was cancelled.
    bool OnBeforeNavigate2(const QUrl& address);
    void OnDocumentComplete();
    void OnSize();
    void OnCloseClicked();

    QTextBrowser* GetBrowser() const { return browser_; }
    QPushButton* GetCloseButton() const { return close_; }

private:
    std::u16string AboutUrl() const;
    void Navigate(const std::u16string& address);

    QPointer<QTextBrowser> browser_;
    QPointer<QPushButton> close_;
    com::ComPtr<IDTMBaseServices> services_;
    std::unique_ptr<CDocHostUIHandlerImpl> handler_;
    std::u16string invokeId_;
    std::unique_ptr<QObject> sizeWatcher_;
};

} // namespace elmquiss
