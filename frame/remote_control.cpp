/*
 * Serves requests from other processes arriving over the single-instance channel: an activate
 * message brings the window forward, and any other message is parsed into words and dispatched by
 * verb in Run. Each request gets a shared Request holding its reply function and an optional stop,
 * and is answered at most once, either at once from Run or later from a window job, a background
 * snapshot write or a connection poll. Window jobs queue in jobs_ and run one at a time only while
 * no modal widget is active, with a 100 ms watch timer retrying. When a requester leaves, its
 * request is marked answered and its stop runs.
 */
#include "frame/remote_control.h"

#include "app/command_line.h"
#include "app/language.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "frame/screen_recording.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "platform/image_codecs.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "platform/ui_queue.h"
#include "tools/dlg_send_sms.h"
#include "tools/progress_thread_dlg.h"
#include "tools/sms_job.h"
#include "tools/transfer_commands.h"
#include "view/orvanta_view.h"
#include "view/snapshot.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace {

// How often a connect request looks whether its attempt has ended, and a job waiting for its turn
// in the window whether its turn has come or a box has opened before it.
constexpr int kAttemptPollMs = 100;
constexpr int kWindowWatchMs = 100;
// How long a TCP/IP connect request waits for the data connection once the attempt has ended, and
// how long any connect request waits at most.
constexpr int kConnectGraceMs = 3000;
// With the 100 ms poll, the 3000 ms grace is thirty idle ticks in a row and the limit 600 ticks in
// all.
constexpr int kConnectLimitMs = 60000;

// An answer is an ok flag with a text; success carries no text unless one is given.
channel::Answer Done(const QString& text = {})
{
    return {true, text};
}

channel::Answer Failed(const QString& text)
{
    return {false, text};
}

QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

channel::Answer WaitingForAnswer(const QString& title)
{
    return Failed(QStringLiteral("Orvanta is waiting for an answer in its window: %1").arg(title));
}

channel::Answer NotConnected()
{
    return Failed(QStringLiteral("no device is connected"));
}

// Any other kind, None included, is reported as "none".
QString ConnectionName(ConnectionKind kind)
{
    switch (kind) {
    case ConnectionKind::ActiveSync:
        return QStringLiteral("usb");
    case ConnectionKind::TcpIp:
        return QStringLiteral("tcpip");
    default:
        return QStringLiteral("none");
    }
}

}  // namespace

// Shared by the open_ table, queued jobs and the callbacks that may answer it; send is the reply
// path set in OnCommand.
struct RemoteControl::Request {
    std::function<void(const channel::Answer&)> send;
    bool answered = false;  // or dropped, its asker gone
    // Ends what the request started, as a Cancel in the window would, when its asker goes away.
    std::function<void()> stop;

    // Replies at most once: a later call does nothing. stop is cleared first, so a requester
    // leaving after the answer triggers no cancel. A request marked answered by OnRequesterGone
    // sends nothing here.
    void Answer(const channel::Answer& answer)
    {
        if (answered) {
            return;
        }
        answered = true;
        stop = nullptr;
        send(answer);
    }
};

// The watch timer's interval is set here, but it only runs while StartNextJob finds jobs waiting.
RemoteControl::RemoteControl(CMainFrame& frame, SingleInstance& channel)
    : QObject(&frame), frame_(frame), channel_(channel)
{
    connect(&channel, &SingleInstance::commandReceived, this, &RemoteControl::OnCommand);
    connect(&channel, &SingleInstance::requesterGone, this, &RemoteControl::OnRequesterGone);
    windowWatch_.setInterval(kWindowWatchMs);
    connect(&windowWatch_, &QTimer::timeout, this, &RemoteControl::StartNextJob);
}

// The activate message is handled before parsing and gets no answer, and a parse failure is
// answered at once without a Request. Otherwise the request enters open_ before Run, so
// OnRequesterGone can find it as long as it is unanswered; when Run returns nullopt, whoever Run
// handed the request to answers later.
void RemoteControl::OnCommand(const QByteArray& command, quint64 requester)
{
    if (command == SingleInstance::kActivate) {
        frame_.BringToFront();
        return;
    }
    QString problem;
    const std::optional<QStringList> words = channel::ParseRequest(command, &problem);
    if (!words) {
        channel_.Answer(requester, channel::EncodeAnswer(Failed(QStringLiteral("malformed request: ") + problem)));
        return;
    }
    auto request = std::make_shared<Request>();
    // The device link may keep the request's failure report a little longer than this control.
    request->send = [self = QPointer<RemoteControl>(this), requester](const channel::Answer& a) {
        if (self) {
            self->open_.remove(requester);
            self->channel_.Answer(requester, channel::EncodeAnswer(a));
        }
    };
    open_.insert(requester, request);
    if (const std::optional<channel::Answer> now = Run(*words, request)) {
        request->Answer(*now);
    }
}

// Marks the request answered without replying, so any answer the stop provokes is dropped. stop is
// swapped out before it is called, so it runs only once.
void RemoteControl::OnRequesterGone(quint64 requester)
{
    const RequestPtr request = open_.take(requester);
    if (!request) {
        return;
    }
    request->answered = true;  // a job waiting for its turn no longer runs
    if (const std::function<void()> stop = std::exchange(request->stop, nullptr)) {
        stop();
    }
}

void RemoteControl::RunInWindow(const RequestPtr& request, std::function<void()> job)
{
    jobs_.push_back({request, std::move(job)});
    StartNextJob();
}

// Drops jobs whose requests are already answered, refuses all the rest while a waiting box is
// open, and stops the watch when none remain. Otherwise it keeps the watch running, so the queue
// is tried again after a modal window closes, and jobUnderWay_ lets at most one RunNextJob be
// queued at a time.
void RemoteControl::StartNextJob()
{
    std::erase_if(jobs_, [](const Job& job) { return job.request->answered; });
    // Behind a box that waits for the user a job would wait as long as the box.
    if (const QString waiting = WaitingBoxTitle(); !waiting.isEmpty()) {
        // The queue is emptied before the refusals go out, so the loop walks a detached list.
        for (const Job& job : std::exchange(jobs_, {})) {
            job.request->Answer(WaitingForAnswer(waiting));
        }
    }
    if (jobs_.empty()) {
        windowWatch_.stop();
        return;
    }
    if (!windowWatch_.isActive()) {
        windowWatch_.start();
    }
    // The window's own work (a progress window, say) ends first: a job is never run inside another.
    if (!jobUnderWay_ && QApplication::activeModalWidget() == nullptr) {
        jobUnderWay_ = true;
        // Its window runs a loop of its own: never from inside the channel's or a timer's callback.
        QueueToUi(this, [this] { RunNextJob(); });
    }
}

// Runs the front job only if one waits and no modal widget is active; otherwise the queue is left
// for the watch. A job whose request was answered meanwhile is popped and skipped. Clearing
// jobUnderWay_ and calling StartNextJob afterwards makes jobs run strictly one after another.
void RemoteControl::RunNextJob()
{
    // Queued work may have opened a window in the meantime; the watch tries again once it is shut.
    if (!jobs_.empty() && QApplication::activeModalWidget() == nullptr) {
        const Job job = jobs_.front();
        jobs_.pop_front();
        if (!job.request->answered) {
            // The progress window a job opens takes its Cancel from here too: the asker going
            // away presses it.
            auto cancel = std::make_shared<ProgressCancel>();
            job.request->stop = [cancel] { cancel->Cancel(); };
            // The scope lasts exactly as long as job.run, and the stop set above keeps pointing at
            // this cancel until Answer clears it.
            const ProgressCancel::Scope scope(*cancel);
            job.run();
        }
    }
    jobUnderWay_ = false;
    StartNextJob();
}

// Dispatches on words[0] and the count of values after it; words[0] is read unchecked, so the
// parser must yield at least one word. status, connect and connect-usb work without a device, and
// stop-record checks only the recording; every other verb needs a connected device. A wrong count
// of values falls through to unknown request, and nullopt means the request was handed on.
std::optional<channel::Answer> RemoteControl::Run(const QStringList& words, const RequestPtr& request)
{
    const QString& verb = words[0];
    const qsizetype values = words.size() - 1;
    const QStringList files = words.mid(1);
    if (verb == QLatin1String("status") && values == 0) {
        return Status();
    }
    if (verb == QLatin1String("connect") && (values == 1 || values == 2)) {
        return Connect(words, request);
    }
    if (verb == QLatin1String("connect-usb") && values == 0) {
        return ConnectUsb(request);
    }
    const bool connected = DeviceState.connected;
    if (verb == QLatin1String("disconnect") && values == 0) {
        if (!connected) {
            return NotConnected();
        }
        frame_.DeviceLink().DisconnectCommand();
        return Done();
    }
    if (verb == QLatin1String("snapshot") || verb == QLatin1String("copy")) {
        return connected ? Snapshot(words, request) : NotConnected();
    }
    if (verb == QLatin1String("key") && values == 1) {
        // The name's position in kDeviceKeyNames offsets cmd::kFirstDeviceKey: the third name, for
        // example, runs kFirstDeviceKey + 2. The name is checked before the connection, so an
        // unknown key is reported even with no device.
        const auto* name = std::find_if(std::begin(kDeviceKeyNames), std::end(kDeviceKeyNames),
                                        [&](const char* key) { return words[1] == QLatin1String(key); });
        if (name == std::end(kDeviceKeyNames)) {
            return Failed(QStringLiteral("unknown key"));
        }
        if (!connected) {
            return NotConnected();
        }
        frame_.Commands().Execute(cmd::kFirstDeviceKey + static_cast<int>(name - std::begin(kDeviceKeyNames)));
        return Done();
    }
    if (verb == QLatin1String("tap") && values == 2) {
        return connected ? Tap(words[1], words[2]) : NotConnected();
    }
    if (verb == QLatin1String("send-sms") && values == 2) {
        return connected ? SendSms(words[1], words[2], request) : NotConnected();
    }
    if ((verb == QLatin1String("push") || verb == QLatin1String("install")) && values >= 1) {
        if (!connected) {
            return NotConnected();
        }
        if (!std::all_of(files.begin(), files.end(), [](const QString& file) { return QFileInfo(file).isAbsolute(); })) {
            return Failed(QStringLiteral("file names must be absolute"));
        }
        return Transfer(verb == QLatin1String("push"), files, request);
    }
    if (verb == QLatin1String("record") && values == 1) {
        return connected ? Record(words[1]) : NotConnected();
    }
    if (verb == QLatin1String("stop-record") && values == 0) {
        CScreenRecording& recording = frame_.Recording();
        if (!recording.Recording()) {
            return Failed(QStringLiteral("no recording is under way"));
        }
        // The path is read before Stop, while the recording is still under way, so both answers
        // can name the file.
        const QString path = recording.Recorder().Path();
        return recording.Stop(CScreenRecording::Failure::ToCaller)
                   ? Done(path)
                   : Failed(QStringLiteral("%1: %2").arg(path, recording.Recorder().ErrorText()));
    }
    return Failed(QStringLiteral("unknown request"));
}

// Both coordinates must parse as integers and lie in [0, width) × [0, height): on a 240 × 320
// screen the point 240,10 is refused. The tap is a press then a release at one point; if the press
// fails, no release is sent.
channel::Answer RemoteControl::Tap(const QString& xText, const QString& yText)
{
    bool xOk = false;
    bool yOk = false;
    const int x = xText.toInt(&xOk);
    const int y = yText.toInt(&yOk);
    const wire::DeviceInfo& device = DeviceState.device;
    if (!xOk || !yOk || x < 0 || y < 0 || x >= device.width || y >= device.height) {
        return Failed(QStringLiteral("the point lies outside the %1 × %2 screen").arg(device.width).arg(device.height));
    }
    if (!SendMouseDown(x, y) || !SendMouseUp(x, y)) {
        return Failed(QStringLiteral("the tap could not be sent"));
    }
    return Done();
}

// Refuses at once when the device reports no SMS capability or PlanSmsSend gives a refusal;
// otherwise the job runs in the window queue. The answer has one line per recipient and is ok only
// when the job completed and AllSent holds.
std::optional<channel::Answer> RemoteControl::SendSms(const QString& numbers, const QString& text,
                                                      const RequestPtr& request)
{
    if (DeviceState.device.smsCapable == 0) {
        return Failed(Text("IDS_SENDSMS_NOSUPPORT"));
    }
    const SmsSendPlan plan = PlanSmsSend(numbers, text);
    if (!plan.refusal.isEmpty()) {
        return Failed(plan.refusal);
    }
    RunInWindow(request, [this, job = plan.job, request] {
        const SmsJobResult result = CDlgSendSMS::RunJob(job, &frame_);
        QStringList lines;
        for (std::size_t i = 0; i < result.recipients.size(); ++i) {
            lines.append(SmsRecipientLine(job, result, i));
        }
        request->Answer({result.end == SmsJobEnd::Completed && result.AllSent(), lines.join(u'\n')});
    });
    return std::nullopt;
}

// pictures selects SendPictures (push) over InstallCabs (install); both are refused over TCP/IP,
// and the answer carries the transfer's own ok flag and text.
std::optional<channel::Answer> RemoteControl::Transfer(bool pictures, const QStringList& files,
                                                       const RequestPtr& request)
{
    if (ConnectedOverTcpIp()) {
        return Failed(Text("IDS_MSG_VALID_ONACTIVESYNC"));
    }
    RunInWindow(request, [this, pictures, files, request] {
        const TransferEnd end = pictures ? SendPictures(&frame_, files, Text("IDS_TRNASPIC_WHETHERCANCEL"))
                                         : InstallCabs(&frame_, files);
        request->Answer({end.ok, end.text});
    });
    return std::nullopt;
}

// Checks in order: no recording under way, an absolute name, then a successful start; success
// answers with the path.
channel::Answer RemoteControl::Record(const QString& path)
{
    CScreenRecording& recording = frame_.Recording();
    if (recording.Recording()) {
        return Failed(QStringLiteral("a recording is under way already: %1").arg(recording.Recorder().Path()));
    }
    if (!QFileInfo(path).isAbsolute()) {
        return Failed(QStringLiteral("the recording needs an absolute name"));
    }
    if (!recording.Start(path, CScreenRecording::Failure::ToCaller)) {
        return Failed(QStringLiteral("%1: %2").arg(path, recording.Recorder().ErrorText()));
    }
    return Done(path);
}

// Always succeeds with one compact JSON object. With no device, the name, maker and OS fields are
// empty, width and height are 0 and connection is "none", while the recording fields are reported
// either way.
channel::Answer RemoteControl::Status() const
{
    const bool connected = DeviceState.connected;
    const wire::DeviceInfo& device = DeviceState.device;
    QJsonObject status;
    status[QStringLiteral("connected")] = connected;
    status[QStringLiteral("connection")] = ConnectionName(connected ? DeviceState.connectionKind : ConnectionKind::None);
    status[QStringLiteral("device")] = connected ? wire::ReadText(device.deviceName) : QString();
    status[QStringLiteral("oem")] = connected ? wire::ReadText(device.oem) : QString();
    status[QStringLiteral("os")] =
        connected ? QStringLiteral("%1.%2").arg(device.osMajor).arg(device.osMinor) : QString();
    status[QStringLiteral("width")] = connected ? device.width : 0;
    status[QStringLiteral("height")] = connected ? device.height : 0;
    const CScreenRecording& recording = frame_.Recording();
    status[QStringLiteral("recording")] = recording.Recording();
    status[QStringLiteral("recordingFile")] = recording.Recording() ? recording.Recorder().Path() : QString();
    return Done(QString::fromUtf8(QJsonDocument(status).toJson(QJsonDocument::Compact)));
}

// snapshot takes a path and then flags, copy takes flags only, and the flags may be with-skin and
// with-drawings. Matching the flag count against the recognised flags refuses unknown or repeated
// ones: "copy with-skin with-skin" has two flags but counts only one, so it is refused, and
// snapshot without a path is refused too.
std::optional<channel::Answer> RemoteControl::Snapshot(const QStringList& words, const RequestPtr& request)
{
    const bool toFile = words[0] == QLatin1String("snapshot");
    const QStringList flags = words.mid(toFile ? 2 : 1);
    const bool withSkin = flags.contains(QStringLiteral("with-skin"));
    const bool withDrawings = flags.contains(QStringLiteral("with-drawings"));
    if (flags.size() != static_cast<qsizetype>(withSkin) + static_cast<qsizetype>(withDrawings) ||
        (toFile && words.size() < 2)) {
        return Failed(QStringLiteral("unknown request"));
    }
    SnapshotFrame frame;
    // The frame is copied here, in the caller's thread, before any writing starts.
    frame_.View()->CopySnapshotFrame(frame, withSkin, withDrawings);
    if (!toFile) {
        Image24 image;
        // The clipboard path composes on a white background and answers at once.
        ComposeSnapshot(&image, Qt::white, frame);
        return COrvantaView::PlaceOnClipboard(image) ? Done()
                                                     : Failed(QStringLiteral("the clipboard took no picture"));
    }
    const QString path = words[1];
    if (!QFileInfo(path).isAbsolute() || ImageTypeFromFileName(path) == ImageType::Unknown) {
        return Failed(QStringLiteral("the snapshot needs an absolute name ending in .png, .jpg, .bmp or .pcx"));
    }
    // Composing and encoding a large snapshot takes longer than the window may stall.
    snapshotWriter_.start([this, frame = std::move(frame), path, request,
                           quality = AppSettings.SnapJpqQuality & 0xFF] {
        const SnapshotFileOutcome outcome = WriteSnapshotAs(frame, path, quality);
        QMetaObject::invokeMethod(
            this,
            [outcome, path, request] {
                // An empty outcome path means failure, and an empty reason is replaced with a
                // general one.
                const QString reason =
                    outcome.reason.isEmpty() ? QStringLiteral("the snapshot could not be encoded") : outcome.reason;
                request->Answer(outcome.path.isEmpty() ? Failed(QStringLiteral("%1: %2").arg(path, reason))
                                                       : Done(outcome.path));
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

// The password falls back to AppSettings.TcpConn_PASS when only the address is given. TcpConnect
// takes a failure callback that answers the request, and a false return means it started no
// attempt. Once it has, stop cancels the attempt and the poll waits with the 3000 ms grace.
std::optional<channel::Answer> RemoteControl::Connect(const QStringList& words, const RequestPtr& request)
{
    if (DeviceState.connected) {
        return Failed(QStringLiteral("a device is connected already"));
    }
    const QString password = words.size() > 2 ? words[2] : AppSettings.TcpConn_PASS;
    CDeviceLink& link = frame_.DeviceLink();
    if (!link.TcpConnect(words[1], password,
                         [request](const QString& reason) { request->Answer(Failed(reason)); })) {
        // After a failure the attempt has answered already.
        return Failed(QStringLiteral("another connection attempt is under way"));
    }
    request->stop = [&link] { link.CancelAttempt(); };
    AwaitConnection(request, kConnectGraceMs);
    return std::nullopt;
}

// The connection is checked twice: at once, and again when the queued job finally runs, since a
// device may have connected while it waited. UsbConnect reports its outcome through the first
// callback and a failure reason through the second; only AgentStarted leads to polling.
std::optional<channel::Answer> RemoteControl::ConnectUsb(const RequestPtr& request)
{
    if (DeviceState.connected) {
        return Failed(QStringLiteral("a device is connected already"));
    }
    RunInWindow(request, [this, request] {
        if (DeviceState.connected) {
            request->Answer(Failed(QStringLiteral("a device is connected already")));
            return;
        }
        CDeviceLink& link = frame_.DeviceLink();
        link.UsbConnect(
            [this, request](CDeviceLink::UsbAttempt outcome) {
                switch (outcome) {
                case CDeviceLink::UsbAttempt::Busy:
                    request->Answer(Failed(QStringLiteral("another connection attempt is under way")));
                    break;
                case CDeviceLink::UsbAttempt::Failed:
                case CDeviceLink::UsbAttempt::Cancelled:
                    request->Answer(Failed(QStringLiteral("the connection was not made")));
                    break;
                case CDeviceLink::UsbAttempt::AgentStarted:
                    // Nothing of the attempt stays open while the agent starts on the device: it is
                    // given the time the TCP/IP path gives the agent after the password.
                    AwaitConnection(request, std::max(1, AppSettings.ConnTimeout) * 1000);
                    break;
                }
            },
            [request](const QString& reason) { request->Answer(Failed(reason)); });
        // If a callback has already answered, no stop is installed.
        if (!request->answered) {
            request->stop = [&link] { link.CancelAttempt(); };
        }
    });
    return std::nullopt;
}

// waited counts all time since the start, idle only the time since the link last had an attempt
// pending or its meeting socket open; both live in shared_ptrs because the lambda's copies cannot
// change their own captures. A connected device answers success; idle reaching graceMs or waited
// reaching the limit answers failure; an answer given elsewhere ends the poll silently. With a
// 3000 ms grace and the socket closed from the start, failure comes after thirty ticks.
void RemoteControl::AwaitConnection(const RequestPtr& request, int graceMs)
{
    // The attempt ends in the link's own time and tells its failure to the request. The agent's
    // data connection follows the meeting, so an attempt counts as failed only when nothing of it
    // has been open for a while.
    CDeviceLink& link = frame_.DeviceLink();
    auto* poll = new QTimer(this);
    auto waited = std::make_shared<int>(0);
    auto idle = std::make_shared<int>(0);
    connect(poll, &QTimer::timeout, this, [poll, &link, request, waited, idle, graceMs] {
        *waited += kAttemptPollMs;
        *idle = link.AttemptPending() || link.MeetSocketOpen() ? 0 : *idle + kAttemptPollMs;
        if (DeviceState.connected) {
            request->Answer(Done());
        } else if (*idle >= graceMs || *waited >= kConnectLimitMs) {
            request->Answer(Failed(QStringLiteral("the connection was not made")));
        } else if (!request->answered) {
            return;
        }
        // Every path that ends the poll deletes the timer later, outside its own timeout handler.
        poll->deleteLater();
    });
    poll->start(kAttemptPollMs);
}
