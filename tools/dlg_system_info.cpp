/*
 * A property tree is built from sysinfo::Layout at construction: one item per layout row, with
 * group rows bold and spanning both columns, and value rows starting with a loading placeholder
 * and kept in items_ by slot. Values reach the rows through SetValues. ShowAndRequest writes the
 * identity of the connected device and sends a request, and Update writes the formatted reply.
 * Every item stores its language key in kKeyRole, so SetTexts can rename the whole tree after a
 * language change, and the description pane looks up that key with "_DES" added. RowText walks a
 * subtree into indented text for the clipboard.
 */
#include "tools/dlg_system_info.h"

#include "app/language.h"
#include "link/device_state.h"
#include "link/requests.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

QString Text(const QString& key)
{
    return theLanguage.GetString(key);
}

QString Text(const char* key)
{
    // The char overload converts the key to a QString and uses the overload above.
    return Text(QLatin1String(key));
}

enum class Picture { Expand, Collapse, Refresh };

// The 16 x 16 pictures of the three image buttons, in their normal and their hot colour.
QPixmap DrawPicture(Picture picture, const QColor& ink)
{
    // Refresh is an open arc plus a filled arrowhead near its gap. Expand and Collapse are a white
    // rounded box with a minus sign, and Expand adds the vertical bar that makes it a plus.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    if (picture == Picture::Refresh) {
        // Qt measures arc angles in sixteenths of a degree, so the arc starts at 60 degrees and
        // spans 290, which leaves a 70-degree gap for the head.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(10.2, 0.8);
        head.lineTo(14.6, 3.4);
        head.lineTo(10.0, 6.2);
        head.closeSubpath();
        p.setBrush(ink);
        p.drawPath(head);
        return pixmap;
    }
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
    if (picture == Picture::Expand)
        p.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
    return pixmap;
}

QIcon PictureIcon(Picture picture)
{
    QIcon icon;
    icon.addPixmap(DrawPicture(picture, QColor(70, 84, 104)), QIcon::Normal);
    // The Active pixmap supplies the hot colour, and the Normal pixmap supplies the resting one.
    icon.addPixmap(DrawPicture(picture, QColor(24, 112, 220)), QIcon::Active);
    return icon;
}

// Column 0 of every row holds its language key under this role; SetTexts and ShowDescription read
// it back.
constexpr int kKeyRole = Qt::UserRole;

}  // namespace

CDlgSystemInfo::CDlgSystemInfo(QWidget* owner) : CToolWindow(kHelpContext, owner)
{
    setObjectName(QStringLiteral("systemInfoWindow"));

    // The tooltip doubles as the accessible name. These tips are fixed English text, not keys, so
    // SetTexts leaves them alone.
    const auto imageButton = [this](Picture picture, const QString& tip, const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setIcon(PictureIcon(picture));
        b->setIconSize(QSize(16, 16));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        return b;
    };
    QToolButton* expand = imageButton(Picture::Expand, QStringLiteral("Expand All"), "expand1005");
    QToolButton* collapse = imageButton(Picture::Collapse, QStringLiteral("Collapse All"), "collapse1006");
    QToolButton* refresh = imageButton(Picture::Refresh, QStringLiteral("Refresh"), "refresh1007");

    grid_ = new QTreeWidget(this);
    grid_->setObjectName(QStringLiteral("propertyGrid"));
    grid_->setColumnCount(2);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setAllColumnsShowFocus(true);
    grid_->setUniformRowHeights(true);
    grid_->setIndentation(14);
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid_->header()->setSectionsMovable(false);
    grid_->setColumnWidth(0, 200);

    // The grid's rows, in the layout's order; a row's parent is the last row one level up.
    loading_ = Text("IDS_SYSTEMINFO_LST_LOADING");
    std::vector<QTreeWidgetItem*> parents;
    QFont groupFont = grid_->font();
    groupFont.setBold(true);
    for (const sysinfo::Row& row : sysinfo::Layout()) {
        const QString key = QLatin1String(row.key);
        // parents works as a stack of open groups. Resizing to the row's depth closes the deeper
        // groups. For example, a group at depth 0 becomes parents[0], a value at depth 1 goes
        // under it, and the next depth-0 row cuts the stack to empty and becomes top-level.
        parents.resize(static_cast<std::size_t>(row.depth));
        auto* item = parents.empty() ? new QTreeWidgetItem(grid_) : new QTreeWidgetItem(parents.back());
        item->setData(0, kKeyRole, key);
        if (row.slot == sysinfo::kGroup) {
            item->setFont(0, groupFont);
            item->setFirstColumnSpanned(true);
            item->setBackground(0, palette().color(QPalette::AlternateBase));
            parents.push_back(item);
        } else {
            item->setText(1, loading_);
            // Only value rows enter items_. SetTexts reads every entry, so each slot needs a row
            // in the layout.
            items_[static_cast<std::size_t>(row.slot)] = item;
        }
    }
    grid_->expandAll();

    descriptionName_ = new QLabel(this);
    QFont nameFont = descriptionName_->font();
    nameFont.setBold(true);
    descriptionName_->setFont(nameFont);
    description_ = new QLabel(this);
    // The rows hold the device's own texts.
    for (QLabel* label : {descriptionName_, description_})
        label->setTextFormat(Qt::PlainText);
    description_->setObjectName(QStringLiteral("description"));
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* descriptionPane = new QFrame(this);
    descriptionPane->setFrameShape(QFrame::StyledPanel);
    descriptionPane->setMinimumHeight(64);
    auto* descriptionLayout = new QVBoxLayout(descriptionPane);
    descriptionLayout->addWidget(descriptionName_);
    descriptionLayout->addWidget(description_, 1);

    copyRow_ = new QAction(grid_);
    copyRow_->setShortcut(QKeySequence::Copy);
    // Ctrl+C copies the current row while the grid or a child has focus. Both actions also form
    // the grid's context menu.
    copyRow_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    copyAll_ = new QAction(grid_);
    grid_->addAction(copyRow_);
    grid_->addAction(copyAll_);

    help_ = new QPushButton(this);
    help_->setObjectName(QStringLiteral("help1029"));
    help_->setAutoDefault(false);
    exit_ = new QPushButton(this);
    exit_->setObjectName(QStringLiteral("exit2"));
    exit_->setFlat(true);
    exit_->setAutoDefault(false);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    tools->addWidget(expand);
    tools->addWidget(collapse);
    tools->addWidget(refresh);
    tools->addStretch(1);
    auto* box = new QGroupBox(this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(tools);
    boxLayout->addWidget(grid_, 1);
    boxLayout->addWidget(descriptionPane);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(help_);
    bottom->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(bottom);
    resize(470, 540);

    connect(expand, &QToolButton::clicked, grid_, &QTreeWidget::expandAll);
    connect(collapse, &QToolButton::clicked, grid_, &QTreeWidget::collapseAll);
    connect(refresh, &QToolButton::clicked, this, &CDlgSystemInfo::Refresh);
    connect(help_, &QPushButton::clicked, this, &CDlgSystemInfo::OpenHelpPage);
    connect(exit_, &QPushButton::clicked, this, &CDlgSystemInfo::reject);
    connect(copyRow_, &QAction::triggered, this, &CDlgSystemInfo::CopyRow);
    connect(copyAll_, &QAction::triggered, this, &CDlgSystemInfo::CopyAll);
    connect(grid_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { ShowDescription(current); });

    // The texts are set before the current item is chosen, so the description pane, filled by the
    // currentItemChanged signal, shows translated text at once.
    SetTexts();
    grid_->setCurrentItem(items_[sysinfo::kOs]);
}

void CDlgSystemInfo::SetTexts()
{
    setWindowTitle(Text("IDS_SYSTEMINFO_DLG_TITLE"));
    grid_->setHeaderLabels({Text("IDS_SYSTEMINFO_COL_PROPERTY"), Text("IDS_SYSTEMINFO_COL_VALUE")});
    help_->setText(Text("IDS_SYSTEMINFO_DLG_HELP"));
    exit_->setText(Text("IDS_SYSTEMINFO_DLG_EXIT"));
    copyRow_->setText(Text("IDS_SYSTEMINFO_MENU_COPY"));
    copyAll_->setText(Text("IDS_SYSTEMINFO_MENU_COPYALL"));
    for (QTreeWidgetItemIterator it(grid_); *it; ++it)
        (*it)->setText(0, Text((*it)->data(0, kKeyRole).toString()));
    const QString loading = Text("IDS_SYSTEMINFO_LST_LOADING");
    for (QTreeWidgetItem* item : items_) {
        // Only cells that still hold the placeholder in the old language are rewritten; values
        // already received stay as they are.
        if (item->text(1) == loading_)
            item->setText(1, loading);
    }
    loading_ = loading;
    ShowDescription(grid_->currentItem());
}

void CDlgSystemInfo::changeEvent(QEvent* event)
{
    // The window lives for the run; a language chosen meanwhile reaches it here, and the units of
    // the values shown follow it.
    if (event->type() == QEvent::LanguageChange) {
        SetTexts();
        // The values are formatted again only if a SystemInfoReply is stored and the width cell
        // has left the placeholder, which the code takes as the sign that a reply was shown.
        // Update then writes the units in the new language.
        if (DeviceState.systemInfo.type == wire::reply::SystemInfoReply && items_[sysinfo::kWidth]->text(1) != loading_)
            Update(DeviceState.systemInfo.body);
    }
    CToolWindow::changeEvent(event);
}

void CDlgSystemInfo::ShowAndRequest()
{
    // The identity of the device connected now: the window outlives a connection.
    sysinfo::Values identity;
    // Only the identity slots are set, so the other cells keep their earlier text or the
    // placeholder until the reply arrives.
    sysinfo::SetIdentity(identity, DeviceState.device);
    SetValues(identity);
    // The wait for an answer is registered before the request goes out.
    AwaitAnswer();
    SendGetSystemInfo();
    ShowOnTop();
}

void CDlgSystemInfo::Refresh()
{
    AwaitAnswer();
    SendGetSystemInfo();
}

void CDlgSystemInfo::Update(const wire::SystemInfoReply& reply)
{
    AnswerArrived();
    SetValues(sysinfo::Format(reply, {Text("IDS_SYSTEMINFO_LST_Pixcel"), Text("IDS_SYSTEMINFO_LST_BIT"),
                                      Text("IDS_SYSTEMINFO_LST_MEM_UNIT")}));
    // repaint draws at once instead of waiting for a queued update.
    grid_->viewport()->repaint();
}

void CDlgSystemInfo::SetValues(const sysinfo::Values& values)
{
    for (std::size_t slot = 0; slot < values.size(); ++slot) {
        // An empty optional leaves its cell untouched.
        if (values[slot])
            items_[slot]->setText(1, *values[slot]);
    }
}

QString CDlgSystemInfo::Value(int slot) const
{
    // Unchecked: slot must lie in [0, sysinfo::kSlotCount).
    return items_[static_cast<std::size_t>(slot)]->text(1);
}

QString CDlgSystemInfo::Description() const
{
    return description_->text();
}

void CDlgSystemInfo::ShowDescription(QTreeWidgetItem* item)
{
    // The grid can have no current item; the pane is then cleared.
    if (!item) {
        descriptionName_->clear();
        description_->clear();
        return;
    }
    descriptionName_->setText(item->text(0));
    // The description is the language text under the row's key with "_DES" added.
    description_->setText(Text(item->data(0, kKeyRole).toString() + QStringLiteral("_DES")));
}

QString CDlgSystemInfo::RowText(const QTreeWidgetItem* item, int depth) const
{
    if (!item)
        return {};
    // Two spaces per level. For example, group G with one value row R gives "G\n  R: v\n", where
    // the leaf is written as name, ": " and value.
    const QString indent(depth * 2, u' ');
    if (item->childCount() == 0)
        return indent + item->text(0) + QStringLiteral(": ") + item->text(1) + u'\n';
    QString text = indent + item->text(0) + u'\n';
    for (int i = 0; i < item->childCount(); ++i)
        text += RowText(item->child(i), depth + 1);
    return text;
}

QString CDlgSystemInfo::AllText() const
{
    QString text;
    // Each top-level row starts at depth 0, so the whole grid comes out in display order.
    for (int i = 0; i < grid_->topLevelItemCount(); ++i)
        text += RowText(grid_->topLevelItem(i));
    return text;
}

void CDlgSystemInfo::CopyRow()
{
    // Nothing is copied when no row is current.
    if (const QTreeWidgetItem* item = grid_->currentItem())
        QApplication::clipboard()->setText(RowText(item));
}

void CDlgSystemInfo::CopyAll()
{
    QApplication::clipboard()->setText(AllText());
}
