/*
 * Checks how POSIX errno values and Qt socket errors map to Winsock error numbers, and the exact
 * texts built for connect and create failures. An errno with no mapping passes through unchanged,
 * so 12345 stays 12345. A code with no text of its own gets a generic line carrying the number.
 */
#include "platform/socket_errors.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(SocketErrors, ErrnoMapsToWinsockNumbers)
{
    const std::pair<int, int> cases[] = {
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},     {ENETUNREACH, 10051},
        {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049}, {EMFILE, 10024},
        {ENOBUFS, 10055},      {EISCONN, 10056},       {12345, 12345},
    };
    for (const auto& [err, code] : cases) {
        EXPECT_EQ(WinsockErrorFromErrno(err), code) << err;
    }
    EXPECT_EQ(WinsockErrorFromSocketError(QAbstractSocket::ConnectionRefusedError), 10061);
    EXPECT_EQ(WinsockErrorFromSocketError(QAbstractSocket::SocketTimeoutError), 10060);
}

TEST(SocketErrors, TextsKeepTheirExactForm)
{
    EXPECT_EQ(SocketConnectErrorText(10061), "The attempt to connect was forcefully rejected.\n");
    EXPECT_EQ(SocketConnectErrorText(10060),
              "The attempt to connect timed out without establishing a connection. \n");
    // Trailing blanks and newlines are compared exactly, so any change to a text's spacing fails
    // here.
    EXPECT_EQ(SocketConnectErrorText(42), "OnConnect error: 42");
    EXPECT_EQ(SocketCreateErrorText(10044),
              "The specified socket type is not supported in this address family. ");
    EXPECT_EQ(SocketCreateErrorText(7), "Create socket fail,Error code 7");
}

}  // namespace
