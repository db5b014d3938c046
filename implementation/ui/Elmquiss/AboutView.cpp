/*
 * Shows the DTM's about page in a text browser above a Close button. OnInitDialog builds the
 * widgets and navigates to the address read from the DTM; link clicks go through the same check,
 * OnBeforeNavigate2, which lets only the about page itself load in the view and may hand web links
 * to the desktop's browser. After each page is set, OnDocumentComplete puts a fresh event filter
 * on the browser to hold back keys and the context menu.
 */
#include "implementation/ui/Elmquiss/AboutView.h"

#include "implementation/ui/Elmquiss/ElmquissTexts.h"
#include "implementation/ui/common/DtmQuery.h"
#include "implementation/ui/common/IdentificationData.h"
#include "implementation/ui/common/LayoutManager.h"
#include "implementation/uiframework/core/ITextResource.h"
#include "implementation/uiframework/core/IUIController.h"
#include "implementation/uiframework/core/SlotGuard.h"
#include "implementation/uiframework/frame/QtText.h"
#include "platform/fdt/IDTMBaseServices.h"
#include "platform/ui/Prompt.h"

#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>

using namespace uiframework;

namespace elmquiss {
namespace {

// The page's address as a URL: a local path (the DTM names a file beside its library) or a URL.
QUrl ToUrl(const std::u16string& address)
{
    QString text = ToQString(address);
    // A backslash marks a local path even if it is not absolute. C:\docs\about.htm becomes a file
    // URL for C:/docs/about.htm; parsed as a URL, its drive letter would be taken for the scheme.
    if (QFileInfo(text).isAbsolute() || text.contains(QLatin1Char('\\')))
        return QUrl::fromLocalFile(QString(text).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return QUrl(text);
}

// Lower case serves the comparison only, so C:/Docs/About.htm equals c:/docs/about.htm; the URL
// that is opened keeps its spelling.
QString Comparable(const QUrl& url) { return (url.isLocalFile() ? url.toLocalFile() : url.toString()).toLower(); }

} // namespace

// True means the key is swallowed. Only presses of Tab and Backtab pass, so the focus can still
// move by keyboard.
bool CDocHostUIHandlerImpl::TranslateAccelerator(const QEvent* event)
{
    if (event != nullptr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return false;
    }
    return true;
}

bool CDocHostUIHandlerImpl::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return TranslateAccelerator(event);
    default:
        return false;
    }
}

CAboutView::CAboutView(IDTMBaseServices* services, std::u16string invokeId, QWidget* parent)
    : CApplicationViewBase(201, parent), invokeId_(std::move(invokeId))
{
    services_ = services;
}

CAboutView::~CAboutView()
{
    if (browser_ != nullptr && handler_ != nullptr)
        browser_->removeEventFilter(handler_.get());
}

// Asks the DTM on each call and keeps no copy, so every navigation check compares with the address
// the DTM gives at that moment.
std::u16string CAboutView::AboutUrl() const { return ui::ReadItemText(services_.get(), g_itemAboutUrl); }

void CAboutView::OnInitDialog()
{
    QWidget* page = GetWindowHandle();
    SetTextProvider(GetController() != nullptr ? GetController()->GetTextProvider() : nullptr);
    browser_ = new QTextBrowser(page);
    browser_->setGeometry(10, 11, 490, 390);
    // Keeps the browser from following links by itself; it still emits anchorClicked, so each
    // click reaches the check in the handler below.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    browser_->setContextMenuPolicy(Qt::NoContextMenu);
    close_ = new QPushButton(QStringLiteral("Close"), page);
    close_->setGeometry(394, 411, 97, 28);
    QObject::connect(browser_, &QTextBrowser::anchorClicked, browser_, [this](const QUrl& url) {
        RunGuarded(GetController(), "link", [&] {
            const QUrl target = browser_->source().resolved(url);
            if (OnBeforeNavigate2(target)) {
                browser_->setSource(target);
                OnDocumentComplete();
            }
        });
    });
    QObject::connect(close_, &QPushButton::clicked, close_, [this] { RunGuarded(GetController(), "close", [this] { OnCloseClicked(); }); });
    SetContentSize({512, 471});
    sizeWatcher_ = ui::WatchResize(GetWindow(), [this] { OnSize(); });
    // Navigate reads the address through services_, so a missing DTM is raised as an error first.
    if (!services_)
        _com_issue_error(E_POINTER);
    Navigate(AboutUrl());
}

// Being allowed is not enough: a web address given as the about page passes the check but is not a
// local file, so the browser stays empty.
void CAboutView::Navigate(const std::u16string& address)
{
    const QUrl url = ToUrl(address);
    if (!OnBeforeNavigate2(url))
        return;
    // Only a page on this machine is shown inside the view.
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) {
        browser_->setSource(url);
        OnDocumentComplete();
    }
}

// True lets the caller load the address in the view. False means it must not, whether the address
// was refused or already handed to the desktop.
bool CAboutView::OnBeforeNavigate2(const QUrl& address)
{
    if (Comparable(ToUrl(AboutUrl())) == Comparable(address))
        return true;
    // Without a controller private dialogs count as disabled, and web links do nothing.
    const bool privateDialogs = GetController() != nullptr && GetController()->IsPrivateDialogEnabled();
    // Only web pages leave the view, and only through the desktop's browser: the page never
    // starts a program.
    const QString scheme = address.scheme().toLower();
    if (privateDialogs && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        // As given: paths and queries may be case-sensitive. A page the desktop could not open is
        // told with the opener's message, not passed over in silence.
        QString message;
        if (!ui::OpenUrl(address, &message))
            uiframework::ReportFailure(GetController(), "about page link",
                          (address.toString() + QStringLiteral(": ") + message).toStdU16String());
    }
    return false;
}

void CAboutView::OnDocumentComplete()
{
    if (browser_ == nullptr)
        return;
    // The old filter is taken off before the assignment below destroys it, so one handler at a
    // time serves the browser however many pages are loaded.
    if (handler_ != nullptr)
        browser_->removeEventFilter(handler_.get());
    handler_ = std::make_unique<CDocHostUIHandlerImpl>();
    browser_->installEventFilter(handler_.get());
}

void CAboutView::Activate()
{
    CApplicationViewBase::Activate();
    ITextResource* texts = GetController() != nullptr ? GetController()->GetTextProvider() : nullptr;
    // The button carries a fixed text from OnInitDialog until the text provider's one replaces it
    // here.
    if (close_ != nullptr && texts != nullptr)
        close_->setText(ToQString(texts->GetTextOfKey(g_keyClose)));
}

void CAboutView::OnSize()
{
    const QSize client = GetWindow()->contentsRect().size();
    const int w = client.width();
    const int h = client.height();
    // The lower 50 pixels are kept for the button, and the height never goes below zero. At 512 by
    // 471 the browser gets 512 by 421 and the button sits at 402, 431, leaving 10 pixels to its
    // right.
    browser_->setGeometry(0, 0, w, std::max(h - 50, 0));
    // Below a width of 160 the button stays where it was last placed.
    if (w - 50 >= 110)
        close_->setGeometry(w - 110, h - 40, 100, 28);
    SetContentSize({w, h});
}

void CAboutView::OnCloseClicked() { ui::RequestClose(services_.get(), invokeId_); }

} // namespace elmquiss
