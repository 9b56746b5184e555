#include "tools/dlg_device_files.h"

#include "app/language.h"
#include "link/device_state.h"
#include "platform/message_box.h"
#include "platform/tab_order.h"
#include "platform/ui_queue.h"
#include "tools/progress_thread_dlg.h"
#include "tools/transfer_commands.h"

#include <QDrag>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 1001;
// Calls made while the window waits: long enough for a large folder, short enough not to freeze.
constexpr int kUiCallTimeoutMs = 3000;
constexpr int kPathRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;
constexpr int kLoadedRole = Qt::UserRole + 2;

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

QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (data != nullptr) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                files << url.toLocalFile();
            }
        }
    }
    return files;
}

}  // namespace

// The list: drags its items out as PC files and takes PC files dropped in.
class CDlgDeviceFiles::FileList : public QTreeWidget {
public:
    explicit FileList(CDlgDeviceFiles* owner) : QTreeWidget(owner), owner_(owner)
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setRootIsDecorated(false);
    }

protected:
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
    const std::pair<QPushButton*, const char*> named[] = {{up_, "up"},           {refresh, "refresh"},
                                                          {toPc_, "copyToPc"},   {toDevice, "copyToDevice"},
                                                          {newFolder, "newFolder"}, {delete_, "delete"}};
    for (const auto& [button, name] : named) {
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
    }

    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    list_ = new FileList(this);
    list_->setHeaderLabels({Text("IDS_DEVFILES_COL_NAME"), Text("IDS_DEVFILES_COL_SIZE"),
                            Text("IDS_DEVFILES_COL_TYPE"), Text("IDS_DEVFILES_COL_DATE")});
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setStretchLastSection(false);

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
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);
    layout->addLayout(actions);
    resize(720, 440);
    SetTabOrder({up_, path_, refresh, tree_, list_, toPc_, toDevice, newFolder, delete_});

    connect(up_, &QPushButton::clicked, this, &CDlgDeviceFiles::GoUp);
    connect(refresh, &QPushButton::clicked, this, &CDlgDeviceFiles::Refresh);
    connect(toPc_, &QPushButton::clicked, this, &CDlgDeviceFiles::CopySelectionToPc);
    connect(toDevice, &QPushButton::clicked, this, &CDlgDeviceFiles::ChooseAndCopyToDevice);
    connect(newFolder, &QPushButton::clicked, this, &CDlgDeviceFiles::NewFolder);
    connect(delete_, &QPushButton::clicked, this, &CDlgDeviceFiles::DeleteSelection);
    connect(path_, &QLineEdit::returnPressed, this, [this] {
        if (!Navigate(path_->text().trimmed())) {
            path_->setText(current_);
        }
    });
    connect(tree_, &QTreeWidget::itemExpanded, this, &CDlgDeviceFiles::LoadTreeChildren);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr && !syncingTree_) {
            Navigate(item->data(0, kPathRole).toString());
        }
    });
    connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (item->data(0, kFolderRole).toBool()) {
            Navigate(item->data(0, kPathRole).toString());
        }
    });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &CDlgDeviceFiles::UpdateButtons);
    UpdateButtons();
}

CDlgDeviceFiles::~CDlgDeviceFiles() = default;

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

std::unique_ptr<RemoteApi> CDlgDeviceFiles::Api() const
{
    return CreateRemoteApi(kUiCallTimeoutMs);
}

void CDlgDeviceFiles::ShowAndRefresh()
{
    ShowOnTop();
    Refresh();
}

bool CDlgDeviceFiles::Navigate(const QString& folder)
{
    std::vector<DeviceFileEntry> entries;
    const std::unique_ptr<RemoteApi> api = Api();
    uint32_t error = 0;
    {
        RemoteApiSession session(*api);
        if (!session.Connected()) {
            error = device_error::kNotConnected;
        } else if (!api->ListFolder(folder, entries)) {
            error = api->LastError() != 0 ? api->LastError() : device_error::kPathNotFound;
        }
    }
    if (error != 0) {
        ShowError(this, Format("IDS_DEVFILES_NOT_OPENED", folder + QStringLiteral(" - ") + ErrorText(error)));
        return false;
    }
    current_ = folder;
    path_->setText(folder);
    FillList(entries);
    // The tree follows: the folder's item becomes current without listing it a second time.
    syncingTree_ = true;
    if (QTreeWidgetItem* item = TreeItem(folder, true)) {
        tree_->setCurrentItem(item);
    }
    syncingTree_ = false;
    UpdateButtons();
    return true;
}

void CDlgDeviceFiles::Refresh()
{
    if (!Navigate(current_) && current_ != QLatin1String("\\")) {
        Navigate(QStringLiteral("\\"));
    }
}

void CDlgDeviceFiles::GoUp()
{
    if (current_ != QLatin1String("\\")) {
        Navigate(ParentDevicePath(current_));
    }
}

void CDlgDeviceFiles::FillList(const std::vector<DeviceFileEntry>& entries)
{
    list_->clear();
    const QMimeDatabase types;
    const QLocale locale;
    for (const DeviceFileEntry& entry : entries) {
        // A name that cannot be a PC file name is not offered at all.
        if (!IsPlainDeviceName(entry.name)) {
            continue;
        }
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, entry.name);
        item->setData(0, kPathRole, JoinDevicePath(current_, entry.name));
        item->setData(0, kFolderRole, entry.IsFolder());
        if (entry.IsFolder()) {
            item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
            item->setText(2, Text("IDS_DEVFILES_FOLDER_TYPE"));
        } else {
            const QMimeType type = types.mimeTypeForFile(entry.name, QMimeDatabase::MatchExtension);
            item->setIcon(0, QIcon::fromTheme(type.iconName(),
                                              QIcon::fromTheme(type.genericIconName(),
                                                               style()->standardIcon(QStyle::SP_FileIcon))));
            item->setText(1, locale.formattedDataSize(qint64(entry.size)));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            item->setText(2, type.comment());
        }
        item->setText(3, locale.toString(entry.modified.toLocalTime(), QLocale::ShortFormat));
    }
    for (int column = 1; column < list_->columnCount(); ++column) {
        list_->resizeColumnToContents(column);
    }
}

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

void CDlgDeviceFiles::LoadTreeChildren(QTreeWidgetItem* item)
{
    std::vector<DeviceFileEntry> entries;
    const std::unique_ptr<RemoteApi> api = Api();
    {
        RemoteApiSession session(*api);
        if (!session.Connected() || !api->ListFolder(item->data(0, kPathRole).toString(), entries)) {
            return;
        }
    }
    item->setData(0, kLoadedRole, true);
    const QString folder = item->data(0, kPathRole).toString();
    for (const DeviceFileEntry& entry : entries) {
        if (entry.IsFolder() && IsPlainDeviceName(entry.name)) {
            // Spelt as the device spells it, whatever case the path was typed in.
            QTreeWidgetItem* child = TreeItem(JoinDevicePath(folder, entry.name), true);
            child->setText(0, entry.name);
            child->setData(0, kPathRole, JoinDevicePath(folder, entry.name));
        }
    }
    if (item->childCount() == 0) {
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    }
}

QStringList CDlgDeviceFiles::SelectedPaths() const
{
    QStringList paths;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->isSelected()) {
            paths << item->data(0, kPathRole).toString();
        }
    }
    return paths;
}

void CDlgDeviceFiles::Select(const QStringList& names)
{
    list_->clearSelection();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        item->setSelected(names.contains(item->text(0), Qt::CaseInsensitive));
    }
}

void CDlgDeviceFiles::UpdateButtons()
{
    const bool selected = !list_->selectedItems().isEmpty();
    toPc_->setEnabled(selected);
    delete_->setEnabled(selected);
    up_->setEnabled(current_ != QLatin1String("\\"));
}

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
    return setup;
}

bool CDlgDeviceFiles::RunWorker(
    const std::function<void(const QStringList&, ProgressReporter&, const BrowserSetup&, TransferOutcome&)>& worker,
    const QStringList& items, const QString& target, const QString& title, const QString& question)
{
    const BrowserSetup setup = Setup(target);
    TransferOutcome outcome;
    const bool done = RunProgressThread(
        [&](const QStringList& list, ProgressReporter& progress) { worker(list, progress, setup, outcome); }, title,
        items, kProgressCancellable | kProgressAskBeforeCancel, question, this);
    if (!outcome.reached) {
        ShowError(this, Text("IDS_TRANSFER_FAIL_NODEVICE"));
    } else if (!outcome.failures.isEmpty()) {
        ShowError(this, Text("IDS_DEVFILES_FAILED") + u'\n' + outcome.failures.join(u'\n'));
    }
    return done && outcome.reached && outcome.failures.isEmpty();
}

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
              Text("IDS_DEVFILES_COPY_CANCEL"));
}

void CDlgDeviceFiles::ChooseAndCopyToDevice()
{
    QFileDialog dialog(this, Text("IDS_DEVFILES_BTN_TODEVICE"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() == QDialog::Accepted) {
        CopyFilesToDevice(dialog.selectedFiles());
    }
}

void CDlgDeviceFiles::CopyFilesToDevice(const QStringList& pcPaths)
{
    if (pcPaths.isEmpty()) {
        return;
    }
    RunWorker(CopyToDeviceWorker, pcPaths, current_, Text("IDS_DEVFILES_COPY_TITLE"), Text("IDS_DEVFILES_COPY_CANCEL"));
    Refresh();
}

void CDlgDeviceFiles::DeleteSelection()
{
    const QStringList items = SelectedPaths();
    if (items.isEmpty()) {
        return;
    }
    const QString question = items.size() == 1 ? Format("IDS_DEVFILES_DELETE_CONFIRM", items.front())
                                               : Format("IDS_DEVFILES_DELETE_SEVERAL", QString::number(items.size()));
    if (!AskYesNo(this, question)) {
        return;
    }
    RunWorker(DeleteOnDeviceWorker, items, QString(), Text("IDS_DEVFILES_DELETE_TITLE"),
              Text("IDS_DEVFILES_DELETE_CANCEL"));
    Refresh();
}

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
    const std::unique_ptr<RemoteApi> api = Api();
    uint32_t error = 0;
    {
        RemoteApiSession session(*api);
        if (!session.Connected()) {
            error = device_error::kNotConnected;
        } else if (!api->CreateFolder(JoinDevicePath(current_, name))) {
            error = api->LastError() != 0 ? api->LastError() : device_error::kAccessDenied;
        }
    }
    if (error != 0) {
        ShowError(this, Format("IDS_DEVFILES_NEWFOLDER_FAILED", ErrorText(error)));
        return;
    }
    Refresh();
    Select({name});
}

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
              Text("IDS_DEVFILES_COPY_CANCEL"));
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
