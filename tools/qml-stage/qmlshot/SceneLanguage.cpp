/*
 * Switches the application's translator, default locale and reading direction together, either to
 * a translation file from the resources or to the sample wording. apply() and applySamples() both
 * take the old translator out through uninstall() before installing theirs, so this class has at
 * most one installed. m_installed points at whichever member that is and owns nothing.
 */
#include "SceneLanguage.h"

#include "LocaleRules.h"

#include <QCoreApplication>
#include <QDir>

// The translations come from a static library, whose resources the linker
// keeps only when they are asked for.
static void registerTranslations()
{
#ifdef QNZEL_HAVE_TRANSLATIONS
    Q_INIT_RESOURCE(qnzeltranslations);
#endif
}

namespace {
const char *const kTranslations = ":/translations";
} // namespace

SceneLanguage::SceneLanguage()
{
    registerTranslations();
}

SceneLanguage::~SceneLanguage()
{
    uninstall();
}

QStringList SceneLanguage::available()
{
    registerTranslations();
    QStringList languages;
    const QStringList files
        = QDir(QString::fromLatin1(kTranslations)).entryList({ "vop.*.qm" }, QDir::Files);
    // Cuts "vop." (4 characters) and ".qm" (3) off the name: "vop.de.qm" has 9 characters, so 2
    // are taken from position 4, giving "de".
    for (const QString &file : files)
        languages.append(file.mid(4, file.size() - 7));
    return languages;
}

QLocale SceneLanguage::localeOf(const QString &language)
{
    // Two files carry names that no locale reads back.
    if (language == QLatin1String("en_UK"))
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    if (language == QLatin1String("tl"))
        return QLocale(QLocale::Filipino, QLocale::Philippines);
    return QLocale(language);
}

bool SceneLanguage::apply(const QString &language)
{
    auto translation = std::make_unique<QTranslator>();
    if (!translation->load("vop." + language, QString::fromLatin1(kTranslations)))
        return false;
    // Comes after the load has succeeded, so a failure changes nothing, and before the assignment
    // below, which destroys the translator that may still be installed.
    uninstall();
    m_translation = std::move(translation);
    QCoreApplication::installTranslator(m_translation.get());
    m_installed = m_translation.get();
    const QLocale locale = localeOf(language);
    QLocale::setDefault(locale);
    m_rightToLeft = LocaleRules::rightToLeft(locale);
    return true;
}

void SceneLanguage::applySamples()
{
    uninstall();
    QCoreApplication::installTranslator(&m_samples);
    m_installed = &m_samples;
    QLocale::setDefault(QLocale::c());
    m_rightToLeft = false;
}

void SceneLanguage::uninstall()
{
    if (m_installed)
        QCoreApplication::removeTranslator(m_installed);
    m_installed = nullptr;
}
