#include "moduleupdater/discoveryforms/TAboutForm_Discovery.h"

#include "moduleupdater/discoveryforms/DiscoveryFormTexts.h"
#include "platform/ui/NamedWidgets.h"

#include <QDialogButtonBox>
#include <QLabel>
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
        auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()), this);
        label->setOpenExternalLinks(true);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace moduleupdater
