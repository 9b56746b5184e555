#pragma once
// The command table: every command id has one handler, one enable rule and one check rule. Each
// ribbon element, menu item and shortcut is a QAction registered under its id; Update() applies the
// rules to all of them, and a disabled command never runs, from whatever element it comes.

#include <QAction>
#include <QObject>

#include <functional>
#include <map>
#include <set>
#include <vector>

class CommandTable : public QObject {
    Q_OBJECT
public:
    using Rule = std::function<bool()>;
    using Handler = std::function<void()>;

    explicit CommandTable(QObject* parent = nullptr);

    // Sets the command's handler and rules; a command without an enable rule is always enabled,
    // one without a check rule is never checkable.
    void Define(int id, Handler handler, Rule enabled = {}, Rule checked = {});
    // A new element for the command, owned by owner, with its own label.
    QAction* NewAction(int id, const QString& label, QObject* owner, const QIcon& icon = {});
    // The command's key in `window`. The key is the command's whether or not it is enabled (a
    // disabled command does nothing), so it never falls through to the widget with the keyboard,
    // the device view among them.
    QAction* NewShortcut(int id, const QKeySequence& key, QWidget* window);
    // Runs the command when its enable rule allows it, then brings every element up to date.
    void Execute(int id);
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;
    void Update();
    // Relabels every element of the command.
    void SetLabel(int id, const QString& label);
    const std::vector<QAction*>& Actions(int id) { return actions_[id]; }

private:
    struct Command {
        Handler handler;
        Rule enabled;
        Rule checked;
    };
    std::map<int, Command> commands_;
    std::map<int, std::vector<QAction*>> actions_;
    std::set<const QAction*> shortcuts_;  // elements that stay enabled
};
