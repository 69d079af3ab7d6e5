// qnzel-help-pages FAQ-DIR PICTURE-DIR: writes the panel's help pages into
// FAQ-DIR, the folder "FAQ" beside the program, replacing what was there:
//
//   FAQ/<language>/<locale><document>/<locale><document>.htm
//
// one page for every document the panel can name (HelpPages) in every folder
// a locale with the panel's texts names, from the panel's own translations;
// and the guide pictures, taken from PICTURE-DIR, once in FAQ/images.
#include "HelpLocales.h"
#include "HelpPageHtml.h"
#include "HelpPageText.h"
#include "HelpTopics.h"
#include "LoadTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>

#include <cstdio>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerTranslations()
{
    Q_INIT_RESOURCE(qnzeltranslations);
}

namespace {

// The panel's choice of translation reports the English fallback (the C
// locale's) on the debug stream: in a build's output it is only noise.
void dropDebugLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

const char *const pictureFolder = "images";
// From FAQ/<language>/<locale><document>/ up to FAQ.
const char *const pageToFaq = "../..";

bool fail(const QString &what)
{
    std::fprintf(stderr, "qnzel-help-pages: %s\n", qPrintable(what));
    return false;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content) != content.size())
        return fail(QStringLiteral("cannot write %1").arg(path));
    return true;
}

// The texts of each page of the folder, one entry per language; locales
// whose words are the same (English in the US and in Australia) share one.
QVector<QVector<HelpPageText>> textsOf(const HelpFolder &folder, const QVector<HelpTopic> &topics)
{
    QVector<QVector<HelpPageText>> texts(topics.size());
    for (const QLocale &locale : folder.locales) {
        // The C locale has no file of its own: the panel speaks English there.
        QTranslator translator;
        if (!loadTranslation(translator, locale))
            continue;
        QCoreApplication::installTranslator(&translator);
        for (int i = 0; i < topics.size(); ++i) {
            const HelpPageText text = HelpPageText::of(topics.at(i), locale);
            bool known = false;
            for (const HelpPageText &other : texts.at(i))
                known = known || other.sameWords(text);
            if (!known)
                texts[i].append(text);
        }
        QCoreApplication::removeTranslator(&translator);
    }
    return texts;
}

bool writeFolder(const QDir &faq, const HelpFolder &folder, int *pages)
{
    const QVector<HelpTopic> topics = HelpTopics::forLanguage(folder.language);
    const QVector<QVector<HelpPageText>> texts = textsOf(folder, topics);
    const QString picturePath
        = QLatin1String(pageToFaq) + QLatin1Char('/') + QLatin1String(pictureFolder);
    for (int i = 0; i < topics.size(); ++i) {
        if (texts.at(i).isEmpty())
            return fail(QStringLiteral("no translation for %1").arg(folder.locale));
        const QString name = folder.locale + topics.at(i).document;
        const QString dir = folder.language + QLatin1Char('/') + name;
        if (!faq.mkpath(dir))
            return fail(QStringLiteral("cannot create %1").arg(faq.filePath(dir)));
        if (!writeFile(faq.filePath(dir + QLatin1Char('/') + name + QStringLiteral(".htm")),
                HelpPageHtml::page(texts.at(i), picturePath)))
            return false;
        ++*pages;
    }
    return true;
}

bool copyPictures(const QDir &faq, const QDir &from)
{
    if (!faq.mkpath(QLatin1String(pictureFolder)))
        return fail(
            QStringLiteral("cannot create %1").arg(faq.filePath(QLatin1String(pictureFolder))));
    for (const QString &picture : HelpPageText::guidePictures()) {
        const QString target
            = faq.filePath(QLatin1String(pictureFolder) + QLatin1Char('/') + picture);
        if (!QFile::copy(from.filePath(picture), target))
            return fail(QStringLiteral("cannot copy %1 to %2").arg(from.filePath(picture), target));
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FAQ-DIR PICTURE-DIR\n", argv[0]);
        return 2;
    }
    registerTranslations();
    qInstallMessageHandler(dropDebugLines);
    QDir faq(QString::fromLocal8Bit(argv[1]));
    const QDir pictures(QString::fromLocal8Bit(argv[2]));
    // Pages of an earlier build that no locale names any more must not stay.
    if ((faq.exists() && !faq.removeRecursively()) || !faq.mkpath(QStringLiteral("."))) {
        fail(QStringLiteral("cannot empty %1").arg(faq.path()));
        return 1;
    }

    int pages = 0;
    const QVector<HelpFolder> folders = HelpLocales::folders();
    for (const HelpFolder &folder : folders) {
        if (!writeFolder(faq, folder, &pages))
            return 1;
    }
    if (!copyPictures(faq, pictures))
        return 1;
    std::printf("%d help pages in %d folders\n", pages, int(folders.size()));
    return 0;
}
