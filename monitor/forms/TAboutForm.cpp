/*
 * Builds a fixed-size dialog in its constructor: two text labels, two web links and a default OK
 * button that accepts. Link makes each web label and sends its clicks to OpenWebPage together with
 * the label's window. TranslateForm runs once the widgets exist, and the version and notice texts
 * follow it.
 */
#include "monitor/forms/TAboutForm.h"

#include "monitor/base/TextUtilities.h"
#include "monitor/forms/FormTexts.h"
#include "monitor/forms/DesktopServices.h"
#include "monitor/translator/TranslateForm.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace monitor::forms {

namespace {

QLabel* Link(QWidget* parent, const char* name, const char* url)
{
    auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromUtf8(url)), parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label is also the connection's context, so the connection ends with it and the captured
    // pointer is not used after its death.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [label](const QString& link) { OpenWebPage(label->window(), QUrl(link, QUrl::StrictMode)); });
    return label;
}

} // namespace

TAboutForm::TAboutForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    LabelVersion = new QLabel(this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    LabelCopyright = new QLabel(this);
    LabelCopyright->setObjectName(QStringLiteral("LabelCopyright"));
    LabelMakerSite = Link(this, "LabelMakerSite", MakerSite);
    LabelProductSite = Link(this, "LabelProductSite", ProductSite);
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelVersion);
    layout->addWidget(LabelCopyright);
    layout->addWidget(LabelMakerSite);
    layout->addWidget(LabelProductSite);
    layout->addWidget(ButtonOk, 0, Qt::AlignRight);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    TranslateForm(this);
    // Set after TranslateForm, so that call meets these two labels still empty.
    LabelVersion->setText(
        QString::fromStdString(FormatText(AboutVersionFormat, ProgramName, VersionMajor, VersionMinor, VersionRevision)));
    LabelCopyright->setText(QString::fromUtf8(MakerNotice));
    // Measured last, because a fixed size cannot grow to fit a text set later.
    setFixedSize(sizeHint());
}

} // namespace monitor::forms
