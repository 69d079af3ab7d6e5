/*
 * Collects the key table's distinct contexts, then streams the XML with one pass over the table
 * per context, pairing each key with its entry in the texts.
 */
#include "TsWriter.h"

#include "MessageTable.h"

#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

bool writeTsFile(const MessageTable &keyTable, const MessageTable &texts, const QString &language,
    const QString &path, QString *error)
{
    // A list rather than a set keeps first-appearance order: messages in contexts A, B, A give A,
    // B.
    QStringList contexts;
    for (const Message &message : keyTable.messages()) {
        if (!contexts.contains(message.context))
            contexts.append(message.context);
    }

    // QSaveFile writes to a temporary file, so an existing file at the path stays intact until
    // commit() succeeds.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
    xml.writeStartElement(QStringLiteral("TS"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    xml.writeAttribute(QStringLiteral("language"), language);
    xml.writeAttribute(QStringLiteral("sourcelanguage"), QStringLiteral("en_US"));
    for (const QString &context : contexts) {
        xml.writeStartElement(QStringLiteral("context"));
        xml.writeTextElement(QStringLiteral("name"), context);
        // Rescanning the whole table gathers a context's scattered messages into a single element.
        for (const Message &message : keyTable.messages()) {
            if (message.context != context)
                continue;
            const Message *translated = texts.find(context, message.key);
            xml.writeStartElement(QStringLiteral("message"));
            xml.writeTextElement(QStringLiteral("source"), message.key);
            // A key without an entry in the texts gets an empty translation element.
            xml.writeTextElement(
                QStringLiteral("translation"), translated ? translated->text : QString());
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // After an XML write error commit() is not called, and the destructor discards the temporary
    // file.
    if (xml.hasError() || !file.commit()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}
