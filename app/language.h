#pragma once
// Localised texts: every text the program shows is looked up by its "IDS_" key in the current
// language file (Language/*.ini, section "String"). Lookups read the file each time, so any thread
// may ask.

#include <QString>
#include <QStringList>

class CMultiLanguage {
public:
    // Finds Language/*.ini and selects the language stored in Language/setting.dat, or "English",
    // without storing anything.
    bool LoadLanguages();
    // Makes the named language current and stores its name; false when no file has that name or
    // the name could not be stored.
    bool SetLanguage(const QString& displayName);
    // The text of key, or "None". The files write a line break as the two characters backslash
    // and n; it becomes a real one here, before any value from outside is put in, so that a device
    // path such as \My Documents\note.txt keeps its backslashes.
    QString GetString(const QString& key) const;
    // GetString with every "%1" replaced by the argument, "%2" by the second and so on, in one
    // pass (FillPlaceholders): an argument from outside is never searched for placeholders.
    QString GetStringFormat(const QString& key, const QString& argument) const;
    QString GetStringFormat(const QString& key, const QStringList& arguments) const;

    QString CurrentFile() const { return currentFile_; }
    QString CurrentName() const { return currentName_; }
    // Display names of the languages found, the last found first.
    QStringList DisplayNames() const;

private:
    // Makes the named language current; false when no file has that name.
    bool Select(const QString& displayName);

    QString currentFile_;
    QString currentName_;
    QStringList languages_;  // display name + "#" + full path, newest at the head
};

extern CMultiLanguage theLanguage;

// Language/setting.dat, which records the chosen language and whether it was confirmed.
QString LanguageSettingPath();
bool HasSetDefaultLanguage();
bool MarkDefaultLanguageSet();
bool ChooseDefaultLanguage(CMultiLanguage& languages, const QString& displayName);
// The language display name for a Windows locale identifier; "English" for all others.
QString DefaultLanguageForLocale(uint32_t localeId);

// Qt's own texts (standard buttons, file, colour and print dialogs) come from Qt's translation,
// shipped as Language/Qt/qtbase_<locale>.qm. The path for a language, empty for English.
QString QtTranslationPath(const QString& displayName);
// Replaces the Qt translation in force by the one of the language, which every open window takes
// at once; English, a language without one, or a missing file leave Qt in English (false for the
// missing file).
bool UseQtTranslation(const QString& displayName);
