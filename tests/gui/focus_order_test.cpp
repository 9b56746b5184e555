// Keyboard order: in every dialog of the program, Tab starts at the first control and walks the
// controls as the eye reads them, top to bottom and, within a row, left to right, reaching each.

#include "app/dlg_language_select.h"
#include "app/help.h"
#include "app/help_window.h"
#include "app/language.h"
#include "app/settings.h"
#include "dialogs/about_dlg.h"
#include "dialogs/cfg_property_sheet.h"
#include "dialogs/connect_dlg.h"
#include "dialogs/dlg_tcp_connect.h"
#include "dialogs/dlg_tips.h"
#include "frame/main_frame.h"
#include "platform/message_box.h"
#include "support/temp_app_folder.h"
#include "tools/dlg_contacts.h"
#include "tools/dlg_device_files.h"
#include "tools/dlg_send_sms.h"
#include "tools/dlg_system_info.h"
#include "tools/dlg_task.h"
#include "view/dlg_vcam_setting.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

using MakeDialog = std::function<QDialog*(QWidget*)>;
Q_DECLARE_METATYPE(MakeDialog)

namespace {

QRect PlaceIn(const QWidget* window, const QWidget* w)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// a comes before b as the eye reads: side by side (a list beside its buttons counts) the left one,
// else the upper one.
bool ReadBefore(const QRect& a, const QRect& b)
{
    const bool sideBySide = a.top() <= b.bottom() && b.top() <= a.bottom();
    return sideBySide ? a.left() < b.left() : a.top() < b.top();
}

// b is read before a. Each stands where the part of the window that holds it stands, below the
// container the two share: a list inside a group box is read where its group box is.
bool ReadBefore(const QWidget* window, const QWidget* b, const QWidget* a)
{
    QList<const QWidget*> aUp;
    for (const QWidget* w = a; w != nullptr; w = w->parentWidget()) {
        aUp << w;
    }
    const QWidget* bSide = b;
    while (bSide->parentWidget() != nullptr && !aUp.contains(bSide->parentWidget())) {
        bSide = bSide->parentWidget();
    }
    const qsizetype shared = aUp.indexOf(bSide->parentWidget());
    const QWidget* aSide = shared > 0 ? aUp.at(shared - 1) : a;
    return ReadBefore(PlaceIn(window, bSide), PlaceIn(window, aSide));
}

QString Name(const QWidget* w)
{
    QString text = w->property("text").toString();
    if (text.isEmpty()) {
        text = w->objectName();
    }
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), text);
}

}  // namespace

class FocusOrderTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    std::unique_ptr<CMainFrame> frame_;

    // Shows the window, then presses Tab from the control that has the focus until it comes back.
    static QList<QWidget*> TabWalk(QWidget* window)
    {
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) {
            return {};
        }
        QWidget* start = QApplication::focusWidget();
        QList<QWidget*> chain;
        // A control may keep Tab for a while (the help text steps through its links).
        QWidget* now = start;
        chain << start;
        for (int presses = 0; now != nullptr && presses < 150; ++presses) {
            QTest::keyClick(now, Qt::Key_Tab);
            QWidget* next = QApplication::focusWidget();
            if (next == now) {
                continue;  // a step inside the control
            }
            if (next == start) {
                return chain;
            }
            chain << next;
            now = next;
        }
        chain << nullptr;  // Tab never came back
        return chain;
    }

    static void CheckOrder(QWidget* window)
    {
        QList<QWidget*> chain = TabWalk(window);
        QVERIFY2(!chain.isEmpty(), "no control takes the focus");
        const bool closed = chain.removeAll(nullptr) == 0;
        QStringList walked;
        for (const QWidget* w : chain) {
            walked << Name(w);
        }
        const QString trail = walked.join(QStringLiteral(" -> "));
        QVERIFY2(closed, qPrintable("Tab never comes back to the start: " + trail));
        for (qsizetype i = 0; i < chain.size(); ++i) {
            for (qsizetype j = i + 1; j < chain.size(); ++j) {
                QVERIFY2(!ReadBefore(window, chain[j], chain[i]),
                         qPrintable(Name(chain[j]) + " is reached after " + Name(chain[i]) + ": " + trail));
            }
        }
        // Every control that takes Tab is on the walk (of a radio group only the chosen one is).
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                w->focusProxy() == nullptr && w->window() == window) {
                QVERIFY2(chain.contains(w), qPrintable(Name(w) + " is never reached: " + trail));
            }
        }
        window->hide();
    }

private slots:
    void initTestCase()
    {
        theLanguage.LoadLanguages();
        QVERIFY(theLanguage.SetLanguage(QStringLiteral("English")));
        ResetSettings();
        frame_ = std::make_unique<CMainFrame>();
    }
    void cleanupTestCase() { frame_.reset(); }

    void dialogsWalkAsTheyRead_data()
    {
        QTest::addColumn<MakeDialog>("make");
        using Make = MakeDialog;
        QTest::newRow("connect options, USB") << Make([](QWidget* owner) -> QDialog* {
            AppSettings.LastConn = 1;
            return new CConnectDlg(owner);
        });
        QTest::newRow("connect options, TCP/IP") << Make([](QWidget* owner) -> QDialog* {
            AppSettings.LastConn = 2;
            return new CConnectDlg(owner);
        });
        QTest::newRow("TCP/IP connect") << Make([](QWidget* owner) -> QDialog* { return new CDlgTcpConnect(owner); });
        for (int page : {0, 1, 2}) {
            QTest::newRow(qPrintable(QStringLiteral("options page %1").arg(page)))
                << Make([page](QWidget* owner) -> QDialog* {
                       auto* sheet = new CCfgPropertySheet({}, owner);
                       sheet->SetActivePage(page);
                       return sheet;
                   });
        }
        QTest::newRow("tips") << Make([](QWidget* owner) -> QDialog* { return new CDlgTips(owner); });
        QTest::newRow("about") << Make([](QWidget* owner) -> QDialog* { return new CQelAboutDlg(owner); });
        QTest::newRow("language") << Make([](QWidget* owner) -> QDialog* { return new CDlgLanguageSelect(1033, owner); });
        QTest::newRow("SMS") << Make([](QWidget* owner) -> QDialog* { return new CDlgSendSMS(owner); });
        QTest::newRow("contacts") << Make([](QWidget* owner) -> QDialog* { return new CDlgContacts({}, owner); });
        QTest::newRow("tasks") << Make([](QWidget* owner) -> QDialog* { return new CDlgTask(owner); });
        QTest::newRow("system information") << Make([](QWidget* owner) -> QDialog* { return new CDlgSystemInfo(owner); });
        QTest::newRow("device files") << Make([](QWidget* owner) -> QDialog* { return new CDlgDeviceFiles(owner); });
        QTest::newRow("camera") << Make([this](QWidget* owner) -> QDialog* {
            return new CDlgVCamSetting(*frame_->View(), owner);
        });
        QTest::newRow("help") << Make([](QWidget* owner) -> QDialog* {
            auto* help = new CHelpWindow(owner);
            help->ShowPage(HelpPageUrl(kMainHelpContext));
            return help;
        });
    }
    void dialogsWalkAsTheyRead()
    {
        QFETCH(MakeDialog, make);
        MessageRecorder boxes;  // no device answers here
        std::unique_ptr<QDialog> dialog(make(frame_.get()));
        CheckOrder(dialog.get());
    }
};

QTEST_MAIN(FocusOrderTest)
#include "focus_order_test.moc"
