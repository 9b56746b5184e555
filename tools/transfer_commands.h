#pragma once
// The picture and CAB commands, and files dropped on the device view: the refusal over TCP/IP,
// the file dialogs, the transfer beside its progress window, and the texts afterwards. Each runs
// modal windows, so callers reach them from a command or a queued call, never from inside a
// socket, timer or drop callback.

#include "tools/transfer.h"

#include <QStringList>

class QWidget;

// 58202: pictures chosen in a file dialog go to the device's picture folder.
void SendPicturesCommand(QWidget* owner);
// 58203: one cabinet chosen in a file dialog is copied to the device and installed.
void InstallCabCommand(QWidget* owner);
// Files dropped on the view: "IDS_CONNECTFIRST" while no device is connected; otherwise the
// pictures, then the cabinets, each as their command does.
void TransferDroppedFiles(QWidget* owner, const QStringList& paths);

// What the user is told at the end of a transfer: `text` (none when empty) as a warning or as a
// notice; `ok` when every item arrived.
struct TransferEnd {
    QString text;
    bool ok = false;
    bool warn = false;
};
// The commands after their file dialogs: the pictures or cabinets go beside the progress window
// (the question is the one its Cancel asks); the caller tells the user the end.
TransferEnd SendPictures(QWidget* owner, const QStringList& files, const QString& question);
TransferEnd InstallCabs(QWidget* owner, const QStringList& files);
// The end of a CAB installation: why it ended early when it did, then one line per cabinet with
// its fate (installed, refused and why, not copied and why, not started).
TransferEnd CabInstallEnd(bool completed, const TransferOutcome& outcome);

// The runners behind them. True unless the user cancelled; `outcome` tells what went wrong. The
// agent installation runs the CAB transfer with a title and question of its own.
bool RunPictureTransfer(QWidget* owner, const QStringList& files, const QString& question,
                        TransferOutcome& outcome);
bool RunCabTransfer(QWidget* owner, const QStringList& files, const QString& title, const QString& question,
                    TransferOutcome& outcome);
// The end of a transfer, telling what became of each item: the device unreached, the link lost, the
// `cancelled` text after a cancel, the failures (under `failuresHeading`, the transfers' own when
// empty), or the `finished` text (none when empty).
TransferEnd TransferEndText(bool completed, const TransferOutcome& outcome, const QString& finished,
                            const QString& cancelled, const QString& failuresHeading = {});
// The one box at the end of a transfer.
void ShowTransferEnd(QWidget* owner, const TransferEnd& end);
void ShowTransferEnd(QWidget* owner, bool completed, const TransferOutcome& outcome, const QString& finished,
                     const QString& cancelled, const QString& failuresHeading = {});
// Shows which files did not arrive and why (nothing when all did).
void ShowTransferFailures(QWidget* owner, const TransferOutcome& outcome);

// The device tools that need the USB link refuse a TCP/IP connection with
// "IDS_MSG_VALID_ONACTIVESYNC"; true when refused.
bool RefusedOverTcpIp(QWidget* owner);
bool ConnectedOverTcpIp();

// The file dialogs' filters.
QStringList PictureFileFilters();
QStringList CabFileFilters();
