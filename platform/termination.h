#pragma once
// Turns SIGTERM and SIGINT into a Qt signal on the UI thread, so that the program closes as by its
// Exit command (and saves its settings) instead of dying.

#include <QObject>

class QSocketNotifier;

class TerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;

signals:
    void terminationRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
};
