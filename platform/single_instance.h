#pragma once
// One copy of the program per executable name and user. The first copy holds a lock file and
// listens on a local socket; a later copy asks it to come to the front and ends.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the executable name; the user's id is added to it.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True for the first copy; a later copy gets false after it has asked the first to show itself.
    bool Claim();

    static QString ExecutableName();

signals:
    // Another copy was started: show the main window (or its open dialog) in front.
    void activationRequested();

private:
    QString base_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
