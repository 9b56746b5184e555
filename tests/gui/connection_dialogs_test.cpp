// The two connection dialogs: address entry, the remembered information and the method choice.

#include "app/language.h"
#include "app/profile.h"
#include "app/settings.h"
#include "dialogs/connect_dlg.h"
#include "dialogs/dlg_tcp_connect.h"
#include "dialogs/ip_address_edit.h"
#include "dialogs/remote_device_group.h"
#include "platform/ip_address.h"
#include "platform/message_box.h"
#include "support/temp_app_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

// Drives the address editor, the TCP connect dialog and the connection-method dialog through their
// widgets, then checks the result code, the recorded message boxes and the values left in
// AppSettings and the settings file. Every test starts from reset settings, so values written by
// one accept do not carry over into the next test. MessageRecorder collects each box the dialogs
// raise, so a refusal can be checked by its text and owner.
class ConnectionDialogsTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};

private slots:
    // Loaded once for the whole run, because the expected message texts come from
    // theLanguage.GetString.
    void initTestCase() { theLanguage.LoadLanguages(); }
    void init() { ResetSettings(); }

    void typedAddressAdvancesThroughTheFields()
    {
        IpAddressEdit edit;
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        // Focus starts in the first field; the dots typed later are what move it on to the next
        // field.
        edit.Field(0)->setFocus();
        for (const char c : QByteArray("192.168.1.5")) {
            QTest::keyClick(QApplication::focusWidget(), c);
        }
        QVERIFY(edit.IsValid());
        // The four parts pack high byte first: 192<<24 | 168<<16 | 1<<8 | 5 gives 3232235781.
        QCOMPARE(edit.Address(), 3232235781u);
        QCOMPARE(FormatIpAddress(edit.Address()), QString("192.168.1.5"));
        // Focus is still in the last field, so Backspace removes its 5 and leaves the address
        // incomplete.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QVERIFY(!edit.IsValid());
        // Checks the formatter on a literal value, independently of the editor.
        QCOMPARE(FormatIpAddress(0xC0A80105u), QString("192.168.1.5"));
    }

    void incompleteOrOutOfRangeAddressIsRefusedAndDialogStays()
    {
        // Typed as a user would: the field takes 300 on the way to a correction, the dialog does not.
        for (const char* typed : {"10", "127.0.0.300", "256.1.1.1"}) {
            MessageRecorder boxes;
            // Zeroed first so that the check at the end shows a refused accept stores nothing.
            AppSettings.TcpConn_IPADD = 0;
            CDlgTcpConnect dialog;
            dialog.show();
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            IpAddressEdit* edit = dialog.Remote()->AddressEdit();
            edit->Clear();
            edit->Field(0)->setFocus();
            for (const char c : QByteArray(typed)) {
                QTest::keyClick(QApplication::focusWidget(), c);
            }
            QVERIFY(!edit->IsValid());
            // Accepting with an invalid address leaves the dialog Rejected and raises exactly one
            // error box, owned by the dialog.
            dialog.accept();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(boxes.Texts(), QStringList{theLanguage.GetString("IDS_TCPCONNDLG_ERROR_IP")});
            QCOMPARE(boxes.Requests().front().owner, &dialog);
            QCOMPARE(AppSettings.TcpConn_IPADD, 0);
        }
    }

    void rememberedInformationIsStoredOrCleared()
    {
        {
            CDlgTcpConnect dialog;
            dialog.Remote()->AddressEdit()->SetAddress(0xC0A80105u);
            dialog.Remote()->PasswordEdit()->setText("pw");
            dialog.Remote()->RememberBox()->setChecked(true);
            dialog.accept();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QVERIFY(AppSettings.TcpConn_RememberInfo);
        QCOMPARE(AppSettings.TcpConn_IPADD, static_cast<int32_t>(0xC0A80105u));
        QCOMPARE(AppSettings.TcpConn_PASS, QString("pw"));
        // stored reads the saved file directly and returns "absent" when a key is missing.
        QVERIFY(SaveSettings());
        const auto stored = [](const char* key) {
            return ProfileReadString(SettingsFilePath(), "Setting", key, "absent");
        };
        QVERIFY(stored("TcpConn_PASS") != "absent");

        CDlgTcpConnect again;
        QCOMPARE(again.Address(), 0xC0A80105u);
        QCOMPARE(again.Password(), QString("pw"));
        again.Remote()->RememberBox()->setChecked(false);
        again.Remote()->PasswordEdit()->setText("other");
        again.accept();
        // The dialog still reports the password just typed, even though it is no longer
        // remembered.
        QCOMPARE(again.Password(), QString("other"));
        QVERIFY(!AppSettings.TcpConn_RememberInfo);
        // Not remembering erases the stored secret and address at once, before any save.
        for (const char* key : {"TcpConn_PASS", "TcpConn_IPADD"}) {
            QCOMPARE(stored(key), QString("absent"));
        }
        QVERIFY(AppSettings.TcpConn_PASS.isEmpty());
        QVERIFY(SaveSettings());
        QCOMPARE(stored("TcpConn_PASS"), QString("absent"));
        // After the save the address key is written again as 0, while the password key stays
        // absent.
        QCOMPARE(stored("TcpConn_IPADD"), QString("0"));

        CDlgTcpConnect empty;
        // With nothing remembered, a new dialog starts with an incomplete address and no password.
        QVERIFY(!empty.Remote()->AddressEdit()->IsValid());
        QVERIFY(empty.Password().isEmpty());
    }

    void connectOptionsFollowTheSettings()
    {
        AppSettings.DefaultConn = 7;
        AppSettings.LastConn = 2;
        CConnectDlg dialog;
        // A DefaultConn of 7 shows as index 0, and a LastConn of 2 preselects TcpIp.
        QCOMPARE(dialog.DefaultConnList()->currentIndex(), 0);
        QCOMPARE(dialog.ChosenMethod(), CConnectDlg::TcpIp);
        QVERIFY(dialog.Remote()->isEnabled());
        dialog.MethodButton(CConnectDlg::ActiveSync)->setChecked(true);
        // The remote address group is enabled only while TcpIp is chosen.
        QVERIFY(!dialog.Remote()->isEnabled());

        // ActiveSync needs no address.
        MessageRecorder boxes;
        dialog.DefaultConnList()->setCurrentIndex(2);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(boxes.Requests().empty());
        // Accepting stores 1 for ActiveSync as LastConn, and the list's current index as
        // DefaultConn.
        QCOMPARE(AppSettings.LastConn, 1);
        QCOMPARE(AppSettings.DefaultConn, 2);
    }

    void connectOptionsOverTcpIp()
    {
        AppSettings.DefaultConn = 2;
        CConnectDlg dialog;
        QCOMPARE(dialog.DefaultConnList()->currentIndex(), 2);
        QCOMPARE(dialog.ChosenMethod(), CConnectDlg::ActiveSync);  // LastConn 1
        dialog.MethodButton(CConnectDlg::TcpIp)->setChecked(true);
        MessageRecorder boxes;
        dialog.accept();
        // TcpIp with no valid address is refused with one box, and the dialog stays open for a
        // retry.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(boxes.Requests().size(), size_t{1});

        dialog.Remote()->AddressEdit()->SetAddress(0x7F000002u);
        // Once an address is set, the same dialog accepts and records 2 for TcpIp as LastConn.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(AppSettings.LastConn, 2);
        QCOMPARE(dialog.Address(), 0x7F000002u);
    }
};

QTEST_MAIN(ConnectionDialogsTest)
#include "connection_dialogs_test.moc"
