/*
 * Define stores one handler and two optional rules per id. NewAction and NewShortcut create
 * QActions whose trigger calls Execute(id) and record them under that id. Each action's
 * destruction removes it again. Execute runs the handler only while the enable rule allows it,
 * then calls Update, which pushes enabled, checkable and checked state to every recorded action.
 * Shortcut actions are never disabled, so their key is always taken by the window, yet Execute
 * still refuses a disabled command.
 */
#include "frame/command_table.h"

#include "platform/stall_watch.h"

#include <QWidget>

CommandTable::CommandTable(QObject* parent) : QObject(parent)
{
}

void CommandTable::Define(int id, Handler handler, Rule enabled, Rule checked)
{
    // Calling Define again for an id replaces all three fields, and an omitted rule becomes an
    // empty std::function.
    commands_[id] = {std::move(handler), std::move(enabled), std::move(checked)};
}

QAction* CommandTable::NewAction(int id, const QString& label, QObject* owner, const QIcon& icon)
{
    auto* action = new QAction(icon, label, owner);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    // Without this removal, Update and SetLabel would dereference a deleted action; erase drops
    // every copy of the pointer.
    connect(action, &QObject::destroyed, this, [this, id, action] { std::erase(actions_[id], action); });
    actions_[id].push_back(action);
    return action;
}

QAction* CommandTable::NewShortcut(int id, const QKeySequence& key, QWidget* window)
{
    QAction* action = NewAction(id, QString(), window);
    shortcuts_.insert(action);
    connect(action, &QObject::destroyed, this, [this, action] { shortcuts_.erase(action); });
    action->setShortcut(key);
    // WindowShortcut lets the key fire while focus is anywhere in that window.
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    return action;
}

void CommandTable::Execute(int id)
{
    const auto it = commands_.find(id);
    // For an unknown id or an empty handler nothing runs, but Update below still refreshes every
    // element.
    if (it != commands_.end() && IsEnabled(id) && it->second.handler) {
        const StallScope scope("command", id);
        it->second.handler();
    }
    // Runs after the handler because the handler may change the state the rules read.
    Update();
}

bool CommandTable::IsEnabled(int id) const
{
    const auto it = commands_.find(id);
    // An id without a handler (a menu that only opens) stays enabled unless a rule says otherwise.
    return it == commands_.end() || !it->second.enabled || it->second.enabled();
}

bool CommandTable::IsChecked(int id) const
{
    const auto it = commands_.find(id);
    return it != commands_.end() && it->second.checked && it->second.checked();
}

void CommandTable::Update()
{
    for (auto& [id, actions] : actions_) {
        const auto it = commands_.find(id);
        const bool enabled = IsEnabled(id);
        // A command is checkable only when it has a check rule; without one, its elements are
        // neither checkable nor checked.
        const bool checkable = it != commands_.end() && static_cast<bool>(it->second.checked);
        const bool checked = checkable && it->second.checked();
        for (QAction* action : actions) {
            // For example, when a command's enable rule returns false, its menu item greys out
            // while its shortcut stays enabled.
            action->setEnabled(enabled || shortcuts_.count(action) != 0);
            action->setCheckable(checkable);
            action->setChecked(checked);
        }
    }
}

void CommandTable::SetLabel(int id, const QString& label)
{
    // operator[] adds an empty list for an id that has no elements, and Update then finds nothing
    // to change for it.
    for (QAction* action : actions_[id]) {
        action->setText(label);
    }
}
