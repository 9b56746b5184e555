#pragma once
// CDlgSystemInfo: the "System Information" tool window. A read-only property grid (a tree with a
// description pane) of the device's identity, operating system, processor, screen, memory and
// batteries; filled again from every SystemInfoReply. A row, or everything, can be copied as text.

#include "link/wire.h"
#include "tools/system_info_rows.h"
#include "tools/tool_window.h"

#include <array>

class QAction;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgSystemInfo : public CToolWindow {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1004;

    explicit CDlgSystemInfo(QWidget* owner);

    // Frame command 58102: takes the connected device's identity, asks for fresh values and shows
    // the window on top.
    void ShowAndRequest();
    // Writes the reply's values into the grid and redraws at once.
    void Update(const wire::SystemInfoReply& reply);

    QTreeWidget* Grid() const { return grid_; }
    // The value text of a slot.
    QString Value(int slot) const;
    QString Description() const;
    // A row (with the rows below it), or the whole grid, as text: "name: value", nested rows
    // indented by two spaces a level.
    QString RowText(const QTreeWidgetItem* item, int depth = 0) const;
    QString AllText() const;

public slots:
    void Refresh();
    void CopyRow();
    void CopyAll();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The window's texts, row names and units in the current language.
    void SetTexts();
    void ShowDescription(QTreeWidgetItem* item);
    void SetValues(const sysinfo::Values& values);

    QTreeWidget* grid_;
    QLabel* descriptionName_;
    QLabel* description_;
    std::array<QTreeWidgetItem*, sysinfo::kSlotCount> items_{};
    QAction* copyRow_;
    QAction* copyAll_;
    QPushButton* help_;
    QPushButton* exit_;
    QString loading_;  // the placeholder value in the language it was written in
};
