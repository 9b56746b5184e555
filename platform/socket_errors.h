#pragma once
// Socket failures are reported with the classic Winsock error numbers and their texts, which users
// and the documentation know; errno values are mapped onto them.

#include <QAbstractSocket>
#include <QString>

// The Winsock number for an errno value (ECONNREFUSED -> 10061, ...); other values are returned
// unchanged.
int WinsockErrorFromErrno(int errnoValue);
// The Winsock number for a failure that Qt reports on a socket.
int WinsockErrorFromSocketError(QAbstractSocket::SocketError error);
// The text shown when a socket cannot be created.
QString SocketCreateErrorText(int winsockError);
// The text shown when a connection attempt fails (each ends with a line break).
QString SocketConnectErrorText(int winsockError);
