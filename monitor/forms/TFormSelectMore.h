#pragma once
// The entry form that adds several head stations at once, one row (TFormSelectMoreSubform) per head
// station; addresses and ports can be filled from the discovery library.
#include "monitor/core/ZanDrolixConfigStruct.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;

namespace monitor {
class ZDHandler;
}

namespace monitor::forms {

class TFormSelectMoreSubform;

class TFormSelectMore : public QDialog {
    Q_OBJECT
public:
    TFormSelectMore(QWidget* owner, ZDHandler& handler);

    // 0 a row was added, 1 an empty row was filled, 2 already in the list, 3 the device limit reached.
    int AddRow(const std::string& address, std::uint16_t port, bool fromDiscovery);
    bool RemoveRow(TFormSelectMoreSubform* row);
    void SelectRow(TFormSelectMoreSubform* row);
    int RowCount() const { return static_cast<int>(Rows.size()); }
    TFormSelectMoreSubform* Row(int index) const;
    bool GetRow(int index, ZanDrolixConfigStruct& entry);

    QPushButton* ButtonDiscover = nullptr;
    QPushButton* ButtonAddManually = nullptr;
    QFrame* PanelHeader = nullptr;
    QPushButton* ButtonActions = nullptr;
    QScrollArea* ScrollBoxDevices = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QMenu* PopupMenuCommonActions = nullptr;
    QAction* Showpasswords1 = nullptr;

public slots:
    void ButtonDiscoverClick();
    void ButtonAddManuallyClick();
    void ButtonActionsClick();
    void Showpasswords1Click();
    void Copyselectedporttoothers1Click();
    void Copyselectedusernametoothers1Click();
    void Copyselectedpasswordtoothers1Click();
    void Copyselectedignorecheckboxtoothers1Click();
    void ButtonOkClick();
    void ScrollBoxDevicesResize();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TFormSelectMoreSubform;
    void ArrangeRows();
    // The column headings stand over the first row's fields, as wide as they are; every row's fields
    // are at least as wide as their headings.
    void PlaceHeadings();
    void FitFieldsToHeadings(TFormSelectMoreSubform* row) const;
    void FitHeight();
    TFormSelectMoreSubform* SelectedRow();
    template <typename Copy>
    void CopyToOthers(Copy copy);

    ZDHandler& Handler;
    QWidget* rowsArea_ = nullptr;
    QWidget* headingStrip_ = nullptr;
    // "Remote address:", "TCP port:", "Login user name:", "Login password:".
    std::array<QLabel*, 4> headings_{};
    std::vector<TFormSelectMoreSubform*> Rows;
};

} // namespace monitor::forms
