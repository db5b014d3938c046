/*
 * Shows three texts, the middle one larger, bold and red, above a single button that closes the
 * dialog through accept. The constructor does all the work.
 */
#include "monitor/forms/TFormRestartWarning.h"

#include "monitor/forms/UpdateTexts.h"
#include "monitor/translator/TranslateForm.h"
#include "platform/ui/NamedWidgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace monitor::forms {

TFormRestartWarning::TFormRestartWarning(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormRestartWarning"));
    setWindowTitle(QString::fromUtf8(RestartWarningCaption));
    auto* keepPower = ui::NewLabel(this, "LabelKeepPower", KeepPowerText);
    keepPower->setWordWrap(true);
    // The font and palette are changed on copies, so nothing shows until setFont and setPalette
    // hand them back. A label of 10 points ends up at 15.
    QFont font = keepPower->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    keepPower->setFont(font);
    QPalette palette = keepPower->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    keepPower->setPalette(palette);
    ButtonClose = new QPushButton(QString::fromUtf8(CloseCaption), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setDefault(true);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::NewLabel(this, "LabelRestarting", RestartingText));
    layout->addWidget(keepPower);
    layout->addWidget(ui::NewLabel(this, "LabelFinalizing", FinalizingText));
    layout->addWidget(ButtonClose, 0, Qt::AlignRight);
    // Comes last, when the labels and the button already exist as children of the form.
    TranslateForm(this);
}

} // namespace monitor::forms
