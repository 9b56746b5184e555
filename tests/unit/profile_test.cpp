/*
 * Exercises the INI-style profile functions on a UTF-16 file in a temporary folder. The tests
 * cover the exact bytes after writes, what reads find, how hostile values and names are kept from
 * breaking lines, integer conversion, refused writes, file modes, deletion and concurrent use.
 * Each case writes its starting text with Put, calls one profile function, then compares the raw
 * bytes through Bytes or reads back through the same functions. In the tables, a null string means
 * there is no file, while an empty string means an existing empty file.
 */
#include "app/profile.h"
#include "support/temp_app_folder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

// A byte-order mark as a single UTF-16 character, so that cases can put it in front of the file
// text.
const QString kBom = QString(QChar(0xFEFF));

struct WriteCase {
    const char* name;
    QString before;  // empty: the file does not exist
    QString section, key, value;
    bool written;
    QString after;
};

class ProfileTest : public ::testing::Test {
protected:
    TempAppFolder folder;
    QString file = folder.File(QStringLiteral("p.dat"));

    // Writes the text through Utf16, so the file holds only what the case string holds. A mark is
    // present only when the case adds kBom.
    void Put(const QString& text) { folder.Write(QStringLiteral("p.dat"), Utf16(text)); }
    QByteArray Bytes() { return folder.Read(QStringLiteral("p.dat")); }
};

TEST_F(ProfileTest, WritesProduceExactBytes)
{
    // These cases pin down the layout. A new key is inserted directly after its section header,
    // ahead of older keys. A replacement rewrites only that line and keeps stray lone-LF lines. An
    // unterminated last line, or one cut inside its CRLF, is ended before writing. A header
    // matches only when it is exact, and a missing section is appended at the end.
    const WriteCase cases[] = {
        {"new file", {}, "S", "K", "V", true, "[S]\r\nK=V\r\n"},
        {"second key goes first", "[S]\r\nK=V\r\n", "S", "K2", "V2", true, "[S]\r\nK2=V2\r\nK=V\r\n"},
        {"replace keeps the rest", "x\n\r\n[S]\r\nK=old=1\r\nZ=9\r\n", "S", "K", "new", true,
         "x\n\r\n[S]\r\nK=new\r\nZ=9\r\n"},
        {"empty value refused", "[S]\r\nK=V\r\n", "S", "K", "", false, "[S]\r\nK=V\r\n"},
        // A file cut short gets its last line ended and is written whole.
        {"no final line end", "[S]\r\nK=V", "S", "K", "W", true, "[S]\r\nK=W\r\n"},
        {"cut inside the line end", "[S]\r\nK=V\r", "S", "Z", "1", true, "[S]\r\nZ=1\r\nK=V\r\n"},
        {"cut inside the header", "[Se", "S", "K", "V", true, "[Se\r\n[S]\r\nK=V\r\n"},
        {"new section appended", "[A]\r\nK=1\r\n", "B", "K", "2", true, "[A]\r\nK=1\r\n[B]\r\nK=2\r\n"},
        {"section after unterminated line", "[A]\r\nK=1", "B", "K", "2", true, "[A]\r\nK=1\r\n[B]\r\nK=2\r\n"},
        {"byte-order mark kept", kBom + "[S]\r\nK=V\r\n", "S", "K", "W", true, kBom + "[S]\r\nK=W\r\n"},
        {"key inside a longer key is another key", "[S]\r\nSnapPrefix=x\r\n", "S", "Prefix", "y", true,
         "[S]\r\nPrefix=y\r\nSnapPrefix=x\r\n"},
        {"key of a later section is not this one", "[S]\r\n[T]\r\nK=t\r\n", "S", "K", "s", true,
         "[S]\r\nK=s\r\n[T]\r\nK=t\r\n"},
        {"header with blank is not the section", "[S] \r\nK=V\r\n", "S", "K", "W", true,
         "[S] \r\nK=V\r\n[S]\r\nK=W\r\n"},
        {"empty file", "", "S", "K", "V", true, "[S]\r\nK=V\r\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first makes each case start from exactly its own before state.
        QFile::remove(file);
        // A null before, from {}, means no file. The "empty file" case passes "" and so creates a
        // zero-length file.
        if (!c.before.isNull()) {
            Put(c.before);
        }
        EXPECT_EQ(ProfileWriteString(file, c.section, c.key, c.value), c.written);
        EXPECT_EQ(Bytes(), Utf16(c.after));
    }
}

TEST_F(ProfileTest, ReadsFollowTheSearchRules)
{
    struct ReadCase {
        const char* name;
        QString text;
        QString section, key;
        QString expected;
    };
    // Taken together: a key is found only at the start of a CRLF-ended line inside its exact,
    // case-sensitive section header. The header itself must follow a CRLF. The value is everything
    // after the first '=', blanks included. The search ends at the next header, and an empty
    // section name never matches.
    const ReadCase cases[] = {
        {"plain", "[S]\r\nK=V\r\n", "S", "K", "V"},
        {"value with = and blanks", "[S]\r\nK= a=b \r\n", "S", "K", " a=b "},
        {"empty value", "[S]\r\nK=\r\n", "S", "K", ""},
        {"no final line end", "[S]\r\nK=V", "S", "K", "dflt"},
        {"blank in header", "[S] \r\nK=V\r\n", "S", "K", "dflt"},
        {"lower-case header", "[s]\r\nK=V\r\n", "S", "K", "dflt"},
        {"key inside longer key", "[S]\r\nSnapPrefix=x\r\n", "S", "Prefix", "dflt"},
        {"key inside another value", "[S]\r\nH=a K=evil\r\nK=V\r\n", "S", "K", "V"},
        {"key only inside another value", "[S]\r\nH=a K=evil\r\n", "S", "K", "dflt"},
        {"header inside a value", "[A]\r\nH=x[S]\r\nK=evil\r\n", "S", "K", "dflt"},
        {"header after a lone line feed", "x\n[S]\r\nK=V\r\n", "S", "K", "dflt"},
        {"search stops at the next section", "[S]\r\n[T]\r\nK=t\r\n", "S", "K", "dflt"},
        {"a bracket line without header form", "[S]\r\n[note\r\nK=V\r\n", "S", "K", "V"},
        {"key before the section is not seen", "K=0\r\n[S]\r\n", "S", "K", "dflt"},
        {"byte-order mark", kBom + "[S]\r\nK=V\r\n", "S", "K", "V"},
        {"empty section name", "[]\r\nK=V\r\n", "", "K", "dflt"},
        {"empty file", "", "S", "K", "dflt"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.text);
        EXPECT_EQ(ProfileReadString(file, c.section, c.key, QStringLiteral("dflt")), c.expected);
    }
    // A file that does not exist gives the default.
    EXPECT_EQ(ProfileReadString(folder.File(QStringLiteral("missing.dat")), "S", "K", "dflt"), "dflt");

    // The file is read as whole UTF-16 code units, so a dangling last byte leaves the parse
    // unchanged.
    QByteArray odd = Utf16(QStringLiteral("[S]\r\nK=V\r\n"));
    odd.append('\x41');  // a trailing odd byte is ignored
    folder.Write(QStringLiteral("p.dat"), odd);
    EXPECT_EQ(ProfileReadString(file, "S", "K", "dflt"), "V");
}

// Whatever a value holds (text from a device, a contact, a file name), it stays one value on one
// line: no other key, section or line comes of it, and every other entry reads as before.
TEST_F(ProfileTest, ValuesCannotBreakTheirLine)
{
    // CR and LF in a value each become one blank, while '=' and brackets are kept. For example,
    // "a\r\n[T]\r\nZ=evil\r\n" is stored as "a  [T]  Z=evil  ".
    const struct {
        const char* name;
        QString value;
        QString stored;
    } cases[] = {
        {"equals signs", "a=b=c", "a=b=c"},
        {"carriage return", "a\rZ=evil", "a Z=evil"},
        {"line feed", "a\nZ=evil", "a Z=evil"},
        {"line end and section", "a\r\n[T]\r\nZ=evil\r\n", "a  [T]  Z=evil  "},
        {"bracket", "[S]", "[S]"},
        {"whole entries", "Bob Z=evil A=evil", "Bob Z=evil A=evil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put(QStringLiteral("[S]\r\nA=1\r\nZ=9\r\n[T]\r\nZ=t\r\n"));
        // The new key goes first in [S], and every other line keeps its place.
        ASSERT_TRUE(ProfileWriteString(file, "S", "K", c.value));
        EXPECT_EQ(Bytes(), Utf16("[S]\r\nK=" + c.stored + "\r\nA=1\r\nZ=9\r\n[T]\r\nZ=t\r\n"));
        EXPECT_EQ(ProfileReadString(file, "S", "K", "dflt"), c.stored);
        EXPECT_EQ(ProfileReadString(file, "S", "A", "dflt"), "1");
        EXPECT_EQ(ProfileReadString(file, "S", "Z", "dflt"), "9");
        EXPECT_EQ(ProfileReadString(file, "T", "Z", "dflt"), "t");
        // Written again, over the line it made.
        ASSERT_TRUE(ProfileWriteString(file, "S", "K", c.value));
        EXPECT_EQ(Bytes(), Utf16("[S]\r\nK=" + c.stored + "\r\nA=1\r\nZ=9\r\n[T]\r\nZ=t\r\n"));
    }
    // Names that would break a line or pass for a header are refused, with a reason.
    for (const QString& key : {QStringLiteral("a=b"), QStringLiteral("a\nb"), QStringLiteral("[T]")}) {
        QString reason;
        EXPECT_FALSE(ProfileWriteEntries(file, "S", {{key, "v"}}, &reason)) << key.toStdString();
        EXPECT_FALSE(reason.isEmpty());
    }
    // A section name that would close the header and open another one is refused as well.
    EXPECT_FALSE(ProfileWriteString(file, "S]\r\n[T", "K", "v"));
}

TEST_F(ProfileTest, IntegersUseTheCConversion)
{
    // Each key tests one conversion path: F holds the text "Fail", A a non-number, E is empty, N
    // has digits then junk, and B has a leading blank.
    Put(QStringLiteral("[S]\r\nF=Fail\r\nA=abc\r\nE=\r\nN=-12xyz\r\nB= 42\r\n"));
    EXPECT_EQ(ProfileReadInt(file, "S", "missing", 7), 7);
    // The value "Fail" gives the default just as a missing key does, while other non-numbers such
    // as "abc" or "" give 0.
    EXPECT_EQ(ProfileReadInt(file, "S", "F", 7), 7);
    EXPECT_EQ(ProfileReadInt(file, "S", "A", 7), 0);
    EXPECT_EQ(ProfileReadInt(file, "S", "E", 7), 0);
    // Conversion takes the leading digits with their sign and stops at "xyz". A leading blank is
    // skipped, so " 42" reads as 42.
    EXPECT_EQ(ProfileReadInt(file, "S", "N", 7), -12);
    EXPECT_EQ(ProfileReadInt(file, "S", "B", 7), 42);
    // Negative numbers are stored as signed decimal text.
    EXPECT_TRUE(ProfileWriteInt(file, "S", "I", -1062731510));
    EXPECT_EQ(ProfileReadString(file, "S", "I", ""), "-1062731510");
}

TEST_F(ProfileTest, ReadOnlyFileAndMissingFolderAreNotWritten)
{
    QString reason;
    EXPECT_FALSE(ProfileWriteEntries(folder.File(QStringLiteral("no/such/p.dat")), "S", {{"K", "V"}}, &reason));
    // When the folder does not exist, the reason is the system's text for ENOENT.
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
    Put(QStringLiteral("[S]\r\nK=V\r\n"));
    QFile::setPermissions(file, QFile::ReadOwner);
    // Opening for append tests whether the mode is really enforced. If the open succeeds, as with
    // root rights, the test cannot prove anything and is skipped.
    if (QFile f(file); f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        GTEST_SKIP() << "running with rights that ignore file modes";
    }
    // A file the process cannot write is refused, and its bytes stay as they were.
    EXPECT_FALSE(ProfileWriteString(file, "S", "K", "W"));
    EXPECT_EQ(Bytes(), Utf16(QStringLiteral("[S]\r\nK=V\r\n")));
}

TEST_F(ProfileTest, WrittenFilesAreForTheOwnerOnly)
{
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // On Unix, Qt reports ReadUser and WriteUser for the current user alongside the owner bits.
    // The lambda masks them out so that only owner, group and other are compared.
    const auto mode = [this] { return QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser); };
    ASSERT_TRUE(ProfileWriteString(file, "S", "K", "V"));
    EXPECT_EQ(mode(), ownerOnly);
    // A copy that others could read before is closed by the next write, format unchanged.
    QFile::setPermissions(file, ownerOnly | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_TRUE(ProfileWriteString(file, "S", "K", "W"));
    EXPECT_EQ(mode(), ownerOnly);
    EXPECT_EQ(Bytes(), Utf16(QStringLiteral("[S]\r\nK=W\r\n")));
}

TEST_F(ProfileTest, DeletedKeysLoseTheirWholeLine)
{
    const struct {
        const char* name;
        QString before;  // empty: the file does not exist
        QString key;
        bool deleted;
        QString after;
    } cases[] = {
        {"middle line", "[S]\r\nA=1\r\nK=secret\r\nZ=9\r\n", "K", true, "[S]\r\nA=1\r\nZ=9\r\n"},
        {"first line after the header", "[S]\r\nK=secret\r\n[T]\r\nA=2\r\n", "K", true, "[S]\r\n[T]\r\nA=2\r\n"},
        {"not inside a longer key", "[S]\r\nSnapPrefix=x\r\nZ=9\r\n", "Prefix", true, "[S]\r\nSnapPrefix=x\r\nZ=9\r\n"},
        {"not inside a value", "[S]\r\nH=a K=1\r\nK=2\r\n", "K", true, "[S]\r\nH=a K=1\r\n"},
        {"empty value", "[S]\r\nK=\r\nZ=9\r\n", "K", true, "[S]\r\nZ=9\r\n"},
        {"absent key", "[S]\r\nA=1\r\n", "K", true, "[S]\r\nA=1\r\n"},
        {"no final line end", "[S]\r\nK=1", "K", true, "[S]\r\nK=1"},
        {"no file", {}, "K", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        if (!c.before.isNull()) {
            Put(c.before);
        }
        EXPECT_EQ(ProfileDeleteKey(file, "S", c.key), c.deleted);
        EXPECT_EQ(Bytes(), c.after.isNull() ? QByteArray() : Utf16(c.after));
        // Whatever the case, a read afterwards finds no key and gives the default.
        EXPECT_EQ(ProfileReadString(file, "S", c.key, "gone"), "gone");
    }
}

TEST_F(ProfileTest, ConcurrentWritersAndReadersSeeWholeFiles)
{
    // Two writers add keys while a reader keeps reading: every key lands, and the reader never
    // sees a torn or missing file.
    std::atomic<bool> done{false};
    // Counts reads that returned something other than "1", whether a partial file, a missing file
    // or a lost key.
    std::atomic<int> torn{0};
    auto writer = [&](const QString& prefix) {
        for (int i = 0; i < 100; ++i) {
            ProfileWriteInt(file, "S", prefix + QString::number(i), i);
        }
    };
    // The first key is written before any thread starts, so every read by the reader should find
    // it.
    ASSERT_TRUE(ProfileWriteString(file, "S", "first", "1"));
    std::thread reader([&] {
        while (!done) {
            if (ProfileReadString(file, "S", "first", "torn") != "1") {
                ++torn;
            }
        }
    });
    std::thread a(writer, QStringLiteral("a"));
    std::thread b(writer, QStringLiteral("b"));
    a.join();
    b.join();
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    for (int i = 0; i < 100; ++i) {
        // Each of the 200 keys from both writers must be present, so neither writer's update was
        // lost to the other.
        EXPECT_EQ(ProfileReadInt(file, "S", "a" + QString::number(i), -1), i);
        EXPECT_EQ(ProfileReadInt(file, "S", "b" + QString::number(i), -1), i);
    }
}

TEST(CreateFolderTree, CreatesMissingParentsAndReportsExisting)
{
    TempAppFolder folder;
    // CreateFolderTree returns true when it created the folders, including missing parents.
    EXPECT_TRUE(CreateFolderTree(folder.File(QStringLiteral("a/b/c"))));
    EXPECT_TRUE(QFileInfo(folder.File(QStringLiteral("a/b/c"))).isDir());
    // It returns false when the folder already exists.
    EXPECT_FALSE(CreateFolderTree(folder.File(QStringLiteral("a/b/c"))));
}

}  // namespace
