/*
 * Provides the widgets that stand in ribbon panels, each bound to a QAction. A click triggers the
 * action, and the action's changed signal updates the widget's text, tooltip and enabled and
 * checked state. The colour button and the list button add drop-down menus holding a painted grid,
 * a colour palette or a gallery of icons, inside a QWidgetAction. Choosing in the grid closes the
 * menu, stores and shows the choice on the button, and then triggers the action. AttachMenu and
 * TwoLines are shared helpers for fitting labels and menus to ribbon buttons.
 */
#include "frame/ribbon_buttons.h"

#include "frame/ribbon_paint.h"

#include <QAction>
#include <QColorDialog>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <functional>

namespace {

// The 40 colours of the palette, five to a row: greys, then each hue from light to dark.
QList<QColor> PaletteColours()
{
    // Five greys, then six levels of five hues (30 colours), then five extra colours, which makes
    // 40 in all, or eight rows of five.
    QList<QColor> colours{Qt::white, QColor(192, 192, 192), QColor(128, 128, 128), QColor(64, 64, 64),
                          Qt::black};
    const int hues[] = {0, 30, 55, 120, 215};
    const std::pair<int, int> levels[] = {{60, 250},  {130, 240}, {220, 230},
                                          {230, 170}, {230, 110}, {230, 60}};
    // Each level is a row, so every hue forms a column that runs from pale to dark.
    for (const auto& [saturation, value] : levels) {
        for (int hue : hues) {
            colours.append(QColor::fromHsv(hue, saturation, value));
        }
    }
    for (int hue : {180, 160, 275, 310, 25}) {
        // The extra colour with hue 25 is darker, at value 110, than the other four, which are at
        // 190.
        colours.append(QColor::fromHsv(hue, 200, hue == 25 ? 110 : 190));
    }
    return colours;
}

class ColourGrid : public QWidget {
public:
    static constexpr int kColumns = 5;
    static constexpr int kBox = 17;
    static constexpr int kGap = 3;

    ColourGrid(std::function<void(QColor)> chosen, QWidget* parent)
        : QWidget(parent), colours_(PaletteColours()), chosen_(std::move(chosen))
    {
        setMouseTracking(true);
        // Rows are rounded up. For 40 colours that is 8 rows, which gives a fixed size of 5 × 20 +
        // 3 = 103 by 8 × 20 + 3 = 163 pixels.
        const int rows = static_cast<int>((colours_.size() + kColumns - 1) / kColumns);
        setFixedSize(kColumns * (kBox + kGap) + kGap, rows * (kBox + kGap) + kGap);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (qsizetype i = 0; i < colours_.size(); ++i) {
            const QRect box = Box(static_cast<int>(i));
            p.fillRect(box, colours_[i]);
            // The colour under the mouse gets an orange frame, drawn twice with a one-pixel shift
            // so it looks thicker.
            p.setPen(i == hot_ ? QColor(240, 140, 20) : QColor(140, 140, 140));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            if (i == hot_) {
                p.drawRect(box.adjusted(-1, -1, 0, 0));
            }
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Mouse tracking, set in the constructor, makes moves arrive without a button held, so the
        // hover frame follows the cursor.
        const int hot = At(event->position().toPoint());
        if (hot != hot_) {
            hot_ = hot;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Releasing over a gap between boxes chooses nothing.
        const int at = At(event->position().toPoint());
        if (at >= 0) {
            chosen_(colours_[at]);
        }
    }
    void leaveEvent(QEvent*) override
    {
        hot_ = -1;
        update();
    }

private:
    QRect Box(int i) const
    {
        // Box 7, for example, is in column 2 and row 1, at x = 3 + 2 × 20 = 43 and y = 3 + 20 =
        // 23, 17 pixels square.
        return {kGap + (i % kColumns) * (kBox + kGap), kGap + (i / kColumns) * (kBox + kGap), kBox, kBox};
    }
    int At(QPoint point) const
    {
        for (qsizetype i = 0; i < colours_.size(); ++i) {
            if (Box(static_cast<int>(i)).contains(point)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    QList<QColor> colours_;
    std::function<void(QColor)> chosen_;
    int hot_ = -1;
};

// A flat menu entry with a picture, used for the palette's automatic and more-colours rows.
QToolButton* MenuRow(const QString& text, const QIcon& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QIcon Swatch(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // A 14-pixel fill with a grey frame inside a 16-pixel transparent picture.
    p.fillRect(QRect(1, 1, 14, 14), colour);
    p.setPen(QColor(120, 120, 120));
    p.drawRect(QRect(1, 1, 13, 13));
    return QIcon(pixmap);
}

class GalleryGrid : public QWidget {
public:
    GalleryGrid(const QString& group, const std::vector<QIcon>& icons, const QStringList& labels,
                bool textMode, int current, std::function<void(int)> chosen, QWidget* parent)
        : QWidget(parent),
          group_(group),
          icons_(icons),
          labels_(labels),
          textMode_(textMode),
          current_(current),
          chosen_(std::move(chosen))
    {
        setMouseTracking(true);
        // Cells as wide as the widest label; the icon on top, or beside the label in text mode.
        const QFontMetrics fm(font());
        int labelWidth = 0;
        for (const QString& label : labels_) {
            labelWidth = std::max(labelWidth, fm.horizontalAdvance(label));
        }
        const int margin = 2;
        if (textMode_) {
            // Text mode uses one column: a 32-pixel icon, 11 pixels of space and the label, with
            // rows 32 pixels high.
            cell_ = QSize(32 + labelWidth + 2 * margin + 11, 32 + 2 * margin - 4);
            columns_ = 1;
        } else {
            // Icon mode uses four columns. The label's width is clamped between 32 and 96, so a
            // 120-pixel label makes a 96 + 12 = 108-pixel cell, and longer labels are elided when
            // painted. The height adds a line of text below the 32-pixel icon.
            cell_ = QSize(std::max(32, std::min(labelWidth, 96)) + 2 * margin + 8,
                          32 + 2 * margin + fm.height() + 2 + 8);
            columns_ = 4;
        }
        header_ = fm.height() + 6;
        // Rows are rounded up. Icons are read at the same index as the labels, so each label needs
        // an icon.
        const int rows = static_cast<int>((labels_.size() + columns_ - 1) / columns_);
        setFixedSize(columns_ * cell_.width() + 4, header_ + rows * cell_.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const RibbonColours& c = RibbonColoursInForce();
        FillGradient(p, QRectF(0, 0, width(), header_), c.captionTop, c.captionBottom);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(c.captionText);
        p.drawText(QRect(6, 0, width() - 6, header_), Qt::AlignVCenter | Qt::AlignLeft, group_);
        p.setFont(font());
        for (qsizetype i = 0; i < labels_.size(); ++i) {
            const QRect cell = Cell(static_cast<int>(i));
            // Both the hovered item and the current item are highlighted. The last argument picks
            // the hovered look.
            if (i == hot_ || i == current_) {
                PaintHighlight(p, QRectF(cell).adjusted(1.5, 1.5, -1.5, -1.5), i == hot_);
            }
            const QIcon& icon = icons_[static_cast<size_t>(i)];
            p.setPen(palette().color(QPalette::Text));
            if (textMode_) {
                icon.paint(&p, QRect(cell.left() + 4, cell.top() + (cell.height() - 32) / 2, 32, 32));
                p.drawText(cell.adjusted(32 + 4 + 11, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                           labels_[i]);
            } else {
                icon.paint(&p, QRect(cell.left() + (cell.width() - 32) / 2, cell.top() + 6, 32, 32));
                const QRect text(cell.left() + 2, cell.top() + 40, cell.width() - 4, cell.height() - 42);
                p.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                           p.fontMetrics().elidedText(labels_[i], Qt::ElideRight, text.width()));
            }
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int hot = At(event->position().toPoint());
        if (hot != hot_) {
            hot_ = hot;
            // The tooltip gives the full label, which may be elided in the cell.
            setToolTip(hot >= 0 ? labels_[hot] : QString());
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int at = At(event->position().toPoint());
        if (at >= 0) {
            chosen_(at);
        }
    }
    void leaveEvent(QEvent*) override
    {
        hot_ = -1;
        update();
    }

private:
    QRect Cell(int i) const
    {
        return {2 + (i % columns_) * cell_.width(), header_ + 2 + (i / columns_) * cell_.height(),
                cell_.width(), cell_.height()};
    }
    int At(QPoint point) const
    {
        for (qsizetype i = 0; i < labels_.size(); ++i) {
            if (Cell(static_cast<int>(i)).contains(point)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    QString group_;
    std::vector<QIcon> icons_;
    QStringList labels_;
    bool textMode_;
    int current_;
    std::function<void(int)> chosen_;
    QSize cell_;
    int columns_ = 4;
    int header_ = 20;
    int hot_ = -1;
};

}  // namespace

void AttachMenu(QToolButton* button, QMenu* menu)
{
    button->setMenu(menu);
    // When the menu closes while the cursor is away from the button, the under-mouse flag is
    // cleared and the button repainted, so it does not keep its hover look.
    QObject::connect(menu, &QMenu::aboutToHide, button, [button] {
        if (!button->rect().contains(button->mapFromGlobal(QCursor::pos()))) {
            button->setAttribute(Qt::WA_UnderMouse, false);
            button->update();
        }
    });
}

QString TwoLines(const QString& text)
{
    // Labels shorter than 8 characters stay on one line.
    if (text.size() < 8) {
        return text;
    }
    qsizetype best = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char(' ') &&
            (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2))) {
            best = i;
        }
    }
    // For example, "Send Pictures" has 13 characters, so the middle is 6 and the space at 4
    // becomes a line break. A label without a space is returned unchanged.
    return best < 0 ? text : text.left(best) + QLatin1Char('\n') + text.mid(best + 1);
}

// ---- RibbonButton ---------------------------------------------------------------------------

RibbonButton::RibbonButton(QAction* action, const QIcon& icon, RibbonSize size, QWidget* parent)
    : QToolButton(parent), action_(action), size_(size)
{
    setIcon(icon);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // The click triggers the action rather than the action's slots directly, so the command
    // table's handlers and state stay in charge.
    connect(this, &QToolButton::clicked, action, [action] { action->trigger(); });
    connect(action, &QAction::changed, this, &RibbonButton::Refresh);
    // Sets the first style for a full-size panel, and through Refresh takes the action's current
    // text and state.
    ShowAt(PanelSize::Large);
}

bool RibbonButton::ShowsLarge() const
{
    // A large button keeps its large look in a collapsed panel too.
    return size_ == RibbonSize::Large && (room_ == PanelSize::Large || room_ == PanelSize::Collapsed);
}

void RibbonButton::ShowAt(PanelSize room)
{
    room_ = room;
    // Icon-only buttons, and every button in a panel reduced to icons, show a 16-pixel icon and no
    // text.
    if (size_ == RibbonSize::IconOnly || room_ == PanelSize::Icons) {
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        setIconSize({16, 16});
    } else if (ShowsLarge()) {
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setIconSize({32, 32});
    } else {
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIconSize({16, 16});
    }
    Refresh();
}

void RibbonButton::Refresh()
{
    const QString label = action_->text();
    const bool changed = label != label_;
    label_ = label;
    // Only the large look, with its text under the icon, splits the label into two lines.
    setText(ShowsLarge() ? TwoLines(label) : label);
    setToolTip(action_->toolTip());
    setEnabled(action_->isEnabled());
    setCheckable(action_->isCheckable());
    setChecked(action_->isChecked());
    // LabelChanged fires only when the action's text differs from the last text seen, not on every
    // state change.
    if (changed) {
        emit LabelChanged();
    }
}

// ---- RibbonColorButton ----------------------------------------------------------------------

RibbonColorButton::RibbonColorButton(QAction* action, const QIcon& icon, RibbonSize size,
                                     const QColor& initial, const QString& automaticLabel,
                                     const QColor& automatic, const QString& moreLabel, QWidget* parent)
    : RibbonButton(action, icon, size, parent), baseIcon_(icon), colour_(initial)
{
    auto* menu = new QMenu(this);
    auto* body = new QWidget(menu);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // Holds the automatic row, the 40-colour grid and the "more colours" row, stacked top to
    // bottom inside the menu.
    QToolButton* automaticButton = MenuRow(automaticLabel, Swatch(automatic), body);
    layout->addWidget(automaticButton);
    auto* grid = new ColourGrid(
        [this, menu](QColor c) {
            // The menu is closed before the choice is made, so it is already gone when the action
            // runs.
            menu->close();
            ChooseColour(c);
        },
        body);
    layout->addWidget(grid, 0, Qt::AlignHCenter);
    QToolButton* more = MenuRow(moreLabel, QIcon(), body);
    more->setToolTip(moreLabel);
    layout->addWidget(more);
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(body);
    menu->addAction(holder);
    connect(automaticButton, &QToolButton::clicked, this, [this, menu, automatic] {
        menu->close();
        ChooseColour(automatic);
    });
    connect(more, &QToolButton::clicked, this, [this, menu, moreLabel] {
        menu->close();
        // The dialog opens at the current colour. Cancelling returns an invalid colour, and then
        // nothing changes and the action is not triggered.
        const QColor chosen = QColorDialog::getColor(colour_, window(), moreLabel);
        if (chosen.isValid()) {
            ChooseColour(chosen);
        }
    });
    AttachMenu(this, menu);
    // The main part of the button triggers the action with the colour it already holds, and only
    // the arrow opens the palette.
    setPopupMode(QToolButton::MenuButtonPopup);
    ShowColour();
}

void RibbonColorButton::ChooseColour(const QColor& colour)
{
    // The colour is stored and drawn on the button before the action is triggered.
    colour_ = colour;
    ShowColour();
    Action()->trigger();
}

void RibbonColorButton::ShowColour()
{
    // The picture carries a bar of the colour along its foot.
    QIcon icon;
    for (int side : {16, 32}) {
        // Each bar is drawn on a fresh copy of the base icon, so a new colour replaces the old bar
        // instead of painting over it.
        QPixmap pixmap = baseIcon_.pixmap(side, side);
        QPainter p(&pixmap);
        // The bar is a fifth of the side: 3 pixels on the 16-pixel picture and 6 on the 32-pixel
        // one.
        const int bar = side / 5;
        p.fillRect(QRect(0, side - bar, side, bar), colour_);
        p.end();
        icon.addPixmap(pixmap);
    }
    setIcon(icon);
}

// ---- CRibbonListButton ----------------------------------------------------------------------

CRibbonListButton::CRibbonListButton(QAction* action, const QIcon& icon, bool textMode, QWidget* parent)
    : RibbonButton(action, icon, RibbonSize::Large, parent), textMode_(textMode)
{
    AttachMenu(this, new QMenu(this));
    setPopupMode(QToolButton::InstantPopup);
    // The button itself only opens the palette; a choice in it runs the command.
    disconnect(this, &QToolButton::clicked, nullptr, nullptr);
}

void CRibbonListButton::AddGroup(const QString& label, const std::vector<QIcon>& icons,
                                 const QStringList& labels)
{
    // Each call replaces the group's caption, while the icons and labels are appended to those
    // already added.
    groupLabel_ = label;
    icons_.insert(icons_.end(), icons.begin(), icons.end());
    labels_.append(labels);
    Rebuild();
}

void CRibbonListButton::ChooseItem(int index)
{
    ShowItem(index);
    // The grid is rebuilt with the new current item before the action is triggered.
    Action()->trigger();
}

void CRibbonListButton::ShowItem(int index)
{
    current_ = index;
    Rebuild();
}

void CRibbonListButton::Rebuild()
{
    // The grid copies its items and the current index when it is built, so every change replaces
    // the menu's content with a new grid.
    QMenu* palette = menu();
    palette->clear();
    auto* holder = new QWidgetAction(palette);
    holder->setDefaultWidget(new GalleryGrid(
        groupLabel_, icons_, labels_, textMode_, current_,
        [this, palette](int index) {
            palette->close();
            ChooseItem(index);
        },
        palette));
    palette->addAction(holder);
}

// ---- RibbonCheckBox -------------------------------------------------------------------------

RibbonCheckBox::RibbonCheckBox(QAction* action, QWidget* parent) : QCheckBox(action->text(), parent)
{
    setFocusPolicy(Qt::NoFocus);
    // The check box toggles itself on a click, and the refresh that follows the action's changed
    // signal then sets it to the action's checked state.
    connect(this, &QCheckBox::clicked, action, [action] { action->trigger(); });
    const auto refresh = [this, action] {
        if (action->text() != text()) {
            setText(action->text());
            emit LabelChanged();
        }
        setEnabled(action->isEnabled());
        setChecked(action->isChecked());
    };
    connect(action, &QAction::changed, this, refresh);
    // Runs once now so that the box starts with the action's enabled and checked state.
    refresh();
}

