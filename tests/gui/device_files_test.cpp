// The device file window against the simulated device: it lists folders with sizes, types and
// the tree, navigates, copies both ways (buttons, drop in, the copies behind a drag out), makes
// and deletes folders after asking, and never leaves the device's root.

#include "app/language.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "platform/message_box.h"
#include "support/frame_session.h"
#include "support/temp_app_folder.h"
#include "support/while_running.h"
#include "tools/dlg_device_files.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("Open sesame");

QString Text(const char* key)
{
    QString text = theLanguage.GetString(QString::fromLatin1(key));
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return text;
}

// Answers the next file dialog: `folder` itself (a folder dialog) or `names` in it.
void AnswerFileDialog(const QString& folder, const QStringList& names = {})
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
            ->setText(names.isEmpty() ? folder : quoted.join(u' '));
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });
}

void AnswerNameDialog(const QString& name)
{
    WhileRunning([name] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return false;
        }
        dialog->setTextValue(name);
        dialog->accept();
        return true;
    });
}

QStringList Names(const QTreeWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        names << list->topLevelItem(i)->text(0);
    }
    return names;
}

QTreeWidgetItem* Row(const QTreeWidget* list, const QString& name)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == name) {
            return list->topLevelItem(i);
        }
    }
    return nullptr;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

}  // namespace

class DeviceFilesTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    QTemporaryDir pc_;
    QTemporaryDir outside_;
    QTemporaryDir deviceRoot_;
    QHostAddress pcAddress_ = TestLoopbackAddress(1);
    QHostAddress deviceAddress_ = TestLoopbackAddress(2);
    std::unique_ptr<DevSimProcess> device_;
    std::unique_ptr<CMainFrame> frame_;

    QString Device(const QString& relative) const { return deviceRoot_.path() + u'/' + relative; }
    QString Pc(const QString& relative) const { return pc_.path() + u'/' + relative; }

    CDlgDeviceFiles* Open()
    {
        frame_->Commands().Execute(cmd::kBrowseDevice);
        return frame_->findChild<CDlgDeviceFiles*>();
    }

private slots:
    void initTestCase()
    {
        PrepareFrameTests(pcAddress_);
        Write(Device("My Documents/note.txt"), "hello");
        Write(Device("My Documents/Trip/day1/a.jpg"), QByteArray(5000, 'a'));
        Write(Device("My Documents/Trip/b.jpg"), QByteArray(7000, 'b'));
        // Something beside the device root that no device path may reach.
        Write(outside_.path() + "/secret.txt", "secret");
        QVERIFY(QFile::link(outside_.path(), Device("My Documents/link")));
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

    void refusedOverTcpIp()
    {
        AppSettings.LastConn = int32_t(ConnectionKind::TcpIp);
        MessageRecorder boxes;
        frame_->Commands().Execute(cmd::kBrowseDevice);
        QCOMPARE(boxes.Texts(), QStringList{Text("IDS_MSG_VALID_ONACTIVESYNC")});
        QVERIFY(!frame_->findChild<CDlgDeviceFiles*>());
    }

    void listsAndNavigates()
    {
        MessageRecorder boxes;
        CDlgDeviceFiles* window = Open();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->CurrentFolder(), QString("\\"));
        QVERIFY(Names(window->List()).contains("My Documents"));
        QVERIFY(Names(window->List()).contains("Windows"));
        QCOMPARE(Row(window->List(), "Windows")->text(2), Text("IDS_DEVFILES_FOLDER_TYPE"));

        QVERIFY(window->Navigate("\\my documents"));
        // The symbolic link leads out of the device and is not followed, but listed as what it is.
        QStringList names = Names(window->List());
        names.sort(Qt::CaseInsensitive);
        QCOMPARE(names, QStringList({"link", "My Pictures", "note.txt", "Trip"}));
        QTreeWidgetItem* note = Row(window->List(), "note.txt");
        QCOMPARE(note->text(1), QLocale().formattedDataSize(5));
        QVERIFY(!note->text(2).isEmpty());
        QVERIFY(!note->text(3).isEmpty());
        QVERIFY(!note->icon(0).isNull());

        // A folder opens when activated; Up and the tree lead back.
        emit window->List()->itemActivated(Row(window->List(), "Trip"), 0);
        QCOMPARE(window->CurrentFolder(), QString("\\my documents\\Trip"));
        QCOMPARE(Names(window->List()), QStringList({"day1", "b.jpg"}));
        QCOMPARE(window->Tree()->currentItem()->text(0), QString("Trip"));
        window->GoUp();
        QCOMPARE(window->CurrentFolder(), QString("\\my documents"));
        window->Tree()->setCurrentItem(window->Tree()->topLevelItem(0));
        QCOMPARE(window->CurrentFolder(), QString("\\"));
        QVERIFY(boxes.Texts().isEmpty());
    }

    void neverLeavesTheRoot()
    {
        MessageRecorder boxes;
        CDlgDeviceFiles* window = Open();
        QVERIFY(window);
        for (const QString& path : {QString("\\..\\.."), QString("C:\\Windows"), outside_.path(),
                                    QString("\\My Documents\\link"), QString("\\My Documents\\..")}) {
            boxes.Clear();
            window->PathLine()->setText(path);
            QTest::keyClick(window->PathLine(), Qt::Key_Return);
            QCOMPARE(boxes.Requests().size(), size_t{1});
            QVERIFY2(boxes.Texts().front().startsWith(Text("IDS_DEVFILES_NOT_OPENED").section("%1", 0, 0)),
                     qPrintable(boxes.Texts().front()));
            QCOMPARE(window->CurrentFolder(), QString("\\"));
            QCOMPARE(window->PathLine()->text(), QString("\\"));
        }
        // Up in the root stays there.
        window->GoUp();
        QCOMPARE(window->CurrentFolder(), QString("\\"));
        // Copying the link out brings nothing from beyond the root.
        QVERIFY(window->Navigate("\\My Documents"));
        window->Select({"link"});
        boxes.Clear();
        AnswerFileDialog(Pc(""));
        window->CopySelectionToPc();
        QVERIFY(!QFile::exists(Pc("link/secret.txt")));
        QCOMPARE(boxes.Requests().size(), size_t{1});
    }

    void copiesBothWays()
    {
        MessageRecorder boxes;
        CDlgDeviceFiles* window = Open();
        QVERIFY(window->Navigate("\\My Documents"));

        // To the PC: a file and a folder with all it holds.
        window->Select({"note.txt", "Trip"});
        AnswerFileDialog(Pc(""));
        window->CopySelectionToPc();
        QCOMPARE(Read(Pc("note.txt")), QByteArray("hello"));
        QCOMPARE(Read(Pc("Trip/day1/a.jpg")), QByteArray(5000, 'a'));
        QCOMPARE(Read(Pc("Trip/b.jpg")), QByteArray(7000, 'b'));

        // To the device: chosen files, then a folder dropped on the list.
        Write(Pc("up/one.txt"), "one");
        Write(Pc("up/two.txt"), QByteArray(20000, '2'));
        AnswerFileDialog(Pc("up"), {"one.txt", "two.txt"});
        QTest::mouseClick(window->findChild<QPushButton*>("copyToDevice"), Qt::LeftButton);
        QCOMPARE(Read(Device("My Documents/two.txt")), QByteArray(20000, '2'));
        QVERIFY(Names(window->List()).contains("one.txt"));

        Write(Pc("album/x/y.txt"), "deep");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Pc("album"))});
        QWidget* target = window->List()->viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(QTest::qWaitFor([this] { return QFile::exists(Device("My Documents/album/x/y.txt")); }, 5000));
        QTRY_VERIFY(Names(window->List()).contains("album"));

        // A drag out hands the file manager copies made on the PC.
        std::unique_ptr<QMimeData> dragged(window->CopyForDrag({"\\My Documents\\note.txt", "\\My Documents\\Trip"}));
        QVERIFY(dragged);
        QCOMPARE(dragged->urls().size(), 2);
        QCOMPARE(Read(dragged->urls()[0].toLocalFile()), QByteArray("hello"));
        QCOMPARE(Read(dragged->urls()[1].toLocalFile() + "/b.jpg"), QByteArray(7000, 'b'));
        QVERIFY(boxes.Texts().isEmpty());
    }

    void newFolderAndDeleteAsk()
    {
        MessageRecorder boxes;
        CDlgDeviceFiles* window = Open();
        QVERIFY(window->Navigate("\\Temp"));
        AnswerNameDialog("Holiday");
        window->NewFolder();
        QVERIFY(QFileInfo(Device("Temp/Holiday")).isDir());
        QCOMPARE(window->SelectedPaths(), QStringList{"\\Temp\\Holiday"});

        // A name the device cannot take is refused before anything is asked of it.
        AnswerNameDialog("a/b");
        window->NewFolder();
        QCOMPARE(boxes.Requests().size(), size_t{1});
        QVERIFY(!QFile::exists(Device("Temp/a")));

        Write(Device("Temp/Holiday/inside.txt"), "x");
        window->Select({"Holiday"});
        boxes.Clear();
        boxes.Script(QMessageBox::No);
        window->DeleteSelection();
        QVERIFY(QFile::exists(Device("Temp/Holiday/inside.txt")));
        boxes.Script(QMessageBox::Yes);
        window->Select({"Holiday"});
        window->DeleteSelection();
        QVERIFY(!QFile::exists(Device("Temp/Holiday")));
        QCOMPARE(boxes.Texts(), QStringList({theLanguage.GetStringFormat("IDS_DEVFILES_DELETE_CONFIRM", "\\Temp\\Holiday"),
                                             theLanguage.GetStringFormat("IDS_DEVFILES_DELETE_CONFIRM", "\\Temp\\Holiday")}));
        QVERIFY(!Names(window->List()).contains("Holiday"));
    }
};

QTEST_MAIN(DeviceFilesTest)
#include "device_files_test.moc"
