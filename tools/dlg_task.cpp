/*
 * The process-list window keeps its rows in a CTaskListModel shown by a QTreeView and asks the
 * device through SendGetTaskList, SendKillTask and SendActivateTask. A request disables the
 * buttons and calls AwaitAnswer. The static HandleReply receives every reply with a window that
 * may be null, calls AnswerArrived and dispatches on the reply kind, merging the stored
 * DeviceState.tasks into the model. A kill is tracked in pendingKill_: a refusal triggers a fresh
 * list, and the next TaskList reply decides whether the process still runs (refused) or had
 * already ended. While Refresh is enabled, the selection drives Kill Process and Active.
 */
#include "tools/dlg_task.h"

#include "app/language.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "platform/message_box.h"
#include "platform/system_errors.h"
#include "platform/ui_queue.h"
#include "tools/task_list_model.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Text(const char* key)
{
    // The key is given as Latin-1 text and looked up in the current language.
    return theLanguage.GetString(QLatin1String(key));
}

// Image 0: a background process, drawn as a cog.
QIcon BackgroundProcessIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing happens around the centre: eight 3 x 4 teeth, each turned 45 degrees from the last,
    // then a solid disc of radius 5.2 with a white hole of radius 2.
    p.translate(8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 104, 118));
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.5, -7.5, 3, 4));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 5.2, 5.2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), 2, 2);
    return QIcon(pixmap);
}

// Image 1: a process with a window.
QIcon WindowProcessIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(30, 60, 110));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(40, 110, 210));
    p.fillRect(3, 8, 6, 1, QColor(150, 160, 175));
    p.fillRect(3, 10, 9, 1, QColor(150, 160, 175));
    return QIcon(pixmap);
}

// Grid lines between the cells of the list.
class GridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The default cell is painted first, then its right and bottom edges in light grey;
        // neighbouring cells supply the remaining edges, so the lines form a grid. save and
        // restore keep the pen from leaking into later painting.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(208, 208, 208));
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

void ShowFailure(QWidget* frame, const QString& text)
{
    // Only owner and text are set; caption, icon and buttons keep the MessageRequest defaults.
    MessageRequest request;
    request.owner = frame;
    request.text = text;
    ShowMessage(request);
}

}  // namespace

CDlgTask::CDlgTask(QWidget* owner) : CToolWindow(kHelpContext, owner), model_(new CTaskListModel(this))
{
    setObjectName(QStringLiteral("taskWindow"));
    // The order matches images 0 and 1: background first, then the process with a window.
    model_->SetIcons(BackgroundProcessIcon(), WindowProcessIcon());

    group_ = new QGroupBox(this);
    list_ = new QTreeView(group_);
    list_->setObjectName(QStringLiteral("list1030"));
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setIconSize(QSize(16, 16));
    list_->setItemDelegate(new GridLineDelegate(list_));
    // The selection stays visible while another window has the focus.
    QPalette palette = list_->palette();
    // The inactive highlight colours are copied from the active ones.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    list_->setPalette(palette);
    list_->setModel(model_);
    // With last-section stretch off, the fixed column widths below hold as the window resizes.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    list_->setColumnWidth(CTaskListModel::kName, 110);
    list_->setColumnWidth(CTaskListModel::kWindow, 130);
    list_->setColumnWidth(CTaskListModel::kThreads, 60);
    auto* groupLayout = new QVBoxLayout(group_);
    groupLayout->addWidget(list_);

    const auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    refresh_ = button("refresh1007");
    kill_ = button("kill1026");
    active_ = button("active1028");
    help_ = button("help1029");
    exit_ = button("exit2");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(refresh_);
    buttons->addWidget(kill_);
    buttons->addWidget(active_);
    buttons->addStretch(1);
    buttons->addWidget(help_);
    buttons->addWidget(exit_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(group_, 1);
    layout->addLayout(buttons);
    resize(440, 320);

    connect(refresh_, &QPushButton::clicked, this, &CDlgTask::Refresh);
    connect(kill_, &QPushButton::clicked, this, &CDlgTask::KillProcess);
    connect(active_, &QPushButton::clicked, this, &CDlgTask::Activate);
    connect(help_, &QPushButton::clicked, this, &CDlgTask::OpenHelpPage);
    connect(exit_, &QPushButton::clicked, this, &CDlgTask::reject);
    connect(list_, &QTreeView::clicked, this, &CDlgTask::OnRowClicked);
    // Kill Process and Active follow the selection, also when it moves by keyboard; while a
    // request is outstanding the reply sets them.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Enabled Refresh is the sign that no request is outstanding, because DisableButtons turns
        // it off when a request is sent. While the sign is off, a selection change leaves the
        // buttons alone.
        if (refresh_->isEnabled()) {
            UpdateButtons();
        }
    });
    connect(list_, &QTreeView::doubleClicked, this, &CDlgTask::OnRowDoubleClicked);

    SetTexts();
    // The loading row shows until the first list is merged.
    model_->ShowLoading();
}

void CDlgTask::SetTexts()
{
    setWindowTitle(Text("IDS_TASKINFO_DLG_TITLE"));
    model_->SetHeaders(
        {Text("IDS_TASKINFO_DLG_NAME"), Text("IDS_TASKINFO_DLG_TYPE"), Text("IDS_TASKINFO_DLG_THREADCNT")});
    // A column grows to show its whole title in the new language.
    QHeaderView* header = list_->header();
    for (int column = 0; column < header->count(); ++column)
        header->resizeSection(column, std::max(header->sectionSize(column), header->sectionSizeHint(column)));
    group_->setTitle(Text("IDS_TASKINFO_DLG_PROCESS"));
    refresh_->setText(Text("IDS_TASKINFO_DLG_REFRESH"));
    kill_->setText(Text("IDS_TASKINFO_DLG_KILL"));
    active_->setText(Text("IDS_TASKINFO_DLG_ACTIVE"));
    help_->setText(Text("IDS_TASKINFO_DLG_HELP"));
    exit_->setText(Text("IDS_TASKINFO_DLG_EXIT"));
}

void CDlgTask::changeEvent(QEvent* event)
{
    // The window lives for the run; a language chosen meanwhile reaches it here.
    if (event->type() == QEvent::LanguageChange)
        SetTexts();
    CToolWindow::changeEvent(event);
}

void CDlgTask::ShowAndRequest()
{
    // A kill left over from an earlier showing is forgotten, so no stale refusal is reported.
    pendingKill_ = {};
    AwaitAnswer();
    SendGetTaskList();
    // UpdateButtons here leaves Refresh enabled while the first list is awaited.
    UpdateButtons();
    ShowOnTop();
}

int CDlgTask::SelectedRow() const
{
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    // Selection is single, so the first selected row is the row; -1 means nothing is selected.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CDlgTask::UpdateButtons()
{
    refresh_->setEnabled(true);
    const int row = SelectedRow();
    kill_->setEnabled(row >= 0);
    // Active needs a selected process with a window; background processes cannot be activated.
    active_->setEnabled(row >= 0 && !model_->IsBackground(row));
}

void CDlgTask::DisableButtons()
{
    refresh_->setEnabled(false);
    kill_->setEnabled(false);
    active_->setEnabled(false);
}

void CDlgTask::MergeTable()
{
    // When the selected (or current) process leaves, nothing stays selected: the list would
    // otherwise select a neighbour, and the next Kill would end a process nobody picked.
    const auto leaves = [this](int row) {
        // A row leaves when its process id appears in no record of the newly stored table.
        return row >= 0 && std::none_of(DeviceState.tasks.begin(), DeviceState.tasks.end(),
                                        [id = model_->ProcessId(row)](const wire::TaskRecord& task) {
                                            return task.processId == id;
                                        });
    };
    // The current index can differ from the selection, so both are checked before the merge moves
    // rows.
    if (leaves(SelectedRow()) || leaves(list_->currentIndex().row())) {
        list_->selectionModel()->clear();
    }
    model_->Merge(DeviceState.tasks);
}

void CDlgTask::Refresh()
{
    DisableButtons();
    AwaitAnswer();
    SendGetTaskList();
}

void CDlgTask::KillProcess()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const uint32_t processId = model_->ProcessId(row);
    MessageRequest question;
    question.owner = this;
    // The question names both the process and its id, and No is the default, so Enter declines.
    question.text = theLanguage.GetStringFormat(
        QStringLiteral("IDS_MSG_KILLTASK_CONFIRM_PROCESS"),
        QStringList{model_->index(row, CTaskListModel::kName).data().toString(), QString::number(processId)});
    question.icon = QMessageBox::Warning;
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::No;
    if (ShowMessage(question) != QMessageBox::Yes)
        return;
    // The process named in the question, wherever a reply moved its row meanwhile; a process
    // that ended meanwhile is not looked for elsewhere.
    // Copied: sending can re-enter the event loop, and a reply replaces the stored table.
    const std::vector<wire::TaskRecord> tasks = DeviceState.tasks;
    for (const wire::TaskRecord& task : tasks) {
        if (task.processId == processId) {
            DisableButtons();
            AwaitAnswer();
            // The id and the name decoded from the record are kept for TellWhyKillFailed; refused
            // stays false until a KillFailed reply arrives.
            pendingKill_ = {processId, wire::ReadText(task.name), false};
            SendKillTask(task.agentRef, task.processId);
        }
    }
}

void CDlgTask::KillRefused()
{
    // A zero id means no kill is pending, so there is nothing to explain and only the buttons
    // return.
    if (pendingKill_.processId == 0) {
        UpdateButtons();
        return;
    }
    // The reply does not say why: a fresh list tells a process that had already ended from one
    // the device would not end.
    pendingKill_.refused = true;
    // The Refresh is queued, so it runs after the current reply handler has returned; its TaskList
    // answer then reaches TellWhyKillFailed with refused set.
    QueueToUi(this, [this] { Refresh(); });
}

void CDlgTask::TellWhyKillFailed(QWidget* frame)
{
    if (!pendingKill_.refused) {
        return;
    }
    // If the process is still in the fresh table, the device refused; if it is gone, the process
    // had already ended.
    const bool listed = std::any_of(
        DeviceState.tasks.begin(), DeviceState.tasks.end(),
        [id = pendingKill_.processId](const wire::TaskRecord& task) { return task.processId == id; });
    const QString name = pendingKill_.name;
    // The record is cleared before the message is shown, so any reply handled while the box is
    // open finds no refusal to report twice.
    pendingKill_ = {};
    ShowFailure(frame, theLanguage.GetStringFormat(listed ? QStringLiteral("IDS_MSG_KILL_REFUSED")
                                                          : QStringLiteral("IDS_MSG_KILL_ENDED"),
                                                   name));
}

void CDlgTask::Activate()
{
    const int row = SelectedRow();
    // Background processes have no window to bring forward, so nothing is sent for them.
    if (row < 0 || model_->IsBackground(row))
        return;
    const uint32_t processId = model_->ProcessId(row);
    // A copy, as in KillProcess, because sending may replace the stored table during the loop.
    const std::vector<wire::TaskRecord> tasks = DeviceState.tasks;
    for (const wire::TaskRecord& task : tasks) {
        if (task.processId == processId) {
            DisableButtons();
            AwaitAnswer();
            SendActivateTask(task.agentRef, task.processId);
        }
    }
}

void CDlgTask::OnRowClicked(const QModelIndex& index)
{
    // A click sets only Active, from the row's kind.
    active_->setEnabled(!model_->IsBackground(index.row()));
}

void CDlgTask::OnRowDoubleClicked(const QModelIndex& index)
{
    // Double-clicking a background process only turns Active off; a process with a window is
    // activated at once.
    if (model_->IsBackground(index.row())) {
        active_->setEnabled(false);
        return;
    }
    active_->setEnabled(true);
    Activate();
}

void CDlgTask::HandleReply(CDlgTask* window, QWidget* frame, LinkReply reply, uint32_t detail)
{
    // Every reply except SystemInfo answers this window's request. window is null when no task
    // window exists; the failure messages still appear, owned by frame.
    if (window && reply != LinkReply::SystemInfo)
        window->AnswerArrived();
    switch (reply) {
    case LinkReply::TaskList:
    case LinkReply::KillDone:
        // Merged first, so that the buttons follow the selection as it stands afterwards.
        if (window) {
            window->MergeTable();
            window->UpdateButtons();
            // Only a TaskList can carry the answer to a refused kill. A KillDone means the kill
            // succeeded, so the pending record is dropped.
            if (reply == LinkReply::TaskList)
                window->TellWhyKillFailed(frame);
            else
                window->pendingKill_ = {};
        }
        return;
    case LinkReply::TaskListFailed: {
        if (window) {
            window->pendingKill_ = {};
            window->UpdateButtons();
            // After a failed list the window hides, and the device's error code is shown as system
            // error text.
            window->hide();
        }
        MessageRequest request;
        request.owner = frame;
        request.caption = QStringLiteral("Error");
        request.icon = QMessageBox::Information;
        request.text = QStringLiteral("Fail to get process info,Last Error in device is:\n") + SystemErrorText(detail);
        ShowMessage(request);
        return;
    }
    case LinkReply::KillFailed:
        // Told once the fresh list shows why; a refusal of nothing the window asked for is not.
        if (window)
            window->KillRefused();
        return;
    case LinkReply::ActivateDone:
        if (window)
            window->UpdateButtons();
        return;
    case LinkReply::ActivateFailed:
        if (window)
            window->UpdateButtons();
        // The buttons come back before the failure is shown.
        ShowFailure(frame, QStringLiteral("Fail to active process info"));
        return;
    case LinkReply::SystemInfo:
        // System information replies belong to the system information window.
        return;
    }
}
