// The options sheet: what it shows for the stored values, its range checks, what OK stores, sends
// and saves, the folder dialog, Always on top at once, and the live switch of the language.

#include "app/alert_settings.h"
#include "app/language.h"
#include "app/profile.h"
#include "app/settings.h"
#include "dialogs/cfg_property_sheet.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/main_frame.h"
#include "frame/ribbon.h"
#include "link/device_state.h"
#include "link/wire.h"
#include "platform/message_box.h"
#include "support/box_answerer.h"
#include "support/devsim_process.h"
#include "support/screenshot.h"
#include "support/temp_app_folder.h"
#include "view/orvanta_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The Yes button's text of a real question box.
QString YesButtonText()
{
    // Stays empty if no modal message box is active while the answerer's hook runs.
    QString yes;
    // The answerer presses No, so AskYesNo returns without anyone clicking. Only the Yes button's
    // label is kept; the answer itself is discarded.
    BoxAnswerer answerer({QMessageBox::No});
    // The hook runs while the box is on screen, the only moment its buttons exist and can be read.
    answerer.whileOpen = [&yes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            yes = box->button(QMessageBox::Yes)->text();
        }
    };
    // A parentless question box with placeholder text. Its Yes label comes from whichever Qt
    // translation is installed, which is what the language tests compare.
    AskYesNo(nullptr, QStringLiteral("?"));
    return yes;
}

QString Text(const char* key)
{
    // Goes through theLanguage, so the text follows the language set in init or switched during a
    // test.
    return theLanguage.GetString(QLatin1String(key));
}

QString RangeText(int minimum, int maximum)
{
    // Fills the range message by plain text replacement. For example, RangeText(10, 100) puts 10
    // where %1 stands and 100 where %2 stands.
    return Text("IDS_CFGSHEET_MSG_RANGE")
        .replace(QStringLiteral("%1"), QString::number(minimum))
        .replace(QStringLiteral("%2"), QString::number(maximum));
}

// Runs `work` on the next modal dialog of type T once it is open, from inside its own loop.
template <typename T>
void OnModal(std::function<void(T*)> work)
{
    // A zero-delay timer fires only once an event loop runs. The modal dialog's own exec()
    // supplies that loop, so OnModal must be called before the line that opens the dialog.
    QTimer::singleShot(0, [work] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            // No matching dialog yet, so the call re-arms itself for the next loop pass. It keeps
            // polling, with no limit, until a modal widget of type T appears.
            OnModal<T>(work);
            return;
        }
        // Runs inside the dialog's loop, so `work` has to accept or reject the dialog, or the
        // caller's exec() never returns.
        work(dialog);
    });
}

}  // namespace

// Drives the options sheet against the global AppSettings and theLanguage. Every test starts from
// reset settings in a fresh temporary application folder.
class ConfigSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppFolder> folder_;
    // Only tests that need the main window call OpenFrame; cleanup destroys it before the folder.
    std::unique_ptr<CMainFrame> frame_;
    // Two different loopback addresses keep the PC side and the simulated device apart. pc_ is
    // installed as the link's local address once, in initTestCase.
    QHostAddress pc_ = TestLoopbackAddress(1);
    QHostAddress device_ = TestLoopbackAddress(2);

    void OpenFrame()
    {
        frame_ = std::make_unique<CMainFrame>();
        frame_->show();
        // Waits until the window is exposed, so later window flags, positions and screenshots
        // refer to a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }

    QStringList RibbonTexts() const
    {
        QStringList texts;
        // Collects the label of every tool button under the ribbon, which shows the language the
        // ribbon was built in.
        for (const QToolButton* b : frame_->Ribbon()->findChildren<QToolButton*>()) {
            texts << b->text();
        }
        return texts;
    }

private slots:
    void initTestCase() { CDeviceLink::SetLocalAddress(pc_); }

    void init()
    {
        // A fresh folder for every test, so settings and language files written by one test are
        // not seen by the next.
        folder_ = std::make_unique<TempAppFolder>(true);
        theLanguage.LoadLanguages();
        // English is set again each time because languageSwitchesLive leaves Deutsch selected.
        theLanguage.SetLanguage(QStringLiteral("English"));
        // Later checks compare against the defaults restored here, such as the unchanged
        // SnapPrefix "Snap" after a failed check, or alert mode Both.
        ResetSettings();
        DeviceState.connected = false;
    }

    void cleanup()
    {
        // Puts Qt's own translation back to English after tests that installed another one.
        UseQtTranslation(QStringLiteral("English"));
        frame_.reset();
        DeviceState.connected = false;
        folder_.reset();
    }

    void openingShowsTheStoredValues()
    {
        // Each case maps stored setting values to the combo indexes and snapshot radio the sheet
        // should show.
        struct Case {
            int32_t defaultConn, defaultDisConn, snapType;
            int connIndex, disConnIndex, radio;
        };
        // Out-of-range values fall back. In {5, 2, 3, 0, 1, 3}, DefaultConn 5 shows index 0,
        // DefaultDisConn 2 shows index 1, and type 3 shows radio 3. In {-1, 1, 9, 0, 0, 3}, both
        // -1 and type 9 fall back the same way. Type 7 shows radio 2, the reverse of what OK
        // stores later.
        const Case cases[] = {{0, 1, 1, 0, 0, 0}, {1, 2, 4, 1, 1, 1}, {2, 0, 7, 2, 0, 2},
                              {5, 2, 3, 0, 1, 3}, {-1, 1, 9, 0, 0, 3}};
        for (const Case& c : cases) {
            AppSettings.DefaultConn = c.defaultConn;
            AppSettings.DefaultDisConn = c.defaultDisConn;
            AppSettings.SnapImageType = c.snapType;
            // Built anew for each case because the sheet reads AppSettings when it is constructed.
            CCfgPropertySheet sheet({});
            QCOMPARE(sheet.NormalPage()->defaultConn->currentIndex(), c.connIndex);
            QCOMPARE(sheet.NormalPage()->defaultDisConn->currentIndex(), c.disConnIndex);
            QCOMPARE(sheet.SnapPage()->Radio(), c.radio);
            // Only JPEG has a quality.
            QCOMPARE(sheet.SnapPage()->QualityEnabled(), c.radio == 3);
        }
        CCfgPropertySheet sheet({});
        QCOMPARE(sheet.NormalPage()->language->currentText(), QStringLiteral("English"));
        // Five entries, matching the five languages in the qtsOwnButtonsSpeakEveryLanguage rows.
        QCOMPARE(sheet.NormalPage()->language->count(), 5);
        // Clicking a type button enables or disables the quality control at once, without accept.
        sheet.SnapPage()->typeButtons[1]->click();
        QVERIFY(!sheet.SnapPage()->QualityEnabled());
        sheet.SnapPage()->typeButtons[3]->click();
        QVERIFY(sheet.SnapPage()->QualityEnabled());
        QCOMPARE(CCfgPropertySheet::HeaderText(2), Text("IDS_CFGSHEET_DES_COMMUNICATION"));
        // Page 3's header is fixed text, not a language string.
        QCOMPARE(CCfgPropertySheet::HeaderText(3), QStringLiteral("Page 4 description..."));
    }

    void qualityPairsFollowEachOther()
    {
        CCfgPropertySheet sheet({});
        CPropageSnap* snap = sheet.SnapPage();
        snap->folder->setText(QStringLiteral("/typed/folder"));
        snap->prefix->setText(QStringLiteral("Typed"));
        // The slider drives the spin box. Its change must leave the other typed fields of the page
        // untouched.
        snap->slider->setValue(40);
        QCOMPARE(snap->spin->value(), 40);
        // Dragging the slider keeps what was typed elsewhere.
        QCOMPARE(snap->folder->text(), QStringLiteral("/typed/folder"));
        QCOMPARE(snap->prefix->text(), QStringLiteral("Typed"));
        // A typed 0 passes the check, while slider and spin arrows stop at 1.
        snap->spin->setValue(0);
        QCOMPARE(snap->slider->value(), 1);
        // A step down from 0 lands on 1, not -1.
        snap->spin->stepBy(-1);
        QCOMPARE(snap->spin->value(), 1);
        snap->spin->setValue(0);
        MessageRecorder boxes;
        sheet.accept();
        QVERIFY(boxes.Texts().isEmpty());
        // The typed 0 is stored as it is, with no warning box.
        QCOMPARE(AppSettings.SnapJpqQuality, 0);

        CCfgPropertySheet again({});
        CPropageCommunication* comm = again.CommunicationPage();
        comm->frameInterval->setText(QStringLiteral("999"));
        comm->timeout->setText(QStringLiteral("99"));
        comm->slider->setValue(10);
        // Defaults resets interval, timeout and both quality controls, whatever was typed before.
        comm->defaults->click();
        QCOMPARE(comm->frameInterval->text(), QStringLiteral("200"));
        QCOMPARE(comm->timeout->text(), QStringLiteral("20"));
        QCOMPARE(comm->slider->value(), 85);
        QCOMPARE(comm->spin->value(), 85);
    }

    void rangeChecksKeepTheSheetOpen()
    {
        struct Case {
            const char* field;
            QString text;
            int page, minimum, maximum;
        };
        // One bad field per case. Quality must be 0 to 100, interval 0 to 500000 (empty counts as
        // bad), and timeout 10 to 100, so 9 and 101 both fail.
        const Case cases[] = {
            {"snapQuality", QStringLiteral("101"), CCfgPropertySheet::Snap, 0, 100},
            {"snapQuality", QStringLiteral("-1"), CCfgPropertySheet::Snap, 0, 100},
            {"quality", QStringLiteral("101"), CCfgPropertySheet::Communication, 0, 100},
            {"interval", QStringLiteral("500001"), CCfgPropertySheet::Communication, 0, 500000},
            {"interval", QString(), CCfgPropertySheet::Communication, 0, 500000},
            {"timeout", QStringLiteral("9"), CCfgPropertySheet::Communication, 10, 100},
            {"timeout", QStringLiteral("101"), CCfgPropertySheet::Communication, 10, 100},
        };
        for (const Case& c : cases) {
            const QByteArray what = QByteArray(c.field) + " " + c.text.toUtf8();
            CCfgPropertySheet sheet({});
            sheet.show();
            sheet.SnapPage()->prefix->setText(QStringLiteral("NotStored"));
            const QString field = QLatin1String(c.field);
            if (field == QLatin1String("snapQuality")) {
                // Writing into the spin box's own line edit gets past the spin range, so
                // out-of-range text reaches the check.
                sheet.SnapPage()->spin->findChild<QLineEdit*>()->setText(c.text);
            } else if (field == QLatin1String("quality")) {
                sheet.CommunicationPage()->spin->findChild<QLineEdit*>()->setText(c.text);
            } else if (field == QLatin1String("interval")) {
                sheet.CommunicationPage()->frameInterval->setText(c.text);
            } else {
                sheet.CommunicationPage()->timeout->setText(c.text);
            }
            MessageRecorder boxes;
            sheet.accept();
            QVERIFY2(sheet.isVisible(), what);
            // The sheet stays open and turns to the page that holds the bad field.
            QCOMPARE(sheet.ActivePage(), c.page);
            QCOMPARE(boxes.Texts(), QStringList{RangeText(c.minimum, c.maximum)});
            QCOMPARE(AppSettings.SnapPrefix, QStringLiteral("Snap"));
        }
    }

    void okStoresSavesAndWarnsOnce()
    {
        {
            CCfgPropertySheet sheet({});
            sheet.SnapPage()->prefix->setText(QStringLiteral("Shot"));
            sheet.SnapPage()->prefixWithSkin->setText(QStringLiteral("SkinShot"));
            // Radio 2 is stored as SnapImageType 7, the reverse of the opening case {2, 0, 7, 2,
            // 0, 2}.
            sheet.SnapPage()->typeButtons[2]->click();
            sheet.SnapPage()->ignoreMessage->setChecked(true);
            sheet.NormalPage()->defaultConn->setCurrentIndex(2);
            // Index 1 is stored as DefaultDisConn 2.
            sheet.NormalPage()->defaultDisConn->setCurrentIndex(1);
            // Popups and notifications both, until the user says otherwise.
            QCOMPARE(sheet.NormalPage()->alertMode->currentIndex(), static_cast<int>(AlertMode::Both));
            sheet.NormalPage()->alertMode->setCurrentIndex(static_cast<int>(AlertMode::NotificationsOnly));
            sheet.CommunicationPage()->frameInterval->setText(QStringLiteral("300"));
            MessageRecorder boxes;
            sheet.accept();
            // The same language again shows nothing; the agent's new closing rule is told once.
            QCOMPARE(boxes.Texts(), QStringList{Text("IDS_CONNDLG_MSG_EXITCLIENT")});
            QVERIFY(!sheet.LanguageChanged());
        }
        QCOMPARE(AppSettings.SnapPrefix, QStringLiteral("Shot"));
        QCOMPARE(AppSettings.SnapImageType, 7);
        QCOMPARE(AppSettings.DefaultConn, 2);
        QCOMPARE(AppSettings.DefaultDisConn, 2);
        QCOMPARE(AppSettings.TransFrameInterval, 300);
        // Not edited in this test. The same 2 is packed into the device request in
        // streamChangesReachAConnectedDevice.
        QCOMPARE(AppSettings.TransImageType, 2);
        QCOMPARE(LoadAlertMode(), AlertMode::NotificationsOnly);
        const QString file = SettingsFilePath();
        // Read back from the file, so these lines prove the save and not only the in-memory
        // values.
        QCOMPARE(ProfileReadString(file, "Setting", "SnapPrefixWithSkin", kProfileFail), QStringLiteral("SkinShot"));
        QCOMPARE(ProfileReadInt(file, "Setting", "SnapIgnoreMsg", -1), 1);
        QCOMPARE(ProfileReadInt(file, "Setting", "DefaultConn", -1), 2);
        QVERIFY(HasSetDefaultLanguage());
        {
            CCfgPropertySheet sheet({});
            // A sheet reopened after the save shows the stored choices. Accepting it unchanged
            // shows no box, so the exit-client message appears only on a change.
            QCOMPARE(sheet.SnapPage()->Radio(), 2);
            QCOMPARE(sheet.NormalPage()->defaultDisConn->currentIndex(), 1);
            QCOMPARE(sheet.NormalPage()->alertMode->currentIndex(), static_cast<int>(AlertMode::NotificationsOnly));
            MessageRecorder boxes;
            sheet.accept();
            QVERIFY(boxes.Texts().isEmpty());
        }
        // A file cut short inside its last line no longer blocks the save: it is written whole.
        QVERIFY(QFile::resize(file, QFileInfo(file).size() - 5));
        {
            CCfgPropertySheet sheet({});
            MessageRecorder boxes;
            sheet.accept();
            QVERIFY(boxes.Texts().isEmpty());
        }
        // The rewritten file has the Device key again, matching memory.
        QCOMPARE(ProfileReadString(file, "Setting", "Device", kProfileFail), AppSettings.Device);
        // A settings file that cannot be written is reported; the values stay in memory.
        QVERIFY(QFile::remove(file));
        // A directory in place of the settings file makes the write fail with EISDIR.
        QVERIFY(QDir().mkpath(file));
        {
            CCfgPropertySheet sheet({});
            sheet.SnapPage()->prefix->setText(QStringLiteral("Kept"));
            MessageRecorder boxes;
            sheet.accept();
            // The box names the file and the reason.
            QCOMPARE(boxes.Texts(), QStringList{theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_SETTINGS_SAVE_FAIL"), file) +
                                                u'\n' + QString::fromLocal8Bit(std::strerror(EISDIR))});
            // The box is owned by the sheet, not by the main window.
            QCOMPARE(boxes.Requests().front().owner, &sheet);
        }
        // The failed save leaves the accepted value in memory.
        QCOMPARE(AppSettings.SnapPrefix, QStringLiteral("Kept"));
    }

    void folderButtonOpensTheFolderDialog()
    {
        const QString chosen = folder_->File(QStringLiteral("Shots"));
        QVERIFY(QDir().mkpath(chosen));
        CCfgPropertySheet sheet({});
        sheet.show();
        sheet.SnapPage()->folder->setText(folder_->Path() + QStringLiteral("  "));
        QString title;
        QString offered;
        // Registered before the click, because the click blocks inside the dialog's exec().
        OnModal<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            offered = dialog->directory().absolutePath();
            dialog->setDirectory(chosen);
            static_cast<QDialog*>(dialog)->accept();
        });
        sheet.SnapPage()->browse->click();
        QCOMPARE(title, QStringLiteral("Choose the target folder"));
        QCOMPARE(offered + QLatin1Char('/'), folder_->Path());
        QCOMPARE(sheet.SnapPage()->folder->text(), chosen);

        // Cancelled: the folder stays.
        OnModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        sheet.SnapPage()->browse->click();
        QCOMPARE(sheet.SnapPage()->folder->text(), chosen);
    }

    void alwaysOnTopAppliesAtOnceAndOutlivesCancel()
    {
        OpenFrame();
        // Changing window flags in Qt hides the widget, so the test checks the frame is visible
        // again and has not moved.
        const QPoint at = frame_->pos();
        QVERIFY(!(frame_->windowFlags() & Qt::WindowStaysOnTopHint));
        OnModal<CCfgPropertySheet>([](CCfgPropertySheet* sheet) {
            sheet->NormalPage()->alwaysOnTop->click();
            sheet->NormalPage()->syncClipboard->click();
            sheet->NormalPage()->autoConnect->click();
            sheet->reject();
        });
        frame_->Commands().Execute(cmd::kSettings);
        QVERIFY(frame_->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(frame_->isVisible());
        QCOMPARE(frame_->pos(), at);
        QVERIFY(AppSettings.AlwaysOnTop);
        QVERIFY(!AppSettings.SyncClipTextPC2PPC);
        QVERIFY(AppSettings.AutoConnectOnStart);
    }

    void languageSwitchesLive()
    {
        OpenFrame();
        const QString englishHome = Text("IDS_RIBBON_HOME");
        QVERIFY(RibbonTexts().contains(englishHome));
        // Category 1 and draw tool 5 are picked before the switch to check that they survive the
        // ribbon rebuild.
        frame_->Ribbon()->SetCurrentCategory(1);
        frame_->DrawTools()->ChooseItem(5);  // filled ellipse
        {
            MessageRecorder boxes;
            OnModal<CCfgPropertySheet>([](CCfgPropertySheet* sheet) {
                // Visits pages 2, 1, 0, ending on the page that holds the language combo before it
                // is changed.
                for (int page : {2, 1, 0}) {
                    sheet->SetActivePage(page);
                    SaveScreenshot(sheet, QStringLiteral("options-page%1").arg(page));
                }
                sheet->NormalPage()->language->setCurrentText(QStringLiteral("Deutsch"));
                sheet->accept();
            });
            frame_->Commands().Execute(cmd::kSettings);
        }
        QCOMPARE(theLanguage.CurrentName(), QStringLiteral("Deutsch"));
        const QString germanHome = Text("IDS_RIBBON_HOME");
        QVERIFY(germanHome != englishHome);
        // The ribbon is rebuilt after the sheet closes, so the test waits up to 2 s for the German
        // label.
        QVERIFY(QTest::qWaitFor([&] { return RibbonTexts().contains(germanHome); }, 2000));
        QVERIFY(!RibbonTexts().contains(englishHome));
        QCOMPARE(frame_->Ribbon()->CurrentCategory(), 1);
        QCOMPARE(frame_->DrawTools()->CurrentItem(), 5);
        // The old ribbon and its actions are gone: every element of a command carries the new text.
        QTest::qWait(10);
        for (QAction* a : frame_->Commands().Actions(cmd::kTips)) {
            QCOMPARE(a->text(), Text("IDS_MENUBTN_HELP_TIP"));
        }
        // (The accelerator F2 is an element without a label.)
        for (QAction* a : frame_->Commands().Actions(cmd::kConnect)) {
            QVERIFY(a->text().isEmpty() || a->text() == Text("IDS_MENUBTN_CONNECT"));
        }
        QCOMPARE(ProfileReadString(LanguageSettingPath(), "Setting", "Language", kProfileFail),
                 QStringLiteral("Deutsch"));
        // Qt's own button labels follow the new language too.
        QCOMPARE(YesButtonText(), QStringLiteral("&Ja"));
        SaveScreenshot(frame_.get(), QStringLiteral("frame-german"));
    }

    void qtsOwnButtonsSpeakEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("yes");
        QTest::newRow("English") << "English" << "&Yes";
        QTest::newRow("Deutsch") << "Deutsch" << "&Ja";
        QTest::newRow("Français") << "Français" << "&Oui";
        QTest::newRow("Español") << "Español" << "&Sí";
        QTest::newRow("简体中文") << "简体中文" << "是(&Y)";
    }
    void qtsOwnButtonsSpeakEveryLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, yes);
        // Deutsch is installed first, so each row switches away from an installed translation,
        // which must be replaced.
        UseQtTranslation(QStringLiteral("Deutsch"));  // the one before goes
        QVERIFY(UseQtTranslation(language));
        QCOMPARE(YesButtonText(), yes);
    }

    void streamChangesReachAConnectedDevice()
    {
        OpenFrame();
        // Simulated device listening on port 1604 with password "pw".
        DevSimProcess device({QStringLiteral("--listen"), device_.toString() + QStringLiteral(":1604")},
                             QStringLiteral("pw"));
        QVERIFY(!device.WaitFor(QStringLiteral("listening")).isEmpty());
        QVERIFY(frame_->TcpConnect(device_.toString(), QStringLiteral("pw")));
        QVERIFY(QTest::qWaitFor([] { return DeviceState.connected.load(); }, 5000));
        // Connecting sends one TransSetting request. Waiting for it here takes it off the output,
        // so the next request read is the sheet's.
        QVERIFY(!device.WaitFor(QStringLiteral("request %1").arg(wire::request::TransSetting)).isEmpty());
        {
            // Only the prefix: nothing for the device.
            CCfgPropertySheet sheet({});
            sheet.SnapPage()->prefix->setText(QStringLiteral("Other"));
            sheet.accept();
        }
        {
            CCfgPropertySheet sheet({});
            sheet.CommunicationPage()->frameInterval->setText(QStringLiteral("500"));
            sheet.CommunicationPage()->slider->setValue(60);
            sheet.accept();
        }
        // Eight payload bytes: first the word (2 << 16) | 60 = 131132, image type 2 in the high
        // half and quality 60 in the low half, then the interval 500. Both are encoded by
        // wire::ToBytes and shown as hex.
        const QString expected = QStringLiteral("request %1 8 %2")
                                     .arg(wire::request::TransSetting)
                                     .arg(QString::fromLatin1(
                                         (wire::ToBytes(uint32_t{(2u << 16) | 60u}) + wire::ToBytes(uint32_t{500}))
                                             .toHex()));
        QCOMPARE(device.WaitFor(QStringLiteral("request ")).trimmed(), expected);
        // No further request arrives within 300 ms, so one accept sends exactly one request.
        QVERIFY(!device.WaitFor(QStringLiteral("request "), 300).startsWith(QStringLiteral("request")));
    }
};

QTEST_MAIN(ConfigSheetTest)
#include "config_sheet_test.moc"
