#pragma once
// A small ribbon built from Qt widgets: a tab row (application button, quick-access buttons, tabs,
// menus on the right), categories of panels, and the panel elements (ribbon_buttons.h), laid out
// to fit the window's width (ribbon_panel.h). Every element is bound to a QAction of the command
// table, which keeps its enabled and checked state.

#include "frame/ribbon_buttons.h"
#include "frame/ribbon_main_panel.h"
#include "frame/ribbon_panel.h"
#include "frame/visual_style.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QMenu;
class QStackedWidget;

class RibbonBar : public QWidget {
    Q_OBJECT
public:
    explicit RibbonBar(QWidget* parent);
    RibbonMainPanel* MainPanel() const { return mainPanel_; }
    void SetApplicationTip(const QString& tip);
    RibbonCategory* AddCategory(const QString& label);
    // Buttons of the tab row: quick access on the left of the tabs, menus and buttons on their
    // right. Those that do not fit beside the tabs move, from the right end of the row, into the
    // menu of an overflow button with this tooltip.
    void AddQuickAccess(QAction* action, const QIcon& icon);
    QToolButton* AddTabRowMenu(const QString& label, const QString& tip, const QIcon& icon, QMenu* menu);
    QToolButton* AddTabRowButton(QAction* action, const QIcon& icon);
    void SetTabRowOverflowTip(const QString& tip);
    QToolButton* TabRowOverflow() const { return overflow_; }
    void SetColours(const RibbonColours& colours);
    static const RibbonColours& Colours();
    int CurrentCategory() const;
    void SetCurrentCategory(int index);
    // Key tips: Alt pressed and released alone shows a letter on the application button, each tab
    // and the tab-row buttons; typing a letter clicks its element, any other key or a click hides
    // them.
    bool KeyTipsShown() const { return !keyTips_.empty(); }
    QString KeyTipOf(const QAbstractButton* button) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitTabRow();
    void ShowKeyTips();
    void HideKeyTips();
    // True when the key was taken by the key tips.
    bool KeyTipKey(int key);

    struct TabRowItem {
        QToolButton* button;
        QAction* entry;  // what the overflow menu shows in its place
    };
    struct KeyTip {
        QAbstractButton* button;
        QChar letter;
        QWidget* badge;
    };
    std::vector<KeyTip> keyTips_;
    bool altAlone_ = false;
    QWidget* tabRow_;
    std::vector<TabRowItem> quickAccessItems_;
    std::vector<TabRowItem> rightItems_;
    QToolButton* overflow_;
    QHBoxLayout* tabs_;
    QHBoxLayout* quickAccess_;
    QHBoxLayout* right_;
    QButtonGroup* tabGroup_;
    QStackedWidget* categories_;
    QToolButton* applicationButton_;
    RibbonMainPanel* mainPanel_;
};
