/*
 * Builds the about box in its constructor: a bold title, one clickable label for each link and an
 * OK button. It keeps no state, and a click on a link leaves it open.
 */
#include "moduleupdater/discoveryforms/TAboutForm_Discovery.h"

#include "moduleupdater/discoveryforms/DiscoveryFormTexts.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/Prompt.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace moduleupdater {

TAboutForm_Discovery::TAboutForm_Discovery(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm_Discovery"));
    setWindowTitle(ui::Q(discoverytexts::AboutCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(QString::fromLatin1(discoverytexts::TitleName)), this));
    for (std::string_view link : discoverytexts::AboutLinks) {
        const QString url = ui::Q(link);
        // Escaping keeps a character such as an ampersand in the address from upsetting the
        // markup. The single arg call fills both places.
        auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()), this);
        // Through the desktop's opener, which tells of a page it cannot open.
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // QLabel emits this signal because its own opening of external links is left off.
        connect(label, &QLabel::linkActivated, this, [this](const QString& address) {
            ui::OpenUrlOrShowError(this, QUrl(address), ui::Q(discoverytexts::ErrorCaption));
        });
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace moduleupdater
