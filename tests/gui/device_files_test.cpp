// The device file window against the simulated device: it lists folders with sizes, types and
// the tree (large ones in batches, sortable), navigates, copies both ways (buttons, drop in, the
// copies behind a drag out) asking before it replaces a file, stops within a second of a cancel or
// of the link's end with the targets as they were, makes and deletes folders after asking, and
// never leaves the device's root. Picture and cabinet transfers meet the link's end here too.

#include "app/language.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "platform/image_codecs.h"
#include "platform/message_box.h"
#include "support/frame_session.h"
#include "support/temp_app_folder.h"
#include "support/while_running.h"
#include "tools/dlg_device_files.h"
#include "tools/progress_thread_dlg.h"
#include "tools/transfer_commands.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <QScopeGuard>
#include <QStorageInfo>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kPassword = QStringLiteral("Open sesame");

QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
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

QStringList Names(const CDlgDeviceFiles* window)
{
    QStringList names;
    for (int i = 0; i < window->Model()->rowCount(); ++i) {
        names << window->Model()->Row(i).name;
    }
    return names;
}

const DeviceFileRow* Row(const CDlgDeviceFiles* window, const QString& name)
{
    const int row = window->Model()->RowOf(name);
    return row < 0 ? nullptr : &window->Model()->Row(row);
}

// Lists `folder` and waits for the listing's end; true when the folder is shown.
bool Show(CDlgDeviceFiles* window, const QString& folder)
{
    QSignalSpy listed(window, &CDlgDeviceFiles::listed);
    window->Navigate(folder);
    return listed.wait(10000) && listed.front().at(1).toBool();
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

// Run as root, the tests would write into a read-only folder: the process gives up the override of
// file permissions before any thread starts, so that a folder's mode binds it as it binds a user.
const bool kPermissionsBind = [] {
    if (geteuid() != 0) {
        return true;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    data[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
    data[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].permitted &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
    return syscall(SYS_capset, &header, data) == 0;
}();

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
        auto* window = frame_->findChild<CDlgDeviceFiles*>();
        if (window && !QTest::qWaitFor([window] { return !window->Listing(); }, 10000)) {
            return nullptr;
        }
        return window;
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
        QVERIFY(Names(window).contains("My Documents"));
        QVERIFY(Names(window).contains("Windows"));
        QCOMPARE(Row(window, "Windows")->typeText, Text("IDS_DEVFILES_FOLDER_TYPE"));

        QVERIFY(Show(window, "\\my documents"));
        // The symbolic link leads out of the device and is not followed, but listed as what it is.
        QStringList names = Names(window);
        names.sort(Qt::CaseInsensitive);
        QCOMPARE(names, QStringList({"link", "My Pictures", "note.txt", "Trip"}));
        const DeviceFileRow* note = Row(window, "note.txt");
        QCOMPARE(note->sizeText, QLocale().formattedDataSize(5));
        QVERIFY(!note->typeText.isEmpty());
        QVERIFY(!note->dateText.isEmpty());
        const QModelIndex noteIndex = window->Model()->index(window->Model()->RowOf("note.txt"), 0);
        QVERIFY(!noteIndex.data(Qt::DecorationRole).value<QIcon>().isNull());

        // A folder opens when activated; Up and the tree lead back.
        QSignalSpy listed(window, &CDlgDeviceFiles::listed);
        emit window->List()->activated(window->Model()->index(window->Model()->RowOf("Trip"), 0));
        QVERIFY(listed.wait(10000));
        QCOMPARE(window->CurrentFolder(), QString("\\my documents\\Trip"));
        QCOMPARE(Names(window), QStringList({"day1", "b.jpg"}));
        QCOMPARE(window->Tree()->currentItem()->text(0), QString("Trip"));
        window->GoUp();
        QVERIFY(listed.wait(10000));
        QCOMPARE(window->CurrentFolder(), QString("\\my documents"));
        window->Tree()->setCurrentItem(window->Tree()->topLevelItem(0));
        QVERIFY(listed.wait(10000));
        QCOMPARE(window->CurrentFolder(), QString("\\"));
        QVERIFY(boxes.Texts().isEmpty());
    }

    // A folder of 20 000 files is listed off the user-interface thread: the window answers while
    // the rows arrive in batches, and sorting by a column keeps folders first and the selection on
    // its items.
    // At the default size the names show in full and their column can be widened; typing a name
    // finds it from whichever column the current cell is in.
    void namesShowAndTypingFindsThem()
    {
        MessageRecorder boxes;
        CDlgDeviceFiles* window = Open();
        QVERIFY(window);
        QVERIFY(Show(window, "\\My Documents"));
        QTreeView* list = window->List();
        QHeaderView* header = list->header();
        const int width = header->sectionSize(CDeviceFileModel::kName);
        const QAbstractItemView* view = list;
        QVERIFY2(view->sizeHintForColumn(CDeviceFileModel::kName) <= width, qPrintable(QString::number(width)));
        header->resizeSection(CDeviceFileModel::kName, width + 80);
        QCOMPARE(header->sectionSize(CDeviceFileModel::kName), width + 80);

        for (const int column : {CDeviceFileModel::kName, CDeviceFileModel::kSize, CDeviceFileModel::kDate}) {
            list->setCurrentIndex(window->Model()->index(window->Model()->RowOf("Trip"), column));
            QTest::keyClicks(list, "no");
            QCOMPARE(window->Model()->Row(list->currentIndex().row()).name, QString("note.txt"));
            // A pause, so that the next keys start a new search.
            QTest::qWait(QApplication::keyboardInputInterval() + 50);
        }
        QVERIFY(boxes.Texts().isEmpty());
    }

    void largeFolderFillsInBatchesAndSorts()
    {
        QDir().mkpath(Device("Many/sub"));
        for (int i = 0; i < 20000; ++i) {
            QFile file(Device(QStringLiteral("Many/f%1.txt").arg(i, 5, 10, QChar('0'))));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(i % 97, 'x'));
        }
        MessageRecorder boxes;
        CDlgDeviceFiles* window = Open();
        QVERIFY(window);
        QSignalSpy inserted(window->Model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy listed(window, &CDlgDeviceFiles::listed);
        window->Navigate("\\Many");
        QVERIFY(window->Listing());
        QVERIFY(listed.wait(30000));
        QCOMPARE(window->Model()->rowCount(), 20001);
        QVERIFY2(inserted.size() > 10, qPrintable(QString::number(inserted.size())));
        QCOMPARE(window->Model()->Row(0).name, QString("sub"));
        QCOMPARE(window->Model()->Row(1).name, QString("f00000.txt"));

        window->Select({"f00096.txt"});
        window->List()->header()->setSortIndicator(CDeviceFileModel::kSize, Qt::DescendingOrder);
        QCOMPARE(window->Model()->Row(0).name, QString("sub"));
        QCOMPARE(window->Model()->Row(1).size, qint64(96));
        QCOMPARE(window->SelectedPaths(), QStringList{"\\Many\\f00096.txt"});
        QVERIFY(boxes.Texts().isEmpty());
        QDir(Device("Many")).removeRecursively();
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
            QTRY_COMPARE(boxes.Requests().size(), size_t{1});
            QVERIFY2(boxes.Texts().front().startsWith(Text("IDS_DEVFILES_NOT_OPENED").section("%1", 0, 0)),
                     qPrintable(boxes.Texts().front()));
            QCOMPARE(window->CurrentFolder(), QString("\\"));
            QCOMPARE(window->PathLine()->text(), QString("\\"));
        }
        // Up in the root stays there.
        window->GoUp();
        QCOMPARE(window->CurrentFolder(), QString("\\"));
        // Copying the link out brings nothing from beyond the root.
        QVERIFY(Show(window, "\\My Documents"));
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
        QVERIFY(Show(window, "\\My Documents"));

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
        QTRY_VERIFY(Names(window).contains("one.txt"));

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
        QTRY_VERIFY(Names(window).contains("album"));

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
        QVERIFY(Show(window, "\\Temp"));
        // The device takes its time over it, and the window does not wait.
        device_->Control("bridge-pace 300");
        QVERIFY(!device_->WaitFor("ok bridge-pace").isEmpty());
        AnswerNameDialog("Holiday");
        window->NewFolder();
        const bool madeBeforeReturn = QFileInfo::exists(Device("Temp/Holiday"));
        QVERIFY(QTest::qWaitFor([this] { return QFileInfo(Device("Temp/Holiday")).isDir(); }, 20000));
        device_->Control("bridge-pace 0");
        QVERIFY(!device_->WaitFor("ok bridge-pace").isEmpty());
        QVERIFY(!madeBeforeReturn);
        QTRY_COMPARE(window->SelectedPaths(), QStringList{"\\Temp\\Holiday"});
        QVERIFY(boxes.Texts().isEmpty());

        // A name the device cannot take is refused before anything is asked of it.
        for (const char* name : {"a/b", "dot.", "space. ", ".."}) {
            boxes.Clear();
            AnswerNameDialog(name);
            window->NewFolder();
            QCOMPARE(boxes.Texts(), QStringList{theLanguage.GetStringFormat("IDS_DEVFILES_NEWFOLDER_FAILED",
                                                                            Text("IDS_DEVFILES_FAIL_NAME"))});
        }
        QCOMPARE(QDir(Device("Temp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Holiday"});

        Write(Device("Temp/Holiday/inside.txt"), "x");
        window->Select({"Holiday"});
        boxes.Clear();
        boxes.Script(QMessageBox::No);
        window->DeleteSelection();
        QVERIFY(QFile::exists(Device("Temp/Holiday/inside.txt")));
        QTRY_VERIFY(!window->Listing());
        boxes.Script(QMessageBox::Yes);
        window->Select({"Holiday"});
        window->DeleteSelection();
        QVERIFY(!QFile::exists(Device("Temp/Holiday")));
        QCOMPARE(boxes.Texts(), QStringList({theLanguage.GetStringFormat("IDS_DEVFILES_DELETE_CONFIRM", "\\Temp\\Holiday"),
                                             theLanguage.GetStringFormat("IDS_DEVFILES_DELETE_CONFIRM", "\\Temp\\Holiday")}));
        QTRY_VERIFY(!Names(window).contains("Holiday"));
    }

    // A copy onto an existing file asks with the window's own five answers; Skip keeps the file.
    void replacingAsksFirst()
    {
        Write(Pc("ask/note.txt"), "the PC's own");
        Write(Device("Temp/note.txt"), "the device's own");
        MessageRecorder boxes;
        CDlgDeviceFiles* window = Open();
        QVERIFY(Show(window, "\\My Documents"));
        window->Select({"note.txt"});
        boxes.Script(QMessageBox::No);
        AnswerFileDialog(Pc("ask"));
        window->CopySelectionToPc();
        QCOMPARE(Read(Pc("ask/note.txt")), QByteArray("the PC's own"));
        QCOMPARE(boxes.Texts(), QStringList{theLanguage.GetStringFormat("IDS_DEVFILES_REPLACE_PC", Pc("ask/note.txt"))});
        const MessageRequest& question = boxes.Requests().front();
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QCOMPARE(question.buttonTexts.size(), size_t{5});
        QCOMPARE(question.buttonTexts.front().second, Text("IDS_REPLACE_BTN_REPLACE"));

        boxes.Clear();
        boxes.Script(QMessageBox::Yes);
        AnswerFileDialog(Pc("ask"));
        window->CopySelectionToPc();
        QCOMPARE(Read(Pc("ask/note.txt")), QByteArray("hello"));

        QVERIFY(Show(window, "\\Temp"));
        boxes.Clear();
        boxes.Script(QMessageBox::Yes);
        window->CopyFilesToDevice({Pc("ask/note.txt")});
        QCOMPARE(Read(Device("Temp/note.txt")), QByteArray("hello"));
        // The device path keeps its backslashes: "\\note" is no line break.
        QCOMPARE(boxes.Texts(), QStringList{theLanguage.GetStringFormat("IDS_DEVFILES_REPLACE_DEVICE", "\\Temp\\note.txt")});
        QCOMPARE(QDir(Device("Temp")).entryList(QDir::Files), QStringList{"note.txt"});

        // Cancel at the question stops the copy, and the report names the file once, as stopped.
        boxes.Clear();
        boxes.Script(QMessageBox::Cancel);
        window->CopyFilesToDevice({Pc("ask/note.txt")});
        QCOMPARE(Read(Device("Temp/note.txt")), QByteArray("hello"));
        const QString report = boxes.Texts().back();
        QVERIFY2(report.contains(Pc("ask/note.txt") + ": " + Text("IDS_TRANSFER_ITEM_STOPPED")), qPrintable(report));
        // Counted by its tail: the box breaks a line at the "\\n" of a device path's "\\note.txt".
        QVERIFY2(report.count("ote.txt") == 1, qPrintable(report));
        QFile::remove(Device("Temp/note.txt"));
    }

    // Names that end in a dot or a space do not survive on the device's file system: they are
    // refused, as a name with a colon is.
    void namesTheDeviceCannotHoldAreRefused()
    {
        const QStringList names = {"memo.", "memo ", "memo:"};
        QStringList paths;
        for (const QString& name : names) {
            Write(Pc("odd/" + name), "text");
            paths << Pc("odd/" + name);
        }
        MessageRecorder boxes;
        CDlgDeviceFiles* window = Open();
        QVERIFY(Show(window, "\\Temp"));
        window->CopyFilesToDevice(paths);
        QCOMPARE(boxes.Requests().size(), size_t{1});
        for (const QString& path : paths) {
            QVERIFY2(boxes.Texts().front().contains(path + ": " + Text("IDS_DEVFILES_FAIL_NAME")),
                     qPrintable(boxes.Texts().front()));
        }
        QCOMPARE(QDir(Device("Temp")).entryList({"memo*"}, QDir::Files), QStringList());
    }

    // A copy that cannot be written on the PC names the PC folder and says why in words, and
    // leaves nothing there.
    void pcSideFailuresSayWhy()
    {
        QVERIFY(kPermissionsBind);
        const qint64 free = QStorageInfo(pc_.path()).bytesAvailable();
        QVERIFY(free > 0);
        // Larger than the PC's free space, and sparse on the device's side.
        QFile huge(Device("Temp/huge.bin"));
        const auto cleanUp = qScopeGuard([this] {
            QFile::setPermissions(Pc("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::remove(Device("Temp/huge.bin"));
        });
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(free + (qint64{1} << 30)));
        huge.close();
        QDir().mkpath(Pc("locked"));
        QVERIFY(QFile::setPermissions(Pc("locked"), QFile::ReadOwner | QFile::ExeOwner));
        QDir().mkpath(Pc("way/b.jpg"));
        QDir().mkpath(Pc("full"));
        const struct {
            QString item;
            QString folder;
            const char* reason;
        } cases[] = {
            {"\\Temp\\huge.bin", Pc("full"), "IDS_DEVFILES_PC_FULL"},
            {"\\My Documents\\Trip\\b.jpg", Pc("locked"), "IDS_DEVFILES_PC_READONLY"},
            {"\\My Documents\\Trip", Pc("locked"), "IDS_DEVFILES_PC_READONLY"},
            {"\\My Documents\\Trip\\b.jpg", Pc("way"), "IDS_DEVFILES_PC_IN_THE_WAY"},
        };
        CDlgDeviceFiles* window = Open();
        QVERIFY(window);
        for (const auto& c : cases) {
            MessageRecorder boxes;
            const qsizetype slash = c.item.lastIndexOf(u'\\');
            QVERIFY(Show(window, c.item.left(slash)));
            window->Select({c.item.mid(slash + 1)});
            AnswerFileDialog(c.folder);
            window->CopySelectionToPc();
            const QString expected = c.item + ": " +
                                     Text("IDS_DEVFILES_FAIL_PC").arg(QDir::toNativeSeparators(c.folder), Text(c.reason));
            QCOMPARE(boxes.Requests().size(), size_t{1});
            QVERIFY2(boxes.Texts().front().contains(expected), qPrintable(boxes.Texts().front()));
        }
        QCOMPARE(QDir(Pc("full")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(Pc("locked")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // Cancel (with its question) stops a large copy in either direction within a second, and the
    // file that was there stays as it was.
    void cancelStopsALargeCopyWithinASecond()
    {
        const QByteArray big(8 << 20, 'B');
        Write(Device("Temp/big.bin"), big);
        Write(Pc("cancel/big.bin"), "the PC's own");
        Write(Pc("cancel/upload.bin"), big);
        Write(Device("Temp/upload.bin"), "the device's own");
        CDlgDeviceFiles* window = Open();
        QVERIFY(Show(window, "\\Temp"));
        device_->Control("bridge-pace 30");
        QVERIFY(!device_->WaitFor("ok bridge-pace").isEmpty());
        struct Case {
            const char* what;
            std::function<void()> copy;
            QString target;
            QByteArray kept;
        };
        const Case cases[] = {
            {"to the PC",
             [&] {
                 window->Select({"big.bin"});
                 AnswerFileDialog(Pc("cancel"));
                 window->CopySelectionToPc();
             },
             Pc("cancel/big.bin"), "the PC's own"},
            {"to the device", [&] { window->CopyFilesToDevice({Pc("cancel/upload.bin")}); }, Device("Temp/upload.bin"),
             "the device's own"},
        };
        for (const Case& c : cases) {
            MessageRecorder boxes;
            boxes.Script(QMessageBox::Yes);  // replace
            boxes.Script(QMessageBox::Yes);  // stop copying
            QElapsedTimer sinceCancel;
            WhileRunning([&sinceCancel] {
                auto* progress = qobject_cast<CProgressThreadDlg*>(QApplication::activeModalWidget());
                if (!progress || progress->Position() < 2) {
                    return false;
                }
                sinceCancel.start();
                progress->CancelButton()->click();
                return true;
            });
            c.copy();
            const qint64 ms = sinceCancel.elapsed();
            qInfo("cancel %s: the copy ended %lld ms after the cancel", c.what, ms);
            QVERIFY2(sinceCancel.isValid() && ms < 1000, c.what);
            QCOMPARE(Read(c.target), c.kept);
            QCOMPARE(boxes.Texts().size(), 3);
            QVERIFY2(boxes.Texts()[2].startsWith(Text("IDS_DEVFILES_COPY_STOPPED")), qPrintable(boxes.Texts()[2]));
        }
        device_->Control("bridge-pace 0");
        QCOMPARE(QDir(Pc("cancel")).entryList(QDir::Files), QStringList({"big.bin", "upload.bin"}));
        QTRY_COMPARE(QDir(Device("Temp")).entryList(QDir::Files), QStringList({"big.bin", "upload.bin"}));
        QFile::remove(Device("Temp/big.bin"));
        QFile::remove(Device("Temp/upload.bin"));
    }

    // Every job that waits on the device ends within a second of the link's end, says so, and
    // tells what became of each item; the targets stay as they were.
    void theLinksEndEndsEachJob()
    {
        const QByteArray big(8 << 20, 'L');
        Write(Device("Temp/far.bin"), big);
        Write(Pc("link/near.bin"), big);
        Write(Pc("link/tool.cab"), "MSCF" + big);
        // A small picture with a long tail: it goes as it is, slowly.
        QByteArray picture;
        QVERIFY(EncodeImage(Image24(60, 60, {10, 20, 30}), ImageType::Jpeg, picture));
        Write(Pc("link/photo.jpg"), picture + big);
        CDlgDeviceFiles* window = Open();
        QVERIFY(window);
        struct Case {
            const char* what;
            std::function<void()> job;
            QString item;
            QString leftover;  // where a cut-short copy must leave nothing
            int at;            // the link ends once the bar is here (inside the file's copy)
        };
        const Case cases[] = {
            {"copy to the PC",
             [&] {
                 QVERIFY(Show(window, "\\Temp"));
                 window->Select({"far.bin"});
                 AnswerFileDialog(Pc("link"));
                 window->CopySelectionToPc();
             },
             "\\Temp\\far.bin", Pc("link/far.bin"), 10},
            {"copy to the device", [&] { window->CopyFilesToDevice({Pc("link/near.bin")}); }, Pc("link/near.bin"),
             Device("Temp/near.bin"), 2},
            {"pictures", [&] { TransferDroppedFiles(frame_.get(), {Pc("link/photo.jpg")}); }, Pc("link/photo.jpg"),
             Device("My Documents/My Pictures/photo.jpg"), 60},
            {"cabinet", [&] { TransferDroppedFiles(frame_.get(), {Pc("link/tool.cab")}); }, Pc("link/tool.cab"),
             Device("tool.cab"), 50},
        };
        for (const Case& c : cases) {
            if (!DeviceState.connected) {
                QVERIFY(ConnectFrame(*frame_, *device_, deviceAddress_, kPassword));
                AppSettings.LastConn = int32_t(ConnectionKind::ActiveSync);
            }
            device_->Control("bridge-pace 30");
            MessageRecorder boxes;
            QElapsedTimer sinceLinkEnd;
            WhileRunning([&] {
                auto* progress = qobject_cast<CProgressThreadDlg*>(QApplication::activeModalWidget());
                if (!progress || progress->Position() < c.at) {
                    return false;
                }
                sinceLinkEnd.start();
                device_->Control("data-close");
                return true;
            });
            c.job();
            const qint64 ms = sinceLinkEnd.elapsed();
            device_->Control("bridge-pace 0");
            qInfo("link end during %s: the job ended %lld ms after it", c.what, ms);
            QVERIFY2(sinceLinkEnd.isValid() && ms < 1000, c.what);
            const QStringList texts = boxes.Texts();
            const auto report = std::find_if(texts.begin(), texts.end(), [](const QString& text) {
                return text.startsWith(Text("IDS_TRANSFER_LINK_LOST"));
            });
            QVERIFY2(report != texts.end(), qPrintable(texts.join(" | ")));
            QVERIFY2(report->contains(c.item + ": " + Text("IDS_TRANSFER_ITEM_STOPPED")), qPrintable(*report));
            QTRY_VERIFY2(!QFile::exists(c.leftover), c.what);
        }
        QCOMPARE(QDir(Pc("link")).entryList(QDir::Files), QStringList({"near.bin", "photo.jpg", "tool.cab"}));
        QTRY_COMPARE(QDir(Device("Temp")).entryList(QDir::Files), QStringList{"far.bin"});
        for (const QString& folder : {Device(""), Device("My Documents/My Pictures")}) {
            QTRY_COMPARE(QDir(folder).entryList({"~orv*"}, QDir::Files), QStringList());
        }
        QFile::remove(Device("Temp/far.bin"));
    }
};

QTEST_MAIN(DeviceFilesTest)
#include "device_files_test.moc"
