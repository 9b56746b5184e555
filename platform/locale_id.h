#pragma once
// The Windows locale identifier and ANSI code page of the process locale, derived from
// LC_ALL / LC_MESSAGES / LANG through a table of the common locales.

#include <QString>
#include <cstdint>

// "de_CH.UTF-8" -> 2055; a language without a listed territory gives its primary locale,
// anything unknown (also "C" and "POSIX") gives 1033.
uint32_t LocaleIdFor(const QString& posixLocale);
// The locale named by the first set of LC_ALL, LC_MESSAGES and LANG.
QString ProcessLocaleName();
uint32_t SystemLocaleId();
// The ANSI code page that goes with a locale identifier (1252 for the western languages).
uint32_t AnsiCodePageFor(uint32_t localeId);
