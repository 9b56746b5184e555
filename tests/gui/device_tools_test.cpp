// The device tools against the simulated device: the task window (list, end a process after the
// question, bring one to the front, the device's refusals) and how the windows go with the
// connection.

#include "app/language.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "link/screen_surface.h"
#include "link/wire.h"
#include "platform/message_box.h"
#include "support/box_answerer.h"
#include "support/frame_session.h"
#include "support/temp_app_folder.h"
#include "tools/dlg_system_info.h"
#include "tools/dlg_task.h"
#include "tools/task_list_model.h"
#include "view/orvanta_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

namespace {

// Password handed to ConnectToDevice for every connection in the file, so each test reaches the
// simulated device the same way.
const QString kPassword = QStringLiteral("Open sesame");

// What the device reports for a task request with the process's agent reference and id.
QString TaskRequest(uint32_t type, const wire::TaskRecord& task)
{
    // Builds the line the simulator logs for a task request: the request type, then the hex of the
    // record's agentRef bytes followed by its processId bytes. A wrong value in either field, or
    // the two in the other order, gives a different string and fails the comparison.
    return QStringLiteral("request %1 8 %2")
        .arg(type)
        .arg(QString::fromLatin1((wire::ToBytes(task.agentRef) + wire::ToBytes(task.processId)).toHex()));
}

}  // namespace

// Each test gets a fresh main frame from init and closes it in cleanup, so windows reached through
// frame_ belong only to the running test. The device state, the language and the settings are
// globals shared across tests.
class DeviceToolsTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    // Two distinct loopback addresses: pc_ is given once to PrepareFrameTests, device_ is the
    // target of every Connect.
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress device_ = TestLoopbackAddress(2);
    // Replaced in init and closed in cleanup.
    std::unique_ptr<CMainFrame> frame_;

    CommandTable& Commands() const { return frame_->Commands(); }

    // Starts a simulator connection with the given extra arguments. Tests check the result with
    // QVERIFY, so a failed connection stops the test at once.
    std::unique_ptr<DevSimProcess> Connect()
    {
        return ConnectToDevice(*frame_, device_, kPassword,
                               {QStringLiteral("--no-bridge"), QStringLiteral("--task-churn-ms"), QStringLiteral("0")});
    }

    // Opens the task window and waits for the device's list in it.
    CDlgTask* OpenTaskList(DevSimProcess& device)
    {
        // The command creates or reuses the frame's task window, which is then fetched from the
        // frame.
        Commands().Execute(cmd::kTaskList);
        CDlgTask* window = frame_->TaskWindow();
        // Three failures give null: no window, the device never saw the list request, or within 5
        // s the model never met both conditions (RowOf(0) negative and at least one row). Every
        // caller QVERIFYs the result.
        if (!window || device.WaitFor(QStringLiteral("request %1 0").arg(wire::request::GetTaskList)).isEmpty() ||
            !QTest::qWaitFor([window] { return window->Model().RowOf(0) < 0 && window->Model().rowCount() > 0; },
                             5000)) {
            return nullptr;
        }
        return window;
    }

    // Linear search on the column-0 text. Duplicate names give the first match, and -1 means
    // absent, which several checks use to prove a row has left.
    static int RowNamed(const CDlgTask& window, const QString& name)
    {
        const CTaskListModel& model = window.Model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, 0).data().toString() == name)
                return row;
        }
        return -1;
    }

    // Returns a pointer into DeviceState.tasks, or null when no record carries that name. Callers
    // copy the record or read it at once, since the pointer follows the vector's storage.
    static const wire::TaskRecord* Stored(const QString& name)
    {
        for (const wire::TaskRecord& t : DeviceState.tasks) {
            if (wire::ReadText(t.name) == name)
                return &t;
        }
        return nullptr;
    }

    // setCurrentIndex alone does not send clicked, so the signal is emitted by hand. The tests
    // check the window's buttons right after this. QVERIFY2 returns only from this helper on
    // failure; the QTest failure is still recorded.
    static void Select(CDlgTask& window, const QString& name)
    {
        const int row = RowNamed(window, name);
        QVERIFY2(row >= 0, qPrintable(name));
        const QModelIndex index = window.Model().index(row, 0);
        window.List()->setCurrentIndex(index);
        emit window.List()->clicked(index);
    }

    // The kill question for one process, in English.
    static QString KillQuestion(const QString& name, uint32_t processId)
    {
        // Builds the expected question from the same string table and key as the program, so the
        // check follows the wording of the current language rather than a fixed text.
        return theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_KILLTASK_CONFIRM_PROCESS"),
                                           QStringList{name, QString::number(processId)});
    }

    static QString KillFailure(const char* key, const QString& name)
    {
        // The failure text for the given key with the task name filled in, built the same way as
        // the question above.
        return theLanguage.GetStringFormat(QLatin1String(key), name);
    }

    // The device's own list of its processes.
    static QString DeviceTasks(DevSimProcess& device)
    {
        // Asks the simulator for its own process list and returns the reply line starting with
        // "tasks ". This is checked apart from the window's model.
        device.Control(QStringLiteral("tasks"));
        return device.WaitFor(QStringLiteral("tasks "));
    }

private slots:
    void initTestCase() { PrepareFrameTests(pc_); }

    void init()
    {
        // A new frame per test, with no windows or connection left from the test before.
        frame_ = ShowFreshFrame();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }

    void cleanup() { CloseFrame(frame_); }

    void listsEndsAndActivatesProcesses()
    {
        auto device = Connect();
        QVERIFY(device);
        MessageRecorder boxes;
        CDlgTask* window = OpenTaskList(*device);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Task List"));
        // Each of the device's processes is one row, none merged or dropped.
        QCOMPARE(window->Model().rowCount(), static_cast<int>(DeviceState.tasks.size()));
        // Nothing selected yet: nothing to end or activate.
        QVERIFY(window->RefreshButton()->isEnabled());
        QVERIFY(!window->KillButton()->isEnabled() && !window->ActiveButton()->isEnabled());
        const int gwes = RowNamed(*window, QStringLiteral("gwes.exe"));
        // Column 1 holds the window title, or this fixed label for a process with no window.
        QCOMPARE(window->Model().index(gwes, 1).data().toString(), QStringLiteral("[BackGround Process]"));
        QCOMPARE(window->Model().index(RowNamed(*window, QStringLiteral("tmail.exe")), 1).data().toString(),
                 QStringLiteral("Messaging"));

        // A background process cannot be activated by click or double-click.
        Select(*window, QStringLiteral("gwes.exe"));
        QVERIFY(!window->ActiveButton()->isEnabled());
        // A double-click on a background row must not enable activation either.
        emit window->List()->doubleClicked(window->List()->currentIndex());
        QVERIFY(!window->ActiveButton()->isEnabled());

        // Activation brings the program's window up on the device's screen, and so on ours.
        Select(*window, QStringLiteral("tmail.exe"));
        QVERIFY(window->ActiveButton()->isEnabled());
        // Copied by value: the record is later removed from the device and then pushed back, and
        // it must keep the old agentRef and processId.
        const wire::TaskRecord mail = *Stored(QStringLiteral("tmail.exe"));
        QTest::mouseClick(window->ActiveButton(), Qt::LeftButton);
        // Refresh is off while the activation is in flight, then comes back once the device has
        // answered.
        QVERIFY(!window->RefreshButton()->isEnabled());
        QCOMPARE(device->WaitFor(QStringLiteral("request %1").arg(wire::request::ActivateTask)).trimmed(),
                 TaskRequest(wire::request::ActivateTask, mail));
        QVERIFY(QTest::qWaitFor([window] { return window->RefreshButton()->isEnabled(); }, 5000));
        QVERIFY(QTest::qWaitFor(
            [this] {
                // The render lock keeps the screen surface from changing while the pixel is read.
                // The check passes only when all three channels at (120,150) exceed 200.
                std::lock_guard lock(frame_->View()->Surface().RenderLock());
                const Rgb paper = frame_->View()->Surface().Image().Pixel(120, 150);
                return paper.r > 200 && paper.g > 200 && paper.b > 200;
            },
            5000));

        // Ending it: the question first; the row leaves on the device's answer, with no new list.
        const int listsBefore = static_cast<int>(device->Lines().filter(QStringLiteral("request 1001")).size());
        boxes.Script(QMessageBox::Yes);
        QTest::mouseClick(window->KillButton(), Qt::LeftButton);
        // Exactly one box: the question. A second box here would mean an error came back.
        QCOMPARE(boxes.Requests().size(), std::size_t{1});
        const MessageRequest& question = boxes.Requests().front();
        QCOMPARE(question.text, KillQuestion(QStringLiteral("tmail.exe"), mail.processId));
        QCOMPARE(question.icon, QMessageBox::Warning);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default, so Enter on the question does not end the process.
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QCOMPARE(question.owner, window);
        QCOMPARE(device->WaitFor(QStringLiteral("request %1").arg(wire::request::KillTask)).trimmed(),
                 TaskRequest(wire::request::KillTask, mail));
        QVERIFY(QTest::qWaitFor([window] { return RowNamed(*window, QStringLiteral("tmail.exe")) < 0; }, 5000));
        QVERIFY(window->RefreshButton()->isEnabled());
        // No neighbour takes the selection: the next Kill would end a process nobody picked.
        QVERIFY(window->List()->selectionModel()->selectedRows().isEmpty());
        QVERIFY(!window->KillButton()->isEnabled() && !window->ActiveButton()->isEnabled());
        QCOMPARE(device->Lines().filter(QStringLiteral("request 1001")).size(), listsBefore);
        QVERIFY(!DeviceTasks(*device).contains(QStringLiteral("tmail.exe")));
        // The window and the device agree after the removal, with no new list.
        QCOMPARE(static_cast<int>(DeviceState.tasks.size()), window->Model().rowCount());

        // Answered No: nothing is sent; with the selection gone, Kill Process is off again.
        boxes.Clear();
        Select(*window, QStringLiteral("poutlook.exe"));
        QVERIFY(window->KillButton()->isEnabled());
        boxes.Script(QMessageBox::No);
        QTest::mouseClick(window->KillButton(), Qt::LeftButton);
        // Clearing the selection after the No answer must turn Kill off again.
        window->List()->clearSelection();
        QVERIFY(!window->KillButton()->isEnabled());
        QCOMPARE(boxes.Requests().size(), std::size_t{1});
        // If the No answer had sent a kill, that request would show here before the list request.
        QTest::mouseClick(window->RefreshButton(), Qt::LeftButton);
        QVERIFY(!window->KillButton()->isEnabled());
        const QString next = device->WaitFor(QStringLiteral("request ")).trimmed();
        QCOMPARE(next, QStringLiteral("request 1001 0"));
        QVERIFY(DeviceTasks(*device).contains(QStringLiteral("poutlook.exe")));

        // The device refuses to end its kernel: a box says so, and the row stays.
        QVERIFY(QTest::qWaitFor([window] { return window->RefreshButton()->isEnabled(); }, 5000));
        boxes.Clear();
        Select(*window, QStringLiteral("nk.exe"));
        boxes.Script(QMessageBox::Yes);
        QTest::mouseClick(window->KillButton(), Qt::LeftButton);
        // The simulator logs its refusal with code 5. The window then shows the second box.
        QVERIFY(!device->WaitFor(QStringLiteral("kill refused 5")).isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return boxes.Requests().size() == 2; }, 5000));
        QCOMPARE(boxes.Requests()[1].text, KillFailure("IDS_MSG_KILL_REFUSED", QStringLiteral("nk.exe")));
        // The refusal box is owned by the frame, not the task window.
        QCOMPARE(boxes.Requests()[1].owner, frame_.get());
        QVERIFY(RowNamed(*window, QStringLiteral("nk.exe")) >= 0);
        // The row stays selected after the refusal, so Kill Process stays on.
        QVERIFY(window->KillButton()->isEnabled());

        // A process that ended on the device after the list came: the device cannot end it
        // either, and the box says that it had already ended.
        DeviceState.tasks.push_back(mail);
        window->MergeTable();
        boxes.Clear();
        Select(*window, QStringLiteral("tmail.exe"));
        boxes.Script(QMessageBox::Yes);
        QTest::mouseClick(window->KillButton(), Qt::LeftButton);
        QVERIFY(!device->WaitFor(QStringLiteral("kill refused 87")).isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return boxes.Requests().size() == 2; }, 5000));
        QCOMPARE(boxes.Requests()[1].text, KillFailure("IDS_MSG_KILL_ENDED", QStringLiteral("tmail.exe")));
        QVERIFY(RowNamed(*window, QStringLiteral("tmail.exe")) < 0);
        QVERIFY(window->RefreshButton()->isEnabled());
    }

    void listFailureHidesTheWindowWithTheDevicesError()
    {
        auto device = Connect();
        QVERIFY(device);
        MessageRecorder boxes;
        CDlgTask* window = OpenTaskList(*device);
        QVERIFY(window);
        // Makes the next list request fail with code 5. The simulator's "ok" line ensures this is
        // in place before Refresh is clicked.
        device->Control(QStringLiteral("tasks-fail 5"));
        QVERIFY(!device->WaitFor(QStringLiteral("ok tasks-fail")).isEmpty());
        QTest::mouseClick(window->RefreshButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !boxes.Requests().empty(); }, 5000));
        const MessageRequest& box = boxes.Requests().front();
        // The device's error text comes after the fixed prefix and a line break.
        QCOMPARE(box.text, QStringLiteral("Fail to get process info,Last Error in device is:\nAccess is denied."));
        QCOMPARE(box.caption, QStringLiteral("Error"));
        QCOMPARE(box.icon, QMessageBox::Information);
        // The failed list hides the window, but Refresh is back on for the next showing.
        QVERIFY(!window->isVisible());
        QVERIFY(window->RefreshButton()->isEnabled());
    }

    // The real boxes, answered from inside their own loops; while the device's refusal is on
    // screen the device drops the connection, which hides the window under the open box.
    void refusalBoxIsShownOutsideTheReceiver()
    {
        auto device = Connect();
        QVERIFY(device);
        CDlgTask* window = OpenTaskList(*device);
        QVERIFY(window);
        Select(*window, QStringLiteral("nk.exe"));
        // Real modal boxes answered in order: Yes to the question, Ok to the refusal.
        BoxAnswerer answerer({QMessageBox::Yes, QMessageBox::Ok});
        // Queued so the click and its blocking box run inside the event loop that qWaitFor spins,
        // not inside this call.
        QTimer::singleShot(0, window->KillButton(), &QPushButton::click);
        QVERIFY(QTest::qWaitFor([&] { return answerer.texts.size() == 1; }, 5000));
        // Set only after the first box is answered, so the device drops the link while the refusal
        // box is open.
        answerer.whileOpen = [&] { device->Control(QStringLiteral("agent-close")); };
        QVERIFY(QTest::qWaitFor([&] { return answerer.texts.size() == 2; }, 5000));
        // The disconnect waits behind the box that was open when the device dropped the link.
        QVERIFY(QTest::qWaitFor([] { return !DeviceState.connected.load(); }, 5000));
        QCOMPARE(answerer.texts[0],
                 KillQuestion(QStringLiteral("nk.exe"), Stored(QStringLiteral("nk.exe"))->processId));
        QCOMPARE(answerer.texts[1], KillFailure("IDS_MSG_KILL_REFUSED", QStringLiteral("nk.exe")));
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
        QVERIFY(!window->isVisible());
        // With the connection gone, the task list command is off.
        QVERIFY(!Commands().IsEnabled(cmd::kTaskList));
    }

    // Names from outside are shown as they are, in boxes that read no markup, and no placeholder
    // of the program's text is filled inside them: the device's task in the question before it is
    // ended, a folder in the snapshot's confirmation.
    void outsideTextIsShownAsItIs()
    {
        // Markup plus two placeholders: shown as rich text, or filled as a format, the box text
        // would differ from this name.
        const QString name = QStringLiteral("<b>x</b>%1%2");
        auto device = Connect();
        QVERIFY(device);
        // Starts a process with this name on the simulator, given the window title "Window".
        device->Control(QStringLiteral("task-start ") + name + QStringLiteral(" Window"));
        CDlgTask* window = OpenTaskList(*device);
        QVERIFY(window);
        // The list may arrive before the new task shows in it, so the check retries.
        QTRY_VERIFY(RowNamed(*window, name) >= 0);
        Select(*window, name);
        const uint32_t processId = Stored(name)->processId;
        const QString folder = folder_.File(name);
        QVERIFY(QDir().mkpath(folder));
        // The snapshot folder is named after the same string. With SnapIgnoreMsg off, a capture
        // shows its confirmation box.
        AppSettings.SnapDir = folder;
        AppSettings.SnapIgnoreMsg = false;

        // No to the kill question, Ok to the snapshot's confirmation.
        BoxAnswerer answerer({QMessageBox::No, QMessageBox::Ok});
        QTimer::singleShot(0, window->KillButton(), &QPushButton::click);
        QVERIFY(QTest::qWaitFor([&] { return answerer.boxes.size() == 1; }, 5000));
        Commands().Execute(cmd::kCaptureFile);
        QVERIFY(QTest::qWaitFor([&] { return answerer.boxes.size() == 2; }, 5000));

        // arg(name, pid) fills in one pass, so the %1%2 inside name stays literal in the expected
        // text.
        QVERIFY2(answerer.texts[0].startsWith(
                     QStringLiteral("End %1 (process %2)").arg(name, QString::number(processId))),
                 qPrintable(answerer.texts[0]));
        // The folder path must appear whole, followed by a slash.
        QVERIFY2(answerer.texts[1].contains(folder + u'/'), qPrintable(answerer.texts[1]));
        // Every box used plain text, so the markup showed as written.
        for (const BoxAnswerer::Box& box : answerer.boxes)
            QCOMPARE(box.format, Qt::PlainText);
        // No was the answer: the process lives on.
        QVERIFY(!device->Saw(QStringLiteral("request %1").arg(wire::request::KillTask)));
    }

    void systemInformationShowsTheDevicesValues()
    {
        auto device = Connect();
        QVERIFY(device);
        // The command shows the frame's system information window and sends one request with a
        // zero-length body.
        Commands().Execute(cmd::kSystemInfo);
        CDlgSystemInfo* window = frame_->SystemInfoWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("System Information"));
        QCOMPARE(device->WaitFor(QStringLiteral("request ")).trimmed(),
                 QStringLiteral("request %1 0").arg(wire::request::GetSystemInfo));
        // The width is used as the sign that the whole reply has been written into the grid.
        QVERIFY(QTest::qWaitFor([window] { return window->Value(sysinfo::kWidth) == u"240 pixels"; }, 5000));
        const std::pair<int, QString> expected[] = {
            {sysinfo::kOem, QStringLiteral("Tamro Handheld T2")},
            {sysinfo::kDeviceName, QStringLiteral("OrvantaSim")},
            {sysinfo::kPlatform, QStringLiteral("PocketPC")},
            {sysinfo::kOs, QStringLiteral("Window CE 5.2,Build 15341")},
            {sysinfo::kCpu, QStringLiteral("1 X StrongArm")},
            {sysinfo::kHeight, QStringLiteral("320 pixels")},
            {sysinfo::kColours, QStringLiteral("65536 ")},
            {sysinfo::kPhysical + 3, QStringLiteral("128.000 MB")},
            {sysinfo::kStorage + 2, QStringLiteral("41.000 MB")},
            {sysinfo::kPageSize, QStringLiteral("4096 bytes")},
            {sysinfo::kAddressMax, QStringLiteral("0x7fffffff")},
            {sysinfo::kMainBattery, QString::number(DeviceState.systemInfo.body.mainBattery)},
            {sysinfo::kBackupBattery, QStringLiteral("Unknown")},
        };
        for (const auto& [slot, text] : expected)
            QCOMPARE(window->Value(slot), text);
        // This slot holds a percentage; its number is not fixed by the test.
        QVERIFY(window->Value(sysinfo::kPhysical).endsWith(u'%'));

        // The operating-system row is selected and described.
        QTreeWidget* grid = window->Grid();
        QCOMPARE(grid->currentItem()->text(0), theLanguage.GetString(QStringLiteral("IDS_SYSTEMINFO_LST_OS")));
        QCOMPARE(window->Description(), theLanguage.GetString(QStringLiteral("IDS_SYSTEMINFO_LST_OS_DES")));
        // The tool buttons are found by object name. Collapsing closes the first group, and
        // expanding opens nested groups too.
        window->findChild<QToolButton*>(QStringLiteral("collapse1006"))->click();
        QVERIFY(!grid->topLevelItem(0)->isExpanded());
        window->findChild<QToolButton*>(QStringLiteral("expand1005"))->click();
        QVERIFY(grid->topLevelItem(2)->child(0)->isExpanded());

        // A row, or everything, as text.
        window->CopyRow();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Operating System: Window CE 5.2,Build 15341\n"));
        window->CopyAll();
        const QString all = QApplication::clipboard()->text();
        // CopyAll indents two spaces per level and writes a line per row, groups included.
        QVERIFY(all.startsWith(QStringLiteral("General\n  Manufacturer: Tamro Handheld T2\n")));
        QVERIFY(all.contains(QStringLiteral("Memory\n  Physical Memory\n    In Use (%)")));
        QVERIFY(all.contains(QStringLiteral("\n    Total: 128.000 MB\n")));
        QVERIFY(all.endsWith(QStringLiteral("  Backup Battery (%): Unknown\n")));

        // Refresh asks again; every reply is written anew.
        window->Grid()->topLevelItem(1)->child(0)->setText(1, QString());
        // (The copies went to the device's clipboard meanwhile.)
        window->findChild<QToolButton*>(QStringLiteral("refresh1007"))->click();
        QVERIFY(!device->WaitFor(QStringLiteral("request %1 0").arg(wire::request::GetSystemInfo)).isEmpty());
        QVERIFY(QTest::qWaitFor([window] { return window->Value(sysinfo::kWidth) == u"240 pixels"; }, 5000));
    }

    // The windows live for the run: a language chosen meanwhile reaches their texts and units.
    void windowsTakeANewLanguage()
    {
        auto device = Connect();
        QVERIFY(device);
        CDlgTask* tasks = OpenTaskList(*device);
        QVERIFY(tasks);
        Commands().Execute(cmd::kSystemInfo);
        CDlgSystemInfo* info = frame_->SystemInfoWindow();
        QVERIFY(QTest::qWaitFor([info] { return info->Value(sysinfo::kWidth) == u"240 pixels"; }, 5000));

        // All values are read in German, then English is restored before any assertion, so a
        // failure cannot leave German to the tests after this one.
        QVERIFY(theLanguage.SetLanguage(QStringLiteral("Deutsch")));
        // Posted to the application. The windows get it only while the event loop runs inside
        // qWaitFor.
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        const bool changed = QTest::qWaitFor([info] { return info->Value(sysinfo::kWidth) == u"240 Pixel"; }, 5000);
        const QString killText = tasks->KillButton()->text();
        const QString widthName = info->Grid()->topLevelItem(1)->child(0)->text(0);
        const QString title = info->windowTitle();
        const QString columns = info->Grid()->headerItem()->text(0) + u'/' + info->Grid()->headerItem()->text(1);
        QVERIFY(theLanguage.SetLanguage(QStringLiteral("English")));
        QVERIFY(changed);
        QCOMPARE(killText, QStringLiteral("Prozess beenden"));
        QCOMPARE(widthName, QStringLiteral("Breite"));
        QCOMPARE(title, QStringLiteral("Systeminformationen"));
        QCOMPARE(columns, QStringLiteral("Eigenschaft/Wert"));

        // In every language the task list's column titles show in full.
        for (const QString& language : theLanguage.DisplayNames()) {
            QVERIFY(theLanguage.SetLanguage(language));
            QEvent change(QEvent::LanguageChange);
            // Sent straight to the task window and handled synchronously, so its header is already
            // relaid when measured.
            QCoreApplication::sendEvent(tasks, &change);
            QHeaderView* header = tasks->List()->header();
            for (int column = 0; column < header->count(); ++column) {
                // A section narrower than its size hint would cut the column title in that
                // language.
                QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                         qPrintable(language + u' ' + tasks->Model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()));
            }
        }
        // Restores English for the tests after this one.
        QVERIFY(theLanguage.SetLanguage(QStringLiteral("English")));
    }

    void windowGoesWithTheConnectionAndKeepsItsPlace()
    {
        auto device = Connect();
        QVERIFY(device);
        CDlgTask* window = OpenTaskList(*device);
        QVERIFY(window);
        // A chosen place, to show that it survives a hide and a new connection.
        window->setGeometry(QRect(QPoint(130, 90), QSize(500, 360)));
        const QRect placed = window->geometry();
        QTRY_VERIFY(window->isVisible());
        Commands().Execute(cmd::kSystemInfo);
        QVERIFY(frame_->SystemInfoWindow()->isVisible());
        // Disconnecting hides both tool windows without destroying them.
        Commands().Execute(cmd::kDisconnect);
        QVERIFY(!window->isVisible());
        QVERIFY(!frame_->SystemInfoWindow()->isVisible());
        // Ends the simulator before a new connection starts.
        device.reset();

        device = Connect();
        QVERIFY(device);
        // The same window object comes back, not a new one.
        QCOMPARE(OpenTaskList(*device), window);
        QCOMPARE(window->geometry(), placed);
        // The rows of the last showing stay until the new list replaces them.
        QVERIFY(RowNamed(*window, QStringLiteral("tmail.exe")) >= 0);
    }
};

// Runs every private slot in order, with init and cleanup around each test.
QTEST_MAIN(DeviceToolsTest)
#include "device_tools_test.moc"
