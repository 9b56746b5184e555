#pragma once
// The "remote device information" group both connection dialogs share: address, password and the
// remember box, filled from and stored into the remembered settings.

#include <QGroupBox>

#include <cstdint>

class IpAddressEdit;
class QCheckBox;
class QLineEdit;

class RemoteDeviceGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RemoteDeviceGroup(QWidget* parent = nullptr);

    IpAddressEdit* AddressEdit() const { return address_; }
    QLineEdit* PasswordEdit() const { return password_; }
    QCheckBox* RememberBox() const { return remember_; }

    uint32_t Address() const;
    QString Password() const;
    // Checks the address (message box owned by the dialog when a field is empty), then stores or
    // clears the remembered information in memory. False: the dialog stays open.
    bool Accept(QWidget* dialog);

private:
    IpAddressEdit* address_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* remember_ = nullptr;
};
