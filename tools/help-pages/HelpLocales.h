#pragma once

#include <QLocale>
#include <QString>
#include <QVector>

// One folder of help pages: the language and locale parts of the path
// (HelpPages::localeParts) and the locales that name it. Every locale whose
// name holds "en" names the mainland Chinese folder, so that folder serves
// Chinese and English alike.
struct HelpFolder
{
    QString language;
    QString locale;
    QVector<QLocale> locales;
};

namespace HelpLocales {

// The folders for every locale whose texts the panel ships (it has a
// translation file of its own), and for the C locale, under which the panel
// speaks English; in the order of Qt's locale table, C first.
QVector<HelpFolder> folders();

} // namespace HelpLocales
