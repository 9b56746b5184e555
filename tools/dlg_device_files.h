#pragma once
// CDlgDeviceFiles: the device's files, as the desktop's file manager would show a folder. A folder
// tree and a list (name, size, type, date, icons), navigation by the tree, the list, the path line
// and Up; copy to the PC (button, or drag out to the file manager), copy to the device (button, or
// drop in), delete and new folder. Every copy and delete runs beside the progress window, asks
// before it replaces a file, and tells what became of each item when it ends early.
//
// Folders are listed and made on worker threads (each look at the device is one remote API use of
// its own) and the list fills in batches, so a folder of tens of thousands of files never freezes the
// window; a listing asked for later replaces one still running.

#include "tools/device_browser.h"
#include "tools/device_file_model.h"
#include "tools/tool_window.h"

#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

class QLineEdit;
class QMimeData;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

// 58101: the TCP/IP refusal, else the window (made on first use) shows the device's files.
void BrowseDeviceCommand(QWidget* owner);

class CDlgDeviceFiles : public CToolWindow {
    Q_OBJECT
public:
    explicit CDlgDeviceFiles(QWidget* owner);
    ~CDlgDeviceFiles() override;

    // Shows the window and reads the current folder again.
    void ShowAndRefresh();

    // The folder shown; "\" at first.
    QString CurrentFolder() const { return current_; }
    // Starts listing `folder`; the list shows it as its rows arrive. On failure the user is told
    // why and the window stays where it was.
    void Navigate(const QString& folder);
    // The current folder again (the root when it has gone).
    void Refresh();
    void GoUp();
    // True while a listing for the list runs.
    bool Listing() const { return listing_; }

    // Selected list items as device paths.
    QStringList SelectedPaths() const;
    // Selects the items of these names (now, and once a running listing has ended).
    void Select(const QStringList& names);

    // The user-facing actions (each asks what it needs: folder, files, name, confirmation).
    void CopySelectionToPc();
    void CopyFilesToDevice(const QStringList& pcPaths);
    void ChooseAndCopyToDevice();
    void DeleteSelection();
    // Asks for a name and makes the folder on a worker; the list shows it selected once made.
    void NewFolder();
    // Copies the device items into a fresh folder of the PC and describes them for a drag; null
    // when nothing could be copied.
    QMimeData* CopyForDrag(const QStringList& devicePaths);

    QTreeView* List() const { return list_; }
    CDeviceFileModel* Model() const { return model_; }
    QTreeWidget* Tree() const { return tree_; }
    QLineEdit* PathLine() const { return path_; }

signals:
    // A listing for the list has ended (ok: the folder is shown).
    void listed(const QString& folder, bool ok);

private:
    class FileList;
    enum class ListingFor { List, ListOrRoot, Tree };

    // Runs a worker beside the progress window and tells what became of the items.
    bool RunWorker(const std::function<void(const QStringList&, ProgressReporter&, const BrowserSetup&,
                                            TransferOutcome&)>& worker,
                   const QStringList& items, const QString& target, const QString& title, const QString& question,
                   const QString& stopped);
    BrowserSetup Setup(const QString& target) const;
    void StartListing(const QString& folder, ListingFor purpose);
    // A batch of a listing arrives on the user-interface thread.
    void TakeListing(const QString& folder, ListingFor purpose, quint64 generation, uint32_t error,
                     std::vector<DeviceFileRow> rows, bool last);
    void AddTreeChildren(const QString& folder, const std::vector<DeviceFileRow>& rows);
    QTreeWidgetItem* TreeItem(const QString& folder, bool create);
    void LoadTreeChildren(QTreeWidgetItem* item);
    void UpdateButtons();
    // A new folder's worker has ended (error 0: the folder was made).
    void FolderMade(const QString& folder, const QString& name, uint32_t error);

    QString current_ = QStringLiteral("\\");
    QLineEdit* path_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QTreeView* list_ = nullptr;  // a FileList
    CDeviceFileModel* model_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* toPc_ = nullptr;
    QPushButton* delete_ = nullptr;
    std::unique_ptr<QTemporaryDir> dragFolder_;
    // The newest listing for the list; the workers of older ones stop early.
    std::shared_ptr<std::atomic<quint64>> newest_ = std::make_shared<std::atomic<quint64>>(0);
    quint64 shown_ = 0;  // the listing whose rows the list holds
    bool listing_ = false;
    QStringList pendingSelection_;
    bool syncingTree_ = false;
};
