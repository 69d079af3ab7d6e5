// tsgen: makes one language's Qt Linguist source (.ts) from the key table and
// that language's texts, after checking that the texts keep the table's
// messages and placeholders; lrelease then compiles it. Without --texts the
// key table's own (US English) texts are the translation.
//
//   tsgen --table messages.tsv [--texts vop.de.tsv] --language de --output vop.de.ts
#include "MessageTable.h"
#include "TranslationCheck.h"
#include "TsWriter.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(
        stderr, "usage: tsgen --table FILE [--texts FILE] --language NAME --output FILE\n");
    return 2;
}

// The translation files keep the product's names; lrelease records Qt's
// locale name, and Qt calls British English en_GB.
QString qtLocaleName(const QString &language)
{
    return language == QLatin1String("en_UK") ? QStringLiteral("en_GB") : language;
}

} // namespace

int main(int argc, char **argv)
{
    QString tablePath, textsPath, language, outputPath;
    for (int i = 1; i < argc; ++i) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        if (i + 1 >= argc)
            return usage();
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (option == QLatin1String("--table"))
            tablePath = value;
        else if (option == QLatin1String("--texts"))
            textsPath = value;
        else if (option == QLatin1String("--language"))
            language = value;
        else if (option == QLatin1String("--output"))
            outputPath = value;
        else
            return usage();
    }
    if (tablePath.isEmpty() || language.isEmpty() || outputPath.isEmpty())
        return usage();

    QString error;
    MessageTable keyTable;
    if (!keyTable.load(tablePath, &error)) {
        std::fprintf(stderr, "tsgen: %s\n", qPrintable(error));
        return 1;
    }
    MessageTable texts;
    if (textsPath.isEmpty())
        texts = keyTable;
    else if (!texts.load(textsPath, &error)) {
        std::fprintf(stderr, "tsgen: %s\n", qPrintable(error));
        return 1;
    }
    const QStringList problems
        = checkTranslation(keyTable, texts, textsPath.isEmpty() ? tablePath : textsPath);
    for (const QString &problem : problems)
        std::fprintf(stderr, "tsgen: %s\n", qPrintable(problem));
    if (!problems.isEmpty())
        return 1;
    if (!writeTsFile(keyTable, texts, qtLocaleName(language), outputPath, &error)) {
        std::fprintf(stderr, "tsgen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
