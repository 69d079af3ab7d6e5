#pragma once

#include <QString>

class MessageTable;

// Writes a language's texts as a Qt Linguist source file (.ts) for lrelease:
// one context after the other in the key table's order, every message with
// the key as its source and a finished translation. `language` is the locale
// name lrelease records in the compiled file (and QTranslator::language()
// reports). False, with the reason in *error, when the file cannot be written.
bool writeTsFile(const MessageTable &keyTable, const MessageTable &texts, const QString &language,
    const QString &path, QString *error);
