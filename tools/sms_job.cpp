#include "tools/sms_job.h"

#include "app/language.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "platform/named_event.h"

#include <chrono>
#include <thread>

namespace {

void Pause(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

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
    const auto message = [&hooks](const QString& text) {
        if (hooks.message)
            hooks.message(text);
    };
    NamedEvent* resultEvent = OpenNamedEvent(kEventSms);
    SmsJobResult result;

    if (!hooks.picture.isNull())
        progress.SetPreview(hooks.picture);
    progress.SetStatusText(Text("IDS_SENDSMS_INIT"));
    for (int k = 0; k < 20; ++k) {
        progress.SetProgress(k);
        Pause(pace.step);
    }

    const int n = static_cast<int>(job.size());
    for (int i = 0; i < n; ++i) {
        if (progress.IsCancelled())
            break;
        const QString display = job.DisplayName(i);
        const int base = 20 + 80 * i / n;
        progress.SetStatusText(TextWith("IDS_SENDSMS_SENDING", display));
        for (int k = 0; k < 20; ++k) {
            progress.SetProgress(base + 2 * k / n);
            Pause(pace.step);
            Pause(pace.sendingPause);
        }

        // Cleared before the request, so that only this recipient's result ends the wait.
        resultEvent->Reset();
        if (!send(job.numbers[i], job.message, static_cast<uint32_t>(i))) {
            message(TextWith("IDS_SENDSMS_FAIL", job.numbers[i]));
            break;
        }
        ++result.requested;

        int remaining = -1;  // the share of the recipient's progress still to go once the result is in
        if (resultEvent->Wait(pace.firstWait)) {
            remaining = 40;
        } else {
            for (int k = 0; k < 10; ++k) {
                progress.SetProgress(base + 40 / n + (2 * k + 2) / n);
                Pause(pace.step);
            }
            if (resultEvent->Wait(pace.secondWait)) {
                remaining = 20;
            } else {
                for (int k = 0; k < 10; ++k) {
                    progress.SetProgress(base + 60 / n + (2 * k + 2) / n);
                    Pause(pace.step);
                }
                if (resultEvent->Wait(pace.thirdWait))
                    remaining = 0;
            }
        }
        if (remaining < 0) {
            // Long messages go out in several parts and get more time.
            const int m = static_cast<int>(job.message.size() / 160);
            if (m <= 2 || !resultEvent->Wait(m * pace.longWaitPer160)) {
                message(Text("IDS_SENDSMS_SENDING_TIMEOUT"));
                continue;
            }
            remaining = 0;
        }
        for (int k = 0; k < 10; ++k) {
            progress.SetProgress(base + (80 - remaining) / n + (k + 1) * remaining / (10 * n));
            Pause(pace.settleStep);
        }
        const int32_t code = DeviceState.smsResult;
        if (code == wire::sms::Sent)
            ++result.sent;
        progress.SetStatusText(SmsResultText(code, display));
        // Long enough to be read before the next recipient's line, or the window's closing, hides it.
        Pause(pace.resultHold);
    }
    return result;
}
