// Tips, backdrop and about box: the tips counter and its wrapping, the language fallback and the
// closes without a dialog, tips at start from the frame; the backdrop over the screen behind the
// main window in the chosen colour; the about box's texts, libraries and link.

#include "app/help.h"
#include "app/help_window.h"
#include "app/language.h"
#include "app/profile.h"
#include "app/settings.h"
#include "dialogs/about_dlg.h"
#include "dialogs/blank_dlg.h"
#include "dialogs/cfg_property_sheet.h"
#include "dialogs/connect_dlg.h"
#include "dialogs/dlg_tcp_connect.h"
#include "dialogs/dlg_tips.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "frame/ribbon.h"
#include "platform/image_codecs.h"
#include "platform/library_info.h"
#include "platform/message_box.h"
#include "support/screenshot.h"
#include "support/temp_app_folder.h"
#include "view/orvanta_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Looks up the string for a key in the language currently set, so expectations follow SetLanguage
// calls made in a test.
QString Text(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}

// Retries with zero-delay timers until a modal dialog of type T is active, then runs work on it
// once. Calling it before the code that opens the dialog lets work run inside that dialog's own
// event loop. It keeps retrying for as long as no such dialog appears.
template <typename T>
void OnModal(std::function<void(T*)> work)
{
    QTimer::singleShot(0, [work] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            OnModal<T>(work);
            return;
        }
        work(dialog);
    });
}

// Takes the addresses the program would open in the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Collects URLs in the order they arrive. QDesktopServices::setUrlHandler calls Open by name,
    // which is why it is declared as a slot in a Q_OBJECT class.
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

// Counts the times a window is raised.
class RaiseCounter : public QObject {
public:
    // Counts ZOrderChange events on the watched object. The filter returns false, so the events
    // still reach it.
    int raised = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange) {
            ++raised;
        }
        return false;
    }
};

}  // namespace

// init gives each test a fresh TempAppFolder and resets the language and settings, so tips
// counters and language choices never carry over between tests.
class AuxDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppFolder> folder_;

    // Each language keeps its tips in its own folder, Tips/<language>, under the application
    // folder.
    QString TipsFolder(const QString& language) const { return folder_->File(QStringLiteral("Tips/") + language); }

    // A tips folder of three pictures with the given counter; picture n is filled with grey n * 60.
    void MakeTips(const QString& language, int max, int current, int pictures = 3)
    {
        // Removing the folder first keeps pictures from an earlier case from staying behind.
        // Passing fewer pictures than max leaves the highest tips without a picture.
        const QString folder = TipsFolder(language);
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        folder_->Write(QStringLiteral("Tips/") + language + QStringLiteral("/TipSet.dat"),
                       Utf16(QStringLiteral("[Setting]\r\nMAX=%1\r\nCURRENT=%2\r\n").arg(max).arg(current)));
        for (int n = 1; n <= pictures; ++n) {
            QImage picture(48, 30, QImage::Format_RGB888);
            // Greys 60, 120 and 180 stay far enough apart after JPEG compression for ShownGrey's
            // tolerance of 8 to tell the pictures apart.
            picture.fill(QColor(n * 60, n * 60, n * 60));
            QVERIFY(picture.save(folder + QStringLiteral("/%1.jpg").arg(n), "JPG"));
        }
    }

    // Returns -1 when the file or key is missing, which no valid counter uses.
    int StoredCurrent(const QString& language) const
    {
        return ProfileReadInt(TipsFolder(language) + QStringLiteral("/TipSet.dat"), "Setting", "CURRENT", -1);
    }

    static int ShownGrey(const CDlgTips& tips)
    {
        // Samples a single pixel of the picture being shown. With the plain-grey pictures from
        // MakeTips, this tells which tip is displayed.
        return qGray(tips.PictureFrame()->Picture().View().pixel(10, 10));
    }

private slots:
    void init()
    {
        folder_ = std::make_unique<TempAppFolder>(true);
        theLanguage.LoadLanguages();
        theLanguage.SetLanguage(QStringLiteral("English"));
        ResetSettings();
    }

    void cleanup() { folder_.reset(); }

    // Reads the shipped tips rather than ones made by MakeTips. Each of the five languages must
    // start at tip 1, and have a picture 480 pixels wide for every number up to MAX and none after
    // it.
    void shippedTipsAreCompleteInEveryLanguage()
    {
        const QStringList languages = theLanguage.DisplayNames();
        QCOMPARE(languages.size(), 5);
        for (const QString& language : languages) {
            const QString set = TipsFolder(language) + QStringLiteral("/TipSet.dat");
            const int max = ProfileReadInt(set, "Setting", "MAX", -1);
            QVERIFY2(max > 1, qPrintable(language));
            QCOMPARE(ProfileReadInt(set, "Setting", "CURRENT", -1), 1);
            for (int n = 1; n <= max; ++n) {
                Image24 picture;
                QVERIFY(LoadImage(TipsFolder(language) + QStringLiteral("/%1.jpg").arg(n), ImageType::Jpeg, picture));
                QCOMPARE(picture.Width(), 480);
            }
            QVERIFY(!QFileInfo::exists(TipsFolder(language) + QStringLiteral("/%1.jpg").arg(max + 1)));
        }
    }

    void stepsWrapAndTheNextTipIsWrittenBack()
    {
        struct Case {
            int current;
            int steps;  // +1 Next, -1 Previous, repeated
            int shown;
            int written;
        };
        // Traces with MAX 3: from 3, one Next wraps to 1 and 2 is stored. From 1, one Previous
        // wraps to 3 and 1 is stored. From 2, three Next steps go 3, 1, 2 and 3 is stored. So the
        // stored value is always the tip after the one last shown.
        const Case cases[] = {{3, +1, 1, 2}, {1, -1, 3, 1}, {2, 0, 2, 3}, {3, 0, 3, 1}, {1, +1, 2, 3},
                              {2, +3, 2, 3}, {2, -3, 2, 3}};
        for (const Case& c : cases) {
            MakeTips(QStringLiteral("English"), 3, c.current);
            {
                CDlgTips tips;
                QCOMPARE(tips.Current(), c.current);
                for (int i = 0; i < std::abs(c.steps); ++i) {
                    (c.steps > 0 ? tips.NextButton() : tips.PreviousButton())->click();
                }
                QCOMPARE(tips.Current(), c.shown);
                QVERIFY(std::abs(ShownGrey(tips) - c.shown * 60) < 8);
            }
            // Read after the dialog's scope ends. By then the counter has been written back
            // without Run ever being called.
            QCOMPARE(StoredCurrent(QStringLiteral("English")), c.written);
        }
    }

    void closesAtOnceWithoutTipsOrWithABadCounter()
    {
        struct Case {
            int max;
            int current;
        };
        // Covers a counter of zero, one beyond MAX, MAX zero, and both negative. In each case the
        // dialog refuses silently and leaves the stored counter as it was.
        for (const Case c : {Case{3, 0}, Case{3, 4}, Case{0, 1}, Case{-1, -1}}) {
            MakeTips(QStringLiteral("English"), c.max, c.current);
            MessageRecorder boxes;
            {
                CDlgTips tips;
                QCOMPARE(tips.Run(), int(QDialog::Rejected));
            }
            QVERIFY(boxes.Texts().isEmpty());
            QCOMPARE(StoredCurrent(QStringLiteral("English")), c.current);
        }
        // No tips anywhere.
        QDir(folder_->File(QStringLiteral("Tips"))).removeRecursively();
        CDlgTips none;
        QVERIFY(none.TipsFile().isEmpty());
        QCOMPARE(none.Run(), int(QDialog::Rejected));
    }

    void missingPictureIsNamed()
    {
        // MAX is 3 but only pictures 1 and 2 exist, and CURRENT points at the missing third.
        MakeTips(QStringLiteral("English"), 3, 3, 2);
        MessageRecorder boxes;
        CDlgTips tips;
        QCOMPARE(tips.Run(), int(QDialog::Rejected));
        // The message text is compared exactly and includes the full path of the missing picture.
        QCOMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("File losted: ") + TipsFolder(QStringLiteral("English")) + "/3.jpg"});
        // The message box is owned by the tips dialog rather than shown without a parent.
        QCOMPARE(boxes.Requests().front().owner, &tips);
    }

    void languageWithoutTipsUsesEnglishAndTheBoxSetsShowTip()
    {
        theLanguage.SetLanguage(QStringLiteral("Deutsch"));
        // Only the German tips are removed, so the dialog must find the English set.
        QDir(TipsFolder(QStringLiteral("Deutsch"))).removeRecursively();
        MakeTips(QStringLiteral("English"), 3, 2);
        CDlgTips tips;
        QCOMPARE(tips.TipsFile(), TipsFolder(QStringLiteral("English")) + QStringLiteral("/TipSet.dat"));
        QCOMPARE(tips.windowTitle(), Text("IDS_TIPDLG_TITLE"));
        // ShowTip starts unchecked after ResetSettings in init, and each click writes the box's
        // state straight to AppSettings.
        QVERIFY(!tips.ShowOnStart()->isChecked());
        tips.ShowOnStart()->click();
        QVERIFY(AppSettings.ShowTip);
        tips.ShowOnStart()->click();
        QVERIFY(!AppSettings.ShowTip);
    }

    void tipsOpenAtStartWhenAsked()
    {
        theLanguage.SetLanguage(QStringLiteral("Deutsch"));
        AppSettings.ShowTip = true;
        bool shown = false;
        // Registered before the frame exists, because the frame opens the tips modally while
        // starting.
        OnModal<CDlgTips>([&shown](CDlgTips* tips) {
            shown = tips->Current() == 1 && !tips->PictureFrame()->Picture().IsNull();
            tips->NextButton()->click();
            SaveScreenshot(tips, QStringLiteral("tips-german"));
            tips->accept();
        });
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitFor([&shown] { return shown; }, 3000));
        QTest::qWait(20);
        // The dialog opened at tip 1 and was moved to tip 2, so 3 is stored. The short wait lets
        // the dialog close and write before the file is read.
        QCOMPARE(StoredCurrent(QStringLiteral("Deutsch")), 3);
    }

    void backdropCoversTheScreenBehindTheFrame()
    {
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();
        CBlankDlg* backdrop = frame.Backdrop();
        QVERIFY(!backdrop->isVisible());
        QVERIFY(!frame.Commands().IsChecked(cmd::kBackdrop));
        RaiseCounter raises;
        // Counts z-order changes of the frame, which show up when the backdrop raises the frame
        // above itself.
        frame.installEventFilter(&raises);

        frame.Commands().Execute(cmd::kBackdrop);
        QVERIFY(backdrop->isVisible());
        QVERIFY(frame.Commands().IsChecked(cmd::kBackdrop));
        QCOMPARE(backdrop->geometry(), frame.screen()->geometry());
        QCOMPARE(backdrop->Colour(), QColor(255, 0, 0));
        // Showing the backdrop must also raise the frame, or the backdrop would cover it.
        QVERIFY(raises.raised > 0);
        QVERIFY(backdrop->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(backdrop->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(backdrop->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!backdrop->isActiveWindow());

        // A click on the backdrop brings the frame back on top and takes no focus.
        const int before = raises.raised;
        QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(raises.raised > before);
        QVERIFY(!backdrop->isActiveWindow());

        // A new colour recolours the shown backdrop at once.
        frame.BackdropColourButton()->ChooseColour(QColor(0, 90, 40));
        QCOMPARE(backdrop->Colour(), QColor(0, 90, 40));
        // grab() draws the widget off screen, so the colour is checked without depending on the
        // window system. The wait afterwards is only for the screenshot of the whole screen.
        QCOMPARE(backdrop->grab().toImage().pixelColor(20, 20), QColor(0, 90, 40));
        QVERIFY(QTest::qWaitForWindowExposed(backdrop));
        QTest::qWait(100);
        SaveScreenScreenshot(QStringLiteral("backdrop"));

        frame.Commands().Execute(cmd::kBackdrop);
        QVERIFY(!backdrop->isVisible());
        QVERIFY(!frame.Commands().IsChecked(cmd::kBackdrop));
        // Hidden, a colour choice is only kept for the next showing.
        frame.BackdropColourButton()->ChooseColour(QColor(10, 20, 30));
        QCOMPARE(backdrop->Colour(), QColor(0, 90, 40));
        frame.Commands().Execute(cmd::kBackdrop);
        QCOMPARE(backdrop->Colour(), QColor(10, 20, 30));
    }

    void helpComesInEveryLanguageAndF1OpensIt()
    {
        const QString help = folder_->File(QStringLiteral("Help/"));
        const QStringList pages = QDir(help).entryList({QStringLiteral("*.html")}, QDir::Files);
        // The five English pages lie directly under Help/. Every other language must have the same
        // pages in its own subfolder.
        QCOMPARE(pages.size(), 5);
        for (const QString& language : theLanguage.DisplayNames()) {
            if (language != QLatin1String("English")) {
                for (const QString& page : pages) {
                    QVERIFY2(QFileInfo::exists(help + language + QLatin1Char('/') + page),
                             qPrintable(language + QLatin1Char('/') + page));
                }
            }
        }
        QCOMPARE(HelpPageUrl(1005), QUrl::fromLocalFile(help + QStringLiteral("1005.html")));
        theLanguage.SetLanguage(QStringLiteral("Deutsch"));
        QCOMPARE(HelpPageUrl(1003), QUrl::fromLocalFile(help + QStringLiteral("Deutsch/1003.html")));
        // An unknown context id falls back to the index page of the current language.
        QCOMPARE(HelpPageUrl(4242), QUrl::fromLocalFile(help + QStringLiteral("Deutsch/index.html")));

        // F1 in the window in front shows its page in the help window, without any browser.
        UrlCatcher catcher;
        // Catches any file URL passed to the desktop browser. The test expects none, because F1
        // should use the built-in help window.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
        CQelAboutDlg about;
        CDlgTips tips;
        CCfgPropertySheet sheet({});
        CConnectDlg connectDialog;
        CDlgTcpConnect tcpDialog;
        // Each dialog is hidden again after its check, so the next one can become the active
        // window and receive the F1.
        for (QDialog* dialog : std::initializer_list<QDialog*>{&about, &tips, &sheet, &connectDialog, &tcpDialog}) {
            dialog->show();
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTest::keyClick(dialog, Qt::Key_F1);
            QVERIFY(HelpWindow() && HelpWindow()->isVisible());
            QCOMPARE(HelpWindow()->Browser()->source(), HelpPageUrl(kMainHelpContext));
            HelpWindow()->close();
            dialog->hide();
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(catcher.urls.isEmpty());
        // Confirms the main help context resolves to page 1001 in the language set earlier in this
        // test.
        QVERIFY(HelpPageUrl(kMainHelpContext).path().endsWith(QStringLiteral("/Help/Deutsch/1001.html")));
    }

    void helpWindowWorksBesideAModalDialog()
    {
        theLanguage.SetLanguage(QStringLiteral("Français"));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
        QStringList seen;
        // Runs inside exec() of the connect dialog below, to show that the help window works while
        // a modal dialog is open.
        OnModal<CConnectDlg>([&](CConnectDlg* dialog) {
            // Rejects the dialog when the lambda returns early from a failed QVERIFY as well, so
            // exec() returns and the test cannot hang.
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTest::keyClick(dialog, Qt::Key_F1);
            CHelpWindow* help = HelpWindow();
            QTextBrowser* browser = help->Browser();
            QVERIFY(QTest::qWaitForWindowExposed(help));
            seen << browser->source().path() << help->windowTitle();
            // A link to another page, clicked where it stands on the page.
            QTextCursor link;
            // Searches the page's text fragments for the anchor pointing to 1003.html. Position
            // plus one puts the cursor inside the link rather than on its left edge.
            for (QTextBlock block = browser->document()->begin(); block.isValid() && link.isNull();
                 block = block.next()) {
                for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                    if (fragment.fragment().charFormat().anchorHref() == QLatin1String("1003.html")) {
                        link = QTextCursor(browser->document());
                        link.setPosition(fragment.fragment().position() + 1);
                        break;
                    }
                }
            }
            QVERIFY(!link.isNull());
            browser->setTextCursor(link);
            browser->ensureCursorVisible();
            // ensureCursorVisible scrolled the link into view, so the centre of the cursor
            // rectangle is a point on the visible link.
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(link).center());
            seen << browser->source().path();
            QTest::mouseClick(help->BackButton(), Qt::LeftButton);
            seen << browser->source().path();
            QTest::mouseClick(help->ForwardButton(), Qt::LeftButton);
            seen << browser->source().path();
            // The browser button hands the current page, 1003.html, to the desktop. The catcher
            // receives it, and the final comparison expects exactly that one URL.
            QTest::mouseClick(help->BrowserButton(), Qt::LeftButton);
            help->close();
        });
        CConnectDlg dialog;
        dialog.exec();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        const QString pages = folder_->File(QStringLiteral("Help/Français/"));
        // The expected order is the start page, the window title, the followed link, Back to 1001,
        // then Forward to 1003 again.
        QCOMPARE(seen, (QStringList{pages + "1001.html", "Aide d'Orvanta - Utiliser Orvanta", pages + "1003.html",
                                    pages + "1001.html", pages + "1003.html"}));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(pages + "1003.html")});
    }

    void keyTipsShowOnAltAndChooseTheirElement()
    {
        CMainFrame frame;
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        RibbonBar* ribbon = frame.Ribbon();
        // A press and release of Alt alone, which is the gesture that shows the key tips.
        const auto alt = [&frame] {
            QTest::keyPress(frame.View(), Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(frame.View(), Qt::Key_Alt);
        };
        alt();
        QVERIFY(ribbon->KeyTipsShown());
        QAbstractButton* viewTab = nullptr;
        for (QToolButton* button : ribbon->findChildren<QToolButton*>(QStringLiteral("RibbonTab"))) {
            if (button->text() == Text("IDS_RIBBON_VIEW")) {
                viewTab = button;
            }
        }
        QVERIFY(viewTab);
        QCOMPARE(ribbon->KeyTipOf(viewTab), QStringLiteral("V"));
        QCOMPARE(ribbon->findChildren<QLabel*>(QStringLiteral("RibbonKeyTip")).size() >= 4, true);
        SaveScreenshot(&frame, QStringLiteral("key-tips"));
        QTest::keyClick(frame.View(), Qt::Key_V);
        QVERIFY(!ribbon->KeyTipsShown());
        // V chooses the View tab, which is category 1, and hides the tips.
        QCOMPARE(ribbon->CurrentCategory(), 1);

        // Escape hides them; Alt with another key (a device key) shows none.
        alt();
        QVERIFY(ribbon->KeyTipsShown());
        QTest::keyClick(frame.View(), Qt::Key_Escape);
        QVERIFY(!ribbon->KeyTipsShown());
        QCOMPARE(ribbon->CurrentCategory(), 1);
        // Alt held with another key pressed, as a device key would be, must not count as the lone
        // Alt gesture.
        QTest::keyPress(frame.View(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(frame.View(), Qt::Key_5, Qt::AltModifier);
        QTest::keyRelease(frame.View(), Qt::Key_Alt);
        QVERIFY(!ribbon->KeyTipsShown());
    }

    void aboutBoxNamesTheProgramItsLibrariesAndTheWebSite()
    {
        CQelAboutDlg about;
        QCOMPARE(about.windowTitle(), Text("IDS_ABOUTDLG_TITLE"));
        QStringList texts;
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            texts << label->text();
        }
        // Each of the four fixed texts must appear as the whole text of some label.
        for (const char* key : {"IDS_ABOUTDLG_STATIC_TITLE", "IDS_ABOUTDLG_STATIC_COPYRIGHT",
                                "IDS_ABOUTDLG_STATIC_LICENCE", "IDS_ABOUTDLG_STATIC_AUTHOR"}) {
            QVERIFY2(texts.contains(Text(key)), key);
        }
        QVERIFY(Text("IDS_ABOUTDLG_STATIC_LICENCE").contains(QLatin1String(kProgramLicence)));
        // Every library of the list, among them those that make the program's licence GPL.
        const QString libraries = about.Libraries()->text();
        for (const LibraryInfo& library : UsedLibraries()) {
            // Names are compared HTML-escaped, because the libraries label holds rich text.
            QVERIFY2(libraries.contains(library.name.toHtmlEscaped()), qPrintable(library.name));
        }
        for (const char* name : {"Qt", "libjpeg-turbo", "libpng", "zlib", "libsodium", "FFmpeg", "x264", "libvpx",
                                 "D-Bus", "LGPL-3.0-only", "GPL-2.0-or-later"}) {
            QVERIFY2(libraries.contains(QLatin1String(name)), name);
        }
        // The Qt version is the one reported by the running library.
        QVERIFY(libraries.contains(QString::fromLatin1(qVersion())));
        QVERIFY(about.Link()->text().contains(kMakerWebSite));
        QCOMPARE(about.Link()->cursor().shape(), Qt::PointingHandCursor);
        about.show();
        SaveScreenshot(&about, QStringLiteral("about"));
    }

    void aboutBoxClosesOnEnterAfterALinkWasFollowed()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
        CQelAboutDlg about;
        about.show();
        about.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        // The link is the label's whole text, from its left edge.
        QLabel* link = about.Link();
        // The link starts at the label's left edge, so a point 6 pixels into the contents
        // rectangle, at mid height, lands on it.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->contentsRect().left() + 6, link->height() / 2));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(kMakerWebSite)});
        // Enter after the link was followed must accept the dialog rather than open the link
        // again, so the catcher still holds only one URL.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(about.result(), int(QDialog::Accepted));
        QVERIFY(!about.isVisible());
        QCOMPARE(catcher.urls.size(), 1);
    }
};

// Creates the application and runs the private slots in order, with init and cleanup around each
// test.
QTEST_MAIN(AuxDialogsTest)
#include "aux_dialogs_test.moc"
