// The simulated device's installer: the packages the build makes install the agent; cabinets that
// are corrupt, lie about their sizes or name places outside the device are refused with nothing
// written; the provisioning subset.

#include "link/remote_api.h"
#include "sim/agent_install.h"
#include "sim/cab_install.h"
#include "sim/cabinet.h"
#include "sim/device_bridge.h"
#include "sim/provisioning.h"
#include "support/temp_app_folder.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Returns empty bytes when the file cannot be opened, which callers treat as missing.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Package(const char* name)
{
    // Packages are looked up in the DevFile folder beside the built program, and an absent one
    // reads as empty.
    return ReadAll(BuiltProgramFolder() + QStringLiteral("DevFile/") + name);
}

// Appends v in little-endian order, the byte order of every cabinet field.
void Put32(QByteArray& b, uint32_t v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}
void Put16(QByteArray& b, uint16_t v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

// A cabinet of one stored folder in one data block, without checksums.
QByteArray MakeCab(const std::vector<std::pair<QByteArray, QByteArray>>& files)
{
    QByteArray table;
    QByteArray content;
    for (const auto& [name, data] : files) {
        // Each file entry holds its size and its offset within the folder's data, then a folder
        // index, date and time left zero, and attributes, followed by the zero-terminated name.
        // That makes 16 bytes plus the name, so "_setup.xml" takes 27.
        Put32(table, uint32_t(data.size()));
        Put32(table, uint32_t(content.size()));
        Put16(table, 0);
        Put16(table, 0);
        Put16(table, 0);
        Put16(table, 0x20);
        table += name + '\0';
        content += data;
    }
    // The file table starts after the 36-byte header and the single 8-byte folder entry, at 44.
    // The 8-byte data-block header comes before the content, so total counts it too.
    const uint32_t filesAt = 36 + 8;
    const uint32_t dataAt = filesAt + uint32_t(table.size());
    const uint32_t total = dataAt + 8 + uint32_t(content.size());
    // The header fields in order are the signature, a reserved field, the total size, another
    // reserved field, the file table offset and a third reserved field. Minor and major version,
    // one folder, the file count, and zero flags, set id and cabinet index follow.
    QByteArray cab("MSCF");
    Put32(cab, 0);
    Put32(cab, total);
    Put32(cab, 0);
    Put32(cab, filesAt);
    Put32(cab, 0);
    cab += char(3);
    cab += char(1);
    Put16(cab, 1);
    Put16(cab, uint16_t(files.size()));
    Put16(cab, 0);
    Put16(cab, 0);
    Put16(cab, 0);
    // The folder entry gives where its data starts, one data block and compression type 0, meaning
    // stored.
    Put32(cab, dataAt);
    Put16(cab, 1);
    Put16(cab, 0);
    cab += table;
    // The block header is a zero checksum followed by the compressed and uncompressed sizes, which
    // are equal for stored data. Both sizes are 16-bit, so the content must stay under 64 KiB.
    Put32(cab, 0);
    Put16(cab, uint16_t(content.size()));
    Put16(cab, uint16_t(content.size()));
    cab += content;
    return cab;
}

QByteArray SetupXml(const QByteArray& fileOperation, const QByteArray& registry = {})
{
    // %CE1% is the macro the installer expands to Program Files, so InstallDir becomes \Program
    // Files\Tool, as StoredCabinetWithFilesAndValues checks.
    return "<?xml version=\"1.0\"?><wap-provisioningdoc>"
           "<characteristic type=\"Install\"><parm name=\"InstallDir\" value=\"%CE1%\\Tool\"/></characteristic>"
           "<characteristic type=\"FileOperation\">" +
           fileOperation + "</characteristic>" +
           (registry.isEmpty() ? QByteArray() : "<characteristic type=\"Registry\">" + registry + "</characteristic>") +
           "</wap-provisioningdoc>";
}

QByteArray Extract(const QByteArray& folder, const QByteArray& name, const QByteArray& source)
{
    // Nests a folder created with MakeDir that holds one file, name, extracted from the cabinet
    // entry source.
    return "<characteristic type=\"" + folder + "\"><characteristic type=\"MakeDir\"/><characteristic type=\"" +
           name + "\"><characteristic type=\"Extract\"><parm name=\"Source\" value=\"" + source +
           "\"/></characteristic></characteristic></characteristic>";
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object is made once per process, and later SetUp calls reuse it.
        static int argc = 1;
        static char name[] = "cabinet_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        // A fresh device each time, also when a test runs several cases.
        bridge_ = std::make_unique<DeviceBridge>(dir_.path() + "/device" + QString::number(++devices_),
                                                 "\\My Documents\\My Pictures", BridgeIdentity{});
    }
    QString Host(const QString& relative) const { return bridge_->Files().Root() + "/" + relative; }
    // Every file of the device (but the cabinet) with its size, for "nothing written".
    std::string Tree() const
    {
        QStringList entries;
        // Hidden entries are included so that they are counted too. setup.cab is skipped because
        // Install writes it before each attempt and a successful install removes it.
        QDirIterator it(bridge_->Files().Root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileName() != QLatin1String("setup.cab")) {
                entries << it.filePath().mid(bridge_->Files().Root().size()) + ' ' +
                               QString::number(it.fileInfo().size());
            }
        }
        // Sorted so the result does not depend on the order in which entries are iterated.
        entries.sort();
        return entries.join('\n').toStdString();
    }
    bool Install(const QByteArray& cab, QString& error)
    {
        QFile file(Host("setup.cab"));
        // A failed open is recorded but the install still runs, so both outcomes are reported.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cab);
        file.close();
        return InstallCabinet(*bridge_, "\\setup.cab", error);
    }
    uint32_t Dword(const char* name) const
    {
        uint32_t type = 0;
        QByteArray data;
        if (!bridge_->Registry().Value(kHkeyLocalMachine, "Software\\Tamro\\Orvanta", name, type, data) ||
            data.size() != 4) {
            // All ones marks a value that is missing or wrongly sized, which differs from the 1
            // and 70 expected.
            return 0xFFFFFFFF;
        }
        return qFromLittleEndian<uint32_t>(data.constData());
    }

    QTemporaryDir dir_;
    std::unique_ptr<DeviceBridge> bridge_;
    int devices_ = 0;
};

// The packages the build makes with gcab (MSZIP, checksums) install the agent.
TEST_F(InstallTest, PackagesInstallTheAgent)
{
    struct Case {
        const char* package;
        const char* shortcut;
    };
    for (const Case c : {Case{"OV_WM5_PPC.ARM.CAB", "Windows/Start Menu/Programs/Orvanta.lnk"},
                         Case{"OV_WM5_SP.ARM.CAB", "Windows/StartUp/Orvanta.lnk"},
                         Case{"OV_2003_PPC.ARM.CAB", "Windows/Start Menu/Programs/Orvanta.lnk"}}) {
        // Calling SetUp again gives each package a new, empty device folder and replaces the
        // previous bridge.
        SetUp();
        const QByteArray cab = Package(c.package);
        ASSERT_FALSE(cab.isEmpty()) << c.package;
        QString error;
        ASSERT_TRUE(Install(cab, error)) << c.package << ": " << error.toStdString();
        EXPECT_TRUE(ReadAll(Host("Program Files/Orvanta/OvEntry.exe")).startsWith("OVSIM-AGENT 1.70")) << c.package;
        EXPECT_EQ(ReadAll(Host(c.shortcut)), ShortcutFile("\"\\Program Files\\Orvanta\\OvEntry.exe\"")) << c.package;
        EXPECT_EQ(Dword("VerMax"), 1u);
        EXPECT_EQ(Dword("VerMin"), 70u);
        EXPECT_FALSE(QFile::exists(Host("setup.cab"))) << "the installer deletes the cabinet";
    }
}

TEST_F(InstallTest, BrokenCabinetsAreRefusedWithNothingWritten)
{
    const QByteArray good = Package("OV_WM5_PPC.ARM.CAB");
    ASSERT_GT(good.size(), 200);
    // Copies good and overwrites bytes.size() bytes at the given offset, keeping the length
    // unchanged.
    const auto patched = [&good](qsizetype at, QByteArray bytes) { return QByteArray(good).replace(at, bytes.size(), bytes); };
    QByteArray flipped = good;
    // One bit flips in the byte 20 from the end. Since the built packages carry checksums, the
    // install must refuse the result.
    flipped[flipped.size() - 20] = char(flipped[flipped.size() - 20] ^ 0x40);
    // The header field at offset 16 gives where the file table begins, and the first file entry
    // opens with that file's size, which one case below overwrites.
    const uint32_t filesAt = qFromLittleEndian<uint32_t>(good.constData() + 16);
    QByteArray huge(4, '\xff');
    struct Case {
        const char* name;
        QByteArray cab;
    };
    // Offset 8 holds the cabinet's total size and offset 16 the file table's position, and two of
    // these cases patch exactly those fields.
    const Case cases[] = {
        {"empty", {}},
        {"not a cabinet", QByteArray("MSCX") + good.mid(4)},
        {"cut short", good.left(good.size() - 10)},
        {"says it is longer", patched(8, QByteArray("\xff\xff\x00\x00", 4))},
        {"data byte changed", flipped},
        {"file larger than its folder", patched(filesAt, huge)},
        {"file table outside", patched(16, QByteArray("\xf0\xff\x00\x00", 4))},
        // The second file's size (after the 27-byte entry of "_setup.xml") claims 4096 bytes.
        {"stored file larger than the data",
         MakeCab({{"_setup.xml", SetupXml(Extract("%InstallDir%", "a.txt", "a.txt"))}, {"a.txt", "abc"}})
             .replace(44 + 27, 4, QByteArray("\x00\x10\x00\x00", 4))},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh device and records its tree before the attempt. A refused install
        // must report an error and leave the tree unchanged.
        SetUp();
        const std::string before = Tree();
        QString error;
        EXPECT_FALSE(Install(c.cab, error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(Tree(), before) << c.name << ": " << error.toStdString();
    }
}

TEST_F(InstallTest, PlacesOutsideTheDeviceAreRefused)
{
    struct Case {
        const char* name;
        QByteArray setup;
    };
    // Each setup is packed beside an a.txt, so only the named flaw can cause the refusal. The
    // entity case is refused even though its file operation is empty.
    const Case cases[] = {
        {"dot-dot folder", SetupXml(Extract("%CE1%\\..\\..\\escape", "a.txt", "a.txt"))},
        {"host path", SetupXml(Extract("/tmp/escape", "a.txt", "a.txt"))},
        {"drive letter", SetupXml(Extract("C:\\escape", "a.txt", "a.txt"))},
        {"dot-dot file name", SetupXml(Extract("%InstallDir%", "..", "a.txt"))},
        {"file name with a path", SetupXml(Extract("%InstallDir%", "x\\..\\..\\a.txt", "a.txt"))},
        {"unknown macro", SetupXml(Extract("%CE99%", "a.txt", "a.txt"))},
        {"source not in the cabinet", SetupXml(Extract("%InstallDir%", "a.txt", "b.txt"))},
        {"unknown registry root",
         SetupXml(Extract("%InstallDir%", "a.txt", "a.txt"),
               "<characteristic type=\"HKXX\\Software\"><parm name=\"v\" value=\"1\" datatype=\"integer\"/></characteristic>")},
        {"entity", "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e \"%CE1%\">]><wap-provisioningdoc>"
                   "<characteristic type=\"FileOperation\"/></wap-provisioningdoc>"},
        {"not well-formed", SetupXml(Extract("%InstallDir%", "a.txt", "a.txt")).left(120)},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::string before = Tree();
        const QByteArray cab = MakeCab({{"_setup.xml", c.setup}, {"a.txt", "abc"}});
        QString error;
        EXPECT_FALSE(Install(cab, error)) << c.name;
        EXPECT_EQ(Tree(), before) << c.name << ": " << error.toStdString();
    }
}

TEST_F(InstallTest, StoredCabinetWithFilesAndValues)
{
    // The Source names A.TXT while the cabinet holds a.txt, so the source lookup must ignore case.
    // The values go under HKCU.
    const QByteArray setup = SetupXml(Extract("%InstallDir%", "a.txt", "A.TXT"),
                                   "<characteristic type=\"HKCU\\Software\\Tool\"><parm name=\"Mode\" value=\"fast\" "
                                   "datatype=\"string\"/><parm name=\"Count\" value=\"7\" datatype=\"integer\"/>"
                                   "</characteristic>");
    QString error;
    ASSERT_TRUE(Install(MakeCab({{"_setup.xml", setup}, {"a.txt", "abc"}}), error)) << error.toStdString();
    EXPECT_EQ(ReadAll(Host("Program Files/Tool/a.txt")), "abc");
    uint32_t type = 0;
    QByteArray data;
    ASSERT_TRUE(bridge_->Registry().Value(kHkeyCurrentUser, "Software\\Tool", "Count", type, data));
    EXPECT_EQ(qFromLittleEndian<uint32_t>(data.constData()), 7u);
    ASSERT_TRUE(bridge_->Registry().Value(kHkeyCurrentUser, "Software\\Tool", "Mode", type, data));
    // The value declared as a string must be stored with type 1.
    EXPECT_EQ(type, 1u);
}

// MSZIP blocks hold at most 32 KiB and each one's history is the data before it: a file over
// several blocks made by gcab comes back whole.
TEST(Cabinet, CompressedFileOverSeveralBlocks)
{
    QTemporaryDir dir;
    QByteArray big;
    // Lines vary with i * 7919 % 1000 until the text passes 150000 bytes, which at 32 KiB per
    // MSZIP block needs at least five blocks.
    for (int i = 0; big.size() < 150000; ++i) {
        big += "line " + QByteArray::number(i * 7919 % 1000) + " of the agent's log\n";
    }
    QFile file(dir.path() + "/big.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(big);
    file.close();
    QProcess gcab;
    gcab.setWorkingDirectory(dir.path());
    // gcab must be on the path, and -z asks it for MSZIP compression.
    gcab.start("gcab", {"-c", "-z", "-n", "big.cab", "big.txt"});
    ASSERT_TRUE(gcab.waitForFinished(10000));
    ASSERT_EQ(gcab.exitCode(), 0);
    std::vector<CabinetFile> files;
    QString error;
    // ReadCabinet works on the bytes in memory, with no device involved.
    ASSERT_TRUE(ReadCabinet(ReadAll(dir.path() + "/big.cab"), files, error)) << error.toStdString();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].data, big);
}

TEST(Cabinet, ReadsWhatItWasGiven)
{
    std::vector<CabinetFile> files;
    QString error;
    // The files come back in order, and a zero-length file is returned empty rather than skipped.
    ASSERT_TRUE(ReadCabinet(MakeCab({{"one", "1"}, {"two", "22"}, {"empty", ""}}), files, error));
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1].name, "two");
    EXPECT_EQ(files[1].data, "22");
    EXPECT_TRUE(files[2].data.isEmpty());
}

}  // namespace
