/*
 * Compares one language's table with the key table in two passes and collects the problems as
 * lines of text. The first pass goes from the key table to the texts and finds what is missing or
 * does not match the English; the second goes from the texts back and finds extra messages and
 * keys worded in two ways. A problem does not end the check, so one message can give several
 * lines.
 */
#include "TranslationCheck.h"

#include "MessageTable.h"

#include <QHash>
#include <QRegularExpression>

QStringList placeholdersOf(const QString &text)
{
    // arg() reads at most two digits after '%'.
    static const QRegularExpression placeholder(QStringLiteral("%([1-9][0-9]?)"));
    QStringList found;
    auto matches = placeholder.globalMatch(text);
    while (matches.hasNext()) {
        const QString name = matches.next().captured(0);
        if (!found.contains(name))
            found.append(name);
    }
    // Sorted so that word order does not matter: "%2 of %1" and "%1 of %2" both give "%1 %2". The
    // order is that of strings, with "%10" before "%2".
    found.sort();
    return found;
}

QStringList checkTranslation(
    const MessageTable &keyTable, const MessageTable &texts, const QString &fileName)
{
    QStringList problems;
    auto report = [&](const Message &message, const QString &what) {
        problems.append(fileName + QStringLiteral(": ") + message.context + QLatin1Char('/')
            + message.key + QStringLiteral(": ") + what);
    };
    for (const Message &english : keyTable.messages()) {
        const Message *translated = texts.find(english.context, english.key);
        if (!translated) {
            report(english, QStringLiteral("missing"));
            continue;
        }
        if (translated->text.trimmed().isEmpty())
            report(english, QStringLiteral("empty text"));
        // A trailing space joins the text to what the screen puts after it.
        if (translated->text.endsWith(QLatin1Char(' ')) != english.text.endsWith(QLatin1Char(' ')))
            report(english, QStringLiteral("trailing space differs from the English text"));
        const QStringList wanted = placeholdersOf(english.text);
        const QStringList given = placeholdersOf(translated->text);
        if (given != wanted) {
            // Both values go into one arg() call because they contain placeholders themselves;
            // with chained calls the second would replace a "%1" the first had put in.
            report(english,
                QStringLiteral("placeholders {%1} where the English text has {%2}")
                    .arg(given.join(QLatin1Char(' ')), wanted.join(QLatin1Char(' '))));
        }
    }
    QHash<QString, const Message *> firstOfKey;
    for (const Message &message : texts.messages()) {
        if (!keyTable.contains(message.context, message.key))
            report(message, QStringLiteral("not in the key table"));
        const Message *first = firstOfKey.value(message.key);
        // Later texts are compared with the first one seen, not with the one before: for "A", "B",
        // "B" both the second and the third are reported.
        if (!first)
            firstOfKey.insert(message.key, &message);
        else if (first->text != message.text)
            report(message,
                QStringLiteral("reads \"%1\" but \"%2\" in %3")
                    .arg(message.text, first->text, first->context));
    }
    return problems;
}
