#include "LoadTranslation.h"

#include <QDebug>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace {

const char *const directory = ":/translations";
const char *const baseName = "vop";
const char *const prefix = ".";

// The file a locale's language reaches only by this name.
QString unreachableFileOf(const QLocale &locale)
{
    if (locale.language() == QLocale::English && locale.country() == QLocale::UnitedKingdom)
        return QStringLiteral("vop.en_UK");
    if (locale.language() == QLocale::Filipino)
        return QStringLiteral("vop.tl");
    return QString();
}

} // namespace

bool loadOwnTranslation(QTranslator &translator, const QLocale &locale)
{
    const QString dir = QString::fromLatin1(directory);
    if (translator.load(locale, QString::fromLatin1(baseName), QString::fromLatin1(prefix), dir))
        return true;
    const QString other = unreachableFileOf(locale);
    return !other.isEmpty() && translator.load(other, dir);
}

bool loadTranslation(QTranslator &translator, const QLocale &locale)
{
    if (loadOwnTranslation(translator, locale))
        return true;
    qDebug() << "load trans";
    return translator.load(QLocale(QLocale::English), QString::fromLatin1(baseName),
        QString::fromLatin1(prefix), QString::fromLatin1(directory));
}
