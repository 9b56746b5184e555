// Start-up: the default-language dialog, and the program itself as real processes (one copy per
// executable name and user, settings saved on SIGTERM).

#include "app/dlg_language_select.h"
#include "app/language.h"
#include "app/profile.h"
#include "support/temp_app_folder.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

class StartupTest : public QObject {
    Q_OBJECT

private:
    static void Languages(const TempAppFolder& folder, const QStringList& names)
    {
        for (const QString& name : names) {
            folder.Write("Language/" + QString::number(qHash(name)) + ".ini",
                         Utf16("[Setting]\r\nLanguage=" + name + "\r\n[String]\r\nIDS_X=" + name + "\r\n"));
        }
    }

    // A copy of the built program folder, marked as having chosen its language.
    static void ProgramFolder(const TempAppFolder& folder, const QString& exeName)
    {
        QFile::copy(QStringLiteral(ORVANTA_BIN_DIR "/orvanta"), folder.File(exeName));
        folder.Write("Language/setting.dat", Utf16("[Setting]\r\nHasSetDefault=1\r\n"));
        folder.Write("Config/.keep", {});
    }

    static QProcess* Start(const TempAppFolder& folder, const QString& exeName, QObject* parent)
    {
        auto* p = new QProcess(parent);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", folder.File(""));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->start(folder.File(exeName), {});
        return p;
    }

private slots:
    void preselectsTheSystemLanguage_data()
    {
        QTest::addColumn<uint>("locale");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("selected");
        QTest::newRow("Spanish system") << 3082u << QStringList{"English", "Español"} << "Español";
        QTest::newRow("US system") << 1033u << QStringList{"Deutsch", "English"} << "English";
        QTest::newRow("not installed keeps stored")
            << 1049u << QStringList{"Deutsch", "English"} << "English";
    }
    void preselectsTheSystemLanguage()
    {
        QFETCH(uint, locale);
        QFETCH(QStringList, installed);
        QFETCH(QString, selected);
        TempAppFolder folder;
        Languages(folder, installed);
        CDlgLanguageSelect dialog(locale);
        QCOMPARE(dialog.LanguageList()->currentText(), selected);
    }

    void okStoresTheChoiceAndCancelNothing()
    {
        TempAppFolder folder;
        Languages(folder, {"Deutsch", "English"});
        {
            CDlgLanguageSelect dialog(1033);
            dialog.reject();
        }
        // Cancel at a first start: no file appears, the program runs in English and asks again.
        QVERIFY(!QFile::exists(LanguageSettingPath()));
        CMultiLanguage started;
        started.LoadLanguages();
        QCOMPARE(started.CurrentName(), QString("English"));
        QCOMPARE(started.GetString("IDS_X"), QString("English"));
        QVERIFY(!QFile::exists(LanguageSettingPath()));
        QVERIFY(!HasSetDefaultLanguage());

        // A file that was there stays byte for byte.
        const QByteArray before = Utf16("[Setting]\r\nLanguage=Deutsch\r\n");
        folder.Write("Language/setting.dat", before);
        {
            CDlgLanguageSelect dialog(1033);
            dialog.reject();
        }
        QCOMPARE(folder.Read("Language/setting.dat"), before);

        CDlgLanguageSelect dialog(2055);
        QCOMPARE(dialog.LanguageList()->currentText(), QString("Deutsch"));
        dialog.LanguageList()->setCurrentIndex(dialog.LanguageList()->findText("English"));
        dialog.accept();
        QVERIFY(HasSetDefaultLanguage());
        QCOMPARE(ProfileReadString(LanguageSettingPath(), "Setting", "Language", ""), QString("English"));
    }

    void findItemByPrefixStartsAtTheSecondItem()
    {
        const QStringList items{"English", "Español", "Deutsch"};
        QCOMPARE(FindItemByPrefix(items, "es"), 1);
        QCOMPARE(FindItemByPrefix(items, "E"), 1);
        QCOMPARE(FindItemByPrefix(items, "Eng"), 0);
        QCOMPARE(FindItemByPrefix(items, "x"), -1);
        QCOMPARE(FindItemByPrefix({}, "x"), -1);
    }

    void secondCopyEndsAndTermSavesSettings()
    {
        TempAppFolder folder;
        ProgramFolder(folder, "orvanta");
        QProcess* first = Start(folder, "orvanta", this);
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.File("Temp")), 10000);
        QTest::qWait(300);

        QProcess* second = Start(folder, "orvanta", this);
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);

        // A copy under another name is a program of its own.
        QFile::copy(folder.File("orvanta"), folder.File("orvanta2"));
        QProcess* other = Start(folder, "orvanta2", this);
        QVERIFY(!other->waitForFinished(1500));
        other->kill();
        other->waitForFinished();

        ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QVERIFY(folder.Read("Config/Setting.dat").startsWith(Utf16("[Setting]\r\nDefaultDisConn=1\r\n")));
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
