#pragma once
// One row of the entry form TFormSelectMore: a head station's address, port, login and "ignore
// warnings" box, checked against the monitor's device table while the user types.
#include "monitor/core/ZanDrolixConfigStruct.h"

#include <QWidget>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace monitor {
class ZDHandler;
}

namespace monitor::forms {

class TFormSelectMore;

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

} // namespace monitor::forms
