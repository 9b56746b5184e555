#pragma once
// The SMS sending job: one SendSms per recipient, each followed by a wait for its own
// SmsSendResult, with the progress, status lines and result texts of the composer's progress
// window. Runs on the progress window's worker thread and reports only through ProgressReporter
// and its hooks. A cancel or the end of the link ends it within a fraction of a second, and the
// result says what became of every recipient.

#include "tools/progress_reporter.h"
#include "tools/sms_text.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

// The job's waits in milliseconds.
struct SmsJobPace {
    int step = 50;           // between two percentage steps
    int sendingPause = 100;  // the further pause of each step before a request goes out
    int settleStep = 100;    // between the steps after a result
    int firstWait = 10000;
    int secondWait = 20000;
    int thirdWait = 30000;
    int longWaitPer160 = 20000;  // per 160 characters of a message longer than 480
    int resultHold = 1000;       // a result line stays this long before the job goes on
};

struct SmsJobHooks {
    // Sends one request; false when it could not go out (default: SendSms).
    std::function<bool(const QString& number, const QString& text, uint32_t index)> send;
    // Whether the link to the device is still up (default: DeviceLinkUp).
    std::function<bool()> connected;
    QImage picture;  // null: no picture
    SmsJobPace pace;
};

// What became of one recipient.
enum class SmsFate {
    NotSent,       // no request went out for it
    Sent,          // the device reported it as sent
    Failed,        // the device reported a failure, or the request could not go out
    NotConfirmed,  // the request went out but no result came back
};

struct SmsRecipientResult {
    SmsFate fate = SmsFate::NotSent;
    QString reason;  // for Failed and a time-out: the device's or the job's words
};

// Why the job ended.
enum class SmsJobEnd { Completed, Cancelled, LinkLost };

struct SmsJobResult {
    std::vector<SmsRecipientResult> recipients;  // one per entry of the job, in its order
    SmsJobEnd end = SmsJobEnd::Completed;
    int requested = 0;  // requests that went out
    int sent = 0;       // recipients the device reported as sent (result code 1)

    bool AllSent() const { return sent == static_cast<int>(recipients.size()); }
};

SmsJobResult RunSmsJob(const RecipientList& job, ProgressReporter& progress, const SmsJobHooks& hooks);

// The status line for an SMS result code.
QString SmsResultText(int32_t code, const QString& displayName);

// The one box at the end of a job with any failure or cancel: why it ended, then a line per
// recipient (recipient → sent / failed with the reason / not confirmed / not sent). Empty when
// every recipient was sent.
QString SmsJobSummary(const RecipientList& job, const SmsJobResult& result);

// What became of recipient i: "recipient → fate (reason)".
QString SmsRecipientLine(const RecipientList& job, const SmsJobResult& result, std::size_t i);

// The composer's checks of a send: the job (recipients and message), or the text that refuses it
// (`badNumber`: a recipient is not a valid number; nothing goes out while any entry is wrong).
struct SmsSendPlan {
    RecipientList job;
    QString refusal;
    bool badNumber = false;
};
SmsSendPlan PlanSmsSend(const QString& recipientsText, const QString& message);

// The recipients text of the recipients that were not reported as sent, in the job's order.
QString UnsentRecipients(const RecipientList& job, const SmsJobResult& result);
