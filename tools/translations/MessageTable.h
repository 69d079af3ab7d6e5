#pragma once

#include <QHash>
#include <QString>
#include <QVector>

// One message of the panel: the translation context (the class or QML file
// that shows it), the key the code hands to the translator, and its text.
struct Message
{
    QString context;
    QString key;
    QString text;
};

// A checked-in list of messages, one per line with three tab-separated
// fields: context, key, text (UTF-8). Empty lines and lines starting with '#'
// are comments. The key table and every language's texts share this form, so
// a translator edits a language file beside the key table line by line.
class MessageTable
{
public:
    // False, with the file name and line number in *error, when a line does
    // not have three fields, names no context or key, or repeats a message.
    bool load(const QString &path, QString *error);
    bool parse(const QByteArray &content, const QString &name, QString *error);

    const QVector<Message> &messages() const { return m_messages; }
    const Message *find(const QString &context, const QString &key) const;
    bool contains(const QString &context, const QString &key) const
    {
        return find(context, key) != nullptr;
    }

private:
    QVector<Message> m_messages;
    QHash<QString, int> m_index; // context and key joined by a tab
};
