#include "app/language.h"

#include "app/profile.h"

#include <QDir>

#include <algorithm>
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
    const QStringList files =
        folder.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    if (files.isEmpty()) {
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
    SetLanguage(stored);
    return true;
}

bool CMultiLanguage::SetLanguage(const QString& displayName)
{
    currentName_ = displayName;
    for (const QString& entry : languages_) {
        const qsizetype hash = entry.indexOf(QLatin1Char('#'));
        if (entry.left(hash) == displayName) {
            currentFile_ = entry.mid(hash + 1);
            return ProfileWriteString(LanguageSettingPath(), kSettingSection, kLanguageKey, displayName);
        }
    }
    return false;
}

QString CMultiLanguage::GetString(const QString& key) const
{
    if (currentFile_.isEmpty()) {
        return kNone;
    }
    const QString text = ProfileReadString(currentFile_, QStringLiteral("String"), key, kProfileFail);
    return text == kProfileFail ? kNone : text;
}

QString CMultiLanguage::GetStringFormat(const QString& key, const QString& argument) const
{
    QString text = GetString(key);
    text.replace(QStringLiteral("%1"), argument);
    return text;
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
    return ProfileReadInt(LanguageSettingPath(), kSettingSection, QStringLiteral("HasSetDefault"), 0) == 1;
}

bool MarkDefaultLanguageSet()
{
    return ProfileWriteInt(LanguageSettingPath(), kSettingSection, QStringLiteral("HasSetDefault"), 1);
}

bool ChooseDefaultLanguage(CMultiLanguage& languages, const QString& displayName)
{
    MarkDefaultLanguageSet();
    return languages.SetLanguage(displayName);
}

QString DefaultLanguageForLocale(uint32_t localeId)
{
    struct Mapping {
        const char16_t* name;
        std::vector<uint32_t> ids;
    };
    static const Mapping kMappings[] = {
        {u"简体中文", {2052}},
        {u"繁體中文", {1028, 3076, 4100}},
        {u"Deutsch", {1031, 2055, 3079, 4103, 5127}},
        {u"Ελληνικά", {1032}},
        {u"Español", {1034,  2058,  3082,  4106,  5130,  6154,  7178,  8202,  9226,  10250, 11274,
                      12298, 13322, 14346, 15370, 16394, 17418, 18442, 19466, 20490, 21514}},
        {u"Français", {1036, 2060, 3084, 4108, 5132, 6156}},
        {u"Italiano", {1040, 2064}},
        {u"日本語", {1041}},
        {u"한국어", {1042}},
        {u"Português", {1046, 2070}},
        {u"Русский", {1049}},
        {u"Svenska", {1053, 2077}},
    };
    for (const Mapping& m : kMappings) {
        if (std::find(m.ids.begin(), m.ids.end(), localeId) != m.ids.end()) {
            return QString::fromUtf16(m.name);
        }
    }
    return kEnglish;
}
