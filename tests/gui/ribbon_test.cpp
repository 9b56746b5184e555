// The ribbon at every width the window can take, in every language and look: no label cut, every
// command within reach (on a button, in a collapsed panel's drop-down or behind the quick-access
// overflow), and a layout that follows each resize in both directions.

#include "app/language.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "frame/ribbon.h"
#include "frame/ribbon_icons.h"
#include "support/frame_session.h"
#include "support/screenshot.h"
#include "support/temp_app_folder.h"
#include "view/orvanta_view.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace {

constexpr int kWidestWindow = 1200;

QString Describe(const QWidget* widget)
{
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text().isEmpty() ? button->toolTip() : button->text();
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        text = label->text();
    }
    return QStringLiteral("%1 \"%2\"").arg(widget->objectName(), text.simplified());
}

// The text the widget shows, if any (a tool button without an icon shows its text whatever its style).
QString LabelShown(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QToolButton*>(widget)) {
        return button->toolButtonStyle() != Qt::ToolButtonIconOnly || button->icon().isNull() ? button->text()
                                                                                               : QString();
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
        return box->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    return {};
}

// What the tab row's overflow menu shows in place of the button.
QAction* OverflowEntry(QToolButton* button)
{
    if (auto* ribbonButton = qobject_cast<RibbonButton*>(button)) {
        return ribbonButton->Action();
    }
    return button->menu() ? button->menu()->menuAction() : nullptr;
}

}  // namespace

class RibbonTest : public QObject {
    Q_OBJECT

    TempAppFolder folder_{true};
    std::unique_ptr<CMainFrame> frame_;

    RibbonBar* Ribbon() const { return frame_->Ribbon(); }

    void Open()
    {
        frame_ = ShowFreshFrame([] { AppSettings.HideSkin = true; });
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }

    // An outside resize: the window takes the width whatever its zoom (the view no longer asks
    // for the size of its skin).
    void ResizeWindow(int width)
    {
        frame_->View()->SetRelayoutHandler({});
        frame_->setFixedSize(width, frame_->height());
        QCoreApplication::processEvents();
        QCOMPARE(frame_->width(), width);
    }

    static void SetWidth(RibbonBar* ribbon, int width)
    {
        ribbon->setFixedSize(width, ribbon->sizeHint().height());
        QCoreApplication::processEvents();
    }

    std::vector<RibbonCategory*> Categories() const
    {
        std::vector<RibbonCategory*> categories;
        for (int i = 0; i < Ribbon()->findChild<QStackedWidget*>()->count(); ++i) {
            categories.push_back(qobject_cast<RibbonCategory*>(Ribbon()->findChild<QStackedWidget*>()->widget(i)));
        }
        return categories;
    }

    // Where the widget is shown in full: inside the ribbon, as large as its label needs, and with
    // a tooltip when it shows a bare icon. Empty when it is, else what is wrong.
    QString ShownInFull(const QWidget* widget) const
    {
        const QRect place(widget->mapTo(Ribbon(), QPoint(0, 0)), widget->size());
        if (!Ribbon()->rect().contains(place)) {
            return QStringLiteral("cut by the window's edge");
        }
        const QString label = LabelShown(widget);
        if (!label.isEmpty()) {
            const QSize text = widget->fontMetrics().size(Qt::TextShowMnemonic, label);
            if (widget->width() < widget->sizeHint().width() || widget->height() < text.height()) {
                return QStringLiteral("label cut: %1x%2 for %3 wide, %4 high")
                    .arg(widget->width())
                    .arg(widget->height())
                    .arg(widget->sizeHint().width())
                    .arg(text.height());
            }
        } else if (widget->toolTip().isEmpty()) {
            return QStringLiteral("an icon without a tooltip");
        }
        return {};
    }

    // Checks the ribbon as it shows now, on every tab, and returns the problems found.
    QStringList Problems()
    {
        QStringList problems;
        const auto check = [&](const QWidget* widget, const QString& fault) {
            if (!fault.isEmpty()) {
                problems << Describe(widget) + QStringLiteral(": ") + fault;
            }
        };
        // The tab row: what is not shown is in the overflow's menu.
        QToolButton* overflow = Ribbon()->TabRowOverflow();
        const bool overflowShown = overflow->isVisibleTo(Ribbon());
        if (overflowShown) {
            check(overflow, ShownInFull(overflow));
        }
        for (QToolButton* button : Ribbon()->findChild<QWidget*>(QStringLiteral("RibbonTabRow"))->findChildren<QToolButton*>()) {
            if (button == overflow) {
                continue;
            }
            if (button->isVisibleTo(Ribbon())) {
                check(button, ShownInFull(button));
            } else if (!overflowShown || !overflow->menu()->actions().contains(OverflowEntry(button))) {
                problems << Describe(button) + QStringLiteral(": neither shown nor in the overflow");
            }
        }
        const std::vector<RibbonCategory*> categories = Categories();
        for (size_t c = 0; c < categories.size(); ++c) {
            Ribbon()->SetCurrentCategory(static_cast<int>(c));
            QCoreApplication::processEvents();
            RibbonCategory* category = categories[c];
            int used = 3;
            for (RibbonPanel* panel : category->Panels()) {
                used += panel->width() + 3;
            }
            int right = 0;
            for (RibbonPanel* panel : category->Panels()) {
                // No panel gives up more room than it must.
                for (PanelSize larger : {PanelSize::Large, PanelSize::Small, PanelSize::Icons}) {
                    if (larger < panel->Size() && used - panel->width() + panel->WidthAt(larger) <= category->width()) {
                        problems << panel->Caption() + QStringLiteral(": has room to show more");
                    }
                }
                if (panel->x() < right) {
                    problems << panel->Caption() + QStringLiteral(": overlaps the panel before it");
                }
                right = panel->geometry().right();
                if (panel->Size() == PanelSize::Collapsed) {
                    check(panel->DropDownButton(), ShownInFull(panel->DropDownButton()));
                }
                for (QWidget* element : panel->findChildren<QWidget*>()) {
                    if (!qobject_cast<RibbonButton*>(element) && !qobject_cast<RibbonCheckBox*>(element) &&
                        element->objectName() != QStringLiteral("RibbonPanelCaption")) {
                        continue;
                    }
                    if (panel->Size() == PanelSize::Collapsed) {
                        if (element->window() != panel->DropDown()) {
                            problems << Describe(element) + QStringLiteral(": not in its panel's drop-down");
                        }
                    } else if (!element->isVisibleTo(Ribbon())) {
                        problems << Describe(element) + QStringLiteral(": hidden");
                    } else {
                        check(element, ShownInFull(element));
                    }
                }
            }
        }
        return problems;
    }

    void CheckWidths(const std::vector<int>& widths, const QString& where)
    {
        for (int width : widths) {
            ResizeWindow(width);
            if (QTest::currentTestFailed()) {
                return;
            }
            const QStringList problems = Problems();
            if (!problems.isEmpty()) {
                SaveScreenshot(Ribbon(), QStringLiteral("ribbon-fault"));
            }
            QVERIFY2(problems.isEmpty(),
                     qPrintable(QStringLiteral("%1 at %2 px: %3").arg(where).arg(width).arg(problems.join(QStringLiteral("; ")))));
        }
    }

private slots:
    void initTestCase() { theLanguage.LoadLanguages(); }
    void cleanup() { CloseFrame(frame_); }

    // From the narrowest window (the smallest zoom) to a wide one and back, in every language and
    // look: the fit is checked after each outside resize.
    void everyCommandStaysWithinReachAtEveryWidth()
    {
        Open();
        frame_->Commands().Execute(cmd::kZoom100);
        const int narrowest = frame_->width();
        QCOMPARE(narrowest, 330);
        std::vector<int> widths;
        for (int width = narrowest; width < kWidestWindow; width += 10) {
            widths.push_back(width);
        }
        widths.push_back(kWidestWindow);
        const std::vector<int> backwards(widths.rbegin(), widths.rend());
        for (const QString& language : theLanguage.DisplayNames()) {
            QVERIFY(theLanguage.SetLanguage(language));
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(frame_.get(), &change);
            // Layouts only: painting thousands of them would take the time.
            frame_->setUpdatesEnabled(false);
            for (int look = kFirstLook; look <= kLastLook; ++look) {
                frame_->Commands().Execute(look);
                // Every width up and down in one look; the others at every fourth, up or down.
                std::vector<int> sample;
                if (look == kDefaultLook) {
                    sample = widths;
                    sample.insert(sample.end(), backwards.begin(), backwards.end());
                } else {
                    for (size_t i = 0; i < widths.size(); i += 4) {
                        sample.push_back((look % 2 == 0 ? widths : backwards)[i]);
                    }
                }
                CheckWidths(sample, QStringLiteral("%1, look %2").arg(language).arg(look));
                if (QTest::currentTestFailed()) {
                    return;
                }
            }
            // At full width every panel shows its large buttons.
            ResizeWindow(kWidestWindow);
            for (int c = 0; c < static_cast<int>(Categories().size()); ++c) {
                Ribbon()->SetCurrentCategory(c);
                QCoreApplication::processEvents();
                for (RibbonPanel* panel : Categories()[static_cast<size_t>(c)]->Panels()) {
                    QVERIFY2(panel->Size() == PanelSize::Large, qPrintable(language + QLatin1Char(' ') + panel->Caption()));
                }
            }
            frame_->setUpdatesEnabled(true);
            frame_->Commands().Execute(kDefaultLook);
            ResizeWindow(narrowest);
            for (int c = 0; c < static_cast<int>(Categories().size()); ++c) {
                Ribbon()->SetCurrentCategory(c);
                QCoreApplication::processEvents();
                SaveScreenshot(Ribbon(), QStringLiteral("ribbon-%1-%2-tab%3").arg(narrowest).arg(language).arg(c));
            }
        }
    }

    // A ribbon of our own, narrower than any window: the last panel collapses into one button whose
    // drop-down holds its elements at full size; a command chosen there runs and closes it.
    void collapsedPanelOpensAsADropDown()
    {
        QWidget window;
        auto* ribbon = new RibbonBar(&window);
        RibbonCategory* category = ribbon->AddCategory(QStringLiteral("Tab"));
        RibbonPanel* first = category->AddPanel(QStringLiteral("First group"));
        RibbonPanel* last = category->AddPanel(QStringLiteral("A rather long group title"));
        std::vector<QAction*> actions;
        for (RibbonPanel* panel : {first, last}) {
            for (const QString& label : {QStringLiteral("Open the door"), QStringLiteral("Close the door")}) {
                actions.push_back(new QAction(label, &window));
                panel->AddButton(actions.back(), GlyphIcon(Glyph::Skin), RibbonSize::Large);
            }
        }
        QSignalSpy chosen(actions.back(), &QAction::triggered);
        window.resize(1000, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Room for the first panel's icons and the last one collapsed, after it was wider.
        SetWidth(ribbon, 800);
        QCOMPARE(last->Size(), PanelSize::Large);
        SetWidth(ribbon, 3 + first->WidthAt(PanelSize::Icons) + 3 + last->WidthAt(PanelSize::Collapsed) + 3);
        QCOMPARE(first->Size(), PanelSize::Icons);
        QCOMPARE(last->Size(), PanelSize::Collapsed);
        // The title shows whole on the collapsed panel's button.
        QCOMPARE(last->DropDownButton()->toolTip(), QStringLiteral("A rather long group title"));
        QVERIFY(last->DropDownButton()->width() >= last->DropDownButton()->sizeHint().width());
        QVERIFY(last->geometry().right() < ribbon->width());

        QTest::mouseClick(last->DropDownButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(last->DropDown()));
        QVERIFY(last->DropDownButton()->isChecked());
        SaveScreenScreenshot(QStringLiteral("ribbon-drop-down"));
        auto* close = last->DropDown()->findChildren<RibbonButton*>().back();
        QCOMPARE(close->Action(), actions.back());
        QVERIFY(close->ShowsLarge());
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QTRY_VERIFY(!last->DropDown()->isVisible());
        QVERIFY(!last->DropDownButton()->isChecked());
    }

    // The buttons beside the tabs that do not fit go behind the overflow button, from the right
    // end of the row, and come back when there is room.
    void tabRowOverflowTakesWhatDoesNotFit()
    {
        QWidget window;
        auto* ribbon = new RibbonBar(&window);
        ribbon->AddCategory(QStringLiteral("A tab with a long label"));
        ribbon->AddCategory(QStringLiteral("Another tab with a long label"));
        QAction connect(QStringLiteral("Connect"));
        QAction disconnect(QStringLiteral("Disconnect"));
        QAction help(QStringLiteral("Help"));
        QMenu styles;
        ribbon->AddQuickAccess(&connect, GlyphIcon(Glyph::Connect));
        ribbon->AddQuickAccess(&disconnect, GlyphIcon(Glyph::Disconnect));
        ribbon->AddTabRowMenu(QStringLiteral("Style"), QStringLiteral("Window style"), GlyphIcon(Glyph::Style), &styles);
        ribbon->AddTabRowButton(&help, GlyphIcon(Glyph::Help));
        const QList<QAction*> all{&connect, &disconnect, styles.menuAction(), &help};
        window.resize(1000, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* tabRow = ribbon->findChild<QWidget*>(QStringLiteral("RibbonTabRow"));
        QToolButton* overflow = ribbon->TabRowOverflow();
        const auto shown = [&] {
            QList<QAction*> actions;
            for (QToolButton* button : tabRow->findChildren<QToolButton*>()) {
                if (button->isVisibleTo(ribbon) && all.contains(OverflowEntry(button))) {
                    actions << OverflowEntry(button);
                }
            }
            return actions;
        };
        const auto hidden = [&] {
            return overflow->isVisibleTo(ribbon) ? overflow->menu()->actions() : QList<QAction*>();
        };
        SetWidth(ribbon, 900);
        QCOMPARE(shown(), all);
        QVERIFY(hidden().isEmpty());
        const int full = tabRow->minimumSizeHint().width();
        for (int width : {full - 1, full - 30, full - 60}) {
            SetWidth(ribbon, width);
            QCOMPARE(shown() + hidden(), all);
            QVERIFY(!hidden().isEmpty());
            QVERIFY(tabRow->minimumSizeHint().width() <= width);
        }
        SetWidth(ribbon, 80);
        QCOMPARE(hidden(), all);
        SetWidth(ribbon, full);
        QVERIFY(hidden().isEmpty());
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Tamro");
    QCoreApplication::setApplicationName("Orvanta");
    RibbonTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ribbon_test.moc"
