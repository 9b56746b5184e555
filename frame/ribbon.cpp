/*
 * Builds the ribbon bar: a tab row above a stack of categories, with the colours in force applied
 * through style sheets and the bar's own painting. Tabs are checkable buttons in a button group
 * whose ids match the stack's indexes, so a clicked tab shows its category. Quick-access and
 * right-hand tab-row buttons are listed in order, and each resize hides those that do not fit,
 * from the right end of the row, and puts their actions into the overflow button's menu. An
 * application-wide event filter watches Alt and the keys that follow it to show key tips, take a
 * typed letter and hide the tips again.
 */
#include "frame/ribbon.h"

#include "frame/ribbon_icons.h"
#include "frame/ribbon_paint.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A tab-row button with a label and a small margin: the row is narrow beside small skins.
class TabRowTextButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    // Width is the label's advance plus 14 pixels, not the style's usual size, so the overflow "»"
    // button and the tabs stay narrow.
    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(text()) + 14, QToolButton::sizeHint().height()};
    }
};

}  // namespace

// The order matters: the application button and the main panel must exist before SetColours at the
// end, which sets the button's icon and the panel's style sheet.
RibbonBar::RibbonBar(QWidget* parent) : QWidget(parent), tabGroup_(new QButtonGroup(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 2);
    column->setSpacing(0);

    tabRow_ = new QWidget(this);
    tabRow_->setObjectName(QStringLiteral("RibbonTabRow"));
    // From left to right: application button, quick access, a 4-pixel gap, tabs, a stretch that
    // pushes the right-hand buttons and the overflow button to the row's end.
    auto* row = new QHBoxLayout(tabRow_);
    row->setContentsMargins(2, 2, 2, 0);
    row->setSpacing(1);
    applicationButton_ = new QToolButton(tabRow_);
    applicationButton_->setObjectName(QStringLiteral("RibbonApplicationButton"));
    applicationButton_->setFixedSize(30, 26);
    applicationButton_->setIconSize({22, 22});
    applicationButton_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(applicationButton_);
    quickAccess_ = new QHBoxLayout;
    quickAccess_->setSpacing(0);
    row->addLayout(quickAccess_);
    row->addSpacing(4);
    tabs_ = new QHBoxLayout;
    tabs_->setSpacing(1);
    row->addLayout(tabs_);
    row->addStretch(1);
    right_ = new QHBoxLayout;
    right_->setSpacing(0);
    row->addLayout(right_);
    // Starts hidden; FitTabRow shows it only while some tab-row button is moved into its menu.
    overflow_ = new TabRowTextButton(tabRow_);
    overflow_->setObjectName(QStringLiteral("RibbonTabRowOverflow"));
    overflow_->setText(QStringLiteral("\u00bb"));
    overflow_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    overflow_->setAutoRaise(true);
    overflow_->setFocusPolicy(Qt::NoFocus);
    AttachMenu(overflow_, new QMenu(overflow_));
    overflow_->setPopupMode(QToolButton::InstantPopup);
    overflow_->hide();
    row->addWidget(overflow_);
    column->addWidget(tabRow_);

    categories_ = new QStackedWidget(this);
    categories_->setObjectName(QStringLiteral("RibbonCategories"));
    column->addWidget(categories_);
    // idClicked carries the tab's id, which AddCategory sets to the category's index in the stack.
    connect(tabGroup_, &QButtonGroup::idClicked, categories_, &QStackedWidget::setCurrentIndex);

    mainPanel_ = new RibbonMainPanel(this);
    // The panel opens just below the application button, at its bottom-left corner in screen
    // coordinates.
    connect(applicationButton_, &QToolButton::clicked, this, [this] {
        mainPanel_->Popup(applicationButton_->mapToGlobal(QPoint(0, applicationButton_->height())));
    });
    // Applies the colours already in force, so a bar built after a change of skin starts with
    // them.
    SetColours(RibbonColoursInForce());
    // Key presses go to the focused widget; the bar watches them on their way.
    qApp->installEventFilter(this);
}

int RibbonBar::CurrentCategory() const
{
    return categories_->currentIndex();
}

void RibbonBar::SetCurrentCategory(int index)
{
    // An unknown index changes nothing. The stack is set here as well because setChecked does not
    // emit idClicked.
    if (QAbstractButton* tab = tabGroup_->button(index)) {
        tab->setChecked(true);
        categories_->setCurrentIndex(index);
    }
}

void RibbonBar::SetApplicationTip(const QString& tip)
{
    applicationButton_->setToolTip(tip);
}

RibbonCategory* RibbonBar::AddCategory(const QString& label)
{
    auto* tab = new TabRowTextButton(tabRow_);
    tab->setObjectName(QStringLiteral("RibbonTab"));
    tab->setText(label);
    tab->setCheckable(true);
    tab->setFocusPolicy(Qt::NoFocus);
    tab->setFixedHeight(24);
    // The count before adding becomes both the tab's id and the category's index in the stack, so
    // the two stay paired. For example, the third category added gets index 2.
    const int index = categories_->count();
    tabGroup_->addButton(tab, index);
    tabs_->addWidget(tab);
    auto* category = new RibbonCategory(categories_);
    categories_->addWidget(category);
    // The first tab starts checked, to match the stack, which shows its first page.
    if (index == 0) {
        tab->setChecked(true);
    }
    return category;
}

void RibbonBar::AddQuickAccess(QAction* action, const QIcon& icon)
{
    auto* button = new RibbonButton(action, icon, RibbonSize::IconOnly, tabRow_);
    button->setObjectName(QStringLiteral("RibbonQuickAccess"));
    quickAccess_->addWidget(button);
    // The action itself is what the overflow menu shows when this button is hidden.
    quickAccessItems_.push_back({button, action});
}

void RibbonBar::SetTabRowOverflowTip(const QString& tip)
{
    overflow_->setToolTip(tip);
}

QToolButton* RibbonBar::AddTabRowMenu(const QString& label, const QString& tip, const QIcon& icon,
                                      QMenu* menu)
{
    auto* button = new QToolButton(tabRow_);
    button->setObjectName(QStringLiteral("RibbonTabRowMenu"));
    button->setText(label);
    button->setToolTip(tip);
    button->setIcon(icon);
    button->setIconSize({16, 16});
    // The tab row is narrow beside small skins: the menu shows its picture, its label as tooltip.
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    AttachMenu(button, menu);
    button->setPopupMode(QToolButton::InstantPopup);
    right_->addWidget(button);
    // The menu's own action stands in the overflow menu as a submenu, so its title and icon give
    // that entry a label and a picture.
    menu->setTitle(label);
    menu->setIcon(icon);
    rightItems_.push_back({button, menu->menuAction()});
    return button;
}

QToolButton* RibbonBar::AddTabRowButton(QAction* action, const QIcon& icon)
{
    auto* button = new RibbonButton(action, icon, RibbonSize::IconOnly, tabRow_);
    button->setObjectName(QStringLiteral("RibbonTabRowButton"));
    right_->addWidget(button);
    rightItems_.push_back({button, action});
    return button;
}

// The colours are shared state read by the paint code, not a copy held by this bar.
const RibbonColours& RibbonBar::Colours()
{
    return RibbonColoursInForce();
}

void RibbonBar::SetColours(const RibbonColours& c)
{
    // Stored first, because the paint code of the bar and its children reads the colours in force
    // rather than these arguments.
    SetRibbonColoursInForce(c);
    applicationButton_->setIcon(OrbIcon(c.appButton, 22));
    const QString disabled = Css(c.disabledText);
    // QString::arg with several arguments fills the lowest-numbered placeholders. The first call's
    // nine arguments fill %1 to %9, and the second call then fills %10 and %11 with the tab body
    // colour and the caption text.
    setStyleSheet(
        QStringLiteral(
            "QToolButton { color: %1; border: 1px solid transparent; border-radius: 3px; padding: 1px 2px; "
            "background: transparent; }"
            "QToolButton:hover { border-color: %2; background: %3; }"
            "QToolButton:pressed, QToolButton:checked, QToolButton:open { border-color: %2; background: %4; }"
            "QToolButton:disabled { color: %5; }"
            "QToolButton[popupMode=\"1\"] { padding-right: 13px; }"
            "QToolButton[popupMode=\"2\"] { padding-right: 9px; }"
            "QToolButton::menu-button { width: 12px; border-left: 1px solid transparent; }"
            "QToolButton::menu-button:hover { border-left-color: %2; }"
            "QCheckBox { color: %1; spacing: 4px; padding-left: 2px; }"
            "QCheckBox:disabled { color: %5; }"
            "#RibbonTab, #RibbonTabRowMenu, #RibbonTabRowButton, #RibbonQuickAccess, #RibbonTabRowOverflow "
            "{ color: %6; padding: 1px 4px; }"
            "#RibbonTabRowOverflow::menu-indicator { image: none; width: 0px; }"
            "#RibbonTabRowButton, #RibbonQuickAccess { padding: 1px 1px; }"
            "#RibbonTab:hover { background: transparent; border-color: %7; }"
            "#RibbonTab:checked { color: %8; background: %9; border-color: %7; border-bottom-color: %10;"
            "  border-bottom-left-radius: 0; border-bottom-right-radius: 0; }"
            "#RibbonApplicationButton { border: none; }"
            "#RibbonTabRowMenu:hover, #RibbonTabRowButton:hover, #RibbonQuickAccess:hover, "
            "#RibbonTabRowOverflow:hover { color: %1; }"
            "#RibbonPanelCaption { color: %11; }"
            "#RibbonGroupButton { padding-bottom: 9px; }")
            .arg(Css(c.buttonText), Css(c.hoverBorder), CssGradient(c.hoverTop, c.hoverBottom),
                 CssGradient(c.pressedTop, c.pressedBottom), disabled, Css(c.tabText), Css(c.border),
                 Css(c.activeTabText), Css(c.bodyTop))
            .arg(Css(c.bodyTop), Css(c.captionText)));
    // As above: nine arguments fill %1 to %9, and the following single arg fills %10 with the
    // disabled text colour.
    mainPanel_->setStyleSheet(QStringLiteral("RibbonMainPanel { background: %1; border: 1px solid %2; }"
                                             "#MainPanelCommands { background: %3; border: 1px solid %2; }"
                                             "#MainPanelPages { background: %4; border: 1px solid %2; }"
                                             "#MainPanelHeader { padding: 4px; background: %5; color: %6; }"
                                             "QToolButton { border: 1px solid transparent; border-radius: "
                                             "3px; padding: 2px 6px; text-align: left; }"
                                             "QToolButton:hover { border-color: %7; background: %8; }"
                                             "QToolButton:disabled { color: %10; }"
                                             "#MainPanelBottom { color: %9; }")
                                  .arg(CssGradient(c.tabRowTop, c.tabRowBottom), Css(c.border), Css(c.panelTop),
                                       Css(c.bodyTop.lighter(104)), CssGradient(c.captionTop, c.captionBottom),
                                       Css(c.captionText), Css(c.hoverBorder),
                                       CssGradient(c.hoverTop, c.hoverBottom), Css(c.tabText))
                                  .arg(Css(c.disabledText)));
    // Children that paint themselves take the new colours only when repainted.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->update();
    }
    update();
}

void RibbonBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The tab row's room depends on the new width, so the overflow is worked out again on each
    // resize.
    FitTabRow();
}

void RibbonBar::FitTabRow()
{
    // The tabs always show; the buttons beside them give way from the right end of the row.
    std::vector<TabRowItem> items = quickAccessItems_;
    // Quick-access items come first and right-hand items last, so hiding from the end of this list
    // removes right-hand buttons, from the row's right end, before any quick-access button.
    items.insert(items.end(), rightItems_.begin(), rightItems_.end());
    QLayout* row = tabRow_->layout();
    size_t shown = items.size();
    // Shows the first `shown` items and the overflow button if any is hidden, then measures the
    // row's minimum width. The overflow button's own width is part of what is measured.
    const auto rowWidth = [&] {
        for (size_t i = 0; i < items.size(); ++i) {
            items[i].button->setVisible(i < shown);
        }
        overflow_->setVisible(shown < items.size());
        row->invalidate();
        return row->minimumSize().width();
    };
    // Gives up one item at a time until the row fits. If even none fits, shown ends at 0 and
    // everything goes into the menu. The last call made by the loop leaves the buttons' visibility
    // matching the final count. For example, with 5 items of which 3 fit, items 3 and 4 go into
    // the menu.
    while (rowWidth() > width() && shown > 0) {
        --shown;
    }
    // The menu is rebuilt on each fit, so it lists exactly the hidden items, in row order.
    QMenu* more = overflow_->menu();
    more->clear();
    for (size_t i = shown; i < items.size(); ++i) {
        more->addAction(items[i].entry);
    }
}

void RibbonBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const RibbonColours& c = RibbonColoursInForce();
    const QRect tabs = tabRow_->geometry();
    // The tab-row gradient runs down to the tab row's bottom edge. The body gradient fills the
    // rest, with a border line at its top and at the bar's last pixel row.
    FillGradient(p, QRectF(0, 0, width(), tabs.bottom() + 1), c.tabRowTop, c.tabRowBottom);
    const QRectF body(0, tabs.bottom() + 1, width(), height() - tabs.bottom() - 1);
    FillGradient(p, body, c.bodyTop, c.bodyBottom);
    p.setPen(c.border);
    p.drawLine(QPointF(0, body.top()), QPointF(width(), body.top()));
    p.drawLine(QPointF(0, height() - 1), QPointF(width(), height() - 1));
}

void RibbonBar::ShowKeyTips()
{
    // The application button and help have their fixed letters; tabs and the other tab-row
    // buttons take the first letter of their label that is still free.
    std::vector<std::pair<QAbstractButton*, QChar>> elements = {{applicationButton_, u'M'}};
    // Every button named as a tab-row button gets the same fixed letter.
    for (QToolButton* button : tabRow_->findChildren<QToolButton*>(QStringLiteral("RibbonTabRowButton"))) {
        elements.emplace_back(button, u'A');
    }
    // The fixed letters are taken in advance, so no tab or menu can be given them.
    QString used = QStringLiteral("MA");
    // Takes the label's first letter or digit that is not yet taken, then the first free digit
    // from 1 to 9, and otherwise a null character, which shows no badge. For example, tabs "Home"
    // and "Help" get H and E.
    const auto freeLetter = [&used](const QString& label) {
        for (QChar c : label.toUpper()) {
            if (c.isLetterOrNumber() && !used.contains(c)) {
                return c;
            }
        }
        for (QChar c : QStringLiteral("123456789")) {
            if (!used.contains(c)) {
                return c;
            }
        }
        return QChar();
    };
    // Tabs are lettered in the button group's order, before the tab-row menus, so a tab wins a
    // letter over a menu.
    std::vector<QAbstractButton*> others;
    for (QAbstractButton* tab : tabGroup_->buttons()) {
        others.push_back(tab);
    }
    for (QToolButton* button : tabRow_->findChildren<QToolButton*>(QStringLiteral("RibbonTabRowMenu"))) {
        others.push_back(button);
    }
    for (QAbstractButton* button : others) {
        // The & that marks a mnemonic in a label is removed, so it is never taken as a letter.
        const QChar letter = freeLetter(button->text().remove(QLatin1Char('&')));
        used += letter;
        elements.emplace_back(button, letter);
    }
    for (const auto& [button, letter] : elements) {
        // A hidden button, such as one moved into the overflow menu, has still used up its letter
        // but gets no badge and cannot be chosen.
        if (!button->isVisible() || letter.isNull()) {
            continue;
        }
        auto* badge = new QLabel(QString(letter), this);
        badge->setObjectName(QStringLiteral("RibbonKeyTip"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("QLabel { background: #fbf3c4; color: #202020; border: 1px solid #8a7a40;"
                                            " border-radius: 2px; font-weight: bold; padding: 0 3px; }"));
        badge->adjustSize();
        // The badge is centred on the middle of the button's bottom edge, in the bar's
        // coordinates.
        const QPoint foot = button->mapTo(this, QPoint(button->width() / 2, button->height()));
        badge->move(foot.x() - badge->width() / 2, foot.y() - badge->height() / 2);
        badge->show();
        badge->raise();
        keyTips_.push_back({button, letter, badge});
    }
}

void RibbonBar::HideKeyTips()
{
    // Badges are children of the bar and are deleted here. Clearing the list is what makes
    // KeyTipsShown false.
    for (const KeyTip& tip : keyTips_) {
        delete tip.badge;
    }
    keyTips_.clear();
}

QString RibbonBar::KeyTipOf(const QAbstractButton* button) const
{
    // Returns the letter shown for this button, or an empty string when tips are hidden or the
    // button has none.
    for (const KeyTip& tip : keyTips_) {
        if (tip.button == button) {
            return QString(tip.letter);
        }
    }
    return {};
}

bool RibbonBar::KeyTipKey(int key)
{
    QAbstractButton* chosen = nullptr;
    // Letters are compared in upper case. If several tips share a letter, as the fixed ones can,
    // the last one in the list is chosen.
    for (const KeyTip& tip : keyTips_) {
        if (QChar(key).toUpper() == tip.letter) {
            chosen = tip.button;
        }
    }
    // The tips close on any key, whether it matched or not.
    HideKeyTips();
    if (chosen) {
        chosen->click();
    }
    // Escape is taken as well, so that closing the tips does not also reach the focused widget.
    return chosen != nullptr || key == Qt::Key_Escape;
}

bool RibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the application, so this sees the events of every object, not only the bar's.
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // A key that an accelerator takes never arrives as a press: Alt held for Alt+5 is not Alt
        // pressed alone.
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt) {
            altAlone_ = false;
        }
    } else if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        // Only key events aimed at widgets in this bar's window, while the bar is visible, take
        // part in key tips.
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != window() || !isVisible()) {
            return QWidget::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyPress) {
            // Returning true here swallows the key, so a chosen letter does not also reach the
            // focused widget.
            if (KeyTipsShown() && !key->isAutoRepeat() && key->key() != Qt::Key_Alt) {
                return KeyTipKey(key->key());
            }
            // Alt counts as alone only when it is pressed without other modifiers. Any other key
            // press clears it, so Alt+F then releasing Alt shows no tips.
            altAlone_ = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
        } else if (key->key() == Qt::Key_Alt && altAlone_ && !key->isAutoRepeat()) {
            altAlone_ = false;
            if (KeyTipsShown()) {
                HideKeyTips();
            } else {
                ShowKeyTips();
            }
        }
    } else if (KeyTipsShown() && (type == QEvent::MouseButtonPress ||
                                  (type == QEvent::WindowDeactivate && watched == window()))) {
        // A mouse press anywhere in the application, or this window losing activation, closes the
        // tips without clicking anything.
        HideKeyTips();
    }
    return QWidget::eventFilter(watched, event);
}
