#pragma once
// The entry forms of head stations: TFormSelectMore adds several at once, one row
// (TFormSelectMoreSubform) per head station, each checked against the monitor's device table while
// the user types; TFormSelect edits one. Both can fill addresses and ports from the discovery
// library.
#include "monitor/core/ZanDrolixConfigStruct.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;

namespace monitor {
class ZDHandler;
}

namespace monitor::forms {

class DiscoveryClass;
class TFormSelectMore;

// How the discover buttons get their library binding (tests and demonstrations choose the library's
// folder and a simulation); an empty function brings the default back (the program's folder, mode 0).
using DiscoveryFactory = std::function<std::unique_ptr<DiscoveryClass>(void* owner)>;
void SetDiscoveryFactory(DiscoveryFactory factory);
std::unique_ptr<DiscoveryClass> MakeDiscovery(void* owner);

class TFormSelectMoreSubform : public QWidget {
    Q_OBJECT
public:
    TFormSelectMoreSubform(QWidget* parent, std::uint16_t port, const std::string& address, ZDHandler& handler,
                           TFormSelectMore* listForm);

    void FillRow(const std::string& address, std::uint16_t port);
    bool Validate();
    bool HasAddress() const;
    bool PortIsValid() const;
    bool Matches(const std::string& address, std::uint16_t port) const;
    // False when the row is invalid; the texts stay valid while the row lives and is not changed.
    bool GetEntry(ZanDrolixConfigStruct& entry);
    void ShowPassword(bool show);
    void SetSelected(bool selected);
    bool Selected() const { return selected_; }
    // The validation text of the validity picture.
    QString ValidityText() const;

    QLabel* ImageValidity = nullptr;
    QLineEdit* EditAddress = nullptr;
    QLineEdit* EditPort = nullptr;
    QComboBox* EditUserName = nullptr;
    QLineEdit* EditPassword = nullptr;
    QCheckBox* CheckBoxIgnore = nullptr;
    QPushButton* ButtonRemoveMe = nullptr;
    QFrame* ShapeSelected = nullptr;

public slots:
    void OnActivateForm();
    void EditAddressChange();
    void EditPortChange();
    void ButtonRemoveMeClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetValidity(bool valid, const QString& text);

    TFormSelectMore* ListForm;
    ZDHandler& Handler;
    bool selected_ = false;
    std::string entryAddress_, entryUser_, entryPassword_;
};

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

class TFormSelect : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelect(QWidget* owner);

    QLineEdit* EditAddress = nullptr;
    QPushButton* DiscoverIPNrButton = nullptr;
    QLineEdit* EditPortNumber = nullptr;
    QPushButton* Button1 = nullptr;
    QComboBox* EditUserName = nullptr;
    QLineEdit* EditPassword = nullptr;
    QCheckBox* CheckBoxIgnoreWarnings = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

public slots:
    void DiscoverIPNrButtonClick();
    void Button1Click();
};

// Makes the main window's Add and Edit use these forms.
void InstallEntryForms();

} // namespace monitor::forms
