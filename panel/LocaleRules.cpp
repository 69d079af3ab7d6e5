#include "LocaleRules.h"

namespace LocaleRules {

bool rightToLeft(const QLocale &locale)
{
    return locale.language() == QLocale::Arabic;
}

bool inChina(const QLocale &locale)
{
    return locale.country() == QLocale::China;
}

int copyFontSize(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::Turkish:
        return 7;
    case QLocale::Italian:
    case QLocale::Russian:
    case QLocale::Swedish:
        return 8;
    default:
        return locale.country() == QLocale::Malaysia ? 8 : 10;
    }
}

int advancedFontSize(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::German:
        return 13;
    case QLocale::Italian:
        return 12;
    case QLocale::Spanish:
    case QLocale::NorwegianBokmal:
    case QLocale::Polish:
        return 14;
    default:
        return locale.country() == QLocale::Spain ? 14 : 15;
    }
}

} // namespace LocaleRules
