/*
 * Builds the TCP/IP connect dialog around one address and password group, with Connect as the
 * default button and Cancel. Address and Password only forward to that group. OK closes the dialog
 * only when the group's Accept check passes, so a refused entry stays open for correction.
 */
#include "dialogs/dlg_tcp_connect.h"

#include "app/help.h"
#include "app/help_window.h"
#include "app/language.h"
#include "dialogs/remote_device_group.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CDlgTcpConnect::CDlgTcpConnect(QWidget* parent) : QDialog(parent), remote_(new RemoteDeviceGroup(this))
{
    setWindowTitle(theLanguage.GetString(QStringLiteral("IDS_TCPCONNDLG_TITLE")));
    BindHelpKey(this, kMainHelpContext);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* connectButton = buttons->addButton(
        theLanguage.GetString(QStringLiteral("IDS_TCPCONNDLG_BTN_TCPCONNECT")), QDialogButtonBox::AcceptRole);
    connectButton->setDefault(true);
    buttons->addButton(theLanguage.GetString(QStringLiteral("IDS_TCPCONNDLG_IDCANCEL")),
                       QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(remote_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

uint32_t CDlgTcpConnect::Address() const
{
    return remote_->Address();
}

QString CDlgTcpConnect::Password() const
{
    return remote_->Password();
}

void CDlgTcpConnect::accept()
{
    // Nothing is stored here; a caller reads Address and Password after the dialog was accepted.
    if (remote_->Accept(this)) {
        QDialog::accept();
    }
}
