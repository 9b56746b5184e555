/*
 * Builds the remote-device group box with a masked password field, an address edit and a remember
 * box, each labelled from the language strings. When the remember flag is set, it prefills them
 * from the settings. Accept() checks the address, then either writes the entered values back to
 * the settings or hands over to ForgetConnectInformation.
 */
#include "dialogs/remote_device_group.h"

#include "app/language.h"
#include "app/settings.h"
#include "dialogs/ip_address_edit.h"
#include "platform/message_box.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

RemoteDeviceGroup::RemoteDeviceGroup(QWidget* parent)
    : QGroupBox(theLanguage.GetString(QStringLiteral("IDS_TCPCONNDLG_STATIC_REMOTE")), parent),
      address_(new IpAddressEdit(this)),
      password_(new QLineEdit(this)),
      remember_(new QCheckBox(theLanguage.GetString(QStringLiteral("IDS_TCPCONNDLG_TCPCONN_REMEMBER")), this))
{
    password_->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(this);
    form->addRow(theLanguage.GetString(QStringLiteral("IDS_TCPCONNDLG_STATIC_IPADD")), address_);
    form->addRow(theLanguage.GetString(QStringLiteral("IDS_TCPCONNDLG_STATIC_IPPASS")), password_);
    form->addRow(remember_);

    // The box starts ticked only when information was remembered, so a later Accept keeps storing
    // unless the user unticks it.
    if (AppSettings.TcpConn_RememberInfo) {
        password_->setText(AppSettings.TcpConn_PASS);
        // The settings hold the address as a signed 32-bit value, and the cast keeps its bits
        // unchanged: 0x80000001 is stored as -2147483647 and read back as 0x80000001.
        address_->SetAddress(static_cast<uint32_t>(AppSettings.TcpConn_IPADD));
        remember_->setChecked(true);
    }
}

uint32_t RemoteDeviceGroup::Address() const
{
    return address_->Address();
}

QString RemoteDeviceGroup::Password() const
{
    return password_->text();
}

bool RemoteDeviceGroup::Accept(QWidget* dialog)
{
    // An invalid address returns before any setting is touched, so a refused dialog leaves the
    // remembered information as it was.
    if (!address_->IsValid()) {
        ShowError(dialog, theLanguage.GetString(QStringLiteral("IDS_TCPCONNDLG_ERROR_IP")));
        return false;
    }
    if (remember_->isChecked()) {
        AppSettings.TcpConn_RememberInfo = true;
        AppSettings.TcpConn_IPADD = static_cast<int32_t>(address_->Address());
        AppSettings.TcpConn_PASS = password_->text();
    } else {
        ForgetConnectInformation();
    }
    return true;
}
