/*
 * Sends one message to each recipient of a list from a worker thread, and turns the outcome into
 * texts for the user. RunSmsJob paces the progress bar with short pauses and hands each number to
 * the send hook. It then waits on the SMS named event for the device's result, read from
 * DeviceState.smsResult, in up to three stages with progress steps between them. Every wait is
 * sliced, so a lost link or a cancel ends the job with its reason in result.end. The summary, line
 * and unsent-list helpers read the fates afterwards; PlanSmsSend checks the input before a job is
 * built.
 */
#include "tools/sms_job.h"

#include "app/language.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "platform/named_event.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// How often a wait looks at the cancel flag and the link.
constexpr std::chrono::milliseconds kSlice{50};

enum class Wait { Signalled, TimedOut, Stopped };

// The summary's word for each SmsFate, in its order.
constexpr const char* kFateKeys[] = {"IDS_SENDSMS_RESULT_NOTSENT", "IDS_SENDSMS_RESULT_SENT",
                                     "IDS_SENDSMS_RESULT_FAILED", "IDS_SENDSMS_RESULT_NOTCONFIRMED"};

QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

QString TextWith(const char* key, const QString& argument)
{
    return theLanguage.GetStringFormat(QString::fromLatin1(key), argument);
}

}  // namespace

QString SmsResultText(int32_t code, const QString& displayName)
{
    switch (code) {
    case wire::sms::Sent:
        return TextWith("IDS_SENDSMS_SENDING_FINISH", displayName);
    case wire::sms::SendFailed:
        return TextWith("IDS_SENDSMS_SENDING_FAIL", displayName);
    case wire::sms::ServiceUnavailable:
        return Text("IDS_SENDSMS_SENDING_INITFAIL");
    default:
        return Text("IDS_SENDSMS_SENDING_INTERROR");
    }
}

SmsJobResult RunSmsJob(const RecipientList& job, ProgressReporter& progress, const SmsJobHooks& hooks)
{
    const SmsJobPace& pace = hooks.pace;
    const auto send =
        hooks.send ? hooks.send : [](const QString& number, const QString& text, uint32_t index) {
            return SendSms(number, text, index);
        };
    const auto connected = hooks.connected ? hooks.connected : [] { return DeviceLinkUp(); };
    NamedEvent* resultEvent = OpenNamedEvent(kEventSms);
    const int n = static_cast<int>(job.size());
    SmsJobResult result;
    result.recipients.resize(static_cast<std::size_t>(n));

    // True (with the reason kept) once the job must end: the link is gone or the user cancelled.
    const auto stopped = [&] {
        // The link is looked at before the cancel flag, so a lost link is the reason kept when
        // both hold.
        if (!connected()) {
            result.end = SmsJobEnd::LinkLost;
            return true;
        }
        if (progress.IsCancelled()) {
            result.end = SmsJobEnd::Cancelled;
            return true;
        }
        return false;
    };
    // Every wait is taken in short slices, so that a cancel or the link's end is seen at once.
    const auto pause = [&](int milliseconds) {
        // Returns true after the whole time and false as soon as stopped() holds; 120 ms is slept
        // as 50, 50 and 20 ms.
        const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            if (stopped())
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return true;
            std::this_thread::sleep_for(std::min(left, kSlice));
        }
    };
    const auto waitForResult = [&](int milliseconds) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // Waits at most one slice, and 0 ms once the deadline has passed, so the event is
            // still checked before a timeout or stop is reported and a late result counts.
            if (resultEvent->Wait(static_cast<int>(std::clamp<int64_t>(left.count(), 0, kSlice.count()))))
                return Wait::Signalled;
            if (stopped())
                return Wait::Stopped;
            if (left.count() <= 0)
                return Wait::TimedOut;
        }
    };

    if (!hooks.picture.isNull())
        progress.SetPreview(hooks.picture);
    progress.SetStatusText(Text("IDS_SENDSMS_INIT"));
    // Steps 0 to 19 % take 20 pauses of pace.step; a stop here returns before any recipient is
    // tried.
    for (int k = 0; k < 20; ++k) {
        progress.SetProgress(k);
        if (!pause(pace.step))
            return result;
    }

    for (int i = 0; i < n; ++i) {
        if (stopped())
            break;
        SmsRecipientResult& recipient = result.recipients[static_cast<std::size_t>(i)];
        const QString display = job.DisplayName(i);
        // Each recipient owns 80/n percent from here; with three recipients the second starts at
        // 20 + 80 × 1 / 3 = 46.
        const int base = 20 + 80 * i / n;
        progress.SetStatusText(TextWith("IDS_SENDSMS_SENDING", display));
        bool paced = true;
        for (int k = 0; k < 20 && paced; ++k) {
            // The sending ramp adds 2k/n, up to 38 for a single recipient.
            progress.SetProgress(base + 2 * k / n);
            paced = pause(pace.step + pace.sendingPause);
        }
        if (!paced)
            break;

        // Cleared before the request, so that only this recipient's result ends the wait.
        resultEvent->Reset();
        if (!send(job.numbers[i], job.message, static_cast<uint32_t>(i))) {
            // A refused request with the link gone ends the job as LinkLost and leaves this
            // recipient's fate as it was.
            if (!connected()) {
                result.end = SmsJobEnd::LinkLost;
            } else {
                // The later recipients are not tried: whatever kept this one back keeps them too.
                recipient.fate = SmsFate::Failed;
                recipient.reason = TextWith("IDS_SENDSMS_FAIL", job.numbers[i]);
            }
            break;
        }
        ++result.requested;
        // Counted as requested, and NotConfirmed until a result arrives; a timeout leaves it so.
        recipient.fate = SmsFate::NotConfirmed;

        int remaining = -1;  // the share of the recipient's progress still to go once the result is in
        Wait wait = waitForResult(pace.firstWait);
        if (wait == Wait::Signalled) {
            // The result came within the first wait, so 40 of the recipient's share is still to
            // go, filled by the settling steps below.
            remaining = 40;
        } else if (wait == Wait::TimedOut) {
            for (int k = 0; k < 10 && paced; ++k) {
                // For one recipient this steps from base + 42 to base + 60 between the first and
                // second waits.
                progress.SetProgress(base + 40 / n + (2 * k + 2) / n);
                paced = pause(pace.step);
            }
            wait = paced ? waitForResult(pace.secondWait) : Wait::Stopped;
            if (wait == Wait::Signalled) {
                remaining = 20;
            } else if (wait == Wait::TimedOut) {
                for (int k = 0; k < 10 && paced; ++k) {
                    progress.SetProgress(base + 60 / n + (2 * k + 2) / n);
                    paced = pause(pace.step);
                }
                wait = paced ? waitForResult(pace.thirdWait) : Wait::Stopped;
                if (wait == Wait::TimedOut) {
                    // Long messages go out in several parts and get more time.
                    const int m = static_cast<int>(job.message.size() / 160);
                    // Only messages of at least 480 characters get more time: 500 characters give
                    // m = 3 and a wait of 3 × longWaitPer160.
                    if (m > 2)
                        wait = waitForResult(m * pace.longWaitPer160);
                }
                remaining = 0;
            }
        }
        if (wait == Wait::Stopped)
            break;
        // No result: the recipient stays NotConfirmed with the timeout as its reason, and the job
        // goes on with the next one.
        if (wait == Wait::TimedOut) {
            recipient.reason = Text("IDS_SENDSMS_SENDING_TIMEOUT");
            progress.SetStatusText(recipient.reason);
            if (!pause(pace.resultHold))
                break;
            continue;
        }

        const int32_t code = DeviceState.smsResult;
        // Any code other than Sent is a failure; only codes other than SendFailed get the result
        // text as the reason.
        recipient.fate = code == wire::sms::Sent ? SmsFate::Sent : SmsFate::Failed;
        if (code == wire::sms::Sent)
            ++result.sent;
        else if (code != wire::sms::SendFailed)
            recipient.reason = SmsResultText(code, display);
        for (int k = 0; k < 10 && paced; ++k) {
            // Fills the part left in ten steps: one recipient with base 20 and 40 to go moves 64,
            // 68 … 100.
            progress.SetProgress(base + (80 - remaining) / n + (k + 1) * remaining / (10 * n));
            paced = pause(pace.settleStep);
        }
        if (!paced)
            break;
        progress.SetStatusText(SmsResultText(code, display));
        // Long enough to be read before the next recipient's line, or the window's closing, hides it.
        if (!pause(pace.resultHold))
            break;
    }
    return result;
}

QString SmsRecipientLine(const RecipientList& job, const SmsJobResult& result, std::size_t i)
{
    const SmsRecipientResult& recipient = result.recipients[i];
    const auto at = static_cast<qsizetype>(i);
    const QString who =
        job.names[at].isEmpty() ? job.numbers[at] : QStringLiteral("%1 <%2>").arg(job.names[at], job.numbers[at]);
    // The fate indexes kFateKeys, so the enum's order must match the keys.
    QString line = QStringLiteral("%1 \u2192 %2").arg(who, Text(kFateKeys[static_cast<int>(recipient.fate)]));
    if (!recipient.reason.isEmpty())
        line += QStringLiteral(" (%1)").arg(recipient.reason);
    return line;
}

QString SmsJobSummary(const RecipientList& job, const SmsJobResult& result)
{
    // A job that ended normally with every recipient sent has nothing to report.
    if (result.end == SmsJobEnd::Completed && result.AllSent())
        return {};
    // The headline names why the job ended, followed by a blank line and one line per recipient.
    QString text = result.end == SmsJobEnd::Cancelled  ? Text("IDS_SENDSMS_CANCEL")
                   : result.end == SmsJobEnd::LinkLost ? Text("IDS_MSG_CONNECTION_LOST")
                                                       : Text("IDS_SENDSMS_SUMMARY");
    text += QLatin1Char('\n');
    for (std::size_t i = 0; i < result.recipients.size(); ++i)
        text += QLatin1Char('\n') + SmsRecipientLine(job, result, i);
    return text;
}

SmsSendPlan PlanSmsSend(const QString& recipientsText, const QString& message)
{
    SmsSendPlan plan;
    // Checked in order: no recipients text, no message, a number the parser stopped at, then a
    // parse that found no one.
    if (recipientsText.isEmpty()) {
        plan.refusal = Text("IDS_SENDSMS_ERROR_NORECEIVER");
        return plan;
    }
    if (message.isEmpty()) {
        plan.refusal = Text("IDS_SENDSMS_ERROR_NOMSG");
        return plan;
    }
    const RecipientParse parse = ParseRecipients(recipientsText);
    if (parse.stopped) {
        plan.refusal = theLanguage.GetStringFormat(QStringLiteral("IDS_SENDSMS_ERROR_BADRECEIVER"), parse.stoppedAt);
        plan.badNumber = true;
        return plan;
    }
    if (parse.list.empty()) {
        plan.refusal = Text("IDS_SENDSMS_ERROR_NORECEIVER");
        return plan;
    }
    plan.job = parse.list;
    plan.job.message = message;
    return plan;
}

QString UnsentRecipients(const RecipientList& job, const SmsJobResult& result)
{
    QString text;
    for (std::size_t i = 0; i < result.recipients.size(); ++i) {
        const auto at = static_cast<qsizetype>(i);
        // Every recipient not confirmed Sent goes into the list, including NotConfirmed ones and
        // those never tried.
        if (result.recipients[i].fate != SmsFate::Sent)
            text = AppendRecipient(text, RecipientEntry(job.names[at], job.numbers[at]));
    }
    return text;
}
