#pragma once
// The running copy's side of the scripted calls: requests from later copies of this user over the
// single-instance channel, carried out on the main window as the user's commands would be, each
// answered once. A script never waits on a box: what needs the window while a box or dialog waits
// for the user is answered so at once, a scripted failure is told to the script alone, and what a
// script started ends when the script goes away.

#include "platform/channel_request.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class CMainFrame;
class SingleInstance;

class RemoteControl : public QObject {
    Q_OBJECT
public:
    RemoteControl(CMainFrame& frame, SingleInstance& channel);

private:
    struct Request;
    using RequestPtr = std::shared_ptr<Request>;

    void OnCommand(const QByteArray& command, quint64 requester);
    void OnRequesterGone(quint64 requester);
    // The answer to one request's words; a request that waits answers later through `request` and
    // returns nullopt.
    std::optional<channel::Answer> Run(const QStringList& words, const RequestPtr& request);
    channel::Answer Status() const;
    std::optional<channel::Answer> Snapshot(const QStringList& words, const RequestPtr& request);
    std::optional<channel::Answer> Connect(const QStringList& words, const RequestPtr& request);
    std::optional<channel::Answer> ConnectUsb(const RequestPtr& request);
    // Answers once connected, or as failed when nothing of the attempt has been open for graceMs.
    void AwaitConnection(const RequestPtr& request, int graceMs);
    channel::Answer Tap(const QString& x, const QString& y);
    std::optional<channel::Answer> SendSms(const QString& numbers, const QString& text,
                                           const RequestPtr& request);
    // Pictures (as Send Pictures) or cabinets (installed), each told in the answer.
    std::optional<channel::Answer> Transfer(bool pictures, const QStringList& files,
                                            const RequestPtr& request);
    channel::Answer Record(const QString& path);
    // Runs `job` in the window once nothing modal is open there, one scripted job after the other,
    // unless a box or dialog waits for the user, now or before the job's turn: then the request
    // hears so.
    void RunInWindow(const RequestPtr& request, std::function<void()> job);
    void StartNextJob();
    void RunNextJob();

    CMainFrame& frame_;
    SingleInstance& channel_;
    QHash<quint64, RequestPtr> open_;  // by requester, until answered
    struct Job {
        RequestPtr request;
        std::function<void()> run;
    };
    std::deque<Job> jobs_;  // waiting for their turn in the window
    bool jobUnderWay_ = false;
    QTimer windowWatch_;          // while jobs wait
    QThreadPool snapshotWriter_;  // waited for before the control goes
};
