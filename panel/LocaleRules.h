#pragma once

#include <QLocale>

// What the screens adapt to the user's locale: the reading direction, the
// China-only texts, and the font sizes of the two screens whose labels run
// longest in some languages.
namespace LocaleRules {

// Arabic: the screens lay out right to left.
bool rightToLeft(const QLocale &locale);
bool inChina(const QLocale &locale);
// The copy settings' font size: 7 for Turkish; 8 for Italian, Russian,
// Swedish, or in Malaysia; 10 otherwise.
int copyFontSize(const QLocale &locale);
// The advanced settings' font size, the first rule that holds: 13 for
// German; 12 for Italian; 14 for Spanish, Norwegian Bokmål, Polish, or in
// Spain; 15 otherwise.
int advancedFontSize(const QLocale &locale);

} // namespace LocaleRules
