// The task window's rows: how a device table is merged into them.

#include "tools/task_list_model.h"

#include <QBrush>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

namespace {

// Builds one table record as the device would list it; threads defaults to 1.
wire::TaskRecord Task(uint32_t processId, const QString& name, const QString& caption, uint32_t threads = 1)
{
    wire::TaskRecord t{};
    t.processId = processId;
    t.threads = threads;
    // The agent reference is derived from the id, so each record differs from the others in that
    // field as well.
    t.agentRef = processId + 1000;
    wire::WriteText(t.name, name);
    wire::WriteText(t.title, caption);
    return t;
}

// The rows as "pid:name|window|threads", top to bottom.
std::string Rows(const CTaskListModel& model)
{
    std::string out;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!out.empty())
            out += "; ";
        // Rows start with the model's process id, so a row taking the wrong record shows up even
        // when its texts match.
        out += std::to_string(model.ProcessId(row)) + ":";
        for (int column = 0; column < CTaskListModel::kColumns; ++column) {
            if (column > 0)
                out += "|";
            out += model.index(row, column).data().toString().toStdString();
        }
    }
    return out;
}

}  // namespace

// Each case starts from the loading placeholder, optionally merges a first table, then merges the
// reply and compares every row.
TEST(TaskListModel, MergesRepliesIntoTheRows)
{
    const auto alpha = Task(1, "alpha.exe", "Alpha", 2);
    const auto charlie = Task(3, "charlie.exe", "", 5);
    const auto echo = Task(5, "Echo.exe", "Echo", 1);
    struct Case {
        const char* what;
        // An empty before list means the reply meets the placeholder directly.
        std::vector<wire::TaskRecord> before;  // merged first (after the placeholder)
        std::vector<wire::TaskRecord> reply;
        std::string rows;
    };
    // Sorting ignores case ("charlie" before "Echo"), and an empty caption shows as "[BackGround
    // Process]".
    const Case cases[] = {
        {"the first reply replaces the placeholder, rows in name order whatever the case",
         {},
         {echo, charlie, alpha},
         "1:alpha.exe|Alpha|2; 3:charlie.exe|[BackGround Process]|5; 5:Echo.exe|Echo|1"},
        {"a process gone leaves, a new one goes to its place by name",
         {alpha, charlie, echo},
         {echo, Task(2, "bravo.exe", "Bravo", 4), alpha},
         "1:alpha.exe|Alpha|2; 2:bravo.exe|Bravo|4; 5:Echo.exe|Echo|1"},
        {"a known process takes its new texts in place, even a name that sorts elsewhere",
         {alpha, charlie, echo},
         {Task(1, "zulu.exe", "", 7), charlie, echo},
         "1:zulu.exe|[BackGround Process]|7; 3:charlie.exe|[BackGround Process]|5; 5:Echo.exe|Echo|1"},
        {"an empty table empties the list", {alpha, echo}, {}, ""},
        {"a table listing one process twice gives two rows, and again two at the next reply",
         {Task(7, "twin.exe", "A"), Task(7, "twin.exe", "B")},
         {Task(7, "twin.exe", "A"), Task(7, "twin.exe", "B")},
         "7:twin.exe|A|1; 7:twin.exe|B|1"},
        {"a record with the placeholder's process id 0 takes its row",
         {},
         {Task(0, "idle.exe", "")},
         "0:idle.exe|[BackGround Process]|1"},
    };
    for (const Case& c : cases) {
        CTaskListModel model;
        model.ShowLoading();
        // The placeholder row has process id 0 and shows the loading text in all three columns.
        ASSERT_EQ(Rows(model), "0:Loading...|Loading...|Loading...");
        if (!c.before.empty())
            model.Merge(c.before);
        model.Merge(c.reply);
        EXPECT_EQ(Rows(model), c.rows) << c.what;
    }
}

// The 32 records are listed in reverse of name order, so rows appear sorted only if Merge sorts
// them.
TEST(TaskListModel, ThirtyTwoProcessesSortAndKeepTheSelectedOne)
{
    std::vector<wire::TaskRecord> table;
    // Record i is named p(31 - i), padded to two digits; odd records get a window caption and even
    // ones stay background.
    for (uint32_t i = 0; i < 32; ++i)
        table.push_back(Task(100 + i, QStringLiteral("p%1.exe").arg(31 - i, 2, 10, QLatin1Char('0')),
                             i % 2 ? QStringLiteral("Window %1").arg(i) : QString()));
    CTaskListModel model;
    model.ShowLoading();
    model.Merge(table);
    ASSERT_EQ(model.rowCount(), 32);
    EXPECT_EQ(model.index(0, 0).data().toString(), "p00.exe");
    EXPECT_EQ(model.index(31, 0).data().toString(), "p31.exe");

    // The view's selection is a persistent index: it follows its process through removals above it
    // and insertions below it.
    const int selectedRow = model.RowOf(110);  // p21.exe
    // A whole-model reset would invalidate this index, so its survival shows the merge moved rows
    // individually.
    const QPersistentModelIndex selected(model.index(selectedRow, 0));
    // Drops records 0 and 1 (p31, p30) and keeps 30, plus one new record, which gives the 31 rows
    // checked below.
    std::vector<wire::TaskRecord> next(table.begin() + 2, table.end());  // p31, p30 gone
    next.push_back(Task(900, "p00a.exe", "New"));                        // sorts above p21
    model.Merge(next);
    EXPECT_EQ(model.rowCount(), 31);
    ASSERT_TRUE(selected.isValid());
    EXPECT_EQ(model.ProcessId(selected.row()), 110u);
    // "p00a.exe" sorts between p00 and p01, so it lands at row 1, above the selected p21.
    EXPECT_EQ(model.index(1, 0).data().toString(), "p00a.exe");
}

TEST(TaskListModel, BackgroundRowsLookAndCountAsSuch)
{
    CTaskListModel model;
    model.ShowLoading();
    // An id outside the rows, such as 5 below, also answers false rather than failing.
    EXPECT_FALSE(model.IsBackground(0));  // the placeholder can be "activated" (it does nothing)
    model.Merge(std::vector{Task(1, "gwes.exe", ""), Task(2, "tmail.exe", "Messaging")});
    EXPECT_TRUE(model.IsBackground(0));
    EXPECT_FALSE(model.IsBackground(1));
    EXPECT_FALSE(model.IsBackground(5));
    // Background rows are painted white and window rows light blue; row 0 is gwes.exe, which has
    // an empty caption.
    EXPECT_EQ(model.index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    EXPECT_EQ(model.index(1, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(196, 238, 254));
    // The user role carries the process id.
    EXPECT_EQ(model.index(1, 0).data(Qt::UserRole).toUInt(), 2u);
    // A caption that is the background text itself counts as a background process.
    model.Merge(std::vector{Task(3, "odd.exe", CTaskListModel::kBackgroundText)});
    // The second merge drops gwes and tmail, so row 0 is odd.exe.
    EXPECT_TRUE(model.IsBackground(0));
}

TEST(TaskListModel, FieldsWithoutTerminatorsStopAtTheirEnds)
{
    wire::TaskRecord t{};
    t.processId = 9;
    // The largest 32-bit count must print unsigned, not as -1.
    t.threads = 4294967295u;
    std::fill(std::begin(t.name), std::end(t.name), u'n');
    std::fill(std::begin(t.title), std::end(t.title), u't');
    CTaskListModel model;
    // Merge takes a span and works without ShowLoading, on a model that has no rows yet.
    model.Merge(std::span(&t, 1));
    // A name field with no terminator is read to its end, 64 characters.
    EXPECT_EQ(model.index(0, 0).data().toString(), QString(64, u'n'));
    EXPECT_EQ(model.index(0, 1).data().toString(), QString(64, u't'));
    EXPECT_EQ(model.index(0, 2).data().toString(), "4294967295");
}
