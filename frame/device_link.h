#pragma once
// The main frame's side of the device link: the listening socket for the agent's data connection,
// the meet socket of the TCP/IP path, the connect and disconnect commands with their progress in
// the start screen, the receiver's reports, and the supervision timers (re-arm, silence check).

#include "link/active_sync.h"
#include "link/active_sync_attempt.h"
#include "link/receiver.h"
#include "platform/message_box.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

class CListenSocket;
class CMainFrame;
class CMeetSocket;
class COrvantaView;
class QProgressBar;
class QToolButton;

class CDeviceLink : public QObject, public ReceiverClient, private ActiveSyncUi {
    Q_OBJECT
public:
    // The local address to listen on and to meet the device from; null (the default): every
    // address, and the one the system routes to the device. Set before the frame is created.
    static void SetLocalAddress(const QHostAddress& address);
    // How often the silence check runs (30 s; tests shorten it).
    static void SetSilenceCheckInterval(int milliseconds);

    CDeviceLink(CMainFrame& frame, COrvantaView& view);
    ~CDeviceLink() override;

    // 58001: by DefaultConn, straight to the USB link, the TCP/IP dialog or the choice dialog. After
    // a failed USB attempt the choice dialog comes instead of the USB link, so that a default of
    // USB never keeps the user from the TCP/IP connection. While an attempt runs it offers to stop
    // that one instead.
    void ConnectCommand();
    // 58002: ends the connection the way it was made.
    void DisconnectCommand();
    // Where the failure of a scripted attempt goes instead of a box: its first reason, once. Until
    // the attempt ends nothing of it opens a box or asks.
    using AttemptFailure = std::function<void(const QString& reason)>;
    // The USB path without a dialog (it may still ask, unless scripted); it runs on a worker and
    // `done` hears how it ended, on the UI thread: Busy at once when another attempt runs;
    // AgentStarted: the agent runs on the device and its data connection is awaited; Failed: the
    // user (or `failed`) has been told why not; Cancelled: the attempt was stopped.
    enum class UsbAttempt { Busy, Failed, AgentStarted, Cancelled };
    void UsbConnect(std::function<void(UsbAttempt)> done = {}, AttemptFailure failed = {});
    // The TCP/IP path without a dialog; false when the attempt could not start (told as its failure
    // unless another attempt is under way).
    bool TcpConnect(const QString& address, const QString& password, AttemptFailure failed = {});
    // Ends a live connection (asking the agent to exit when exitAgent); false when none was up.
    bool EndConnection(bool exitAgent);

    CListenSocket& ListenSocket() const { return *listen_; }
    bool MeetSocketOpen() const;
    // An attempt runs: on the TCP/IP path from the connect command until the agent's data
    // connection, on the USB path until the agent is started. No second attempt starts meanwhile.
    bool AttemptPending() const { return stage_ != Stage::Idle; }
    // The status bar's Cancel of the attempt under way; null otherwise.
    QToolButton* CancelAttemptButton() const { return cancelAttempt_; }
    // Ends the attempt under way at once, back to the start screen; the connect command works again.
    void CancelAttempt();

    // ReceiverClient. Messages and the disconnect are queued to the UI thread (platform/ui_queue.h)
    // and run after the receiver's dispatch has returned, in the order asked for.
    void ConnectionStarted() override;
    void ScreenImageReplaced() override;
    void ScreenAreaChanged(const QRect& changed) override;
    void ReplyStored(LinkReply reply, uint32_t detail) override;
    void SmsArrived(const QString& sender, const QString& text, const uint32_t (&receiveTime)[2]) override;
    void DisconnectWanted() override;
    void ShowLinkMessage(const QString& text, bool topMost) override;

private:
    // What the attempt under way waits for. Each TCP/IP stage gets ConnTimeout seconds.
    enum class Stage { Idle, Meeting, Password, Agent, Usb };

    // The wait cursor, the progress and the Cancel of a new attempt.
    void BeginAttempt(Stage stage);
    // Starts the stage's time-out.
    void EnterStage(Stage stage);
    // Back to no attempt: progress, Cancel and the wait cursor go.
    void EndAttempt();
    void FinishUsbAttempt(bool started);
    void ReportUsb(UsbAttempt outcome);
    // ActiveSyncUi
    void StatusLine(int line, const QString& text) override;
    void Progress(int percent) override;
    void Message(const QString& text, bool frameOwned) override;
    bool Ask(const QString& text) override;
    void ExpectAgent(const QHostAddress& device) override;
    void Disconnect() override;
    void DrawStartScreen() override;
    CabRun RunCabTransfer(const QString& cabinet, const QString& title, const QString& question) override;

    void ShowProgress(int percent);
    void RemoveProgress();
    // Back to the start screen with nothing left open of a failed or refused attempt.
    void AbandonAttempt();
    void RestoreCursor();
    void OnConnectResult(int error);
    void OnPasswordAccepted();
    void OnPasswordRefused();
    void OnMeetClosed();
    void OnStageTimeout();
    void SilenceCheck();
    void QueueDisconnect();
    MessageRequest LinkMessage(const QString& text, bool topMost) const;
    // A box after the current callback, or the scripted attempt's failure.
    void Tell(const MessageRequest& request);

    CMainFrame& frame_;
    COrvantaView& view_;
    CListenSocket* listen_;
    CMeetSocket* meet_;
    QProgressBar* progress_ = nullptr;
    QToolButton* cancelAttempt_ = nullptr;
    Stage stage_ = Stage::Idle;
    bool waitCursor_ = false;
    bool scripted_ = false;  // the attempt under way tells its failure to scriptFailure_
    AttemptFailure scriptFailure_;
    int usbAttempts_ = 0;    // counts USB attempts, so that a late end finds only its own
    bool activeSyncFailed_ = false;
    bool agentInstalled_ = false;  // by the attempt under way
    int generation_ = 0;  // counts set-up connections
    bool linkLost_ = false;  // the disconnect under way is the link's, not the user's
    QTimer rearm_;
    QTimer silence_;
    QTimer stageTimer_;
    std::unique_ptr<ActiveSyncAttempt> usbAttempt_;
    std::function<void(UsbAttempt)> usbDone_;
    QThreadPool usbWorker_;  // waited for before the link goes
};
