/*
 * Presents the device list to Qt views without copying it: each call reads the referenced
 * DeviceList, which must therefore outlive the model. After the list changes, Refresh must be
 * called so that attached views read the rows again. The port kind is kept here and travels from
 * data through CellText to PortOfKind, where it selects the port shown beside the address.
 */
#include "discovery/forms/DeviceTableModel.h"

#include "discovery/core/ZanDrolixAddressInfo.h"
#include "discovery/forms/DiscoveryTexts.h"
#include "discovery/forms/DiscoveryTranslation.h"

#include <iterator>

namespace discovery {

namespace {

// Follows the caption table, so a column added there also needs a case in CellText, or its cells
// stay empty.
constexpr int kColumnCount = static_cast<int>(std::size(texts::kDeviceColumns));

QString fromText(const std::string& text) { return QString::fromStdString(text); }

} // namespace

std::uint16_t PortOfKind(const DiscoveredDevice& device, int kind)
{
    switch (kind) {
    case kPortKindXwkip:
        return device.XwkipPort;
    case kPortKind38888:
        return device.Port38888;
    // Also covers 0, the kind a new model starts with.
    default:
        return device.HttpPort;
    }
}

DeviceTableModel::DeviceTableModel(const DeviceList& devices, QObject* parent)
    : QAbstractTableModel(parent), devices_(devices)
{
}

void DeviceTableModel::SetPortKind(int kind)
{
    portKind_ = kind;
    Refresh();
}

void DeviceTableModel::Refresh()
{
    // Nothing happens between the two calls because the list has already changed by now. A reset
    // makes views drop their selection and current index.
    beginResetModel();
    endResetModel();
}

int DeviceTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(devices_.Rows().size());
}

int DeviceTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QString DeviceTableModel::CellText(const DiscoveredDevice& device, int column, int portKind)
{
    // The case numbers are positions in texts::kDeviceColumns and must move together with its
    // entries.
    switch (column) {
    case 0:
        return fromText(device.StationType);
    case 1:
        return fromText(device.DeviceName);
    case 2:
        return fromText(device.Serial);
    case 3:
        return fromText(device.SoftwareRevision);
    case 4:
        return fromText(device.HardwareRevision);
    case 5:
        return fromText(device.Mac);
    case 6:
        return QString::asprintf(texts::kIpColumnFormat, device.IpAddress.c_str(),
            static_cast<unsigned>(PortOfKind(device, portKind)));
    case 7:
        return fromText(device.Netmask);
    case 8:
        // A state that is neither off nor on is shown as unknown.
        return device.DhcpState == kDhcpOff ? Tr(texts::kDhcpOff)
            : device.DhcpState == kDhcpOn   ? Tr(texts::kDhcpOn)
                                            : Tr(texts::kDhcpUnknown);
    case 9:
        return fromText(device.Uptime);
    default:
        return {};
    }
}

QVariant DeviceTableModel::data(const QModelIndex& index, int role) const
{
    // The row is compared with the live list, so an index made before the list shrank yields an
    // empty value instead of reading past the end.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount)
        return {};
    return CellText(devices_.Rows()[static_cast<std::size_t>(index.row())], index.column(), portKind_);
}

QVariant DeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    return Tr(texts::kDeviceColumns[section].caption);
}

} // namespace discovery
