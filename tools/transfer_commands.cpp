/*
 * Runs the transfer commands from the user's side: files come from a file dialog or from a sorted
 * drop, the matching worker runs on a progress thread with a setup built beforehand, and the
 * filled TransferOutcome becomes a TransferEnd shown as an info or error box. The picture and
 * cabinet commands first refuse a TCP/IP connection, while a drop instead requires a connected
 * device. TransferEndText checks its cases in a fixed order: no device, lost link, cancel,
 * failures, success. Cabinets get their own flat list from CabInstallEnd rather than the sectioned
 * report.
 */
#include "tools/transfer_commands.h"

#include "app/language.h"
#include "app/settings.h"
#include "link/device_state.h"
#include "platform/message_box.h"
#include "tools/progress_thread_dlg.h"

#include <QFileDialog>

namespace {

QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

// Each chosen path is added at the front, so the list ends up in reverse order.
QStringList Reversed(const QStringList& paths)
{
    QStringList list;
    for (const QString& path : paths) {
        list.prepend(path);
    }
    return list;
}

QStringList ChooseFiles(QWidget* owner, bool several, const QStringList& filters, const QString& suffix)
{
    QFileDialog dialog(owner);
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(suffix);
    // A cancelled dialog gives an empty list, which the commands treat as nothing to do.
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

constexpr uint8_t kTransferOptions = kProgressCancellable | kProgressAskBeforeCancel;

}  // namespace

TransferEnd SendPictures(QWidget* owner, const QStringList& files, const QString& question)
{
    TransferOutcome outcome;
    // completed is false when the run was cancelled, which selects the cancelled text below.
    const bool completed = RunPictureTransfer(owner, files, question, outcome);
    // The finished headline also names the device's picture folder, read from the device state
    // after the run.
    return TransferEndText(completed, outcome,
                           Text("IDS_TRNASPIC_FINISH") + u'\n' +
                               theLanguage.GetStringFormat(QStringLiteral("IDS_TRNASPIC_PICDIR"),
                                                           wire::ReadText(DeviceState.device.pictureFolder)),
                           Text("IDS_TRNASPIC_CANCEL"));
}

TransferEnd InstallCabs(QWidget* owner, const QStringList& files)
{
    TransferOutcome outcome;
    const bool completed = RunCabTransfer(owner, files, Text("IDS_TRANSCAB_PROGRESS_TITLE"),
                                          Text("IDS_TRANSCAB_WHETHERCANCEL"), outcome);
    return CabInstallEnd(completed, outcome);
}

TransferEnd CabInstallEnd(bool completed, const TransferOutcome& outcome)
{
    if (!outcome.reached) {
        // The fields are the text, whether all went well, and whether to show it as an error.
        return {Text("IDS_TRANSFER_FAIL_NODEVICE"), false, true};
    }
    QStringList lines;
    // Only one headline line: a lost link is named in place of the cancel.
    if (outcome.linkLost) {
        lines << Text("IDS_TRANSFER_LINK_LOST");
    } else if (!completed) {
        lines << Text("IDS_TRANSCAB_CANCEL");
    }
    lines << outcome.done << outcome.failures;
    // Each item the job never reached gets its own "not started" line after the done and failed
    // ones.
    for (const QString& path : outcome.notDone) {
        lines << QStringLiteral("%1: %2").arg(path, Text("IDS_TRANSCAB_NOT_STARTED"));
    }
    // A completed run with one refused cabinet gives ok false and warn true; a cancel with no
    // failures gives ok false and warn false, so it shows as information.
    const bool ok = completed && !outcome.linkLost && outcome.failures.isEmpty() && outcome.notDone.isEmpty();
    return {lines.join(u'\n'), ok, outcome.linkLost || !outcome.failures.isEmpty()};
}

bool ConnectedOverTcpIp()
{
    // This reads the kind of the last connection stored in the settings, not the live link.
    return AppSettings.LastConn == int32_t(ConnectionKind::TcpIp);
}

bool RefusedOverTcpIp(QWidget* owner)
{
    // Only the USB link carries the remote API to the device.
    if (!ConnectedOverTcpIp()) {
        return false;
    }
    ShowInfo(owner, Text("IDS_MSG_VALID_ONACTIVESYNC"));
    return true;
}

QStringList PictureFileFilters()
{
    // Each filter is a label followed by the patterns in parentheses that QFileDialog applies; the
    // combined filter comes first, so it is the one selected when the dialog opens.
    return {QStringLiteral("All image format(*.bmp,*.jpg,*.jpeg,*.pcx,*.png) (*.bmp *.jpg *.jpeg *.pcx *.png)"),
            QStringLiteral("Bmp File(*.bmp) (*.bmp)"), QStringLiteral("Jpg File(*.jpg;*.jpeg) (*.jpg *.jpeg)"),
            QStringLiteral("Pcx File(*.pcx) (*.pcx)"), QStringLiteral("Png File(*.png) (*.png)")};
}

QStringList CabFileFilters()
{
    return {QStringLiteral("Cab(*.Cab) (*.cab)")};
}

bool RunPictureTransfer(QWidget* owner, const QStringList& files, const QString& question, TransferOutcome& outcome)
{
    const TransferSetup setup = CurrentTransferSetup(false);
    // The setup is built here, before the worker starts, and the worker only reads it; outcome is
    // filled by the worker and read after RunProgressThread returns.
    return RunProgressThread(
        [&setup, &outcome](const QStringList& list, ProgressReporter& progress) {
            SendPicturesWorker(list, progress, setup, outcome);
        },
        Text("IDS_TRANSPIC_PROGRESS_TITLE"), files, kTransferOptions, question, owner);
}

bool RunCabTransfer(QWidget* owner, const QStringList& files, const QString& title, const QString& question,
                    TransferOutcome& outcome)
{
    const TransferSetup setup = CurrentTransferSetup(true);
    return RunProgressThread(
        [&setup, &outcome](const QStringList& list, ProgressReporter& progress) {
            InstallCabsWorker(list, progress, setup, outcome);
        },
        title, files, kTransferOptions, question, owner);
}

TransferEnd TransferEndText(bool completed, const TransferOutcome& outcome, const QString& finished,
                            const QString& cancelled, const QString& failuresHeading)
{
    // An empty failuresHeading falls back to the generic heading for failed files.
    const QString failures = failuresHeading.isEmpty() ? Text("IDS_TRANSFER_FAIL_FILES") : failuresHeading;
    if (!outcome.reached) {
        return {Text("IDS_TRANSFER_FAIL_NODEVICE"), false, true};
    }
    if (outcome.linkLost) {
        return {TransferReport(Text("IDS_TRANSFER_LINK_LOST"), outcome, failures), false, true};
    }
    if (!completed) {
        // A cancel is reported without the error look unless failures or a lost link were met
        // first.
        return {TransferReport(cancelled, outcome, failures), false, false};
    }
    if (!outcome.failures.isEmpty()) {
        return {TransferReport(QString(), outcome, failures), false, true};
    }
    // A clean run with an empty finished text yields an empty text, which ShowTransferEnd does not
    // show at all.
    return {finished.isEmpty() ? QString() : TransferReport(finished, outcome, failures), true, false};
}

void ShowTransferEnd(QWidget* owner, bool completed, const TransferOutcome& outcome, const QString& finished,
                     const QString& cancelled, const QString& failuresHeading)
{
    ShowTransferEnd(owner, TransferEndText(completed, outcome, finished, cancelled, failuresHeading));
}

void ShowTransferEnd(QWidget* owner, const TransferEnd& end)
{
    if (end.text.isEmpty()) {
        return;
    }
    if (end.warn) {
        ShowError(owner, end.text);
    } else {
        ShowInfo(owner, end.text);
    }
}

void ShowTransferFailures(QWidget* owner, const TransferOutcome& outcome)
{
    // With completed true and no finished text, a clean run shows nothing; only an unreached
    // device, a lost link or failed items produce an error box.
    ShowTransferEnd(owner, true, outcome, QString(), QString());
}

void SendPicturesCommand(QWidget* owner)
{
    if (RefusedOverTcpIp(owner)) {
        return;
    }
    const QStringList files = Reversed(ChooseFiles(owner, true, PictureFileFilters(), QString()));
    if (!files.isEmpty()) {
        ShowTransferEnd(owner, SendPictures(owner, files, Text("IDS_TRNASPIC_WHETHERCANCEL")));
    }
}

void InstallCabCommand(QWidget* owner)
{
    if (RefusedOverTcpIp(owner)) {
        return;
    }
    // One file at most; the default suffix "Cab" is added when the typed name has none.
    const QStringList files = ChooseFiles(owner, false, CabFileFilters(), QStringLiteral("Cab"));
    if (!files.isEmpty()) {
        ShowTransferEnd(owner, InstallCabs(owner, files));
    }
}

void TransferDroppedFiles(QWidget* owner, const QStringList& paths)
{
    // A drop checks the live connection state rather than the TCP/IP setting the commands check.
    if (!DeviceState.connected) {
        ShowInfo(owner, Text("IDS_CONNECTFIRST"));
        return;
    }
    const DroppedFiles dropped = SortDroppedFiles(paths);
    // Pictures go first, then cabinets, each in its own progress run with its own closing box, so
    // a mixed drop can show two boxes.
    if (!dropped.pictures.isEmpty()) {
        ShowTransferEnd(owner, SendPictures(owner, dropped.pictures, Text("IDS_MSGBOX_WHETHERCANCEL")));
    }
    if (!dropped.cabs.isEmpty()) {
        ShowTransferEnd(owner, InstallCabs(owner, dropped.cabs));
    }
}
