// The shipped language files, read from the built program folder: every file names its language,
// carries the same keys as English, answers every lookup with its own text, and holds every key
// the code asks for, so that no user ever sees "None".

#include "app/language.h"
#include "app/profile.h"
#include "support/temp_app_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const QString kLanguageFolder = BuiltProgramFolder() + QStringLiteral("Language/");
const QString kEnglish = QStringLiteral("English.ini");

// Display name by file; a new language file belongs in this table.
const QMap<QString, QString> kDisplayNames = {
    {QStringLiteral("English.ini"), QStringLiteral("English")},
    {QStringLiteral("German.ini"), QStringLiteral("Deutsch")},
    {QStringLiteral("French.ini"), QStringLiteral("Français")},
    {QStringLiteral("Spanish.ini"), QStringLiteral("Español")},
    {QStringLiteral("ChineseSimplified.ini"), QStringLiteral("简体中文")},
};

QString FileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

struct Entry {
    QString key;
    QString value;
};

// The entries below the "[String]" header, in file order, taken line by line from the text itself
// rather than through the profile reader, so that the reader's answers can be checked against them.
QList<Entry> StringEntries(const QString& text)
{
    const QString header = QStringLiteral("[String]\r\n");
    const qsizetype start = text.indexOf(header);
    if (start < 0) {
        return {};
    }
    QList<Entry> entries;
    const QStringList lines =
        text.mid(start + header.size()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        entries.append({line.left(equals), equals < 0 ? QString() : line.mid(equals + 1)});
    }
    return entries;
}

QSet<QString> Keys(const QList<Entry>& entries)
{
    QSet<QString> keys;
    for (const Entry& entry : entries) {
        keys.insert(entry.key);
    }
    return keys;
}

// The keys of a set, sorted and joined, readable in a failure message.
std::string Listed(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list.join(QStringLiteral(", ")).toStdString();
}

QStringList LanguageFiles()
{
    return QDir(kLanguageFolder).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
}

TEST(LanguageFiles, EachNamesItsLanguageAndCarriesTheEnglishKeys)
{
    const QStringList files = LanguageFiles();
    ASSERT_EQ(
        files.join(QLatin1Char(' ')).toStdString(),
        QStringList(kDisplayNames.keyBegin(), kDisplayNames.keyEnd()).join(QLatin1Char(' ')).toStdString());
    const QSet<QString> englishKeys = Keys(StringEntries(FileText(kLanguageFolder + kEnglish)));
    ASSERT_GT(englishKeys.size(), 250);

    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = kLanguageFolder + name;
        const QString text = FileText(path);
        EXPECT_FALSE(text.startsWith(QChar(0xFEFF)));
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")))
            << "a line without CR LF";
        EXPECT_EQ(ProfileReadString(path, "Setting", "Language", kProfileFail).toStdString(),
                  kDisplayNames.value(name).toStdString());

        const QList<Entry> entries = StringEntries(text);
        const QSet<QString> keys = Keys(entries);
        EXPECT_EQ(keys.size(), entries.size()) << "a key stands twice";
        EXPECT_EQ(Listed(englishKeys - keys), "") << "missing";
        EXPECT_EQ(Listed(keys - englishKeys), "") << "not in English";
        for (const Entry& entry : entries) {
            EXPECT_FALSE(entry.value.trimmed().isEmpty()) << entry.key.toStdString();
        }
    }
}

// Qt's own texts come along for every shipped language but English, and nothing else ships there.
TEST(LanguageFiles, EachLanguageBringsQtsOwnTranslation)
{
    OverrideAppFolder(BuiltProgramFolder());
    QStringList expected;
    for (const QString& name : kDisplayNames) {
        const QString qm = QtTranslationPath(name);
        EXPECT_EQ(qm.isEmpty(), name == QLatin1String("English")) << name.toStdString();
        if (!qm.isEmpty()) {
            expected << QFileInfo(qm).fileName();
            QTranslator translator;
            EXPECT_TRUE(translator.load(qm)) << qm.toStdString();
            EXPECT_FALSE(translator.translate("QPlatformTheme", "Cancel").isEmpty()) << qm.toStdString();
        }
    }
    expected.sort();
    EXPECT_EQ(QDir(kLanguageFolder + QStringLiteral("Qt")).entryList(QDir::Files, QDir::Name).join(' ').toStdString(),
              expected.join(' ').toStdString());
}

// The reader takes the first "KEY=" after the section header anywhere in the text, so a key that
// ends another key's name, or a text that contains "KEY=", would answer with the wrong text.
TEST(LanguageFiles, EveryKeyReadsBackItsOwnText)
{
    for (const QString& name : LanguageFiles()) {
        SCOPED_TRACE(name.toStdString());
        const QString path = kLanguageFolder + name;
        for (const Entry& entry : StringEntries(FileText(path))) {
            EXPECT_EQ(ProfileReadString(path, "String", entry.key, kProfileFail).toStdString(),
                      entry.value.toStdString())
                << entry.key.toStdString();
        }
    }
}

TEST(LanguageFiles, TranslationsKeepThePlaceholders)
{
    QMap<QString, QString> english;
    for (const Entry& entry : StringEntries(FileText(kLanguageFolder + kEnglish))) {
        english.insert(entry.key, entry.value);
    }
    const QString placeholder = QStringLiteral("%1");
    for (const QString& name : LanguageFiles()) {
        SCOPED_TRACE(name.toStdString());
        for (const Entry& entry : StringEntries(FileText(kLanguageFolder + name))) {
            EXPECT_EQ(entry.value.count(placeholder), english.value(entry.key).count(placeholder))
                << entry.key.toStdString();
        }
    }
}

// Every key the code names in a string literal; a literal ending in "_" is the start of a family
// of keys completed at run time, and at least one key must begin with it.
TEST(LanguageFiles, HoldEveryKeyTheCodeLooksUp)
{
    const QRegularExpression literal(QStringLiteral("\"(ID[SC]_[A-Za-z0-9_]*)\""));
    QSet<QString> lookedUp;
    int sourceFiles = 0;
    for (const char* folder : {"app", "link", "view", "frame", "tools", "dialogs", "platform"}) {
        QDirIterator it(QStringLiteral(ORVANTA_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
            ++sourceFiles;
            for (const QRegularExpressionMatch& match : literal.globalMatch(source)) {
                lookedUp.insert(match.captured(1));
            }
        }
    }
    ASSERT_GT(sourceFiles, 0);

    for (const QString& name : LanguageFiles()) {
        SCOPED_TRACE(name.toStdString());
        const QSet<QString> keys = Keys(StringEntries(FileText(kLanguageFolder + name)));
        for (const QString& key : lookedUp) {
            if (key.endsWith(QLatin1Char('_'))) {
                EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const QString& k) {
                    return k.startsWith(key);
                })) << key.toStdString();
            } else {
                EXPECT_TRUE(keys.contains(key)) << key.toStdString();
            }
        }
    }
}

}  // namespace
