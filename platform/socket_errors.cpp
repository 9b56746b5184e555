/*
 * Maps errno values and Qt socket errors onto Winsock numbers, then turns a number into the text
 * the user sees. Creating and connecting each look the number up in their own table, because one
 * number can read differently in each (10024, 10047 and 10055 appear in both with different
 * wording). A number missing from a table gets a fallback line that names it. The two mapping
 * functions and the two text functions are independent, so any number can be given to either text
 * function.
 */
#include "platform/socket_errors.h"

#include <cerrno>

namespace {

struct ErrorText {
    int code;
    const char* text;
};

constexpr ErrorText kCreateTexts[] = {
    {10024, "No more file descriptors are available."},
    {10036, "A blocking Windows Sockets operation is in progress."},
    {10041, "The specified port is the wrong type for this socket."},
    {10043, "The specified port is not supported."},
    {10044, "The specified socket type is not supported in this address family. "},
    {10047, "The specified address family is not supported."},
    {10050, "The Windows Sockets implementation detected that the network subsystem failed."},
    {10055, "No buffer space is available. The socket cannot be created."},
    {10093, "A successful AfxSocketInit must occur before using this API"},
};

constexpr ErrorText kConnectTexts[] = {
    {10014, "The lpSockAddrLen argument is incorrect.\n"},
    {10022, "The socket is already bound to an address.\n"},
    {10024, "No more file descriptors are available.\n"},
    {10038, "The descriptor is a file, not a socket.\n"},
    {10039, "A destination address is required.\n"},
    {10047, "Addresses in the specified family cannot be used with this socket.\n"},
    {10048, "The specified address is already in use.\n"},
    {10049, "The specified address is not available from the local machine.\n"},
    {10051, "The network cannot be reached from this host at this time.\n"},
    {10055, "No buffer space is available. The socket cannot be connected.\n"},
    {10056, "The socket is already connected.\n"},
    {10057, "The socket is not connected.\n"},
    {10060, "The attempt to connect timed out without establishing a connection. \n"},
    {10061, "The attempt to connect was forcefully rejected.\n"},
};

// Linear scan that returns the first entry with the code, or nullptr when the table has none. N
// comes from the array itself, so adding an entry needs no other change.
template <size_t N>
const char* Find(const ErrorText (&table)[N], int code)
{
    for (const ErrorText& e : table) {
        if (e.code == code) {
            return e.text;
        }
    }
    return nullptr;
}

}  // namespace

// Both EMFILE and ENFILE give 10024. EWOULDBLOCK gives 10035, which neither table has, so its text
// is the numbered fallback line.
int WinsockErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case EFAULT:
        return 10014;
    case EINVAL:
        return 10022;
    case EMFILE:
    case ENFILE:
        return 10024;
    case EWOULDBLOCK:
        return 10035;
    case EINPROGRESS:
        return 10036;
    case EALREADY:
        return 10037;
    case ENOTSOCK:
        return 10038;
    case EDESTADDRREQ:
        return 10039;
    case EMSGSIZE:
        return 10040;
    case EPROTOTYPE:
        return 10041;
    case ENOPROTOOPT:
        return 10042;
    case EPROTONOSUPPORT:
        return 10043;
    case ESOCKTNOSUPPORT:
        return 10044;
    case EOPNOTSUPP:
        return 10045;
    case EPFNOSUPPORT:
        return 10046;
    case EAFNOSUPPORT:
        return 10047;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETDOWN:
        return 10050;
    case ENETUNREACH:
        return 10051;
    case ENETRESET:
        return 10052;
    case ECONNABORTED:
        return 10053;
    case ECONNRESET:
        return 10054;
    case ENOBUFS:
        return 10055;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return 10057;
    case ESHUTDOWN:
        return 10058;
    case ETIMEDOUT:
        return 10060;
    case ECONNREFUSED:
        return 10061;
    case EHOSTDOWN:
        return 10064;
    case EHOSTUNREACH:
        return 10065;
    // A value with no case comes back as it is, below the Winsock range, so it finds no table
    // entry and gets the fallback line that names it.
    default:
        return errnoValue;
    }
}

// Some results have no table text. HostNotFoundError gives 10065, so SocketConnectErrorText
// returns "OnConnect error: 10065". SocketAccessError gives 10013, which neither table has.
int WinsockErrorFromSocketError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::RemoteHostClosedError:
        return 10054;
    case QAbstractSocket::HostNotFoundError:
        return 10065;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10024;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::NetworkError:
        return 10051;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10047;
    case QAbstractSocket::OperationError:
        return 10056;
    // Any other error, UnknownSocketError included, counts as a failed network subsystem. Its
    // create text is the 10050 entry.
    default:
        return 10050;
    }
}

QString SocketCreateErrorText(int winsockError)
{
    if (const char* text = Find(kCreateTexts, winsockError)) {
        return QString::fromLatin1(text);
    }
    // The fallback names the number in decimal, e.g. "Create socket fail,Error code 10013".
    return QStringLiteral("Create socket fail,Error code %1").arg(winsockError);
}

QString SocketConnectErrorText(int winsockError)
{
    if (const char* text = Find(kConnectTexts, winsockError)) {
        return QString::fromLatin1(text);
    }
    // Table texts end with a line break, and this fallback line does not.
    return QStringLiteral("OnConnect error: %1").arg(winsockError);
}
