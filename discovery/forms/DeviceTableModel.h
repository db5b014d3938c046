#pragma once
// The rows of the device list as the window shows them: one row per device of the core's DeviceList,
// in its order (by serial number), with the columns of the discovery window. The IP column carries
// the port that the window's port kind chooses.
#include "discovery/core/DeviceList.h"

#include <QAbstractTableModel>

namespace discovery {

class DeviceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DeviceTableModel(const DeviceList& devices, QObject* parent = nullptr);

    void SetPortKind(int kind);
    // The list changed: rows are read again.
    void Refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of one cell, as shown.
    static QString CellText(const DiscoveredDevice& device, int column, int portKind);

private:
    const DeviceList& devices_;
    int portKind_ = 0;
};

// The port of the device that the port kind chooses: 1 the XWKIP port, 2 the port of reply field 14,
// any other value the HTTP port.
std::uint16_t PortOfKind(const DiscoveredDevice& device, int kind);

} // namespace discovery
