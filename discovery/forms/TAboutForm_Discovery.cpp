/*
 * Stacks the title, the notice, two link labels and an OK button in one column. A click on a link
 * goes from the label's signal to OpenWebPage, so a page that fails to open is reported over this
 * dialog.
 */
#include "discovery/forms/TAboutForm_Discovery.h"

#include "discovery/forms/DeviceFormLayout.h"
#include "discovery/forms/DiscoveryTexts.h"
#include "discovery/forms/DiscoveryTranslation.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace discovery {

namespace {

QLabel* linkLabel(QDialog* dialog, const char* objectName, const char* text, const char* site)
{
    auto* label = new QLabel(dialog);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::RichText);
    // The two-argument arg fills both places in one pass, so a percent sequence inside the address
    // is not replaced by the text. The translated text is escaped because characters such as < or
    // & would otherwise be read as markup.
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(QString::fromLatin1(site), Tr(text).toHtmlEscaped()));
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // QLabel emits linkActivated only while openExternalLinks is off, which is its default;
    // turning that on would bypass OpenWebPage and its error box.
    QObject::connect(label, &QLabel::linkActivated, dialog, [dialog](const QString& link) { OpenWebPage(dialog, QUrl(link)); });
    return label;
}

} // namespace

TAboutForm_Discovery::TAboutForm_Discovery(QWidget* owner, const QString& title) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutForm_Discovery"));
    setWindowTitle(Tr(texts::kAboutCaption));
    auto* layout = new QVBoxLayout(this);
    // The title arrives ready to show and is not looked up with Tr.
    auto* name = new QLabel(title, this);
    name->setObjectName(QStringLiteral("LabelTitle"));
    layout->addWidget(name);
    LabelNotice = new QLabel(Tr(texts::kAboutNotice), this);
    LabelNotice->setObjectName(QStringLiteral("LabelNotice"));
    LabelNotice->setWordWrap(true);
    layout->addWidget(LabelNotice);
    LinkMaker = linkLabel(this, "LinkMaker", texts::kMakerLinkText, texts::kMakerSite);
    layout->addWidget(LinkMaker);
    LinkFamily = linkLabel(this, "LinkFamily", texts::kFamilyLinkText, texts::kFamilySite);
    layout->addWidget(LinkFamily);
    ButtonOk = AddOkButton(this, layout);
    // Comes last, when all the widgets exist.
    TranslateDiscoveryForm(this);
}

} // namespace discovery
