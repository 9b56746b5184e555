// The progress window beside its worker thread: reports reach the window, the window closes when
// the worker ends, and Cancel either asks first (the worker waiting at the gate meanwhile), cancels
// at once, or is ignored.

#include "app/language.h"
#include "platform/message_box.h"
#include "support/temp_app_folder.h"
#include "support/while_running.h"
#include "tools/progress_thread_dlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Returns the first visible CProgressThreadDlg among the top-level widgets, or nullptr if there is
// none. Hidden dialogs are skipped, so after the window has closed this returns nullptr, which is
// what the last check of the first test relies on.
CProgressThreadDlg* OpenDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<CProgressThreadDlg*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// A worker that reports, then keeps reporting until released or cancelled.
struct LoopingWorker {
    // Set by the GUI side to end the worker's loop without a cancel. These fields are atomic
    // because the GUI thread and the worker thread both read and write them.
    std::atomic<bool> release{false};
    // Counts passes through the loop. The GUI side waits for at least 3 so that the worker is
    // known to be inside the loop before it acts.
    std::atomic<int> reports{0};
    // Becomes true only when the worker itself observes IsCancelled, never when it leaves through
    // release.
    std::atomic<bool> sawCancel{false};

    ProgressWorker Worker()
    {
        // The lambda captures this, so each test keeps its LoopingWorker alive until
        // RunProgressThread has returned.
        return [this](const QStringList& files, ProgressReporter& progress) {
            progress.SetStatusText(files.join(','));
            QImage picture(40, 10, QImage::Format_RGB888);
            picture.fill(Qt::red);
            progress.SetPreview(picture);
            progress.SetProgress(50);
            // Cancel is checked before every report. If release comes first, the worker returns
            // with sawCancel still false.
            while (!release) {
                if (progress.IsCancelled()) {
                    sawCancel = true;
                    return;
                }
                // Post-increment alternates the position 50, 51, 50, and so on, so every pass
                // sends a changed value. This is why the first test accepts either 50 or 51.
                progress.SetProgress(50 + (reports++ % 2));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        };
    }
};

}  // namespace

class ProgressDialogTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};

private slots:
    void initTestCase() { theLanguage.LoadLanguages(); }

    void reportsReachTheWindowAndItClosesWhenTheWorkerEnds()
    {
        LoopingWorker worker;
        QString status, title;
        int position = -1;
        QImage preview;
        bool cancelButton = true;
        WhileRunning([&] {
            CProgressThreadDlg* dialog = OpenDialog();
            // Waits until both the status text and the preview have reached the window before
            // reading anything from it.
            if (!dialog || dialog->StatusText().isEmpty() || dialog->Preview().isNull()) {
                return false;
            }
            status = dialog->StatusText();
            title = dialog->windowTitle();
            position = dialog->Position();
            preview = dialog->Preview();
            cancelButton = dialog->CancelButton() != nullptr;
            // Without a Cancel button, Escape and the close button are ignored.
            QTest::keyClick(dialog, Qt::Key_Escape);
            // A close attempt is ignored like Escape. Setting release then ends the worker, which
            // is what actually closes the dialog.
            dialog->close();
            worker.release = true;
            return true;
        });
        // Flags 0 means no Cancel button. The call returns true because the worker ended without
        // being cancelled.
        QVERIFY(RunProgressThread(worker.Worker(), "Title", {"a", "b"}, 0, "?", nullptr));
        QCOMPARE(status, QString("a,b"));
        QCOMPARE(title, QString("Title"));
        QVERIFY(position == 50 || position == 51);
        QCOMPARE(preview.size(), QSize(40, 10));
        QVERIFY(!cancelButton);
        QVERIFY(!worker.sawCancel);
        // The window is gone once the run returns.
        QVERIFY(!OpenDialog());
    }

    void cancelAsksAndOnlyYesCancels()
    {
        MessageRecorder boxes;
        // The first question is answered No, so the worker keeps running. The second is answered
        // Yes, which cancels it.
        boxes.Script(QMessageBox::No);
        boxes.Script(QMessageBox::Yes);
        LoopingWorker worker;
        int clicks = 0;
        WhileRunning([&] {
            CProgressThreadDlg* dialog = OpenDialog();
            if (!dialog || worker.reports < 3) {
                return false;
            }
            QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
            // Clicks Cancel exactly twice and then stops, one click for each scripted answer.
            return ++clicks == 2;
        });
        // A cancelled run returns false.
        QVERIFY(!RunProgressThread(worker.Worker(), "T", {"x"}, kProgressCancellable | kProgressAskBeforeCancel,
                                   "Stop?", nullptr));
        QVERIFY(worker.sawCancel);
        QCOMPARE(boxes.Texts(), (QStringList{"Stop?", "Stop?"}));
        // No is the default button, so pressing Enter on the question does not cancel.
        QCOMPARE(boxes.Requests().front().defaultButton, QMessageBox::No);
    }

    void cancelWithoutQuestionCancelsAtOnce()
    {
        MessageRecorder boxes;
        LoopingWorker worker;
        WhileRunning([&] {
            CProgressThreadDlg* dialog = OpenDialog();
            if (!dialog) {
                return false;
            }
            // With kProgressCancellable and no ask flag, Escape cancels straight away, so no box
            // is recorded.
            QTest::keyClick(dialog, Qt::Key_Escape);
            return true;
        });
        QVERIFY(!RunProgressThread(worker.Worker(), "T", {"x"}, kProgressCancellable, "Stop?", nullptr));
        QVERIFY(worker.sawCancel);
        QVERIFY(boxes.Texts().isEmpty());
    }

    // The real question box: while it is open the worker stands still at the gate, and it goes on
    // to see the cancel once Yes is pressed.
    void workerWaitsAtTheGateWhileTheQuestionIsOpen()
    {
        LoopingWorker worker;
        // Report count taken when the question box is first seen. Comparing against it 100 ms
        // later shows whether the worker moved, since a looping worker sleeps only 2 ms per pass.
        int frozenAt = -1;
        bool stoodStill = false;
        WhileRunning([&] {
            CProgressThreadDlg* dialog = OpenDialog();
            if (!dialog || worker.reports < 3) {
                return false;
            }
            // Closed from inside the box's own loop.
            QTimer::singleShot(0, [&] {
                WhileRunning([&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box) {
                        return false;
                    }
                    // The first sighting only records the count and asks to be run again.
                    if (frozenAt < 0) {
                        frozenAt = worker.reports;
                        return false;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    // Allows one extra report, for a pass that was already under way when the box
                    // opened.
                    stoodStill = worker.reports <= frozenAt + 1;
                    // Yes closes the box and lets the cancel through, so the worker leaves the
                    // gate and sees IsCancelled.
                    box->button(QMessageBox::Yes)->click();
                    return true;
                });
            });
            QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
            return true;
        });
        QVERIFY(!RunProgressThread(worker.Worker(), "T", {"x"}, kProgressCancellable | kProgressAskBeforeCancel,
                                   "Stop?", nullptr));
        QVERIFY(stoodStill);
        QVERIFY(worker.sawCancel);
    }
};

QTEST_MAIN(ProgressDialogTest)
#include "progress_dialog_test.moc"
