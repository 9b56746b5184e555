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
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

constexpr uint8_t kTransferOptions = kProgressCancellable | kProgressAskBeforeCancel;

void SendPictures(QWidget* owner, const QStringList& files, const QString& question)
{
    TransferOutcome outcome;
    const bool completed = RunPictureTransfer(owner, files, question, outcome);
    ShowTransferEnd(owner, completed, outcome,
                    Text("IDS_TRNASPIC_FINISH") + u'\n' +
                        theLanguage.GetStringFormat(QStringLiteral("IDS_TRNASPIC_PICDIR"),
                                                    wire::ReadText(DeviceState.device.pictureFolder)),
                    Text("IDS_TRNASPIC_CANCEL"));
}

void InstallCabs(QWidget* owner, const QStringList& files)
{
    TransferOutcome outcome;
    const bool completed = RunCabTransfer(owner, files, Text("IDS_TRANSCAB_PROGRESS_TITLE"),
                                          Text("IDS_TRANSCAB_WHETHERCANCEL"), outcome);
    ShowTransferEnd(owner, completed, outcome, QString(), Text("IDS_TRANSCAB_CANCEL"));
}

}  // namespace

bool RefusedOverTcpIp(QWidget* owner)
{
    // Only the USB link carries the remote API to the device.
    if (AppSettings.LastConn != int32_t(ConnectionKind::TcpIp)) {
        return false;
    }
    ShowInfo(owner, Text("IDS_MSG_VALID_ONACTIVESYNC"));
    return true;
}

QStringList PictureFileFilters()
{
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

void ShowTransferEnd(QWidget* owner, bool completed, const TransferOutcome& outcome, const QString& finished,
                     const QString& cancelled, const QString& failuresHeading)
{
    const QString failures = failuresHeading.isEmpty() ? Text("IDS_TRANSFER_FAIL_FILES") : failuresHeading;
    if (!outcome.reached) {
        ShowError(owner, Text("IDS_TRANSFER_FAIL_NODEVICE"));
    } else if (outcome.linkLost) {
        ShowError(owner, TransferReport(Text("IDS_TRANSFER_LINK_LOST"), outcome, failures));
    } else if (!completed) {
        ShowInfo(owner, TransferReport(cancelled, outcome, failures));
    } else if (!outcome.failures.isEmpty()) {
        ShowError(owner, TransferReport(QString(), outcome, failures));
    } else if (!finished.isEmpty()) {
        ShowInfo(owner, TransferReport(finished, outcome, failures));
    }
}

void ShowTransferFailures(QWidget* owner, const TransferOutcome& outcome)
{
    ShowTransferEnd(owner, true, outcome, QString(), QString());
}

void SendPicturesCommand(QWidget* owner)
{
    if (RefusedOverTcpIp(owner)) {
        return;
    }
    const QStringList files = Reversed(ChooseFiles(owner, true, PictureFileFilters(), QString()));
    if (!files.isEmpty()) {
        SendPictures(owner, files, Text("IDS_TRNASPIC_WHETHERCANCEL"));
    }
}

void InstallCabCommand(QWidget* owner)
{
    if (RefusedOverTcpIp(owner)) {
        return;
    }
    const QStringList files = ChooseFiles(owner, false, CabFileFilters(), QStringLiteral("Cab"));
    if (!files.isEmpty()) {
        InstallCabs(owner, files);
    }
}

void TransferDroppedFiles(QWidget* owner, const QStringList& paths)
{
    if (!DeviceState.connected) {
        ShowInfo(owner, Text("IDS_CONNECTFIRST"));
        return;
    }
    const DroppedFiles dropped = SortDroppedFiles(paths);
    if (!dropped.pictures.isEmpty()) {
        SendPictures(owner, dropped.pictures, Text("IDS_MSGBOX_WHETHERCANCEL"));
    }
    if (!dropped.cabs.isEmpty()) {
        InstallCabs(owner, dropped.cabs);
    }
}
