/*
 * Keeps the list of language files and the selected one, and reads each text from that file on
 * every lookup through the profile functions. LoadLanguages fills the list and selects the stored
 * name, and SetLanguage also writes that name to setting.dat. The free functions read and write
 * the first-start mark there. A fixed table ties each native language name to Windows locale
 * identifiers and to a Qt locale, used to preselect a language and to install Qt's translation.
 */
#include "app/language.h"

#include "app/profile.h"
#include "platform/plain_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

#include <algorithm>
#include <memory>
#include <vector>

CMultiLanguage theLanguage;

namespace {

const QString kSettingSection = QStringLiteral("Setting");
const QString kLanguageKey = QStringLiteral("Language");
const QString kNone = QStringLiteral("None");
const QString kEnglish = QStringLiteral("English");

QString LanguageFolder()
{
    return AppFolder() + QStringLiteral("Language/");
}

}  // namespace

bool CMultiLanguage::LoadLanguages()
{
    const QDir folder(LanguageFolder());
    // Hidden files are included and the order is the file system's. A file without a Language
    // entry in [Setting] is skipped.
    const QStringList files =
        folder.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    if (files.isEmpty()) {
        // Without any file, the earlier list and selection stay as they were.
        return false;
    }
    languages_.clear();
    for (const QString& file : files) {
        const QString path = LanguageFolder() + file;
        const QString name = ProfileReadString(path, kSettingSection, kLanguageKey, kProfileFail);
        if (name != kProfileFail) {
            languages_.prepend(name + QLatin1Char('#') + path);
        }
    }
    QString stored = ProfileReadString(LanguageSettingPath(), kSettingSection, kLanguageKey, kProfileFail);
    if (stored == kProfileFail) {
        stored = kEnglish;
    }
    // Only selected: loading stores nothing, so a first start that ends without a choice leaves
    // Language/setting.dat as it was and asks again next time.
    Select(stored);
    return true;
}

bool CMultiLanguage::Select(const QString& displayName)
{
    // The name is kept even when no file matches. currentFile_ then keeps its earlier value, which
    // is empty before any match, so GetString returns "None".
    currentName_ = displayName;
    for (const QString& entry : languages_) {
        // Each entry is split at its first '#', so a file path may hold '#', but a display name
        // that holds one can never be found.
        const qsizetype hash = entry.indexOf(QLatin1Char('#'));
        if (entry.left(hash) == displayName) {
            currentFile_ = entry.mid(hash + 1);
            return true;
        }
    }
    return false;
}

bool CMultiLanguage::SetLanguage(const QString& displayName)
{
    // The name is written only when a file for it was found.
    return Select(displayName) &&
           ProfileWriteString(LanguageSettingPath(), kSettingSection, kLanguageKey, displayName);
}

QString CMultiLanguage::GetString(const QString& key) const
{
    if (currentFile_.isEmpty()) {
        return kNone;
    }
    QString text = ProfileReadString(currentFile_, QStringLiteral("String"), key, kProfileFail);
    // An empty current file and a missing key both give "None". A stored backslash followed by n
    // becomes a real line break.
    return text == kProfileFail ? kNone : text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

QString CMultiLanguage::GetStringFormat(const QString& key, const QString& argument) const
{
    return GetStringFormat(key, QStringList{argument});
}

QString CMultiLanguage::GetStringFormat(const QString& key, const QStringList& arguments) const
{
    return FillPlaceholders(GetString(key), arguments);
}

QStringList CMultiLanguage::DisplayNames() const
{
    QStringList names;
    for (const QString& entry : languages_) {
        names.append(entry.left(entry.indexOf(QLatin1Char('#'))));
    }
    return names;
}

QString LanguageSettingPath()
{
    return LanguageFolder() + QStringLiteral("setting.dat");
}

bool HasSetDefaultLanguage()
{
    // Only a stored 1 counts; a missing key reads as 0.
    return ProfileReadInt(LanguageSettingPath(), kSettingSection, QStringLiteral("HasSetDefault"), 0) == 1;
}

bool MarkDefaultLanguageSet()
{
    return ProfileWriteInt(LanguageSettingPath(), kSettingSection, QStringLiteral("HasSetDefault"), 1);
}

bool ChooseDefaultLanguage(CMultiLanguage& languages, const QString& displayName)
{
    // The mark is written first, whatever SetLanguage returns, so even a name that cannot be
    // stored ends the first-start question.
    MarkDefaultLanguageSet();
    return languages.SetLanguage(displayName);
}

namespace {

struct LanguageLocale {
    const char16_t* name;
    const char* qtLocale;  // the locale of Qt's own translation
    std::vector<uint32_t> ids;
};

const std::vector<LanguageLocale>& LanguageLocales()
{
    static const std::vector<LanguageLocale> kLocales = {
        {u"简体中文", "zh_CN", {2052}},
        {u"繁體中文", "zh_TW", {1028, 3076, 4100}},
        {u"Deutsch", "de", {1031, 2055, 3079, 4103, 5127}},
        {u"Ελληνικά", "el", {1032}},
        {u"Español", "es", {1034,  2058,  3082,  4106,  5130,  6154,  7178,  8202,  9226,  10250, 11274,
                            12298, 13322, 14346, 15370, 16394, 17418, 18442, 19466, 20490, 21514}},
        {u"Français", "fr", {1036, 2060, 3084, 4108, 5132, 6156}},
        {u"Italiano", "it", {1040, 2064}},
        {u"日本語", "ja", {1041}},
        {u"한국어", "ko", {1042}},
        {u"Português", "pt_BR", {1046, 2070}},
        {u"Русский", "ru", {1049}},
        {u"Svenska", "sv", {1053, 2077}},
    };
    return kLocales;
}

}  // namespace

QString DefaultLanguageForLocale(uint32_t localeId)
{
    for (const LanguageLocale& l : LanguageLocales()) {
        // The first table entry holding the identifier wins.
        if (std::find(l.ids.begin(), l.ids.end(), localeId) != l.ids.end()) {
            return QString::fromUtf16(l.name);
        }
    }
    return kEnglish;
}

QString QtTranslationPath(const QString& displayName)
{
    for (const LanguageLocale& l : LanguageLocales()) {
        if (displayName == QString::fromUtf16(l.name)) {
            // "Deutsch", for example, gives <program folder>/Language/Qt/qtbase_de.qm. Names
            // outside the table, English among them, give an empty path.
            return LanguageFolder() + QStringLiteral("Qt/qtbase_%1.qm").arg(QLatin1String(l.qtLocale));
        }
    }
    return {};
}

bool UseQtTranslation(const QString& displayName)
{
    static std::unique_ptr<QTranslator> installed;
    // At most one translator is in force. The previous one is removed before anything else, so a
    // failed load leaves Qt in English.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString path = QtTranslationPath(displayName);
    if (path.isEmpty()) {
        return true;  // Qt speaks English by itself
    }
    auto translator = std::make_unique<QTranslator>();
    // Loading maps the file; the texts are read only when a Qt window asks for them.
    if (!translator->load(path) || !QCoreApplication::installTranslator(translator.get())) {
        return false;
    }
    // Kept in the static pointer because an installed translator must stay alive for as long as it
    // is installed.
    installed = std::move(translator);
    return true;
}
