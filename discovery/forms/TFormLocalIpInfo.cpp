/*
 * Shows the local adapters as plain text in a read-only box, one block of lines for each.
 * Everything happens in the constructor: the widgets are built and translated first, then the
 * adapters are read once, so the text is a snapshot that does not follow later changes.
 */
#include "discovery/forms/TFormLocalIpInfo.h"

#include "discovery/core/LocalIpInfo.h"
#include "discovery/forms/DeviceFormLayout.h"
#include "discovery/forms/DiscoveryTexts.h"
#include "discovery/forms/DiscoveryTranslation.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace discovery {

TFormLocalIpInfo::TFormLocalIpInfo(QWidget* owner, const LocalIpInfo& info) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormLocalIpInfo"));
    setWindowTitle(Tr(texts::kLocalIpInfoCaption));
    auto* layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo1);
    ButtonOk = AddOkButton(this, layout);
    TranslateDiscoveryForm(this);

    Memo1->clear();
    for (int i = 0; i < info.Count(); ++i) {
        const LocalAdapter& adapter = *info.Adapter(i);
        // Fresh strings on each round: if a lookup writes nothing, the adapter shows an empty
        // value instead of the one from the adapter before it.
        std::string address, netmask;
        info.AddressText(i, &address);
        info.NetmaskText(i, &netmask);
        // The first line is the adapter's own description, not a text of ours.
        Memo1->appendPlainText(QString::asprintf(texts::kAdapterLine, static_cast<unsigned>(i), adapter.Description.c_str()));
        Memo1->appendPlainText(TrFormat(texts::kAdapterGuid, adapter.AdapterName.c_str()));
        Memo1->appendPlainText(TrFormat(texts::kAdapterMac, adapter.MacText.c_str()));
        Memo1->appendPlainText(TrFormat(texts::kAdapterIp, address.c_str()));
        Memo1->appendPlainText(TrFormat(texts::kAdapterNetmask, netmask.c_str()));
        if (adapter.Active)
            Memo1->appendPlainText(Tr(texts::kAdapterActive));
        // A null string still appends an empty paragraph, which gives the blank line between two
        // blocks.
        Memo1->appendPlainText(QString());
    }
}

} // namespace discovery
