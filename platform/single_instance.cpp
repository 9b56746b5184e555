#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");

QString RuntimeFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent),
      base_(RuntimeFolder() + QLatin1Char('/') + name + QLatin1Char('-') + QString::number(::getuid()))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ExecutableName()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).completeBaseName();
}

bool SingleInstance::Claim()
{
    // The lock decides atomically which of two copies started together is the first; a lock left
    // by a copy that died is taken over.
    lock_ = std::make_unique<QLockFile>(base_ + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        const QString socketName = base_ + QStringLiteral(".sock");
        QLocalServer::removeServer(socketName);
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        server_->listen(socketName);
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* peer = server_->nextPendingConnection()) {
                connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                    if (peer->readAll().startsWith(kActivate.trimmed())) {
                        emit activationRequested();
                    }
                    peer->disconnectFromServer();
                });
                connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            }
        });
        return true;
    }
    QLocalSocket socket;
    socket.connectToServer(base_ + QStringLiteral(".sock"));
    if (socket.waitForConnected(1000)) {
        socket.write(kActivate);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    lock_.reset();
    return false;
}
