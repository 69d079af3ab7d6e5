#pragma once

#include <QStringList>

class MessageTable;

// The rules that keep a language's texts in step with the key table: the same
// messages, no empty text, the placeholders of the English text (the screens
// fill them with arg()) and its trailing space, and one text per key across
// contexts, so a term reads the same wherever the panel shows it. Each problem
// is one line that names the file and the message.
QStringList checkTranslation(
    const MessageTable &keyTable, const MessageTable &texts, const QString &fileName);

// The placeholders arg() fills in a text ("%1" … "%99"), sorted, each once.
QStringList placeholdersOf(const QString &text);
