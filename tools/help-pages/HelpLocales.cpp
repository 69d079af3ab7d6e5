/*
 * Walks Qt's locale table and groups the locales that have a translation of their own by the help
 * folder their name leads to. folders() drops repeated names, hasOwnTranslation() filters, and
 * addTo() merges locales whose two path parts match.
 */
#include "HelpLocales.h"

#include "HelpPages.h"
#include "LoadTranslation.h"

#include <QSet>
#include <QTranslator>

namespace {

bool hasOwnTranslation(const QLocale &locale)
{
    QTranslator translator;
    return loadOwnTranslation(translator, locale);
}

// Folders stay in the order they were first named, because a match joins the existing entry and
// only a new pair is appended.
void addTo(QVector<HelpFolder> &folders, const QLocale &locale)
{
    QString language, localePart;
    HelpPages::localeParts(locale.name(), &language, &localePart);
    for (HelpFolder &folder : folders) {
        if (folder.language == language && folder.locale == localePart) {
            folder.locales.append(locale);
            return;
        }
    }
    folders.append({ language, localePart, { locale } });
}

} // namespace

namespace HelpLocales {

QVector<HelpFolder> folders()
{
    QVector<HelpFolder> folders;
    // C goes in first and without the translation check; the loop below therefore skips its name.
    addTo(folders, QLocale::c());
    QSet<QString> seen;
    const auto all
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
    for (const QLocale &listed : all) {
        // The panel only sees the name of the system's locale: two scripts
        // of one language and country are one locale to it.
        const QString name = listed.name();
        if (name == QLatin1String("C") || seen.contains(name))
            continue;
        seen.insert(name);
        const QLocale locale(name);
        if (hasOwnTranslation(locale))
            addTo(folders, locale);
    }
    return folders;
}

} // namespace HelpLocales
