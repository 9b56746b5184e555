#include "frame/ribbon.h"

#include "frame/ribbon_icons.h"

#include <QAction>
#include <QButtonGroup>
#include <QColorDialog>
#include <QCursor>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

RibbonColours theColours = VisualStyleOf(kDefaultLook).ribbon;

constexpr int kContentHeight = 66;  // three rows of small elements, or one large element
constexpr int kRowHeight = kContentHeight / 3;
constexpr int kCaptionHeight = 17;
constexpr int kPanelHeight = kContentHeight + 6 + kCaptionHeight;
constexpr int kPanelSpacing = 3;
constexpr int kPanelPadding = 3;

// The open menu holds the pointer, so its button never hears that the pointer left it: once the
// menu closes, the button looks where the pointer really is.
void AttachMenu(QToolButton* button, QMenu* menu)
{
    button->setMenu(menu);
    QObject::connect(menu, &QMenu::aboutToHide, button, [button] {
        if (!button->rect().contains(button->mapFromGlobal(QCursor::pos()))) {
            button->setAttribute(Qt::WA_UnderMouse, false);
            button->update();
        }
    });
}

QString Css(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

QString Gradient(const QColor& top, const QColor& bottom)
{
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
        .arg(Css(top), Css(bottom));
}

void FillGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// Large buttons show their label on two lines, split at the space nearest the middle.
QString TwoLines(const QString& text)
{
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
    return best < 0 ? text : text.left(best) + QLatin1Char('\n') + text.mid(best + 1);
}

// The 40 colours of the palette, five to a row: greys, then each hue from light to dark.
QList<QColor> PaletteColours()
{
    QList<QColor> colours{Qt::white, QColor(192, 192, 192), QColor(128, 128, 128), QColor(64, 64, 64),
                          Qt::black};
    const int hues[] = {0, 30, 55, 120, 215};
    const std::pair<int, int> levels[] = {{60, 250},  {130, 240}, {220, 230},
                                          {230, 170}, {230, 110}, {230, 60}};
    for (const auto& [saturation, value] : levels) {
        for (int hue : hues) {
            colours.append(QColor::fromHsv(hue, saturation, value));
        }
    }
    for (int hue : {180, 160, 275, 310, 25}) {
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
            p.setPen(i == hot_ ? QColor(240, 140, 20) : QColor(140, 140, 140));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            if (i == hot_) {
                p.drawRect(box.adjusted(-1, -1, 0, 0));
            }
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int hot = At(event->position().toPoint());
        if (hot != hot_) {
            hot_ = hot;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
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
            cell_ = QSize(32 + labelWidth + 2 * margin + 11, 32 + 2 * margin - 4);
            columns_ = 1;
        } else {
            cell_ = QSize(std::max(32, std::min(labelWidth, 96)) + 2 * margin + 8,
                          32 + 2 * margin + fm.height() + 2 + 8);
            columns_ = 4;
        }
        header_ = fm.height() + 6;
        const int rows = static_cast<int>((labels_.size() + columns_ - 1) / columns_);
        setFixedSize(columns_ * cell_.width() + 4, header_ + rows * cell_.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const RibbonColours& c = RibbonBar::Colours();
        FillGradient(p, QRectF(0, 0, width(), header_), c.captionTop, c.captionBottom);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(c.captionText);
        p.drawText(QRect(6, 0, width() - 6, header_), Qt::AlignVCenter | Qt::AlignLeft, group_);
        p.setFont(font());
        for (qsizetype i = 0; i < labels_.size(); ++i) {
            const QRect cell = Cell(static_cast<int>(i));
            if (i == hot_ || i == current_) {
                QRectF box = QRectF(cell).adjusted(1.5, 1.5, -1.5, -1.5);
                QLinearGradient g(box.topLeft(), box.bottomLeft());
                g.setColorAt(0, i == hot_ ? c.hoverTop : c.pressedTop);
                g.setColorAt(1, i == hot_ ? c.hoverBottom : c.pressedBottom);
                p.setPen(c.hoverBorder);
                p.setBrush(g);
                p.drawRoundedRect(box, 3, 3);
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
        const RibbonColours& c = RibbonBar::Colours();
        if (underMouse() && isEnabled()) {
            QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QLinearGradient g(box.topLeft(), box.bottomLeft());
            g.setColorAt(0, c.hoverTop);
            g.setColorAt(1, c.hoverBottom);
            p.setPen(c.hoverBorder);
            p.setBrush(g);
            p.drawRoundedRect(box, 3, 3);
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
        p.setPen(isEnabled() ? Blend(title, palette().color(QPalette::Window), 0.3) : title);
        p.drawText(QRect(46, 23, width() - 50, height() - 25),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, description_);
    }

private:
    QString description_;
};

}  // namespace

// ---- RibbonButton ---------------------------------------------------------------------------

RibbonButton::RibbonButton(QAction* action, const QIcon& icon, RibbonSize size, QWidget* parent)
    : QToolButton(parent), action_(action), size_(size)
{
    setIcon(icon);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, action, [action] { action->trigger(); });
    connect(action, &QAction::changed, this, &RibbonButton::Refresh);
    ApplyMode(0);
}

void RibbonButton::ApplyMode(int mode)
{
    mode_ = mode;
    if (size_ == RibbonSize::IconOnly || mode_ == 2) {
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
    setText(ShowsLarge() ? TwoLines(label) : label);
    setToolTip(label);
    setEnabled(action_->isEnabled());
    setCheckable(action_->isCheckable());
    setChecked(action_->isChecked());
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
    QToolButton* automaticButton = MenuRow(automaticLabel, Swatch(automatic), body);
    layout->addWidget(automaticButton);
    auto* grid = new ColourGrid(
        [this, menu](QColor c) {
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
        const QColor chosen = QColorDialog::getColor(colour_, window(), moreLabel);
        if (chosen.isValid()) {
            ChooseColour(chosen);
        }
    });
    AttachMenu(this, menu);
    setPopupMode(QToolButton::MenuButtonPopup);
    ShowColour();
}

void RibbonColorButton::ChooseColour(const QColor& colour)
{
    colour_ = colour;
    ShowColour();
    Action()->trigger();
}

void RibbonColorButton::ShowColour()
{
    // The picture carries a bar of the colour along its foot.
    QIcon icon;
    for (int side : {16, 32}) {
        QPixmap pixmap = baseIcon_.pixmap(side, side);
        QPainter p(&pixmap);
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
    groupLabel_ = label;
    icons_.insert(icons_.end(), icons.begin(), icons.end());
    labels_.append(labels);
    Rebuild();
}

void CRibbonListButton::ChooseItem(int index)
{
    ShowItem(index);
    Action()->trigger();
}

void CRibbonListButton::ShowItem(int index)
{
    current_ = index;
    Rebuild();
}

void CRibbonListButton::Rebuild()
{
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
    connect(this, &QCheckBox::clicked, action, [action] { action->trigger(); });
    const auto refresh = [this, action] {
        setText(action->text());
        setEnabled(action->isEnabled());
        setChecked(action->isChecked());
    };
    connect(action, &QAction::changed, this, refresh);
    refresh();
}

// ---- RibbonPanel ----------------------------------------------------------------------------

RibbonPanel::RibbonPanel(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption)
{
    setFixedHeight(kPanelHeight);
}

RibbonButton* RibbonPanel::AddButton(QAction* action, const QIcon& icon, RibbonSize size)
{
    auto* button = new RibbonButton(action, icon, size, this);
    AddElement(button);
    return button;
}

RibbonButton* RibbonPanel::AddMenuButton(QAction* action, const QIcon& icon, QMenu* menu, bool popup,
                                         RibbonSize size)
{
    auto* button = new RibbonButton(action, icon, size, this);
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
    button->setParent(this);
    elements_.push_back(button);
}

RibbonCheckBox* RibbonPanel::AddCheckBox(QAction* action)
{
    auto* box = new RibbonCheckBox(action, this);
    elements_.push_back(box);
    return box;
}

void RibbonPanel::SetMode(int mode)
{
    mode_ = mode;
    for (QWidget* element : elements_) {
        if (auto* button = qobject_cast<RibbonButton*>(element)) {
            button->ApplyMode(mode);
        }
    }
}

int RibbonPanel::Arrange()
{
    // Large elements take a column of their own; the others stack three to a column.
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
        const QSize hint = element->sizeHint();
        if (button && button->ShowsLarge()) {
            closeColumn();
            const int width = std::max(hint.width(), 42);
            element->setGeometry(x, 3, width, kContentHeight);
            x += width + 2;
            continue;
        }
        if (row == 3) {
            closeColumn();
        }
        element->setGeometry(x, 3 + row * kRowHeight, hint.width(), kRowHeight);
        columnWidth = std::max(columnWidth, hint.width());
        ++row;
    }
    closeColumn();
    const int width = std::max(x - 2 + kPanelPadding, 36);
    setFixedWidth(width);
    return width;
}

void RibbonPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const RibbonColours& c = RibbonBar::Colours();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, c.panelTop);
    g.setColorAt(1, c.panelBottom);
    p.setPen(c.panelBorder);
    p.setBrush(g);
    p.drawRoundedRect(box, 3, 3);
    const QRectF caption(box.left() + 1, box.bottom() - kCaptionHeight, box.width() - 2,
                         kCaptionHeight - 0.5);
    p.setRenderHint(QPainter::Antialiasing, false);
    FillGradient(p, caption, c.captionTop, c.captionBottom);
    p.setPen(c.captionText);
    p.drawText(caption.toRect(), Qt::AlignCenter,
               p.fontMetrics().elidedText(caption_, Qt::ElideRight, width() - 4));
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
    return panel;
}

int RibbonCategory::Width() const
{
    int total = kPanelSpacing;
    for (RibbonPanel* panel : panels_) {
        total += panel->Arrange() + kPanelSpacing;
    }
    return total;
}

void RibbonCategory::Fit()
{
    for (RibbonPanel* panel : panels_) {
        panel->SetMode(0);
    }
    bool shrunk = true;
    while (Width() > width() && shrunk) {
        shrunk = false;
        for (auto it = panels_.rbegin(); it != panels_.rend() && Width() > width(); ++it) {
            if ((*it)->Mode() < 2) {
                (*it)->SetMode((*it)->Mode() + 1);
                shrunk = true;
            }
        }
    }
    // Give back room from the left, as far as it goes, so no width stays unused.
    for (RibbonPanel* panel : panels_) {
        while (panel->Mode() > 0) {
            panel->SetMode(panel->Mode() - 1);
            if (Width() > width()) {
                panel->SetMode(panel->Mode() + 1);
                break;
            }
        }
    }
    int x = kPanelSpacing;
    for (RibbonPanel* panel : panels_) {
        panel->Arrange();
        panel->move(x, 3);
        x += panel->width() + kPanelSpacing;
    }
}

void RibbonCategory::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Fit();
}

// ---- RibbonMainPanel ------------------------------------------------------------------------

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
            connect(sub, &QAbstractButton::clicked, this, [this, subAction] {
                hide();
                subAction->trigger();
            });
            sub->setEnabled(subAction->isEnabled());
            connect(subAction, &QAction::changed, sub,
                    [sub, subAction] { sub->setEnabled(subAction->isEnabled()); });
            layout->addWidget(sub);
        }
        layout->addStretch();
        pageIndex = pages_->addWidget(page);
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
    if (!stretched_) {
        items_->addStretch();
        stretched_ = true;
    }
    pages_->setCurrentIndex(firstPage_);
    adjustSize();
    move(at);
    show();
}

// ---- RibbonBar ------------------------------------------------------------------------------

RibbonBar::RibbonBar(QWidget* parent) : QWidget(parent), tabGroup_(new QButtonGroup(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 2);
    column->setSpacing(0);

    tabRow_ = new QWidget(this);
    tabRow_->setObjectName(QStringLiteral("RibbonTabRow"));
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
    column->addWidget(tabRow_);

    categories_ = new QStackedWidget(this);
    categories_->setObjectName(QStringLiteral("RibbonCategories"));
    column->addWidget(categories_);
    connect(tabGroup_, &QButtonGroup::idClicked, categories_, &QStackedWidget::setCurrentIndex);

    mainPanel_ = new RibbonMainPanel(this);
    connect(applicationButton_, &QToolButton::clicked, this, [this] {
        mainPanel_->Popup(applicationButton_->mapToGlobal(QPoint(0, applicationButton_->height())));
    });
    SetColours(theColours);
    // Key presses go to the focused widget; the bar watches them on their way.
    qApp->installEventFilter(this);
}

int RibbonBar::CurrentCategory() const
{
    return categories_->currentIndex();
}

void RibbonBar::SetCurrentCategory(int index)
{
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
    auto* tab = new QToolButton(tabRow_);
    tab->setObjectName(QStringLiteral("RibbonTab"));
    tab->setText(label);
    tab->setCheckable(true);
    tab->setFocusPolicy(Qt::NoFocus);
    tab->setFixedHeight(24);
    const int index = categories_->count();
    tabGroup_->addButton(tab, index);
    tabs_->addWidget(tab);
    auto* category = new RibbonCategory(categories_);
    categories_->addWidget(category);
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
    quickAccessButtons_.push_back(button);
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
    return button;
}

QToolButton* RibbonBar::AddTabRowButton(QAction* action, const QIcon& icon)
{
    auto* button = new RibbonButton(action, icon, RibbonSize::IconOnly, tabRow_);
    button->setObjectName(QStringLiteral("RibbonTabRowButton"));
    right_->addWidget(button);
    return button;
}

const RibbonColours& RibbonBar::Colours()
{
    return theColours;
}

void RibbonBar::SetColours(const RibbonColours& c)
{
    theColours = c;
    applicationButton_->setIcon(OrbIcon(c.appButton, 22));
    const QString disabled = Css(c.disabledText);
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
            "#RibbonTab, #RibbonTabRowMenu, #RibbonTabRowButton, #RibbonQuickAccess { color: %6; padding: "
            "1px 4px; }"
            "#RibbonTabRowButton, #RibbonQuickAccess { padding: 1px 1px; }"
            "#RibbonTab:hover { background: transparent; border-color: %7; }"
            "#RibbonTab:checked { color: %8; background: %9; border-color: %7; border-bottom-color: %10;"
            "  border-bottom-left-radius: 0; border-bottom-right-radius: 0; }"
            "#RibbonApplicationButton { border: none; }"
            "#RibbonTabRowMenu:hover, #RibbonTabRowButton:hover, #RibbonQuickAccess:hover { color: %1; }")
            .arg(Css(c.buttonText), Css(c.hoverBorder), Gradient(c.hoverTop, c.hoverBottom),
                 Gradient(c.pressedTop, c.pressedBottom), disabled, Css(c.tabText), Css(c.border),
                 Css(c.activeTabText), Css(c.bodyTop))
            .arg(Css(c.bodyTop)));
    mainPanel_->setStyleSheet(QStringLiteral("RibbonMainPanel { background: %1; border: 1px solid %2; }"
                                             "#MainPanelCommands { background: %3; border: 1px solid %2; }"
                                             "#MainPanelPages { background: %4; border: 1px solid %2; }"
                                             "#MainPanelHeader { padding: 4px; background: %5; color: %6; }"
                                             "QToolButton { border: 1px solid transparent; border-radius: "
                                             "3px; padding: 2px 6px; text-align: left; }"
                                             "QToolButton:hover { border-color: %7; background: %8; }"
                                             "QToolButton:disabled { color: %10; }"
                                             "#MainPanelBottom { color: %9; }")
                                  .arg(Gradient(c.tabRowTop, c.tabRowBottom), Css(c.border), Css(c.panelTop),
                                       Css(c.bodyTop.lighter(104)), Gradient(c.captionTop, c.captionBottom),
                                       Css(c.captionText), Css(c.hoverBorder),
                                       Gradient(c.hoverTop, c.hoverBottom), Css(c.tabText))
                                  .arg(Css(c.disabledText)));
    for (QWidget* child : findChildren<QWidget*>()) {
        child->update();
    }
    update();
}

void RibbonBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The quick-access buttons repeat commands of the main panel: beside a narrow skin with long
    // tab labels they make room for the tabs.
    int quickAccessWidth = 0;
    bool shown = false;
    for (QToolButton* button : quickAccessButtons_) {
        quickAccessWidth += button->minimumSizeHint().width();
        shown = shown || !button->isHidden();
    }
    const int others = tabRow_->layout()->minimumSize().width() - (shown ? quickAccessWidth : 0);
    for (QToolButton* button : quickAccessButtons_) {
        button->setVisible(others + quickAccessWidth <= width());
    }
}

void RibbonBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const RibbonColours& c = theColours;
    const QRect tabs = tabRow_->geometry();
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
    for (QToolButton* button : tabRow_->findChildren<QToolButton*>(QStringLiteral("RibbonTabRowButton"))) {
        elements.emplace_back(button, u'A');
    }
    QString used = QStringLiteral("MA");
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
    std::vector<QAbstractButton*> others;
    for (QAbstractButton* tab : tabGroup_->buttons()) {
        others.push_back(tab);
    }
    for (QToolButton* button : tabRow_->findChildren<QToolButton*>(QStringLiteral("RibbonTabRowMenu"))) {
        others.push_back(button);
    }
    for (QAbstractButton* button : others) {
        const QChar letter = freeLetter(button->text().remove(QLatin1Char('&')));
        used += letter;
        elements.emplace_back(button, letter);
    }
    for (const auto& [button, letter] : elements) {
        if (!button->isVisible() || letter.isNull()) {
            continue;
        }
        auto* badge = new QLabel(QString(letter), this);
        badge->setObjectName(QStringLiteral("RibbonKeyTip"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("QLabel { background: #fbf3c4; color: #202020; border: 1px solid #8a7a40;"
                                            " border-radius: 2px; font-weight: bold; padding: 0 3px; }"));
        badge->adjustSize();
        const QPoint foot = button->mapTo(this, QPoint(button->width() / 2, button->height()));
        badge->move(foot.x() - badge->width() / 2, foot.y() - badge->height() / 2);
        badge->show();
        badge->raise();
        keyTips_.push_back({button, letter, badge});
    }
}

void RibbonBar::HideKeyTips()
{
    for (const KeyTip& tip : keyTips_) {
        delete tip.badge;
    }
    keyTips_.clear();
}

QString RibbonBar::KeyTipOf(const QAbstractButton* button) const
{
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
    for (const KeyTip& tip : keyTips_) {
        if (QChar(key).toUpper() == tip.letter) {
            chosen = tip.button;
        }
    }
    HideKeyTips();
    if (chosen) {
        chosen->click();
    }
    return chosen != nullptr || key == Qt::Key_Escape;
}

bool RibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != window() || !isVisible()) {
            return QWidget::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyPress) {
            if (KeyTipsShown() && !key->isAutoRepeat() && key->key() != Qt::Key_Alt) {
                return KeyTipKey(key->key());
            }
            altAlone_ = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
        } else if (key->key() == Qt::Key_Alt && altAlone_ && !key->isAutoRepeat()) {
            altAlone_ = false;
            if (KeyTipsShown()) {
                HideKeyTips();
            } else {
                ShowKeyTips();
            }
        }
    } else if (KeyTipsShown() &&
               (type == QEvent::MouseButtonPress || (type == QEvent::WindowDeactivate && watched == window()))) {
        HideKeyTips();
    }
    return QWidget::eventFilter(watched, event);
}
