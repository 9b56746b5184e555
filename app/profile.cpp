#include "app/profile.h"

#include "platform/system_errors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Writers are serialised so that two read-modify-write cycles never lose each other's entry;
// readers need no lock because a rewrite replaces the file in one rename.
std::mutex& WriterLock()
{
    static std::mutex lock;
    return lock;
}

QString DecodeUtf16Le(const QByteArray& bytes)
{
    const qsizetype units = bytes.size() / 2;  // a trailing odd byte is ignored
    QString text(units, Qt::Uninitialized);
    QChar* out = text.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < units; ++i) {
        out[i] = QChar(static_cast<char16_t>(in[2 * i] | (in[2 * i + 1] << 8)));
    }
    return text;
}

QByteArray EncodeUtf16Le(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        out[2 * i] = static_cast<unsigned char>(unit & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
    }
    return bytes;
}

// Files read recently, decoded, with what identifies their contents. The language file is read key
// by key, a hundred times while the ribbon is built, and decoding it each time was a good part of
// start-up. A rewrite (a new file renamed over the old) has another inode, an edit in place
// another size or modification time, so neither is ever served from here.
struct CachedFile {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    QString text;
};

bool SameContents(const CachedFile& cached, const struct stat& st)
{
    return cached.device == st.st_dev && cached.inode == st.st_ino && cached.size == st.st_size &&
           cached.modified.tv_sec == st.st_mtim.tv_sec && cached.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// Reads the whole file; false for a missing, unreadable, empty or short file.
bool ReadWholeFile(const QString& file, QString& text)
{
    constexpr std::size_t kCachedFiles = 8;
    static std::mutex cacheLock;
    static std::map<QString, CachedFile> cache;
    struct stat st {};
    const bool known = ::stat(QFile::encodeName(file).constData(), &st) == 0 && S_ISREG(st.st_mode);
    if (known) {
        const std::lock_guard<std::mutex> guard(cacheLock);
        const auto it = cache.find(file);
        if (it != cache.end() && SameContents(it->second, st)) {
            text = it->second.text;
            return true;
        }
    }
    QFile f(file);
    // Read in one piece: a buffered read would first set up a buffer of its own for every file.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return false;
    }
    const qint64 length = f.size();
    if (length <= 0 || length > INT32_MAX) {
        return false;
    }
    const QByteArray bytes = f.read(length);
    if (bytes.size() != length) {
        return false;
    }
    text = DecodeUtf16Le(bytes);
    if (known && length == st.st_size) {
        const std::lock_guard<std::mutex> guard(cacheLock);
        if (cache.size() >= kCachedFiles) {
            cache.clear();
        }
        cache[file] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, text};
    }
    return true;
}

QString SectionHeader(const QString& section)
{
    return QLatin1Char('[') + section + QLatin1Char(']') + kLineEnd;
}

// A key or header counts only where a line begins: at the start of the text (after a byte-order
// mark there) or right after a CR LF. A value can then never pass for a key or a header, whatever
// it holds.
bool AtLineStart(const QString& text, qsizetype pos)
{
    if (pos == 0 || (pos == 1 && text.at(0) == QChar(0xFEFF))) {
        return true;
    }
    return pos >= 2 && text.at(pos - 2) == u'\r' && text.at(pos - 1) == u'\n';
}

// The first occurrence of `what` at or after `from` that begins a line, or -1.
qsizetype FindLineStarting(const QString& text, const QString& what, qsizetype from)
{
    for (qsizetype pos = text.indexOf(what, from, Qt::CaseSensitive); pos >= 0;
         pos = text.indexOf(what, pos + 1, Qt::CaseSensitive)) {
        if (AtLineStart(text, pos)) {
            return pos;
        }
    }
    return -1;
}

// Where the next section header line after `from` begins; the text's end when there is none.
qsizetype SectionEnd(const QString& text, qsizetype from)
{
    for (qsizetype pos = FindLineStarting(text, QStringLiteral("["), from); pos >= 0;
         pos = FindLineStarting(text, QStringLiteral("["), pos + 1)) {
        const qsizetype lineEnd = text.indexOf(kLineEnd, pos, Qt::CaseSensitive);
        if (lineEnd > pos && text.at(lineEnd - 1) == u']') {
            return pos;
        }
    }
    return text.size();
}

// Names that cannot break the format: both fit on one line, a section name closes its header only
// once, and a key holds no "=" and begins no header.
bool UsableNames(const QString& section, const QString& key)
{
    const auto oneLine = [](const QString& name) {
        return !name.isEmpty() && !name.contains(u'\r') && !name.contains(u'\n');
    };
    return oneLine(section) && !section.contains(u']') && oneLine(key) && !key.contains(u'=') &&
           !key.startsWith(u'[');
}

// Where the line of key begins, and where its value begins and ends (the CR LF after it). The key
// is looked for at line starts inside its section only.
struct EntrySpan {
    qsizetype lineStart = -1;
    qsizetype valueStart = -1;
    qsizetype valueEnd = -1;
};

enum class Lookup { NoSection, NoKey, NoLineEnd, Found };

Lookup FindEntry(const QString& text, const QString& section, const QString& key, qsizetype& headerEnd,
                 EntrySpan& span)
{
    const QString header = SectionHeader(section);
    const qsizetype headerPos = FindLineStarting(text, header, 0);
    if (headerPos < 0) {
        return Lookup::NoSection;
    }
    headerEnd = headerPos + header.size();
    const QString keyEq = key + QLatin1Char('=');
    const qsizetype keyPos = FindLineStarting(text, keyEq, headerEnd);
    if (keyPos < 0 || keyPos >= SectionEnd(text, headerEnd)) {
        return Lookup::NoKey;
    }
    const qsizetype lineEnd = text.indexOf(kLineEnd, keyPos, Qt::CaseSensitive);
    if (lineEnd < 0) {
        return Lookup::NoLineEnd;
    }
    span.lineStart = keyPos;
    span.valueStart = keyPos + keyEq.size();
    span.valueEnd = lineEnd;
    return Lookup::Found;
}

// A value as it is stored: on one line, its line breaks turned into blanks.
QString OneLine(const QString& value)
{
    QString line = value;
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line;
}

// A file cut short (a full disk, a kill while an older program wrote it) ends inside its last line;
// the line is ended so that the whole file is written again, with everything that could be read.
void EndLastLine(QString& text)
{
    if (text.isEmpty() || text.endsWith(kLineEnd)) {
        return;
    }
    text += text.endsWith(u'\r') ? QStringLiteral("\n") : kLineEnd;
}

bool Refuse(int error, QString* reason)
{
    if (reason != nullptr) {
        *reason = ErrnoText(error);
    }
    return false;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;  // nothing written and no reason given: the disk took no more
            }
            return false;
        }
        done += n;
    }
    return true;
}

// The new text goes to an unnamed file in the file's folder (where the file system has none, to
// the temporary name from the start), reaches the disk, takes the temporary name "<file>.tmp" and
// is renamed over the file: a reader, or a kill, meets the old file or the new one. Only a kill
// between the naming and the rename leaves the temporary name behind, and the next write of the
// file removes it first. One fixed name, so that crashes never pile files up. 0, or the errno of
// the step that failed.
int WriteWholeFile(const QString& file, const QString& text)
{
    const QFileInfo info(file);
    // A link is written through, as the user made it.
    const QString real = info.isSymLink() ? info.symLinkTarget() : file;
    const QByteArray target = QFile::encodeName(real);
    const QByteArray temporary = target + kProfileTemporarySuffix;
    const QByteArray folder = QFile::encodeName(QFileInfo(real).absolutePath());
    ::unlink(temporary.constData());
    bool named = false;
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        fd = ::open(temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
        named = fd >= 0;
    }
    if (fd < 0) {
        return errno;
    }
    // Profile files hold the user's history, addresses and protected secrets: for the owner only,
    // also when an older copy was readable by others.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, EncodeUtf16Le(text)) && ::fdatasync(fd) == 0;
    if (ok && !named) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        ok = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary.constData(), AT_SYMLINK_FOLLOW) == 0;
        named = ok;
    }
    int error = ok ? 0 : errno;
    ::close(fd);
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
    }
    if (error != 0) {
        if (named) {
            ::unlink(temporary.constData());
        }
        return error;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

// A read-only file stays as it is, even in a writable folder. 0, or why the file cannot be written.
int WritableFileError(const QString& file, const struct stat& st)
{
    if (!S_ISREG(st.st_mode)) {
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    return ::access(QFile::encodeName(file).constData(), W_OK) == 0 ? 0 : errno;
}

QString& AppFolderStore()
{
    static QString folder;
    return folder;
}

}  // namespace

QString ProfileReadString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    if (!UsableNames(section, key)) {
        return defaultValue;
    }
    QString text;
    if (!ReadWholeFile(file, text)) {
        return defaultValue;
    }
    qsizetype headerEnd = 0;
    EntrySpan span;
    if (FindEntry(text, section, key, headerEnd, span) != Lookup::Found) {
        return defaultValue;
    }
    return text.mid(span.valueStart, span.valueEnd - span.valueStart);
}

bool ProfileWriteString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    return ProfileWriteEntries(file, section, {{key, value}});
}

bool ProfileWriteEntries(const QString& file, const QString& section, const std::vector<ProfileEntry>& entries,
                         QString* reason)
{
    if (entries.empty()) {
        return Refuse(EINVAL, reason);
    }
    for (const ProfileEntry& e : entries) {
        if (!UsableNames(section, e.key) || e.value.isEmpty()) {
            return Refuse(EINVAL, reason);
        }
    }
    const std::lock_guard<std::mutex> guard(WriterLock());

    struct stat st {};
    const bool exists = ::stat(QFile::encodeName(file).constData(), &st) == 0;
    if (exists) {
        if (const int error = WritableFileError(file, st); error != 0) {
            return Refuse(error, reason);
        }
    }
    QString text;
    errno = 0;
    if (exists && st.st_size > 0 && !ReadWholeFile(file, text)) {
        return Refuse(errno != 0 ? errno : EIO, reason);
    }
    EndLastLine(text);
    for (const ProfileEntry& e : entries) {
        const QString value = OneLine(e.value);
        qsizetype headerEnd = 0;
        EntrySpan span;
        switch (FindEntry(text, section, e.key, headerEnd, span)) {
        case Lookup::NoSection:
            text += SectionHeader(section) + e.key + QLatin1Char('=') + value + kLineEnd;
            break;
        case Lookup::NoKey:
            text.insert(headerEnd, e.key + QLatin1Char('=') + value + kLineEnd);
            break;
        case Lookup::NoLineEnd:  // not met: every line was ended above
            return Refuse(EINVAL, reason);
        case Lookup::Found:
            text.replace(span.valueStart, span.valueEnd - span.valueStart, value);
            break;
        }
    }
    const int error = WriteWholeFile(file, text);
    return error == 0 || Refuse(error, reason);
}

bool ProfileDeleteKey(const QString& file, const QString& section, const QString& key)
{
    if (!UsableNames(section, key)) {
        return false;
    }
    const std::lock_guard<std::mutex> guard(WriterLock());

    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || st.st_size == 0) {
        return true;  // nothing stored
    }
    QString text;
    if (WritableFileError(file, st) != 0 || !ReadWholeFile(file, text)) {
        return false;
    }
    qsizetype headerEnd = 0;
    EntrySpan span;
    if (FindEntry(text, section, key, headerEnd, span) != Lookup::Found) {
        return true;
    }
    text.remove(span.lineStart, span.valueEnd + kLineEnd.size() - span.lineStart);
    return WriteWholeFile(file, text) == 0;
}

int32_t ProfileReadInt(const QString& file, const QString& section, const QString& key, int32_t defaultValue)
{
    const QString text = ProfileReadString(file, section, key, kProfileFail);
    if (text == kProfileFail) {
        return defaultValue;
    }
    // The C conversion: leading blanks, a sign, digits up to the first non-digit, 0 for none.
    const QByteArray latin = text.toLatin1();
    return static_cast<int32_t>(std::atoi(latin.constData()));
}

bool ProfileWriteInt(const QString& file, const QString& section, const QString& key, int32_t value)
{
    return ProfileWriteString(file, section, key, QString::number(value));
}

QString AppFolder()
{
    QString& folder = AppFolderStore();
    if (folder.isEmpty()) {
        char buffer[4096];
        const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        QString exe = n > 0 ? QFile::decodeName(QByteArray(buffer, n)) : QString();
        folder = exe.left(exe.lastIndexOf(QLatin1Char('/')) + 1);
    }
    return folder;
}

void OverrideAppFolder(const QString& folder)
{
    AppFolderStore() = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool CreateFolderTree(const QString& path)
{
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0777) == 0) {
        return true;
    }
    if (errno != ENOENT) {
        return false;
    }
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0) {
        return false;
    }
    CreateFolderTree(folder.left(slash));
    return ::mkdir(native.constData(), 0777) == 0;
}
