/*
 * Builds the connect options dialog. Two exclusive radio buttons choose ActiveSync or TCP/IP, and
 * only TCP/IP enables the address and password group. The starting choices come from the stored
 * last connection and default connection settings. OK writes both settings back, but a TCP/IP
 * choice must first pass the group's own Accept check.
 */
#include "dialogs/connect_dlg.h"

#include "app/help.h"
#include "app/help_window.h"
#include "app/language.h"
#include "app/settings.h"
#include "dialogs/remote_device_group.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Every visible text in this dialog is looked up by key in the current language.
QString Text(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}
}  // namespace

CConnectDlg::CConnectDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text("IDS_CONNDLG_TITLE"));
    BindHelpKey(this, kMainHelpContext);

    // Controls are made in the order the eye reads them, which is the order Tab walks them.
    auto* methods = new QGroupBox(Text("IDS_CONNDLG_STATIC_CONN_OPTIONS"), this);
    activeSync_ = new QRadioButton(Text("IDS_CONNDLG_RADIO_CONN_ASYNC"), methods);
    tcp_ = new QRadioButton(Text("IDS_CONNDLG_RADIO_CONN_TCP"), methods);
    auto* methodLayout = new QVBoxLayout(methods);
    methodLayout->addWidget(activeSync_);
    methodLayout->addWidget(tcp_);
    remote_ = new RemoteDeviceGroup(this);

    auto* defaultLabel = new QLabel(Text("IDS_CONNDLG_STATIC_DEFAULT_CONN"), this);
    defaultConn_ = new QComboBox(this);
    defaultLabel->setBuddy(defaultConn_);
    defaultConn_->addItems({Text("IDS_CONNDLG_DEFAULT_CONN_BOTH"), Text("IDS_CONNDLG_DEFAULT_CONN_ASYNC"),
                            Text("IDS_CONNDLG_DEFAULT_CONN_TCP")});
    const int32_t stored = AppSettings.DefaultConn;
    // Only a stored 1 or 2 keeps its own entry; any other value, such as 5, shows entry 0.
    defaultConn_->setCurrentIndex(stored == 1 || stored == 2 ? stored : 0);
    auto* defaultRow = new QHBoxLayout;
    defaultRow->addWidget(defaultLabel);
    defaultRow->addWidget(defaultConn_, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* connectButton =
        buttons->addButton(Text("IDS_CONNDLG_BTN_TCPCONNECT"), QDialogButtonBox::AcceptRole);
    connectButton->setDefault(true);
    buttons->addButton(Text("IDS_CONNDLG_IDCANCEL"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(methods);
    layout->addWidget(remote_);
    layout->addLayout(defaultRow);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A stored LastConn of 2 starts on TCP/IP; 1 or any other value starts on ActiveSync.
    QRadioButton* chosen = AppSettings.LastConn == 2 ? tcp_ : activeSync_;
    chosen->setChecked(true);
    chosen->setFocus();  // the keyboard starts at the first choice
    // In an exclusive pair, the first button's toggled signal fires on every change, so one
    // connection is enough. The direct call below sets the group's state for the starting choice,
    // which was checked before the connection existed.
    connect(activeSync_, &QRadioButton::toggled, this, &CConnectDlg::UpdateRemoteEnabled);
    UpdateRemoteEnabled();
}

void CConnectDlg::UpdateRemoteEnabled()
{
    remote_->setEnabled(tcp_->isChecked());
}

CConnectDlg::Method CConnectDlg::ChosenMethod() const
{
    return tcp_->isChecked() ? TcpIp : ActiveSync;
}

uint32_t CConnectDlg::Address() const
{
    return remote_->Address();
}

QString CConnectDlg::Password() const
{
    return remote_->Password();
}

void CConnectDlg::accept()
{
    if (ChosenMethod() == TcpIp) {
        // A refusal keeps the dialog open and leaves both settings untouched.
        if (!remote_->Accept(this)) {
            return;
        }
        AppSettings.LastConn = 2;
    } else {
        AppSettings.LastConn = 1;
    }
    // The index is stored as it is, 0 to 2, which is the same scale the constructor reads back.
    AppSettings.DefaultConn = defaultConn_->currentIndex();
    QDialog::accept();
}
