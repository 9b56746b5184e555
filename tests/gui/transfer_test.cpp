// Sending pictures and installing cabinets from the main window to the simulated device: through
// the real file dialogs and progress window, by a drop on the view, cancelled in the middle, and
// refused or failing with the texts the user sees.
//
// The USB connection itself arrives with its own flow; until then these tests connect over TCP/IP
// (which fills DeviceInfo) and then mark the connection as made over USB.

#include "app/language.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "link/remote_api.h"
#include "platform/image_codecs.h"
#include "platform/message_box.h"
#include "support/frame_session.h"
#include "support/temp_app_folder.h"
#include "support/while_running.h"
#include "tools/progress_thread_dlg.h"
#include "tools/transfer.h"
#include "view/orvanta_view.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kPassword = QStringLiteral("Open sesame");
const QString kPictureFolder = QStringLiteral("My Documents/My Pictures/");

QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

// Answers the next file dialog with the given names from `folder`.
void ChooseInFileDialog(const QString& folder, const QStringList& names)
{
    WhileRunning([folder, names] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return false;
        }
        dialog->setDirectory(folder);
        QStringList quoted;
        for (const QString& name : names) {
            quoted << u'"' + name + u'"';
        }
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(names.size() == 1 ? names.front() : quoted.join(u' '));
        static_cast<QDialog*>(dialog)->accept();  // the file dialog checks the names as on OK
        return true;
    });
}

CProgressThreadDlg* OpenProgressWindow()
{
    return qobject_cast<CProgressThreadDlg*>(QApplication::activeModalWidget());
}

QSize JpegSizeOf(const QByteArray& bytes)
{
    QSize size;
    ReadJpegSize({reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())}, size);
    return size;
}

}  // namespace

class TransferTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    QTemporaryDir pc_;
    QTemporaryDir deviceRoot_;
    QHostAddress pcAddress_ = TestLoopbackAddress(1);
    QHostAddress deviceAddress_ = TestLoopbackAddress(2);
    std::unique_ptr<DevSimProcess> device_;
    std::unique_ptr<CMainFrame> frame_;

    QString Pc(const QString& name) const { return pc_.path() + u'/' + name; }
    QByteArray Read(const QString& relative) const
    {
        QFile file(deviceRoot_.path() + u'/' + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool OnDeviceExists(const QString& relative) const { return QFile::exists(deviceRoot_.path() + u'/' + relative); }

    QString Picture(const QString& name, int width, int height, ImageType type)
    {
        Image24 image(width, height, {40, 120, 200});
        SaveImage(image, Pc(name), type);
        return Pc(name);
    }

    // The finish text of a picture transfer.
    QString Finished() const
    {
        return Text("IDS_TRNASPIC_FINISH") + u'\n' +
               theLanguage.GetStringFormat(QStringLiteral("IDS_TRNASPIC_PICDIR"),
                                           QStringLiteral("\\My Documents\\My Pictures"));
    }

    void Drop(const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls << QUrl::fromLocalFile(path);
        }
        data.setUrls(urls);
        // As a drag from the file manager arrives: it enters the view, then drops.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame_->View(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame_->View(), &drop);
        QVERIFY(drop.isAccepted());
    }

private slots:
    void initTestCase()
    {
        PrepareFrameTests(pcAddress_);
        device_ = StartBridgedDevice(deviceAddress_, kPassword, deviceRoot_.path());
        QVERIFY(device_);
    }

    void init()
    {
        frame_ = ShowFreshFrame();
        QVERIFY(ConnectFrame(*frame_, *device_, deviceAddress_, kPassword));
        AppSettings.LastConn = int32_t(ConnectionKind::ActiveSync);
    }

    void cleanup()
    {
        frame_->DeviceLink().DisconnectCommand();
        CloseFrame(frame_);
    }

    void commandsAreRefusedOverTcpIp()
    {
        AppSettings.LastConn = int32_t(ConnectionKind::TcpIp);
        MessageRecorder boxes;
        frame_->Commands().Execute(cmd::kTransferImages);
        frame_->Commands().Execute(cmd::kInstallCab);
        QCOMPARE(boxes.Texts(), QStringList({Text("IDS_MSG_VALID_ONACTIVESYNC"), Text("IDS_MSG_VALID_ONACTIVESYNC")}));
        QCOMPARE(boxes.Requests().front().owner, frame_.get());
    }

    void twoPicturesAndACabReachTheDevice()
    {
        const QString wide = Picture("my.holiday.png", 1000, 500, ImageType::Png);
        const QString small = Picture("Small.JPEG", 100, 80, ImageType::Jpeg);
        QVERIFY(QFile::copy(BuiltProgramFolder() + QStringLiteral("DevFile/OV_WM5_PPC.ARM.CAB"), Pc("tool.cab")));

        MessageRecorder boxes;
        QString title;
        ChooseInFileDialog(pc_.path(), {"my.holiday.png", "Small.JPEG"});
        WhileRunning([&title] {
            CProgressThreadDlg* window = OpenProgressWindow();
            if (window) {
                title = window->windowTitle();
            }
            return window != nullptr;
        });
        frame_->Commands().Execute(cmd::kTransferImages);
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY(boxes.Texts().front().startsWith(Finished()));
        QVERIFY(boxes.Texts().front().contains(QString("my.holiday.png \u2192 my.jpg")));
        QCOMPARE(title, Text("IDS_TRANSPIC_PROGRESS_TITLE"));
        QCOMPARE(JpegSizeOf(Read(kPictureFolder + "my.jpg")), QSize(480, 240));
        // The file dialog takes ".JPEG"; a small JPEG arrives unchanged.
        QFile original(small);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(Read(kPictureFolder + "Small.jpg"), original.readAll());
        // The converted picture is gone, from the device and from the program folder.
        QVERIFY(!OnDeviceExists(QStringLiteral("Temp/Temp.jpg")));
        QVERIFY(!QFile::exists(folder_.File(QStringLiteral("Temp/Temp.jpg"))));

        // The cabinet's fate is told; the installer took it off the device.
        boxes.Clear();
        ChooseInFileDialog(pc_.path(), {"tool.cab"});
        frame_->Commands().Execute(cmd::kInstallCab);
        QCOMPARE(boxes.Texts(), QStringList(Pc("tool.cab") + QStringLiteral(": ") + Text("IDS_TRANSCAB_INSTALLED")));
        QVERIFY(!device_->WaitFor(QStringLiteral("process-start \\Windows\\wceload.exe /delete 1 \"\\tool.cab\"")).isEmpty());
        QVERIFY(!OnDeviceExists(QStringLiteral("tool.cab")));
    }

    void dropSendsPicturesAndCabsAndIgnoresTheRest()
    {
        const QString jpeg = Picture("ignored.JPEG", 50, 50, ImageType::Jpeg);
        const QString bmp = Picture("dropped.bmp", 60, 60, ImageType::Bmp);
        const QString png = Picture("dropped.png", 70, 70, ImageType::Png);
        const QString text = Pc("notes.txt");
        QFile(text).open(QIODevice::WriteOnly);
        QFile cab(Pc("dropped.cab"));
        QVERIFY(cab.open(QIODevice::WriteOnly));
        cab.write("MSCF");
        cab.close();

        MessageRecorder boxes;
        Drop({jpeg, bmp, png, text, cab.fileName()});
        QVERIFY(!device_->WaitFor(QStringLiteral("process-start \\Windows\\wceload.exe /delete 1 \"\\dropped.cab\""))
                     .isEmpty());
        QVERIFY(QTest::qWaitFor([&boxes] { return boxes.Texts().size() == 2; }, 10000));
        // Two pictures of one name both arrive, and the finish text tells under which names.
        QCOMPARE(boxes.Texts().front(), TransferReport(Finished(), [] {
                                            TransferOutcome sent;
                                            sent.done = QStringList({"dropped.png \u2192 dropped.jpg",
                                                                     "dropped.bmp \u2192 dropped_2.jpg"});
                                            return sent;
                                        }(), QString()));
        // A cabinet the device refuses is named with the device's reason and taken off it again.
        QVERIFY2(boxes.Texts().back().startsWith(cab.fileName() + QStringLiteral(": ")) &&
                     boxes.Texts().back().contains(QLatin1String("not a cabinet")),
                 qPrintable(boxes.Texts().back()));
        QVERIFY(!OnDeviceExists(QStringLiteral("dropped.cab")));
        QCOMPARE(JpegSizeOf(Read(kPictureFolder + "dropped.jpg")), QSize(70, 70));
        QCOMPARE(JpegSizeOf(Read(kPictureFolder + "dropped_2.jpg")), QSize(60, 60));
        QVERIFY(!OnDeviceExists(kPictureFolder + "ignored.jpg"));
    }

    void dropWhileDisconnectedAsksToConnectFirst()
    {
        frame_->DeviceLink().DisconnectCommand();
        QVERIFY(!DeviceState.connected);
        MessageRecorder boxes;
        Drop({Picture("late.png", 20, 20, ImageType::Png)});
        QVERIFY(QTest::qWaitFor([&boxes] { return !boxes.Requests().empty(); }, 5000));
        QCOMPARE(boxes.Texts(), QStringList{Text("IDS_CONNECTFIRST")});
        QVERIFY(!OnDeviceExists(kPictureFolder + "late.jpg"));
    }

    // The second of three files is a pipe that delivers its picture only once the user has
    // cancelled, so the cancel falls inside that file whatever the machine's speed.
    void cancelDuringTheSecondOfThreeFilesCopiesNoFurtherFile()
    {
        const QString first = Picture("c1.png", 40, 40, ImageType::Png);
        const QString third = Picture("a3.png", 40, 40, ImageType::Png);
        const QString second = Pc("b2.png");
        QVERIFY(::mkfifo(QFile::encodeName(second).constData(), 0600) == 0);
        QByteArray png;
        QVERIFY(EncodeImage(Image24(40, 40, {1, 2, 3}), ImageType::Png, png));
        std::atomic<bool> cancelled{false};
        std::atomic<bool> stop{false};
        // Waits for the worker to open the pipe and for the cancel, then delivers the picture. A
        // failing check ends the test early: the guard below then lets the writer go.
        std::thread writer([&] {
            int fd = -1;
            while (fd < 0 && !stop) {
                fd = ::open(QFile::encodeName(second).constData(), O_WRONLY | O_NONBLOCK);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            while (!cancelled && !stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (fd >= 0) {
                ::fcntl(fd, F_SETFL, 0);
                [[maybe_unused]] const ssize_t n = ::write(fd, png.constData(), size_t(png.size()));
                ::close(fd);
            }
        });
        const std::unique_ptr<void, std::function<void(void*)>> release(&writer, [&](void*) {
            stop = true;
            writer.join();
        });

        MessageRecorder boxes;
        boxes.Script(QMessageBox::Yes);
        WhileRunning([&cancelled] {
            CProgressThreadDlg* window = OpenProgressWindow();
            if (!window || !window->StatusText().contains(QStringLiteral("b2.png"))) {
                return false;
            }
            window->CancelButton()->click();
            cancelled = true;
            return true;
        });
        // A drop adds each file at the front: the order of work is c1, b2, a3.
        Drop({third, second, first});
        QVERIFY(QTest::qWaitFor([&boxes] { return boxes.Requests().size() >= 2; }, 10000));
        QCOMPARE(boxes.Texts().size(), 2);
        QCOMPARE(boxes.Texts().front(), Text("IDS_MSGBOX_WHETHERCANCEL"));
        // The cancel text tells what became of each file.
        QVERIFY2(boxes.Texts().back().startsWith(Text("IDS_TRNASPIC_CANCEL")), qPrintable(boxes.Texts().join(" | ")));
        QVERIFY(boxes.Texts().back().endsWith(Text("IDS_TRANSFER_NOT_DONE_ITEMS") + u'\n' + third));
        QVERIFY(boxes.Texts().back().contains(u'\n' + Text("IDS_TRANSFER_DONE_ITEMS") + u'\n' + "c1.png \u2192 c1.jpg"));
        // The file in hand when the user cancelled stops too; nothing of it stays.
        QVERIFY(OnDeviceExists(kPictureFolder + "c1.jpg"));
        QVERIFY(!OnDeviceExists(kPictureFolder + "b2.jpg"));
        QVERIFY(!OnDeviceExists(kPictureFolder + "a3.jpg"));
        QVERIFY(boxes.Texts().back().contains(second + ": " + Text("IDS_TRANSFER_ITEM_STOPPED")));
    }

    void unreachableBridgeIsReported()
    {
        const QByteArray kept = qgetenv(kBridgeVariable);
        qputenv(kBridgeVariable, (TestLoopbackAddress(3).toString() + QStringLiteral(":1605")).toUtf8());
        MessageRecorder boxes;
        Drop({Picture("lost.png", 20, 20, ImageType::Png)});
        QVERIFY(QTest::qWaitFor([&boxes] { return !boxes.Requests().empty(); }, 10000));
        qputenv(kBridgeVariable, kept);
        QCOMPARE(boxes.Texts(), QStringList{Text("IDS_TRANSFER_FAIL_NODEVICE")});
        QVERIFY(!OnDeviceExists(kPictureFolder + "lost.jpg"));
    }
};

QTEST_MAIN(TransferTest)
#include "transfer_test.moc"
