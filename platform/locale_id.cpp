/*
 * Turns a POSIX locale name from the environment into a numeric locale id, and a locale id into a
 * code page number. Parsing drops the codeset and modifier, tries language_TERRITORY and then the
 * bare language, and otherwise falls back to 1033, the id of "en". The code page comes from a few
 * whole-id exceptions, else from the id's low ten bits matched against kCodePages, else 1252.
 */
#include "platform/locale_id.h"

#include <cstdlib>

namespace {

struct LocaleEntry {
    const char* name;  // language, or language_TERRITORY
    uint32_t id;
};

// Bare language codes come first in their group; they answer for territories not listed.
constexpr LocaleEntry kLocales[] = {
    {"ar", 1025},     {"ar_SA", 1025},  {"ar_IQ", 2049},  {"ar_EG", 3073},  {"ar_LY", 4097},
    {"ar_DZ", 5121},  {"ar_MA", 6145},  {"ar_TN", 7169},  {"ar_OM", 8193},  {"ar_YE", 9217},
    {"ar_SY", 10241}, {"ar_JO", 11265}, {"ar_LB", 12289}, {"ar_KW", 13313}, {"ar_AE", 14337},
    {"ar_BH", 15361}, {"ar_QA", 16385}, {"bg", 1026},     {"ca", 1027},     {"zh", 2052},
    {"zh_TW", 1028},  {"zh_CN", 2052},  {"zh_HK", 3076},  {"zh_SG", 4100},  {"zh_MO", 5124},
    {"cs", 1029},     {"da", 1030},     {"de", 1031},     {"de_DE", 1031},  {"de_CH", 2055},
    {"de_AT", 3079},  {"de_LU", 4103},  {"de_LI", 5127},  {"el", 1032},     {"en", 1033},
    {"en_US", 1033},  {"en_GB", 2057},  {"en_AU", 3081},  {"en_CA", 4105},  {"en_NZ", 5129},
    {"en_IE", 6153},  {"en_ZA", 7177},  {"en_JM", 8201},  {"en_BZ", 10249}, {"en_TT", 11273},
    {"en_ZW", 12297}, {"en_PH", 13321}, {"en_IN", 16393}, {"en_MY", 17417}, {"en_SG", 18441},
    {"es", 3082},     {"es_ES", 3082},  {"es_MX", 2058},  {"es_GT", 4106},  {"es_CR", 5130},
    {"es_PA", 6154},  {"es_DO", 7178},  {"es_VE", 8202},  {"es_CO", 9226},  {"es_PE", 10250},
    {"es_AR", 11274}, {"es_EC", 12298}, {"es_CL", 13322}, {"es_UY", 14346}, {"es_PY", 15370},
    {"es_BO", 16394}, {"es_SV", 17418}, {"es_HN", 18442}, {"es_NI", 19466}, {"es_PR", 20490},
    {"es_US", 21514}, {"fi", 1035},     {"fr", 1036},     {"fr_FR", 1036},  {"fr_BE", 2060},
    {"fr_CA", 3084},  {"fr_CH", 4108},  {"fr_LU", 5132},  {"fr_MC", 6156},  {"he", 1037},
    {"hu", 1038},     {"is", 1039},     {"it", 1040},     {"it_IT", 1040},  {"it_CH", 2064},
    {"ja", 1041},     {"ko", 1042},     {"nl", 1043},     {"nl_NL", 1043},  {"nl_BE", 2067},
    {"nb", 1044},     {"no", 1044},     {"nn", 2068},     {"pl", 1045},     {"pt", 2070},
    {"pt_BR", 1046},  {"pt_PT", 2070},  {"ro", 1048},     {"ru", 1049},     {"hr", 1050},
    {"sk", 1051},     {"sq", 1052},     {"sv", 1053},     {"sv_SE", 1053},  {"sv_FI", 2077},
    {"th", 1054},     {"tr", 1055},     {"ur", 1056},     {"id", 1057},     {"uk", 1058},
    {"be", 1059},     {"sl", 1060},     {"et", 1061},     {"lv", 1062},     {"lt", 1063},
    {"fa", 1065},     {"vi", 1066},     {"hy", 1067},     {"eu", 1069},     {"mk", 1071},
    {"af", 1078},     {"ka", 1079},     {"hi", 1081},     {"ms", 1086},     {"kk", 1087},
    {"sw", 1089},     {"gl", 1110},     {"sr", 2074},
};

// Maps the low ten bits of a locale id to a code page; ids whose bits are not listed get 1252.
struct CodePageEntry {
    uint16_t primaryLanguage;
    uint32_t codePage;
};

constexpr CodePageEntry kCodePages[] = {
    {0x01, 1256}, {0x02, 1251}, {0x05, 1250}, {0x08, 1253}, {0x0D, 1255}, {0x0E, 1250}, {0x11, 932},
    {0x12, 949},  {0x15, 1250}, {0x18, 1250}, {0x19, 1251}, {0x1A, 1250}, {0x1B, 1250}, {0x1C, 1250},
    {0x1E, 874},  {0x1F, 1254}, {0x20, 1256}, {0x22, 1251}, {0x23, 1251}, {0x24, 1250}, {0x25, 1257},
    {0x26, 1257}, {0x27, 1257}, {0x29, 1256}, {0x2A, 1258}, {0x2F, 1251}, {0x3F, 1251},
};

// Linear scan that returns the first exact, case-sensitive match. No entry has id 0, so 0 safely
// means "not found". Callers pass a lowercase language and an uppercase territory to match the
// table's spelling.
uint32_t Lookup(const QString& name)
{
    for (const LocaleEntry& e : kLocales) {
        if (name == QLatin1String(e.name)) {
            return e.id;
        }
    }
    return 0;
}

}  // namespace

uint32_t LocaleIdFor(const QString& posixLocale)
{
    // language[_TERRITORY][.codeset][@modifier]
    const QString name = posixLocale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const QString language = name.section(QLatin1Char('_'), 0, 0).toLower();
    const QString territory = name.section(QLatin1Char('_'), 1, 1).toUpper();
    // Worked cases: "de_CH" is listed, giving 2055. "de_BE" is not listed and falls back to "de",
    // giving 1031. "sr_RS@latin" reduces to "sr_RS", is not listed, and gives "sr", 2074. "C"
    // becomes language "c", is not listed, and ends at 1033.
    if (!territory.isEmpty()) {
        if (const uint32_t id = Lookup(language + QLatin1Char('_') + territory)) {
            return id;
        }
    }
    if (const uint32_t id = Lookup(language)) {
        return id;
    }
    return 1033;
}

QString ProcessLocaleName()
{
    // Same precedence as POSIX message catalogues: LC_ALL overrides LC_MESSAGES, which overrides
    // LANG. A variable that is set but empty counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return QString::fromLocal8Bit(value);
        }
    }
    return QStringLiteral("C");
}

uint32_t SystemLocaleId()
{
    return LocaleIdFor(ProcessLocaleName());
}

uint32_t AnsiCodePageFor(uint32_t localeId)
{
    // These ids share their low ten bits with ids of a different code page, so they are settled by
    // the whole id before the primary-language match. For example, 3076 ("zh_HK") gives 950 here.
    switch (localeId) {
    case 2052:
    case 4100:
        return 936;  // simplified Chinese
    case 1028:
    case 3076:
    case 5124:
        return 950;  // traditional Chinese
    case 2074:
        return 1250;  // Serbian, Latin script
    default:
        break;
    }
    // Worked case: "ru" is 1049, which is 0x419; masked to 0x19 it matches 1251 in kCodePages.
    // "de_CH" is 2055, which is 0x807; 0x07 is not in the table, so it gets 1252.
    const auto primary = static_cast<uint16_t>(localeId & 0x3FF);
    for (const CodePageEntry& e : kCodePages) {
        if (e.primaryLanguage == primary) {
            return e.codePage;
        }
    }
    return 1252;
}
