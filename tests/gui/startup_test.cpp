// Start-up: the default-language dialog, and the program itself as real processes (one copy per
// executable name and user, settings saved on SIGTERM).

#include "app/dlg_language_select.h"
#include "app/language.h"
#include "app/profile.h"
#include "support/other_user.h"
#include "support/temp_app_folder.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
        QFile::copy(BuiltProgramFolder() + QStringLiteral("orvanta"), folder.File(exeName));
        folder.Write("Language/setting.dat", Utf16("[Setting]\r\nHasSetDefault=1\r\n"));
        folder.Write("Config/.keep", {});
    }

    // environment: the program's own; by default this process's, with the test's folder as the
    // runtime folder.
    static QProcess* Start(const TempAppFolder& folder, const QString& exeName, QObject* parent,
                           QProcessEnvironment env = {})
    {
        auto* p = new QProcess(parent);
        if (env.isEmpty()) {
            env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_RUNTIME_DIR", folder.File(""));
        }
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", folder.File(""));
        env.insert("ORVANTA_STARTUP_TRACE", "1");
        QProcess* first = Start(folder, "orvanta", this, env);
        QVERIFY(first->waitForStarted());
        // Once the window has painted, the program is in its event loop and TERM closes it.
        QByteArray trace;
        QTRY_VERIFY_WITH_TIMEOUT((trace += first->readAllStandardError()).contains("startup: first-paint"), 30000);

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

    // Without a runtime folder of the user's own, another user who put a lock and a socket under
    // the names the program would pick in the shared temporary folder does not keep it from
    // starting, and hears nothing from it.
    void anotherUsersSquatDoesNotStopTheStart()
    {
        if (!CanActAsOtherUser()) {
            QSKIP("only root can act as another user");
        }
        TempAppFolder folder;
        ProgramFolder(folder, "orvanta");
        QTemporaryDir sharedDir(QStringLiteral("/tmp/orvanta-shared-XXXXXX"));
        QVERIFY(::chmod(QFile::encodeName(sharedDir.path()).constData(), 01777) == 0);
        const QString shared = sharedDir.path() + QLatin1Char('/');
        const QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        const QString base = shared + QStringLiteral("orvanta-%1").arg(::geteuid());
        // A lock that looks alive (the squatter's own process), a socket, and the fallback runtime
        // folder taken first.
        OtherUserListener squatter(
            base + QStringLiteral(".sock"), {shared + QStringLiteral("runtime-") + user},
            {{base + QStringLiteral(".lock"),
              "{pid}\n" + QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))) +
                  "\n\n"}});
        QVERIFY(squatter.Listening());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_RUNTIME_DIR");
        env.insert("TMPDIR", sharedDir.path());
        env.insert("XDG_CACHE_HOME", folder.File("cache"));
        QProcess* program = Start(folder, "orvanta", this, env);
        QVERIFY(program->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.File("Temp")), 10000);
        QVERIFY(!program->waitForFinished(1000));
        // Its channel is in the user's own cache folder, and a second copy finds it there.
        QVERIFY(QFile::exists(folder.File("cache/orvanta-channels/orvanta.sock")));
        QProcess* second = Start(folder, "orvanta", this, env);
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(program->state(), QProcess::Running);
        ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
        QVERIFY(program->waitForFinished(10000));
        QCOMPARE(squatter.Stop(), 0);
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
