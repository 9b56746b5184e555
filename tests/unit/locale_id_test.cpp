/*
 * Maps POSIX locale names and the process environment to numeric locale ids, and maps those ids to
 * ANSI code pages.
 */
#include "platform/locale_id.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleId, FromPosixNames)
{
    // Codeset and @modifier suffixes are ignored. "C", "POSIX", empty and unknown names all fall
    // back to 1033, and de_BE gives the same id as de_DE.
    const std::pair<const char*, uint32_t> cases[] = {
        {"de_CH", 2055},
        {"es_MX.UTF-8", 2058},
        {"zh_TW.UTF-8", 1028},
        {"zh_CN.GB2312", 2052},
        {"en_US.UTF-8", 1033},
        {"de_DE.UTF-8@euro", 1031},
        {"fr_CA", 3084},
        {"es_ES", 3082},
        {"pt_BR", 1046},
        {"de_BE", 1031},
        {"C", 1033},
        {"POSIX", 1033},
        {"", 1033},
        {"xx_YY", 1033},
    };
    for (const auto& [name, id] : cases) {
        EXPECT_EQ(LocaleIdFor(QString::fromLatin1(name)), id) << name;
    }
}

TEST(LocaleId, ProcessLocaleFollowsThePosixPrecedence)
{
    // An empty LC_ALL counts as unset, so LC_MESSAGES decides rather than LANG. Once LC_ALL is
    // set, it wins. These variables stay set for the rest of the process.
    qputenv("LC_ALL", "");
    qputenv("LC_MESSAGES", "fr_CH.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    EXPECT_EQ(SystemLocaleId(), 4108u);
    qputenv("LC_ALL", "ja_JP.UTF-8");
    EXPECT_EQ(SystemLocaleId(), 1041u);
}

TEST(LocaleId, AnsiCodePages)
{
    EXPECT_EQ(AnsiCodePageFor(1033), 1252u);
    EXPECT_EQ(AnsiCodePageFor(2052), 936u);
    EXPECT_EQ(AnsiCodePageFor(1028), 950u);
    EXPECT_EQ(AnsiCodePageFor(1041), 932u);
    EXPECT_EQ(AnsiCodePageFor(1049), 1251u);
    EXPECT_EQ(AnsiCodePageFor(1032), 1253u);
}

}  // namespace
