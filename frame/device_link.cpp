#include "frame/device_link.h"

#include "app/language.h"
#include "app/settings.h"
#include "frame/screen_recording.h"
#include "dialogs/connect_dlg.h"
#include "dialogs/dlg_tcp_connect.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "link/sockets.h"
#include "platform/ip_address.h"
#include "platform/message_box.h"
#include "platform/socket_errors.h"
#include "platform/ui_queue.h"
#include "tools/pop_dlg_sms.h"
#include "tools/transfer_commands.h"
#include "view/orvanta_view.h"
#include "view/view_geometry.h"

#include <QApplication>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

#include <utility>

namespace {

QHostAddress g_localAddress;
int g_silenceInterval = 30000;
constexpr int kRearmInterval = 3000;
constexpr int kStatusLeft = 10;
constexpr int kProgressMaxWidth = 200;

QString Text(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}

int ConnTimeoutSeconds()
{
    return std::max(1, AppSettings.ConnTimeout);
}

}  // namespace

void CDeviceLink::SetLocalAddress(const QHostAddress& address)
{
    g_localAddress = address;
}

void CDeviceLink::SetSilenceCheckInterval(int milliseconds)
{
    g_silenceInterval = milliseconds;
}

CDeviceLink::CDeviceLink(CMainFrame& frame, COrvantaView& view)
    : QObject(&frame),
      frame_(frame),
      view_(view),
      listen_(new CListenSocket(*this, view.Surface(), this)),
      meet_(new CMeetSocket(this))
{
    // Without the port no device can connect; the connect attempt then simply never completes,
    // so it is not worth a box at every start when another copy under another name holds it.
    listen_->Listen(g_localAddress.isNull() ? QHostAddress(QHostAddress::Any) : g_localAddress);
    SetRequestTarget(listen_);

    // The meet socket's reports close the meet socket: never inside its own notification. They are
    // not queued behind the boxes, so an attempt ends when it ends whatever box is open.
    connect(meet_, &CMeetSocket::connectResult, this, &CDeviceLink::OnConnectResult, Qt::QueuedConnection);
    connect(meet_, &CMeetSocket::passwordRefused, this, &CDeviceLink::OnPasswordRefused,
            Qt::QueuedConnection);
    stageTimer_.setSingleShot(true);
    connect(meet_, &CMeetSocket::passwordAccepted, this, &CDeviceLink::OnPasswordAccepted);
    connect(&stageTimer_, &QTimer::timeout, this, &CDeviceLink::OnStageTimeout);
    connect(meet_, &CMeetSocket::closed, this, [this] {
        if (stage_ == Stage::Meeting || stage_ == Stage::Password) {
            QMetaObject::invokeMethod(this, &CDeviceLink::OnMeetClosed, Qt::QueuedConnection);
        } else {
            QueueDisconnect();
        }
    });
    connect(meet_, &CMeetSocket::failure, this, [this](const QString& text) {
        // A device that answers the password with garbage is told by the attempt's time-out.
        if (stage_ != Stage::Password) {
            ShowLinkMessage(text, false);
        }
    });
    usbWorker_.setMaxThreadCount(1);

    connect(&rearm_, &QTimer::timeout, listen_, &CListenSocket::RearmRead);
    rearm_.start(kRearmInterval);
    connect(&silence_, &QTimer::timeout, this, &CDeviceLink::SilenceCheck);
    silence_.start(g_silenceInterval);
}

CDeviceLink::~CDeviceLink()
{
    if (usbAttempt_) {
        usbAttempt_->Cancel();
    }
    usbWorker_.waitForDone();
    SetRequestTarget(nullptr);
    RestoreCursor();
}

bool CDeviceLink::MeetSocketOpen() const
{
    return meet_->IsOpen();
}

void CDeviceLink::ConnectCommand()
{
    if (AttemptPending()) {
        if (AskYesNo(&frame_, Text("IDS_MSG_STOP_ATTEMPT"))) {
            CancelAttempt();
        }
        return;
    }
    if (AppSettings.DefaultConn == 1 && !activeSyncFailed_) {
        UsbConnect();
        return;
    }
    if (AppSettings.DefaultConn == 2) {
        CDlgTcpConnect dialog(&frame_);
        if (dialog.exec() == QDialog::Accepted) {
            TcpConnect(FormatIpAddress(dialog.Address()), dialog.Password());
        }
        return;
    }
    CConnectDlg dialog(&frame_);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (dialog.ChosenMethod() == CConnectDlg::TcpIp) {
        TcpConnect(FormatIpAddress(dialog.Address()), dialog.Password());
    } else {
        UsbConnect();
    }
}

void CDeviceLink::UsbConnect(std::function<void(UsbAttempt)> done, AttemptFailure failed)
{
    if (AttemptPending()) {
        if (done) {
            done(UsbAttempt::Busy);
        }
        return;
    }
    scripted_ = static_cast<bool>(failed);
    scriptFailure_ = std::move(failed);
    // Before the attempt: the agent's connection may arrive while its boxes are open.
    AppSettings.LastConn = int32_t(ConnectionKind::ActiveSync);
    BeginAttempt(Stage::Usb);
    agentInstalled_ = false;
    usbDone_ = std::move(done);
    // The connection time-out bounds each remote API call of the attempt.
    ActiveSyncUi& ui = *this;
    const int attempt = ++usbAttempts_;
    usbAttempt_ = std::make_unique<ActiveSyncAttempt>(
        usbWorker_, CurrentActiveSyncSetup(ConnTimeoutSeconds() * 1000), ui, this, [this, attempt](bool started) {
            if (!scripted_) {
                FinishUsbAttempt(started);
                return;
            }
            // A scripted attempt's reasons come through the UI queue: its end follows them, so the
            // script hears the reason before the bare outcome.
            QueueToUi(this, [this, attempt, started] {
                if (attempt == usbAttempts_ && stage_ == Stage::Usb) {
                    FinishUsbAttempt(started);
                }
            });
        });
}

void CDeviceLink::FinishUsbAttempt(bool started)
{
    if (!started) {
        listen_->CloseAllSockets();
    }
    // A fresh agent is started by the next attempt, straight away.
    activeSyncFailed_ = !started && !agentInstalled_;
    EndAttempt();
    ReportUsb(started ? UsbAttempt::AgentStarted : UsbAttempt::Failed);
}

void CDeviceLink::ReportUsb(UsbAttempt outcome)
{
    if (const std::function<void(UsbAttempt)> done = std::exchange(usbDone_, {})) {
        done(outcome);
    }
}

void CDeviceLink::BeginAttempt(Stage stage)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
    EnterStage(stage);
    // A device that is switched off or never answers would keep the attempt waiting.
    cancelAttempt_ = new QToolButton(&frame_);
    cancelAttempt_->setObjectName(QStringLiteral("cancelAttempt"));
    cancelAttempt_->setText(Text("IDS_PROGRESS_BTN_CANCEL"));
    cancelAttempt_->setFixedHeight(CMainFrame::kStatusElementHeight);
    connect(cancelAttempt_, &QToolButton::clicked, this, &CDeviceLink::CancelAttempt);
    ShowProgress(0);
    frame_.statusBar()->addWidget(cancelAttempt_);
}

void CDeviceLink::EnterStage(Stage stage)
{
    stage_ = stage;
    stageTimer_.stop();
    switch (stage) {
    case Stage::Meeting:
    case Stage::Password:
    case Stage::Agent:
        stageTimer_.start(ConnTimeoutSeconds() * 1000);
        break;
    case Stage::Usb:
    case Stage::Idle:
        break;
    }
}

void CDeviceLink::EndAttempt()
{
    scripted_ = false;  // after its failure has been told
    scriptFailure_ = nullptr;
    EnterStage(Stage::Idle);
    usbAttempt_.reset();
    RemoveProgress();
    RestoreCursor();
}

void CDeviceLink::Progress(int percent)
{
    ShowProgress(percent);
}

void CDeviceLink::Message(const QString& text, bool frameOwned)
{
    MessageRequest request;
    request.owner = frameOwned ? &frame_ : nullptr;
    request.text = text;
    if (scripted_) {
        Tell(request);
        return;
    }
    ShowMessage(request);
}

bool CDeviceLink::Ask(const QString& text)
{
    // A script cannot answer: the question is its reason for the attempt's failure.
    if (scripted_) {
        Tell(LinkMessage(text, false));
        return false;
    }
    return AskYesNo(&frame_, text);
}

void CDeviceLink::ExpectAgent(const QHostAddress& device)
{
    listen_->ExpectDataConnection(device);
}

void CDeviceLink::Disconnect()
{
    DisconnectCommand();
}

void CDeviceLink::DrawStartScreen()
{
    view_.DrawDisconnectedScreen();
}

CabRun CDeviceLink::RunCabTransfer(const QString& cabinet, const QString& title, const QString& question)
{
    TransferOutcome outcome;
    if (!::RunCabTransfer(&frame_, {cabinet}, title, question, outcome)) {
        return CabRun::Cancelled;
    }
    ShowTransferFailures(&frame_, outcome);
    agentInstalled_ = outcome.reached && outcome.failures.isEmpty();
    if (agentInstalled_) {
        frame_.NotifyDesktop(Text("IDS_INSTALLAGENT_MSG_SUCCESS"));
    }
    return agentInstalled_ ? CabRun::Installed : CabRun::Failed;
}

bool CDeviceLink::TcpConnect(const QString& address, const QString& password, AttemptFailure failed)
{
    if (AttemptPending()) {
        return false;  // one attempt at a time
    }
    scripted_ = static_cast<bool>(failed);
    scriptFailure_ = std::move(failed);
    // Whatever comes of the attempt, the disconnect command now ends a TCP/IP connection.
    AppSettings.LastConn = int32_t(ConnectionKind::TcpIp);
    BeginAttempt(Stage::Meeting);
    StatusLine(0, Text("IDS_CONNECTMSG_WAITING"));
    ShowProgress(10);
    StatusLine(1, Text("IDS_CONNECTMSG_WIFI_CONNECTING"));
    ShowProgress(30);

    const QHostAddress device(address);
    // Only the device we are about to meet may open the data connection.
    listen_->ExpectDataConnection(device);
    if (device.isNull() || !meet_->Connect(device, password, wire::kMeetPort, g_localAddress)) {
        const int error = device.isNull() ? 10047 : meet_->LastError();
        // Perhaps inside a callback (the command channel): never a box here.
        Tell(LinkMessage(SocketCreateErrorText(error), false));
        AbandonAttempt();
        return false;
    }
    StatusLine(2, theLanguage.GetStringFormat(QStringLiteral("IDS_CONNECTMSG_WIFI_IP"), address));
    ShowProgress(70);
    return true;
}

void CDeviceLink::OnConnectResult(int error)
{
    if (!meet_->IsOpen()) {
        return;  // the attempt was cancelled while this report waited in the queue
    }
    if (error != 0) {
        MessageRequest request;  // an application box, not the frame's
        request.text = SocketConnectErrorText(error);
        Tell(request);
        AbandonAttempt();
        return;
    }
    RestoreCursor();
    // The password's answer may have come before this report.
    if (stage_ == Stage::Meeting) {
        StatusLine(3, Text("IDS_CONNECTMSG_WIFI_SUCCESS"));
        ShowProgress(80);
        EnterStage(Stage::Password);
    }
}

void CDeviceLink::OnPasswordAccepted()
{
    if (stage_ == Stage::Meeting || stage_ == Stage::Password) {
        ShowProgress(90);
        EnterStage(Stage::Agent);
    }
}

void CDeviceLink::CancelAttempt()
{
    if (!AttemptPending()) {
        return;
    }
    const bool usb = stage_ == Stage::Usb;
    if (usb) {
        usbAttempt_->Cancel();
    }
    AbandonAttempt();
    if (usb) {
        ReportUsb(UsbAttempt::Cancelled);
    }
}

void CDeviceLink::OnStageTimeout()
{
    QString text;
    QWidget* owner = &frame_;
    switch (stage_) {
    case Stage::Meeting:
        // As the system reports a connect that timed out; an application box like the other
        // connect errors.
        text = SocketConnectErrorText(10060);
        owner = nullptr;
        break;
    case Stage::Password:
        text = theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_PASSWORD_NO_ANSWER"),
                                           QString::number(ConnTimeoutSeconds()));
        break;
    case Stage::Agent:
        text = theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_AGENT_NOT_CONNECTED"),
                                           QString::number(ConnTimeoutSeconds()));
        break;
    case Stage::Usb:
    case Stage::Idle:
        return;
    }
    // The attempt ends now; its message waits for any box that is open.
    MessageRequest request = LinkMessage(text, false);
    request.owner = owner;
    Tell(request);
    AbandonAttempt();
}

void CDeviceLink::OnMeetClosed()
{
    if (stage_ != Stage::Meeting && stage_ != Stage::Password) {
        return;
    }
    Tell(LinkMessage(Text("IDS_MSG_CONNECTION_LOST"), false));
    AbandonAttempt();
}

void CDeviceLink::OnPasswordRefused()
{
    if (!AttemptPending()) {
        return;  // cancelled while this report waited in the queue
    }
    ShowLinkMessage(Text("IDS_MSG_WIFICONN_FAILPASS"), false);
    AbandonAttempt();
}

void CDeviceLink::AbandonAttempt()
{
    EndAttempt();
    view_.DrawDisconnectedScreen();
    meet_->Close();
    listen_->CloseAllSockets();
}

void CDeviceLink::RestoreCursor()
{
    if (waitCursor_) {
        QApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
}

void CDeviceLink::StatusLine(int line, const QString& text)
{
    view_.ShowStatusText(kStatusLeft, line * view_.StatusLineSize(), text);
}

void CDeviceLink::ShowProgress(int percent)
{
    if (!progress_) {
        progress_ = new QProgressBar(&frame_);
        progress_->setObjectName(QStringLiteral("progress101"));
        progress_->setRange(0, 100);
        progress_->setTextVisible(false);
        QStatusBar* bar = frame_.statusBar();
        progress_->setFixedSize(std::min(bar->width() / 2, kProgressMaxWidth), CMainFrame::kStatusElementHeight);
        bar->addWidget(progress_);
    }
    progress_->setValue(percent);
}

void CDeviceLink::RemoveProgress()
{
    for (QWidget* element : {static_cast<QWidget*>(progress_), static_cast<QWidget*>(cancelAttempt_)}) {
        if (element) {
            frame_.statusBar()->removeWidget(element);
            element->deleteLater();
        }
    }
    progress_ = nullptr;
    cancelAttempt_ = nullptr;
}

void CDeviceLink::DisconnectCommand()
{
    if (AppSettings.LastConn == 2) {
        if (EndConnection(false)) {
            meet_->Close();
        }
    } else {
        EndConnection(AppSettings.DefaultDisConn == 2);
    }
}

bool CDeviceLink::EndConnection(bool exitAgent)
{
    if (!DeviceState.connected) {
        return false;
    }
    // Nothing stays pressed on the device once the link is gone.
    view_.ReleaseHeldInput();
    SendDisconnect(exitAgent);
    DeviceState.connected = false;
    DeviceState.connectionKind = ConnectionKind::None;
    view_.SetConnected(false);
    listen_->CloseAllSockets();
    emit TheConnectionEvents().connectionEnded(linkLost_);
    if (linkLost_) {
        frame_.NotifyDesktop(Text("IDS_MSG_CONNECTION_LOST"));
    }
    frame_.ConnectionEnded();
    return true;
}

void CDeviceLink::SilenceCheck()
{
    if (SilenceCheckWantsDisconnect()) {
        QueueDisconnect();
    }
}

void CDeviceLink::QueueDisconnect()
{
    DeviceState.linkEnding = true;
    // After the callback that noticed it, but not behind the boxes: the link's end is processed
    // when it happens, whatever box is open. A connection set up in the meantime is not the one
    // that asked to end.
    QMetaObject::invokeMethod(
        this,
        [this, generation = generation_] {
            if (generation == generation_) {
                linkLost_ = true;
                DisconnectCommand();
                linkLost_ = false;
            }
        },
        Qt::QueuedConnection);
}

void CDeviceLink::ConnectionStarted()
{
    // A USB attempt ends when its worker reports, which may come just after the agent.
    if (stage_ != Stage::Idle && stage_ != Stage::Usb) {
        EndAttempt();
    }
    ++generation_;
    DeviceState.linkEnding = false;
    DeviceState.connectionKind = static_cast<ConnectionKind>(AppSettings.LastConn);
    ScreenImageReplaced();
    view_.SetConnected(true);
    frame_.Commands().Update();
}

void CDeviceLink::ScreenImageReplaced()
{
    const wire::DeviceInfo& device = DeviceState.device;
    view_.SetDeviceScreen(device.width, device.height, device.orientation);
    view_.InvalidateScreenArea();
    frame_.Recording().ScreenChanged();
}

void CDeviceLink::ScreenAreaChanged(const QRect& changed)
{
    view_.InvalidateScreenArea(changed);
    if (!changed.isEmpty()) {
        frame_.Recording().ScreenChanged();
    }
}

void CDeviceLink::ReplyStored(LinkReply reply, uint32_t detail)
{
    // The windows that show a reply may open a box: that waits until the dispatch has returned,
    // and behind any box the link has open.
    QueueToUi(this, [this, reply, detail] { frame_.DeviceReply(reply, detail); });
}

void CDeviceLink::SmsArrived(const QString& sender, const QString& text, const uint32_t (&receiveTime)[2])
{
    IncomingSms sms;
    sms.sender = sender;
    sms.text = text;
    sms.receiveTime[0] = receiveTime[0];
    sms.receiveTime[1] = receiveTime[1];
    // Kept until a popup can show it; never shown from inside the receiver's dispatch.
    frame_.SmsPopups().Add(sms);
}

void CDeviceLink::DisconnectWanted()
{
    // Not from inside the receiver's dispatch: the data socket it reads from goes away there.
    QueueDisconnect();
}

void CDeviceLink::ShowLinkMessage(const QString& text, bool topMost)
{
    Tell(LinkMessage(text, topMost));
}

void CDeviceLink::Tell(const MessageRequest& request)
{
    if (scripted_ && !DeviceState.connected) {
        // The script hears the first reason; nothing of its attempt waits for a click.
        if (const AttemptFailure failed = std::exchange(scriptFailure_, nullptr)) {
            failed(request.text);
        }
        return;
    }
    QueueToUi(this, [request] { ShowMessage(request); });
}

MessageRequest CDeviceLink::LinkMessage(const QString& text, bool topMost) const
{
    MessageRequest request;
    request.owner = &frame_;
    request.text = text;
    if (topMost) {
        request.caption = QStringLiteral("Orvanta");
        request.topMost = true;
    }
    return request;
}
