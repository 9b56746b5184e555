#pragma once
// The SMS sending job: one SendSms per recipient, each followed by a wait for its own
// SmsSendResult, with the progress, status lines and result texts of the composer's progress
// window. Runs on the progress window's worker thread and reports only through ProgressReporter
// and its hooks.

#include "tools/progress_reporter.h"
#include "tools/sms_text.h"

#include <QImage>

#include <cstdint>
#include <functional>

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
    // Sends one request; false when the number is refused (default: SendSms).
    std::function<bool(const QString& number, const QString& text, uint32_t index)> send;
    // A message box without owner, shown by the user-interface thread; the job does not wait for it.
    std::function<void(const QString& text)> message;
    QImage picture;  // null: no picture
    SmsJobPace pace;
};

struct SmsJobResult {
    int requested = 0;  // requests that went out
    int sent = 0;       // recipients the device reported as sent (result code 1)
};

SmsJobResult RunSmsJob(const RecipientList& job, ProgressReporter& progress, const SmsJobHooks& hooks);

// The status line for an SMS result code.
QString SmsResultText(int32_t code, const QString& displayName);
