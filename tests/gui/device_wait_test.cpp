// Waits on a device that goes away: the device stops answering, a request is put to it, and its
// data connection drops. Every such wait ends at once with the text that names the lost connection,
// and nothing waits for a time-out.

#include "app/language.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "link/device_state.h"
#include "link/wire.h"
#include "platform/message_box.h"
#include "support/frame_session.h"
#include "support/temp_app_folder.h"
#include "tools/dlg_contacts.h"
#include "tools/dlg_system_info.h"
#include "tools/dlg_task.h"
#include "tools/task_list_model.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

const QString kPassword = QStringLiteral("gone away");

// Starts a job that waits on the device; its window is up and its request has gone out when it
// returns. Runs inside the job's own modal loop where it has one.
using StartJob = std::function<void(CMainFrame& frame, DevSimProcess& device)>;

}  // namespace

Q_DECLARE_METATYPE(StartJob)

class DeviceWaitGuiTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress deviceAddress_ = TestLoopbackAddress(2);
    std::unique_ptr<CMainFrame> frame_;

    static void SelectProcess(CDlgTask& window, const QString& name)
    {
        for (int row = 0; row < window.Model().rowCount(); ++row) {
            const QModelIndex index = window.Model().index(row, 0);
            if (index.data().toString() == name) {
                window.List()->setCurrentIndex(index);
                emit window.List()->clicked(index);
                return;
            }
        }
        QFAIL(qPrintable(name));
    }

    // The task list with the device's rows, the mail program selected, and a device that has
    // stopped answering; null when the list does not come.
    static CDlgTask* MailSelectedDeviceMuted(CMainFrame& frame, DevSimProcess& device)
    {
        frame.Commands().Execute(cmd::kTaskList);
        CDlgTask* window = frame.TaskWindow();
        if (!window || !QTest::qWaitFor([window] { return window->Model().rowCount() > 1; }, 5000))
            return nullptr;
        SelectProcess(*window, QStringLiteral("tmail.exe"));
        device.Control(QStringLiteral("answers off"));
        return device.WaitFor(QStringLiteral("ok answers")).isEmpty() ? nullptr : window;
    }

private slots:
    void initTestCase() { PrepareFrameTests(pc_); }

    void init()
    {
        // The contact list is asked for until the first reply of the run is in.
        DeviceState.contacts.clear();
        DeviceState.contactsLoaded = false;
        frame_ = ShowFreshFrame();
    }

    void cleanup() { CloseFrame(frame_); }

    void linkEndEndsTheWait_data()
    {
        QTest::addColumn<StartJob>("start");
        QTest::addColumn<uint32_t>("request");
        QTest::addColumn<QString>("caption");

        QTest::newRow("task kill") << StartJob([](CMainFrame& frame, DevSimProcess& device) {
            CDlgTask* window = MailSelectedDeviceMuted(frame, device);
            QVERIFY(window);
            MessageRecorder yes;
            yes.Script(QMessageBox::Yes);
            QTest::mouseClick(window->KillButton(), Qt::LeftButton);
        }) << wire::request::KillTask << QStringLiteral("IDS_TASKINFO_DLG_TITLE");

        QTest::newRow("task activate") << StartJob([](CMainFrame& frame, DevSimProcess& device) {
            CDlgTask* window = MailSelectedDeviceMuted(frame, device);
            QVERIFY(window);
            QTest::mouseClick(window->ActiveButton(), Qt::LeftButton);
        }) << wire::request::ActivateTask << QStringLiteral("IDS_TASKINFO_DLG_TITLE");

        QTest::newRow("system information refresh") << StartJob([](CMainFrame& frame, DevSimProcess& device) {
            frame.Commands().Execute(cmd::kSystemInfo);
            CDlgSystemInfo* window = frame.SystemInfoWindow();
            QVERIFY(window);
            QVERIFY(QTest::qWaitFor([window] { return window->Value(sysinfo::kWidth) == u"240 pixels"; }, 5000));
            device.Control(QStringLiteral("answers off"));
            QVERIFY(!device.WaitFor(QStringLiteral("ok answers")).isEmpty());
            QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("refresh1007")), Qt::LeftButton);
        }) << wire::request::GetSystemInfo << QStringLiteral("IDS_SYSTEMINFO_DLG_TITLE");

        QTest::newRow("contacts loading") << StartJob([](CMainFrame& frame, DevSimProcess& device) {
            device.Control(QStringLiteral("answers off"));
            QVERIFY(!device.WaitFor(QStringLiteral("ok answers")).isEmpty());
            // As the composer's To... opens it, but without its modal loop.
            auto* picker = new CDlgContacts(QString(), &frame);
            picker->show();
            QVERIFY(picker->Waiting());
        }) << wire::request::GetContacts << QStringLiteral("IDS_CONTACT_TITLE");
    }

    void linkEndEndsTheWait()
    {
        QFETCH(StartJob, start);
        QFETCH(uint32_t, request);
        QFETCH(QString, caption);
        auto device = ConnectToDevice(*frame_, deviceAddress_, kPassword,
                                      {QStringLiteral("--no-bridge"), QStringLiteral("--task-churn-ms"), QStringLiteral("0")});
        QVERIFY(device);
        start(*frame_, *device);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!device->WaitFor(QStringLiteral("request %1").arg(request)).isEmpty());
        // The device does not answer; give the job a moment to settle into its wait.
        QTest::qWait(300);

        MessageRecorder boxes;
        QElapsedTimer clock;
        clock.start();
        device->Control(QStringLiteral("data-close"));
        QVERIFY(QTest::qWaitFor([&boxes] { return !boxes.Requests().empty(); }, 5000));
        const qint64 ended = clock.elapsed();
        qInfo("%s: the wait ended %lld ms after the link's end", QTest::currentDataTag(), ended);
        QVERIFY(ended < 1000);
        QCOMPARE(boxes.Texts(), QStringList{theLanguage.GetString(QStringLiteral("IDS_MSG_CONNECTION_LOST"))});
        QCOMPARE(boxes.Requests().front().caption, theLanguage.GetString(caption));
        QVERIFY(!DeviceState.connected);
        if (auto* picker = frame_->findChild<CDlgContacts*>()) {
            QVERIFY(!picker->Waiting());
            QCOMPARE(picker->List()->model()->index(0, 1).data().toString(),
                     theLanguage.GetString(QStringLiteral("IDS_MSG_CONNECTION_LOST")));
        }
    }
};

QTEST_MAIN(DeviceWaitGuiTest)
#include "device_wait_test.moc"
