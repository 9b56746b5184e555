/*
 * Builds the application button's popup panel. It has a column of command buttons on the left, a
 * stack of sub-item pages on the right and a row of buttons at the bottom. Each AddItem call adds
 * a command button and, when the command has sub-items, a page of SubItemButtons. The command
 * button stores that page's index in its "page" property, and the panel watches it as an event
 * filter, so pointing at a command switches the stack to its page. Popup must be called to open
 * the panel. Clicking any command, sub-item or bottom button hides it.
 */
#include "frame/ribbon_main_panel.h"

#include "frame/ribbon_buttons.h"
#include "frame/ribbon_paint.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A sub-item of the main panel: a large icon, the label in bold and the description below.
class SubItemButton : public QAbstractButton {
public:
    SubItemButton(const QIcon& icon, const QString& label, const QString& description, QWidget* parent)
        : QAbstractButton(parent), description_(description)
    {
        setIcon(icon);
        setText(label);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The height fits the word-wrapped description in the 240-pixel text column (290 less the 50
    // taken by the icon and margin), below the 23-pixel title band, plus 4. It is never under 52:
    // a description measuring 30 pixels high gives 23 + 30 + 4 = 57.
    QSize sizeHint() const override
    {
        const QRect text =
            fontMetrics().boundingRect(QRect(0, 0, 290 - 50, 400), Qt::TextWordWrap, description_);
        return {290, std::max(52, 23 + text.height() + 4)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The highlight shows only while hovered and enabled. WA_Hover, set in the constructor,
        // makes the widget repaint as the mouse enters and leaves.
        if (underMouse() && isEnabled()) {
            PaintHighlight(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), true);
        }
        icon().paint(&p, QRect(6, 10, 32, 32), Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        const QColor title = isEnabled() ? palette().color(QPalette::Active, QPalette::WindowText)
                                         : palette().color(QPalette::Disabled, QPalette::WindowText);
        p.setPen(title);
        p.drawText(QRect(46, 5, width() - 50, 18), Qt::AlignLeft | Qt::AlignVCenter, text());
        p.setFont(font());
        // When enabled, the description is drawn in the title colour blended with the window
        // colour by 0.3. When disabled, it keeps the disabled text colour.
        p.setPen(isEnabled() ? Blend(title, palette().color(QPalette::Window), 0.3) : title);
        p.drawText(QRect(46, 23, width() - 50, height() - 25),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, description_);
    }

private:
    QString description_;
};

}  // namespace

RibbonMainPanel::RibbonMainPanel(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* left = new QFrame(this);
    left->setObjectName(QStringLiteral("MainPanelCommands"));
    items_ = new QVBoxLayout(left);
    items_->setContentsMargins(2, 2, 2, 2);
    items_->setSpacing(1);
    row->addWidget(left);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("MainPanelPages"));
    // Page 0 stays an empty widget. Commands without sub-items keep index 0, so pointing at them
    // clears the right side.
    pages_->addWidget(new QWidget(pages_));
    pages_->setMinimumWidth(290);
    row->addWidget(pages_, 1);
    outer->addLayout(row);
    bottom_ = new QHBoxLayout;
    bottom_->addStretch();
    outer->addLayout(bottom_);
}

void RibbonMainPanel::AddItem(QAction* action, const QIcon& icon, const QString& subLabel,
                              const std::vector<SubItem>& subItems)
{
    auto* button = new RibbonButton(action, icon, RibbonSize::Small, this);
    button->setIconSize({32, 32});
    button->setMinimumWidth(150);
    button->setMinimumHeight(40);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QToolButton::clicked, this, &QWidget::hide);
    items_->addWidget(button);
    int pageIndex = 0;
    if (!subItems.empty()) {
        auto* page = new QWidget(pages_);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->setSpacing(2);
        auto* header = new QLabel(subLabel, page);
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        header->setObjectName(QStringLiteral("MainPanelHeader"));
        layout->addWidget(header);
        for (const SubItem& item : subItems) {
            auto* sub = new SubItemButton(item.icon, item.action->text(), item.description, page);
            QAction* subAction = item.action;
            // The sub-item hides the panel first and then triggers its action.
            connect(sub, &QAbstractButton::clicked, this, [this, subAction] {
                hide();
                subAction->trigger();
            });
            sub->setEnabled(subAction->isEnabled());
            // The button follows its action's enabled state from now on. Because the button is the
            // connection's context, the link ends when the button is destroyed.
            connect(subAction, &QAction::changed, sub,
                    [sub, subAction] { sub->setEnabled(subAction->isEnabled()); });
            layout->addWidget(sub);
        }
        layout->addStretch();
        pageIndex = pages_->addWidget(page);
        // The empty page holds index 0, so every real page gets 1 or more, and 0 here means no
        // page yet. If no command has sub-items, Popup shows the empty page.
        if (firstPage_ == 0) {
            firstPage_ = pageIndex;
        }
    }
    // Pointing at a command shows its sub-items, or nothing.
    button->setProperty("page", pageIndex);
    button->installEventFilter(this);
}

bool RibbonMainPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only objects that carry a "page" property switch pages, and the event is always passed on.
    if (event->type() == QEvent::Enter && watched->property("page").isValid()) {
        pages_->setCurrentIndex(watched->property("page").toInt());
    }
    return QFrame::eventFilter(watched, event);
}

void RibbonMainPanel::AddSeparator()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    items_->addWidget(line);
}

void RibbonMainPanel::SetBottomButton(QAction* action, const QIcon& icon)
{
    auto* button = new RibbonButton(action, icon, RibbonSize::Small, this);
    button->setObjectName(QStringLiteral("MainPanelBottom"));
    connect(button, &QToolButton::clicked, this, &QWidget::hide);
    bottom_->addWidget(button);
}

void RibbonMainPanel::Popup(const QPoint& at)
{
    // The stretch that keeps the commands at the top is added on the first Popup only. Items added
    // after that would sit below it.
    if (!stretched_) {
        items_->addStretch();
        stretched_ = true;
    }
    // Each opening starts on the first command's page, whichever page the mouse showed last.
    pages_->setCurrentIndex(firstPage_);
    adjustSize();
    move(at);
    show();
}
