#include "frame/ribbon_panel.h"

#include "frame/ribbon_paint.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kContentHeight = 66;  // three rows of small elements, or one large element
constexpr int kRowHeight = kContentHeight / 3;
constexpr int kCaptionHeight = 17;
constexpr int kPanelHeight = kContentHeight + 6 + kCaptionHeight;
constexpr int kPanelSpacing = 3;
constexpr int kPanelPadding = 3;
constexpr int kCaptionPadding = 6;
constexpr int kDropDownBorder = 2;

// The panel's rounded box, with the band that carries its caption.
void PaintPanelBox(QWidget* widget, bool withCaption)
{
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    const RibbonColours& c = RibbonColoursInForce();
    const QRectF box = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, c.panelTop);
    g.setColorAt(1, c.panelBottom);
    p.setPen(c.panelBorder);
    p.setBrush(g);
    p.drawRoundedRect(box, 3, 3);
    if (withCaption) {
        p.setRenderHint(QPainter::Antialiasing, false);
        FillGradient(p, QRectF(box.left() + 1, box.bottom() - kCaptionHeight, box.width() - 2, kCaptionHeight - 0.5),
                     c.captionTop, c.captionBottom);
    }
}

}  // namespace

// The panel as it shows at full room or in its drop-down: the elements above, the caption below.
class RibbonPanel::Face : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { PaintPanelBox(this, true); }
};

// The window a collapsed panel opens below its button.
class RibbonPanel::DropDownFrame : public QWidget {
public:
    DropDownFrame(QToolButton* button, QWidget* parent) : QWidget(parent, Qt::Popup), button_(button) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const RibbonColours& c = RibbonColoursInForce();
        FillGradient(p, rect(), c.bodyTop, c.bodyBottom);
        p.setPen(c.border);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void showEvent(QShowEvent*) override { button_->setChecked(true); }
    void hideEvent(QHideEvent*) override { button_->setChecked(false); }
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press on the panel's own button only closes the drop-down, instead of opening it again.
        const QPoint onButton = button_->mapFromGlobal(event->globalPosition().toPoint());
        setAttribute(Qt::WA_NoMouseReplay, button_->rect().contains(onButton));
        QWidget::mousePressEvent(event);
    }

private:
    QToolButton* button_;
};

// A collapsed panel's button: the panel's picture and caption, with an arrow below.
class RibbonPanel::GroupButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        const QPointF tip(width() / 2.0, height() - 5.0);
        p.drawPolygon(QPolygonF{tip, tip + QPointF(-3.5, -3.5), tip + QPointF(3.5, -3.5)});
    }
};

// ---- RibbonPanel ----------------------------------------------------------------------------

RibbonPanel::RibbonPanel(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption), face_(new Face(this)), captionLabel_(new QLabel(caption, face_))
{
    widths_.fill(-1);
    setFixedHeight(kPanelHeight);
    captionLabel_->setObjectName(QStringLiteral("RibbonPanelCaption"));
    captionLabel_->setAlignment(Qt::AlignCenter);
    auto* button = new GroupButton(this);
    button->setObjectName(QStringLiteral("RibbonGroupButton"));
    button->setText(TwoLines(caption));
    button->setToolTip(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize({32, 32});
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    dropDownButton_ = button;
    dropDown_ = new DropDownFrame(button, this);
    // The button shows the drop-down's state; a click only opens it.
    connect(button, &QToolButton::clicked, this, [this] {
        dropDownButton_->setChecked(dropDown_->isVisible());
        OpenDropDown();
    });
}

QWidget* RibbonPanel::DropDown() const
{
    return dropDown_;
}

RibbonButton* RibbonPanel::AddButton(QAction* action, const QIcon& icon, RibbonSize size)
{
    auto* button = new RibbonButton(action, icon, size);
    AddElement(button);
    return button;
}

RibbonButton* RibbonPanel::AddMenuButton(QAction* action, const QIcon& icon, QMenu* menu, bool popup,
                                         RibbonSize size)
{
    auto* button = new RibbonButton(action, icon, size);
    AttachMenu(button, menu);
    button->setPopupMode(popup ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    if (popup) {
        disconnect(button, &QToolButton::clicked, nullptr, nullptr);
    }
    AddElement(button);
    return button;
}

void RibbonPanel::AddElement(RibbonButton* button)
{
    button->setParent(face_);
    elements_.push_back(button);
    if (dropDownButton_->icon().isNull()) {
        dropDownButton_->setIcon(button->icon());
    }
    // A command chosen in the drop-down closes it, as a menu closes.
    connect(button->Action(), &QAction::triggered, dropDown_, &QWidget::hide);
    if (QMenu* menu = button->menu()) {
        connect(menu, &QMenu::triggered, dropDown_, &QWidget::hide);
    }
    connect(button, &RibbonButton::LabelChanged, this, &RibbonPanel::Remeasure);
    Remeasure();
}

RibbonCheckBox* RibbonPanel::AddCheckBox(QAction* action)
{
    auto* box = new RibbonCheckBox(action, face_);
    elements_.push_back(box);
    connect(box, &RibbonCheckBox::LabelChanged, this, &RibbonPanel::Remeasure);
    Remeasure();
    return box;
}

int RibbonPanel::Arrange(PanelSize size)
{
    // Large elements take a column of their own; the others stack three to a column.
    std::vector<QRect> places;
    int x = kPanelPadding;
    int row = 0;
    int columnWidth = 0;
    const auto closeColumn = [&] {
        x += columnWidth + (columnWidth > 0 ? 2 : 0);
        columnWidth = 0;
        row = 0;
    };
    for (QWidget* element : elements_) {
        auto* button = qobject_cast<RibbonButton*>(element);
        if (button) {
            button->ShowAt(size);
        }
        const QSize hint = element->sizeHint();
        if (button && button->ShowsLarge()) {
            closeColumn();
            const int width = std::max(hint.width(), 42);
            places.emplace_back(x, 3, width, kContentHeight);
            x += width + 2;
            continue;
        }
        if (row == 3) {
            closeColumn();
        }
        places.emplace_back(x, 3 + row * kRowHeight, hint.width(), kRowHeight);
        columnWidth = std::max(columnWidth, hint.width());
        ++row;
    }
    closeColumn();
    const int content = std::max(x - 2 + kPanelPadding, 36);
    // The caption is never cut: a panel narrower than its caption widens to it, its elements centred.
    const int width = std::max(content, captionLabel_->sizeHint().width() + 2 * kCaptionPadding);
    const int shift = (width - content) / 2;
    for (size_t i = 0; i < elements_.size(); ++i) {
        elements_[i]->setGeometry(places[i].translated(shift, 0));
    }
    // A script with tall lines may reach a little above the band.
    const int captionHeight = std::max(kCaptionHeight, captionLabel_->sizeHint().height());
    captionLabel_->setGeometry(1, kPanelHeight - 1 - captionHeight, width - 2, captionHeight);
    return width;
}

int RibbonPanel::WidthAt(PanelSize size)
{
    int& width = widths_[static_cast<size_t>(size)];
    if (width < 0) {
        width = size == PanelSize::Collapsed
                    ? std::max(dropDownButton_->sizeHint().width(), 42) + 2 * kPanelPadding
                    : Arrange(size);
    }
    return width;
}

void RibbonPanel::ShowAt(PanelSize size)
{
    size_ = size;
    const bool collapsed = size == PanelSize::Collapsed;
    const int width = WidthAt(size);
    face_->setFixedSize(Arrange(collapsed ? PanelSize::Large : size), kPanelHeight);
    QWidget* home = collapsed ? static_cast<QWidget*>(dropDown_) : this;
    if (face_->parentWidget() != home) {
        face_->setParent(home);
    }
    if (collapsed) {
        face_->move(kDropDownBorder, kDropDownBorder);
        dropDown_->setFixedSize(face_->size() + QSize(2 * kDropDownBorder, 2 * kDropDownBorder));
        dropDownButton_->setGeometry(kPanelPadding, 3, width - 2 * kPanelPadding, kPanelHeight - 6);
    } else {
        dropDown_->hide();
        face_->move(0, 0);
    }
    face_->show();
    dropDownButton_->setVisible(collapsed);
    setFixedWidth(width);
    update();
}

void RibbonPanel::OpenDropDown()
{
    if (size_ != PanelSize::Collapsed || dropDown_->isVisible()) {
        return;
    }
    // Below the button, as far on the screen as it goes.
    QPoint at = dropDownButton_->mapToGlobal(QPoint(0, dropDownButton_->height()));
    if (const QScreen* display = screen()) {
        const QRect room = display->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - dropDown_->width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - dropDown_->height())));
    }
    dropDown_->move(at);
    dropDown_->show();
}

void RibbonPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new look may space the elements differently.
    if (event->type() == QEvent::StyleChange) {
        Remeasure();
    }
}

void RibbonPanel::Remeasure()
{
    widths_.fill(-1);
    emit WidthsChanged();
}

void RibbonPanel::paintEvent(QPaintEvent*)
{
    // The face paints the panel at full room; collapsed, the panel is a box around its button.
    if (size_ == PanelSize::Collapsed) {
        PaintPanelBox(this, false);
    }
}

// ---- RibbonCategory -------------------------------------------------------------------------

RibbonCategory::RibbonCategory(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kPanelHeight + 6);
}

RibbonPanel* RibbonCategory::AddPanel(const QString& caption)
{
    auto* panel = new RibbonPanel(caption, this);
    panels_.push_back(panel);
    // A label that changes (the zoom's) changes the room the panels need.
    connect(panel, &RibbonPanel::WidthsChanged, this, [this] {
        if (!fitQueued_) {
            fitQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                fitQueued_ = false;
                Fit();
            });
        }
    });
    return panel;
}

void RibbonCategory::Fit()
{
    std::vector<PanelSize> sizes(panels_.size(), PanelSize::Large);
    const auto fits = [&] {
        int total = kPanelSpacing;
        for (size_t i = 0; i < panels_.size(); ++i) {
            total += panels_[i]->WidthAt(sizes[i]) + kPanelSpacing;
        }
        return total <= width();
    };
    for (PanelSize step : {PanelSize::Small, PanelSize::Icons, PanelSize::Collapsed}) {
        for (size_t i = panels_.size(); i-- > 0 && !fits();) {
            // A step that would not make the panel narrower is left out.
            if (panels_[i]->WidthAt(step) < panels_[i]->WidthAt(sizes[i])) {
                sizes[i] = step;
            }
        }
    }
    // The room that the last step left over goes to the first panels that can show more in it.
    for (size_t i = 0; i < panels_.size(); ++i) {
        const PanelSize chosen = sizes[i];
        for (PanelSize larger : {PanelSize::Large, PanelSize::Small, PanelSize::Icons}) {
            if (larger >= chosen) {
                break;
            }
            sizes[i] = larger;
            if (fits()) {
                break;
            }
            sizes[i] = chosen;
        }
    }
    int x = kPanelSpacing;
    for (size_t i = 0; i < panels_.size(); ++i) {
        panels_[i]->ShowAt(sizes[i]);
        panels_[i]->move(x, 3);
        x += panels_[i]->width() + kPanelSpacing;
    }
}

void RibbonCategory::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Fit();
}
