/*
 * Checks that a string protected for the user round-trips, never shows its clear text, and depends
 * on a key file that only its owner may read.
 */
#include "platform/protect.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ProtectTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    // Pointing XDG_CONFIG_HOME at a temporary folder keeps the key file away from the real
    // configuration. TearDown removes the setting again.
    void SetUp() override { qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path())); }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
};

TEST_F(ProtectTest, RoundTripWithPrivateKeyFile)
{
    const QString clear = QStringLiteral("pässwörd 密码");
    const auto stored = ProtectForUser(clear);
    ASSERT_TRUE(stored);
    // Neither the text nor its bytes are in what is stored, as it stands or decoded.
    EXPECT_FALSE(stored->contains(clear));
    EXPECT_FALSE(stored->toUtf8().contains(clear.toUtf8()));
    EXPECT_FALSE(QByteArray::fromBase64(stored->toLatin1()).contains(clear.toUtf8()));
    // Protecting the same text twice gives different results.
    EXPECT_NE(ProtectForUser(clear), stored);  // a fresh nonce each time
    EXPECT_EQ(UnprotectForUser(*stored), clear);

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ProtectKeyPath()).constData(), &st), 0);
    // The key file must have exactly mode 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProtectTest, ClearTextAndExposedKeyAreRefused)
{
    // Text that ProtectForUser did not produce is refused, whether plain or Base64-encoded.
    EXPECT_FALSE(UnprotectForUser(QStringLiteral("hunter2")));
    EXPECT_FALSE(
        UnprotectForUser(QStringLiteral("aGVsbG8gd29ybGQgaGVsbG8gd29ybGQgaGVsbG8gd29ybGQgaGVsbG8=")));
    const auto stored = ProtectForUser(QStringLiteral("x"));
    ASSERT_TRUE(stored);
    // Once others can read the key file, both Unprotect and Protect refuse to work.
    QFile::setPermissions(ProtectKeyPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_FALSE(UnprotectForUser(*stored));
    EXPECT_FALSE(ProtectForUser(QStringLiteral("x")));
}

}  // namespace
