#pragma once

#include "SampleTexts.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>

// Puts the application in one of the panel's languages as the panel runs in
// it: that language's translation file installed, the default locale set
// (the font-size rules and the number formats read it) and the reading
// direction known. Without a language the texts are a sample English
// wording, looked up by key alone.
class SceneLanguage
{
public:
    SceneLanguage();
    ~SceneLanguage();
    SceneLanguage(const SceneLanguage &) = delete;
    SceneLanguage &operator=(const SceneLanguage &) = delete;

    // The languages of the translation files under ":/translations", as
    // their files name them ("de", "en_UK", "zh_CN").
    static QStringList available();
    // The locale a user of that language runs the panel in.
    static QLocale localeOf(const QString &language);

    // False when there is no translation file of that name; the
    // application then keeps the texts and locale it had.
    bool apply(const QString &language);
    // Back to the sample English wording and the C locale.
    void applySamples();
    bool rightToLeft() const { return m_rightToLeft; }

private:
    void uninstall();

    std::unique_ptr<QTranslator> m_translation;
    SampleTexts m_samples;
    QTranslator *m_installed = nullptr;
    bool m_rightToLeft = false;
};
