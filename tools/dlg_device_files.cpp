/*
 * Implements a device file browser: a folder tree beside a sortable file list, a path box, and
 * buttons to copy to or from the PC, make a folder and delete. Each folder listing runs on the
 * global thread pool and comes back to the user-interface thread in batches through queued calls.
 * The shared generation counter `newest_` makes batches of superseded listings and of a destroyed
 * window drop out, while tree-expansion listings skip that check. Copies and deletes go through
 * `RunWorker`, which builds a `BrowserSetup` from the selection and runs the worker behind a
 * modal, cancellable progress window. Dragging out first copies the items into a temporary folder;
 * dropping in outside files copies them to the current folder.
 */
#include "tools/dlg_device_files.h"

#include "app/language.h"
#include "link/device_state.h"
#include "platform/dropped_files.h"
#include "platform/message_box.h"
#include "platform/tab_order.h"
#include "platform/ui_queue.h"
#include "tools/progress_thread_dlg.h"
#include "tools/transfer_commands.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QThreadPool>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kHelpContext = 1001;
// Also sets the splitter's first sizes: 180 for the tree and 780 - 180 = 600 for the list.
constexpr QSize kDefaultSize(780, 460);
constexpr int kTreeWidth = 180;
// Wide enough for a long file name at the default size.
constexpr int kNameWidth = 240;
// A listing runs off the user-interface thread and may take longer on a large folder.
constexpr int kListingTimeoutMs = 10000;
// Rows prepared and added to the list at a time.
constexpr size_t kListingBatch = 500;
// Roles on tree items: the device path of the folder, and whether its subfolders have been added.
constexpr int kPathRole = Qt::UserRole;
constexpr int kLoadedRole = Qt::UserRole + 2;

// Looks the key up in the current language's strings.
QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

QString Format(const char* key, const QString& argument)
{
    return theLanguage.GetStringFormat(QString::fromLatin1(key), argument);
}

QString ErrorText(uint32_t error)
{
    return Format("IDS_DEVFILES_DEVICE_ERROR", QString::number(error));
}

}  // namespace

// The list: drags its items out as PC files and takes PC files dropped in.
class CDlgDeviceFiles::FileList : public QTreeView {
public:
    // Shows a flat, sortable file list from which several rows can be picked with Shift or Ctrl.
    explicit FileList(CDlgDeviceFiles* owner) : QTreeView(owner), owner_(owner)
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setRootIsDecorated(false);
        setItemsExpandable(false);
        // Rows of one height let the view lay out tens of thousands of them at once.
        setUniformRowHeights(true);
        setSortingEnabled(true);
    }

    // Typing finds a name, whichever column the current cell is in.
    void keyboardSearch(const QString& search) override
    {
        // The base search matches text in the current index's column. Moving the current cell to
        // the name column with NoUpdate leaves the selection as it was and lets typing find a name
        // even while a size or date cell is current.
        const QModelIndex current = currentIndex();
        if (current.isValid() && current.column() != CDeviceFileModel::kName) {
            selectionModel()->setCurrentIndex(current.siblingAtColumn(CDeviceFileModel::kName),
                                              QItemSelectionModel::NoUpdate);
        }
        QTreeView::keyboardSearch(search);
    }

protected:
    // The offered actions are ignored and only copying is offered. `CopyForDrag` copies the
    // selection to the PC under a modal progress window before the drag starts; null means nothing
    // was copied, so no drag begins.
    void startDrag(Qt::DropActions) override
    {
        QMimeData* copies = owner_->CopyForDrag(owner_->SelectedPaths());
        if (copies == nullptr) {
            return;
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(copies);
        drag->exec(Qt::CopyAction);
    }
    void dragEnterEvent(QDragEnterEvent* event) override { Consider(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { Consider(event); }
    void dropEvent(QDropEvent* event) override
    {
        // A non-null source means the drag began in this program, which includes the list's own
        // items; those drops are refused, as are drops with no local files.
        const QStringList files = LocalFiles(event->mimeData());
        if (event->source() != nullptr || files.isEmpty()) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        // The copy runs a modal progress window: it starts once the drop has ended.
        QueueToUi(owner_, [owner = owner_, files] { owner->CopyFilesToDevice(files); });
    }

private:
    // Only files from outside the program come in; the list's own items are not dropped back.
    void Consider(QDropEvent* event)
    {
        if (event->source() == nullptr && !LocalFiles(event->mimeData()).isEmpty()) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }

    // The dialog that owns the list; it is also the list's parent widget.
    CDlgDeviceFiles* owner_;
};

CDlgDeviceFiles::CDlgDeviceFiles(QWidget* owner) : CToolWindow(kHelpContext, owner)
{
    setWindowTitle(Text("IDS_DEVFILES_TITLE"));
    path_ = new QLineEdit(this);
    up_ = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogToParent), Text("IDS_DEVFILES_BTN_UP"), this);
    auto* refresh = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), Text("IDS_DEVFILES_BTN_REFRESH"), this);
    toPc_ = new QPushButton(Text("IDS_DEVFILES_BTN_TOPC"), this);
    auto* toDevice = new QPushButton(Text("IDS_DEVFILES_BTN_TODEVICE"), this);
    auto* newFolder = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                                      Text("IDS_DEVFILES_BTN_NEWFOLDER"), this);
    delete_ = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), Text("IDS_DEVFILES_BTN_DELETE"), this);
    // The object names let tests find the buttons. Turning auto-default off keeps a focused button
    // from being pressed when Enter is typed in the path box.
    const std::pair<QPushButton*, const char*> named[] = {{up_, "up"},           {refresh, "refresh"},
                                                          {toPc_, "copyToPc"},   {toDevice, "copyToDevice"},
                                                          {newFolder, "newFolder"}, {delete_, "delete"}};
    for (const auto& [button, name] : named) {
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
    }

    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    model_ = new CDeviceFileModel(this);
    model_->SetHeaders({Text("IDS_DEVFILES_COL_NAME"), Text("IDS_DEVFILES_COL_SIZE"), Text("IDS_DEVFILES_COL_TYPE"),
                        Text("IDS_DEVFILES_COL_DATE")});
    model_->SetIcons(style()->standardIcon(QStyle::SP_DirIcon), style()->standardIcon(QStyle::SP_FileIcon));
    list_ = new FileList(this);
    list_->setModel(model_);
    list_->sortByColumn(CDeviceFileModel::kName, Qt::AscendingOrder);
    // Every column can be widened; the date takes what is left over.
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    list_->header()->setStretchLastSection(true);
    list_->header()->resizeSection(CDeviceFileModel::kName, kNameWidth);
    list_->header()->resizeSection(CDeviceFileModel::kSize, 80);
    list_->header()->resizeSection(CDeviceFileModel::kType, 120);

    // The root item is labelled with the device's name, or `\` when the name is empty; its path is
    // always the device root `\`. The expand indicator shows before any children are known, so
    // expanding it triggers `LoadTreeChildren`.
    const QString deviceName = wire::ReadText(DeviceState.device.deviceName);
    auto* root = new QTreeWidgetItem(tree_, {deviceName.isEmpty() ? QStringLiteral("\\") : deviceName});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
    root->setData(0, kPathRole, QStringLiteral("\\"));
    root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(up_);
    buttons->addWidget(path_, 1);
    buttons->addWidget(refresh);
    auto* actions = new QHBoxLayout;
    for (QPushButton* button : {toPc_, toDevice, newFolder, delete_}) {
        actions->addWidget(button);
    }
    actions->addStretch(1);
    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(list_);
    split->setStretchFactor(1, 1);
    split->setSizes({kTreeWidth, kDefaultSize.width() - kTreeWidth});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);
    layout->addLayout(actions);
    resize(kDefaultSize);
    SetTabOrder({up_, path_, refresh, tree_, list_, toPc_, toDevice, newFolder, delete_});

    connect(up_, &QPushButton::clicked, this, &CDlgDeviceFiles::GoUp);
    connect(refresh, &QPushButton::clicked, this, &CDlgDeviceFiles::Refresh);
    connect(toPc_, &QPushButton::clicked, this, &CDlgDeviceFiles::CopySelectionToPc);
    connect(toDevice, &QPushButton::clicked, this, &CDlgDeviceFiles::ChooseAndCopyToDevice);
    connect(newFolder, &QPushButton::clicked, this, &CDlgDeviceFiles::NewFolder);
    connect(delete_, &QPushButton::clicked, this, &CDlgDeviceFiles::DeleteSelection);
    // Enter in the path box lists the trimmed text. If that fails, `TakeListing` puts the current
    // folder's path back in the box.
    connect(path_, &QLineEdit::returnPressed, this, [this] { Navigate(path_->text().trimmed()); });
    connect(tree_, &QTreeWidget::itemExpanded, this, &CDlgDeviceFiles::LoadTreeChildren);
    // `syncingTree_` is set while `TakeListing` moves the tree to a folder already being listed,
    // so that move does not start a second listing.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr && !syncingTree_) {
            Navigate(item->data(0, kPathRole).toString());
        }
    });
    // Activating a folder row opens that folder; activating a file row does nothing.
    connect(list_, &QTreeView::activated, this, [this](const QModelIndex& index) {
        if (index.data(CDeviceFileModel::kFolderRole).toBool()) {
            Navigate(index.data(CDeviceFileModel::kPathRole).toString());
        }
    });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CDlgDeviceFiles::UpdateButtons);
    UpdateButtons();
}

// Bumping the shared counter makes each list worker's `wanted()` check fail at its next batch. The
// counter is shared, so workers can still read it after the window is gone.
CDlgDeviceFiles::~CDlgDeviceFiles()
{
    // Workers still listing stop at their next batch.
    ++*newest_;
}

// Opens the file browser from the given owner window, which must be its direct parent so the same
// window is found again; nothing opens when `RefusedOverTcpIp` refuses.
void BrowseDeviceCommand(QWidget* owner)
{
    if (RefusedOverTcpIp(owner)) {
        return;
    }
    // Made once, kept (hidden) between uses, destroyed with its owner.
    auto* window = owner->findChild<CDlgDeviceFiles*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr) {
        window = new CDlgDeviceFiles(owner);
    }
    window->ShowAndRefresh();
}

void CDlgDeviceFiles::ShowAndRefresh()
{
    ShowOnTop();
    Refresh();
}

// A failed `Navigate` leaves the shown folder unchanged. A failed `Refresh` (ListOrRoot) falls
// back to the root.
void CDlgDeviceFiles::Navigate(const QString& folder)
{
    StartListing(folder, ListingFor::List);
}

void CDlgDeviceFiles::Refresh()
{
    StartListing(current_, ListingFor::ListOrRoot);
}

// At the root this does nothing, and `UpdateButtons` has already disabled the button there.
void CDlgDeviceFiles::GoUp()
{
    if (current_ != QLatin1String("\\")) {
        Navigate(ParentDevicePath(current_));
    }
}

// List listings take a new generation and mark `listing_`. Tree listings keep generation 0 and are
// never cut short by newer ones. The folder type text is looked up here, before the worker starts.
void CDlgDeviceFiles::StartListing(const QString& folder, ListingFor purpose)
{
    quint64 generation = 0;
    if (purpose != ListingFor::Tree) {
        generation = ++*newest_;
        listing_ = true;
    }
    const QPointer<CDlgDeviceFiles> self(this);
    const std::shared_ptr<std::atomic<quint64>> newest = newest_;
    const QString folderType = Text("IDS_DEVFILES_FOLDER_TYPE");
    QThreadPool::globalInstance()->start([self, newest, folder, purpose, generation, folderType] {
        // A list batch is wanted only while no newer listing or destructor call has bumped the
        // counter.
        const auto wanted = [&] { return purpose == ListingFor::Tree || newest->load() == generation; };
        std::vector<DeviceFileEntry> entries;
        uint32_t error = 0;
        {
            const std::unique_ptr<RemoteApi> api = CreateRemoteApi(kListingTimeoutMs);
            RemoteApiSession session(*api);
            if (!session.Connected()) {
                error = device_error::kNotConnected;
            } else if (!api->ListFolder(folder, entries)) {
                error = api->LastError() != 0 ? api->LastError() : device_error::kPathNotFound;
            }
        }
        // The tree only needs subfolders, so files are dropped from a tree listing.
        if (purpose == ListingFor::Tree) {
            std::erase_if(entries, [](const DeviceFileEntry& entry) { return !entry.IsFolder(); });
        }
        // The do-while posts at least one batch, even on an error or an empty folder, so the UI
        // thread always gets a `last` batch that clears `listing_`. Example with 1200 entries:
        // batches start at 0, 500 and 1000, and the third has `last` set because 1500 >= 1200.
        size_t from = 0;
        do {
            if (!wanted()) {
                return;
            }
            std::vector<DeviceFileRow> rows;
            if (error == 0) {
                rows = PrepareDeviceFileRows(folder, entries, from, kListingBatch, folderType);
            }
            from += kListingBatch;
            const bool last = error != 0 || from >= entries.size();
            // Runs on the application's thread. `self` turns null if the window is destroyed, and
            // the batch is then discarded.
            QMetaObject::invokeMethod(
                qApp,
                [self, folder, purpose, generation, error, last, rows = std::move(rows)]() mutable {
                    if (self) {
                        self->TakeListing(folder, purpose, generation, error, std::move(rows), last);
                    }
                },
                Qt::QueuedConnection);
        } while (from < entries.size());
    });
}

// Tree results only add subfolders to the tree. List results count only if they belong to the
// newest generation.
void CDlgDeviceFiles::TakeListing(const QString& folder, ListingFor purpose, quint64 generation, uint32_t error,
                                  std::vector<DeviceFileRow> rows, bool last)
{
    if (purpose == ListingFor::Tree) {
        if (error == 0) {
            AddTreeChildren(folder, rows);
        }
        return;
    }
    if (generation != newest_->load()) {
        return;
    }
    // On failure the listing ends and the path box shows the current folder again. The error box
    // is deferred through `QueueToUi`. A failed refresh then goes to the root; the root itself is
    // never retried, so a failing root does not loop.
    if (error != 0) {
        listing_ = false;
        path_->setText(current_);
        emit listed(folder, false);
        QueueToUi(this, [this, folder, error, purpose] {
            ShowError(this, Format("IDS_DEVFILES_NOT_OPENED", folder + QStringLiteral(" - ") + ErrorText(error)));
            if (purpose == ListingFor::ListOrRoot && folder != QLatin1String("\\")) {
                Navigate(QStringLiteral("\\"));
            }
        });
        return;
    }
    // `shown_` holds the generation whose rows are in the model. The first batch of a newer
    // generation clears the model and makes its folder current.
    if (shown_ != generation) {
        // The first rows of a new folder: it becomes the one shown.
        shown_ = generation;
        current_ = folder;
        path_->setText(folder);
        model_->Clear();
        // The tree follows: the folder's item becomes current without listing it a second time.
        syncingTree_ = true;
        if (QTreeWidgetItem* item = TreeItem(folder, true)) {
            tree_->setCurrentItem(item);
        }
        syncingTree_ = false;
    }
    // List results feed the tree too, so every folder browsed gets its subfolders in the tree
    // without being expanded.
    AddTreeChildren(folder, rows);
    model_->Append(std::move(rows));
    // Only after the final batch are all rows present, so a selection asked for during the listing
    // is applied here. `std::exchange` empties it first, and `Select` does not store it again
    // because `listing_` is now false.
    if (last) {
        listing_ = false;
        if (!pendingSelection_.isEmpty()) {
            Select(std::exchange(pendingSelection_, {}));
        }
        UpdateButtons();
        emit listed(folder, true);
    }
}

// Missing ancestors are created, and the folder is marked loaded so expanding it later does not
// list it again.
void CDlgDeviceFiles::AddTreeChildren(const QString& folder, const std::vector<DeviceFileRow>& rows)
{
    QTreeWidgetItem* parent = TreeItem(folder, true);
    if (parent == nullptr) {
        return;
    }
    parent->setData(0, kLoadedRole, true);
    for (const DeviceFileRow& row : rows) {
        if (row.folder) {
            // Spelt as the device spells it, whatever case the path was typed in.
            QTreeWidgetItem* child = TreeItem(row.path, true);
            child->setText(0, row.name);
            child->setData(0, kPathRole, row.path);
        }
    }
}

// Walks down from the root item, one path part at a time, comparing each child's stored path
// case-insensitively with the path built by `JoinDevicePath`. Empty parts are skipped, so `\` or
// an empty string gives the root item. Without `create`, the first missing part returns null; with
// it, a folder item is added, labelled with the part as typed.
QTreeWidgetItem* CDlgDeviceFiles::TreeItem(const QString& folder, bool create)
{
    QTreeWidgetItem* item = tree_->topLevelItem(0);
    QString path = QStringLiteral("\\");
    for (const QString& part : folder.split(u'\\', Qt::SkipEmptyParts)) {
        path = JoinDevicePath(path, part);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount(); ++i) {
            if (item->child(i)->data(0, kPathRole).toString().compare(path, Qt::CaseInsensitive) == 0) {
                next = item->child(i);
                break;
            }
        }
        if (next == nullptr) {
            if (!create) {
                return nullptr;
            }
            next = new QTreeWidgetItem(item, {part});
            next->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
            next->setData(0, kPathRole, path);
            next->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        item = next;
    }
    return item;
}

// Expanding an item lists its subfolders only while it has not been marked loaded.
void CDlgDeviceFiles::LoadTreeChildren(QTreeWidgetItem* item)
{
    if (!item->data(0, kLoadedRole).toBool()) {
        StartListing(item->data(0, kPathRole).toString(), ListingFor::Tree);
    }
}

// Sorting by row gives the paths in list order rather than the order in which the rows were
// picked.
QStringList CDlgDeviceFiles::SelectedPaths() const
{
    QModelIndexList rows = list_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& index : rows) {
        paths << model_->Row(index.row()).path;
    }
    return paths;
}

// Replaces the selection with the named rows across all columns; names with no row are skipped.
// While a listing runs, the names are also kept for `TakeListing` to apply after the last batch.
// An empty list clears the selection.
void CDlgDeviceFiles::Select(const QStringList& names)
{
    pendingSelection_ = listing_ ? names : QStringList();
    QItemSelection selection;
    for (const QString& name : names) {
        const int row = model_->RowOf(name);
        if (row >= 0) {
            selection.select(model_->index(row, 0), model_->index(row, CDeviceFileModel::kColumns - 1));
        }
    }
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Copy to PC and delete need a selection. Up is disabled at the root.
void CDlgDeviceFiles::UpdateButtons()
{
    const bool selected = list_->selectionModel()->hasSelection();
    toPc_->setEnabled(selected);
    delete_->setEnabled(selected);
    up_->setEnabled(current_ != QLatin1String("\\"));
}

// Gathers what the transfer workers use: a factory that makes a new `RemoteApi` with its default
// timeout, the target, the localized texts, a link watch, and the sizes of the selected files (not
// folders), keyed by device path.
BrowserSetup CDlgDeviceFiles::Setup(const QString& target) const
{
    BrowserSetup setup;
    setup.remoteApi = [] { return CreateRemoteApi(); };
    setup.target = target;
    BrowserTexts& t = setup.texts;
    t.copying = Text("IDS_DEVFILES_COPYING");
    t.deleting = Text("IDS_DEVFILES_DELETING");
    t.badName = Text("IDS_DEVFILES_FAIL_NAME");
    t.copyFailed = Text("IDS_TRANSFER_FAIL_COPY");
    t.readFailed = Text("IDS_DEVFILES_FAIL_READ");
    t.folderFailed = Text("IDS_DEVFILES_FAIL_FOLDER");
    t.deleteFailed = Text("IDS_DEVFILES_FAIL_DELETE");
    t.replaceOnPc = Text("IDS_DEVFILES_REPLACE_PC");
    t.replaceOnDevice = Text("IDS_DEVFILES_REPLACE_DEVICE");
    t.stopped = Text("IDS_TRANSFER_ITEM_STOPPED");
    t.cut = Text("IDS_TRANSFER_ITEM_CUT");
    t.grew = Text("IDS_DEVFILES_FAIL_GREW");
    t.onPc = Text("IDS_DEVFILES_FAIL_PC");
    t.pcFull = Text("IDS_DEVFILES_PC_FULL");
    t.pcReadOnly = Text("IDS_DEVFILES_PC_READONLY");
    t.pcInTheWay = Text("IDS_DEVFILES_PC_IN_THE_WAY");
    setup.linkUp = DeviceLinkWatch();
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
        const DeviceFileRow& item = model_->Row(index.row());
        if (!item.folder) {
            setup.sizes.insert(item.path, item.size);
        }
    }
    return setup;
}

// `outcome` is captured by reference and filled by the worker; it is read after
// `RunProgressThread` returns. Cancelling asks `question` first. The result is true only when the
// run was not stopped, the device was reached, the link held and no item failed.
bool CDlgDeviceFiles::RunWorker(
    const std::function<void(const QStringList&, ProgressReporter&, const BrowserSetup&, TransferOutcome&)>& worker,
    const QStringList& items, const QString& target, const QString& title, const QString& question,
    const QString& stopped)
{
    const BrowserSetup setup = Setup(target);
    TransferOutcome outcome;
    const bool done = RunProgressThread(
        [&](const QStringList& list, ProgressReporter& progress) { worker(list, progress, setup, outcome); }, title,
        items, kProgressCancellable | kProgressAskBeforeCancel, question, this);
    ShowTransferEnd(this, done, outcome, QString(), stopped, Text("IDS_DEVFILES_FAILED"));
    return done && outcome.reached && !outcome.linkLost && outcome.failures.isEmpty();
}

// Asks for a PC folder; the first folder chosen becomes the target.
void CDlgDeviceFiles::CopySelectionToPc()
{
    const QStringList items = SelectedPaths();
    if (items.isEmpty()) {
        return;
    }
    QFileDialog dialog(this, Text("IDS_DEVFILES_BTN_TOPC"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    RunWorker(CopyFromDeviceWorker, items, dialog.selectedFiles().front(), Text("IDS_DEVFILES_COPY_TITLE"),
              Text("IDS_DEVFILES_COPY_CANCEL"),
              Text("IDS_DEVFILES_COPY_STOPPED"));
}

void CDlgDeviceFiles::ChooseAndCopyToDevice()
{
    QFileDialog dialog(this, Text("IDS_DEVFILES_BTN_TODEVICE"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() == QDialog::Accepted) {
        CopyFilesToDevice(dialog.selectedFiles());
    }
}

// Copies into the folder now shown. The refresh runs whatever the outcome, so items copied before
// a failure or a stop appear.
void CDlgDeviceFiles::CopyFilesToDevice(const QStringList& pcPaths)
{
    if (pcPaths.isEmpty()) {
        return;
    }
    RunWorker(CopyToDeviceWorker, pcPaths, current_, Text("IDS_DEVFILES_COPY_TITLE"), Text("IDS_DEVFILES_COPY_CANCEL"),
              Text("IDS_DEVFILES_COPY_STOPPED"));
    Refresh();
}

void CDlgDeviceFiles::DeleteSelection()
{
    const QStringList items = SelectedPaths();
    if (items.isEmpty()) {
        return;
    }
    // With one item the question names it; with several it gives only the count.
    const QString question = items.size() == 1 ? Format("IDS_DEVFILES_DELETE_CONFIRM", items.front())
                                               : Format("IDS_DEVFILES_DELETE_SEVERAL", QString::number(items.size()));
    if (!AskYesNo(this, question)) {
        return;
    }
    RunWorker(DeleteOnDeviceWorker, items, QString(), Text("IDS_DEVFILES_DELETE_TITLE"),
              Text("IDS_DEVFILES_DELETE_CANCEL"),
              Text("IDS_DEVFILES_DELETE_STOPPED"));
    Refresh();
}

// The folder shown when the dialog is confirmed is captured, so the result can later be checked
// against where the user is. The device call runs on the thread pool; a failure without an error
// code is reported as access denied.
void CDlgDeviceFiles::NewFolder()
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(Text("IDS_DEVFILES_BTN_NEWFOLDER"));
    dialog.setLabelText(Text("IDS_DEVFILES_NEWFOLDER_PROMPT"));
    dialog.setTextValue(Text("IDS_DEVFILES_NEWFOLDER_DEFAULT"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QString name = dialog.textValue().trimmed();
    if (!IsPlainDeviceName(name)) {
        ShowError(this, Format("IDS_DEVFILES_NEWFOLDER_FAILED", Text("IDS_DEVFILES_FAIL_NAME")));
        return;
    }
    const QString folder = current_;
    const QPointer<CDlgDeviceFiles> self(this);
    QThreadPool::globalInstance()->start([self, folder, name] {
        uint32_t error = 0;
        {
            const std::unique_ptr<RemoteApi> api = CreateRemoteApi();
            RemoteApiSession session(*api);
            if (!session.Connected()) {
                error = device_error::kNotConnected;
            } else if (!api->CreateFolder(JoinDevicePath(folder, name))) {
                error = api->LastError() != 0 ? api->LastError() : device_error::kAccessDenied;
            }
        }
        QMetaObject::invokeMethod(
            qApp, [self, folder, name, error] {
                if (self) {
                    self->FolderMade(folder, name, error);
                }
            },
            Qt::QueuedConnection);
    });
}

// After a successful create, `Refresh` sets `listing_`, so `Select` keeps the new name pending. It
// is selected once the refreshed listing's last batch arrives.
void CDlgDeviceFiles::FolderMade(const QString& folder, const QString& name, uint32_t error)
{
    if (error != 0) {
        QueueToUi(this, [this, error] { ShowError(this, Format("IDS_DEVFILES_NEWFOLDER_FAILED", ErrorText(error))); });
        return;
    }
    // The user may have gone elsewhere meanwhile.
    if (current_.compare(folder, Qt::CaseInsensitive) == 0) {
        Refresh();
        Select({name});
    }
}

// Each drag makes a new temporary folder, replacing the previous one. Only items whose copy exists
// under their base name become URLs, so a partly failed copy still drags what did arrive. Null
// means nothing can be dragged.
QMimeData* CDlgDeviceFiles::CopyForDrag(const QStringList& devicePaths)
{
    if (devicePaths.isEmpty()) {
        return nullptr;
    }
    // The previous drag's copies stay until the next drag or the window goes: the file manager
    // may still be copying them when the drag ends.
    dragFolder_ = std::make_unique<QTemporaryDir>();
    if (!dragFolder_->isValid()) {
        return nullptr;
    }
    RunWorker(CopyFromDeviceWorker, devicePaths, dragFolder_->path(), Text("IDS_DEVFILES_COPY_TITLE"),
              Text("IDS_DEVFILES_COPY_CANCEL"),
              Text("IDS_DEVFILES_COPY_STOPPED"));
    QList<QUrl> urls;
    for (const QString& path : devicePaths) {
        const QString copy = dragFolder_->path() + u'/' + DeviceBaseName(path);
        if (QFileInfo::exists(copy)) {
            urls << QUrl::fromLocalFile(copy);
        }
    }
    if (urls.isEmpty()) {
        return nullptr;
    }
    auto* copies = new QMimeData;
    copies->setUrls(urls);
    return copies;
}
