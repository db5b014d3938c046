#pragma once
// The main window's device list over the device handler: each row holds a device index, and every
// cell is read from the handler when it is drawn, so a tick costs one repaint and no list updates
// however many devices are watched.
#include <QAbstractTableModel>

#include <vector>

namespace monitor {
class ZDHandler;
}

namespace monitor::forms {

class DeviceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnName, ColumnSerial, ColumnSoftware, ColumnUptime, ColumnUrl, ColumnCount };

    explicit DeviceListModel(ZDHandler& handler, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void AppendDevice(int deviceIndex);
    void RemoveRow(int row);
    // The device index of a row; -1 for no row.
    int DeviceIndex(int row) const;
    int RowOf(int deviceIndex) const;
    // Every visible cell is read again at the next paint.
    void Invalidate();

private:
    ZDHandler& handler_;
    std::vector<int> devices_;
};

} // namespace monitor::forms
