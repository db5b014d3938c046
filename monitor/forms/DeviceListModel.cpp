/*
 * Presents a vector of device indexes as a table whose cell contents are fetched from ZDHandler on
 * request. Views ask data, which turns the row into a device index and calls the getter for the
 * column. AppendDevice and RemoveRow change the vector between Qt's begin and end notifications,
 * and Invalidate announces that contents may have changed.
 */
#include "monitor/forms/DeviceListModel.h"

#include "monitor/base/TextTranslation.h"
#include "monitor/core/ZDHandler.h"
#include "monitor/forms/LightIndex.h"
#include "monitor/forms/TrafficLightPictures.h"

#include <QIcon>

#include <algorithm>

namespace monitor::forms {

DeviceListModel::DeviceListModel(ZDHandler& handler, QObject* parent) : QAbstractTableModel(parent), handler_(handler) {}

int DeviceListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells in a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(devices_.size());
}

int DeviceListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant DeviceListModel::data(const QModelIndex& index, int role) const
{
    const int device = DeviceIndex(index.row());
    if (device < 0)
        return {};
    if (role == Qt::DecorationRole && index.column() == ColumnName)
        return TrafficIcon(TrafficIconIndex(handler_.GetDeviceSnapshot(device, nullptr)));
    if (role != Qt::DisplayRole)
        return {};
    using Getter = int (ZDHandler::*)(int, char*, std::size_t);
    // The getters stand in the order of the Column enum; a new or moved column needs the same
    // change here and in the captions of headerData.
    static const Getter getters[ColumnCount] = {&ZDHandler::GetDeviceName, &ZDHandler::GetSerialNumber,
                                                &ZDHandler::GetSoftwareRevision, &ZDHandler::GetUptime,
                                                &ZDHandler::GetUrlText};
    char text[2048] = {};
    // The column check must come first, as it guards the array access. A getter that returns
    // non-zero gives an empty cell.
    if (index.column() < 0 || index.column() >= ColumnCount || (handler_.*getters[index.column()])(device, text, sizeof text) != 0)
        return QString();
    return QString::fromUtf8(text);
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const captions[ColumnCount] = {"Device name", "Serial #", "Sw rev.", "Uptime", "URL (Port)"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    // The list's model is out of the window translator's reach: its captions are translated here.
    return QString::fromStdString(TranslateUiText(captions[section]));
}

void DeviceListModel::AppendDevice(int deviceIndex)
{
    const int row = static_cast<int>(devices_.size());
    beginInsertRows(QModelIndex(), row, row);
    devices_.push_back(deviceIndex);
    endInsertRows();
}

void DeviceListModel::RemoveRow(int row)
{
    if (row < 0 || row >= static_cast<int>(devices_.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    // Later rows move up but keep their device indexes: removing row 1 from {4, 7, 9} leaves {4,
    // 9}, and RowOf(9) changes from 2 to 1.
    devices_.erase(devices_.begin() + row);
    endRemoveRows();
}

int DeviceListModel::DeviceIndex(int row) const
{
    return row >= 0 && row < static_cast<int>(devices_.size()) ? devices_[static_cast<std::size_t>(row)] : -1;
}

int DeviceListModel::RowOf(int deviceIndex) const
{
    const auto found = std::find(devices_.begin(), devices_.end(), deviceIndex);
    return found == devices_.end() ? -1 : static_cast<int>(found - devices_.begin());
}

void DeviceListModel::Invalidate()
{
    // An empty list has no cell to form the range from, so nothing is emitted.
    if (!devices_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

} // namespace monitor::forms
