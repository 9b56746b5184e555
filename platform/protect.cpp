/*
 * Encrypts small strings with libsodium's secretbox, using a random key kept in a per-user file.
 * ProtectForUser creates the key on first use, while UnprotectForUser only reads it, so without a
 * key file nothing can be recovered. The stored form is the nonce followed by the authenticated
 * ciphertext, in Base64. The key is wiped from the stack after each use.
 */
#include "platform/protect.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// A key file that others can read, or that another user owns, protects nothing.
bool ReadKeyFile(const QByteArray& path, Key& key)
{
    // With O_NOFOLLOW a symlink at the path fails the open, so the checks below concern the file
    // itself.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    // The file is accepted only when it is a regular file owned by the effective user, has no
    // group or other permission bits, and is exactly the key's size.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(key.size());
    ok = ok && ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::close(fd);
    return ok;
}

bool CreateKeyFile(const QByteArray& path, Key& key)
{
    // O_EXCL fails with EEXIST when the file already exists, which UserKey uses to recognise a
    // concurrent creator.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    // The key is generated only once this call has created the file.
    crypto_secretbox_keygen(key.data());
    const bool ok =
        ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // A partly written file would fail the size check from then on, so it is removed.
    if (!ok) {
        ::unlink(path.constData());
    }
    return ok;
}

bool UserKey(Key& key, bool create)
{
    // sodium_init() is fine to call repeatedly; only a negative result means failure.
    if (sodium_init() < 0) {
        return false;
    }
    const QString path = ProtectKeyPath();
    const QByteArray native = QFile::encodeName(path);
    if (ReadKeyFile(native, key)) {
        return true;
    }
    // Without create, a missing or rejected key file is a plain failure.
    if (!create || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    // Two copies creating the key at once: the loser reads the winner's key.
    return CreateKeyFile(native, key) || (errno == EEXIST && ReadKeyFile(native, key));
}

}  // namespace

QString ProtectKeyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tamro/Orvanta/protect.key");
}

std::optional<QString> ProtectForUser(const QString& clear)
{
    Key key{};
    if (!UserKey(key, true)) {
        return std::nullopt;
    }
    const QByteArray plain = clear.toUtf8();
    // Layout: nonce, then the MAC and ciphertext that crypto_secretbox_easy writes together. A
    // 5-byte UTF-8 text gives 24 + 16 + 5 = 45 bytes.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key.data());
    sodium_memzero(key.data(), key.size());
    // Base64 output is ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(box.toBase64());
}

std::optional<QString> UnprotectForUser(const QString& stored)
{
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray* decoded = result ? &result.decoded : nullptr;
    constexpr qsizetype kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // An empty clear text protects to exactly this overhead, so anything shorter cannot be a
    // protected value.
    if (!decoded || decoded->size() < kOverhead) {
        return std::nullopt;
    }
    Key key{};
    if (!UserKey(key, false)) {
        return std::nullopt;
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(decoded->constData());
    QByteArray plain(decoded->size() - kOverhead, '\0');
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
        static_cast<unsigned long long>(decoded->size() - crypto_secretbox_NONCEBYTES), nonce, key.data());
    sodium_memzero(key.data(), key.size());
    if (rc != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(plain);
}
