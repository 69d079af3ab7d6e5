/*
 * Reads a tab-separated message list into a vector, in file order, and a hash that maps context
 * and key to a position in that vector. load() reads the file and leaves the rest to parse(),
 * which stops at the first bad line. find() goes through the hash, so both must be filled and
 * cleared together.
 */
#include "MessageTable.h"

#include <QFile>

namespace {

QString indexKey(const QString &context, const QString &key)
{
    return context + QLatin1Char('\t') + key;
}

} // namespace

bool MessageTable::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return parse(file.readAll(), path, error);
}

bool MessageTable::parse(const QByteArray &content, const QString &name, QString *error)
{
    // Emptied first, so a table can be parsed again. After a failure it holds the messages from
    // before the bad line.
    m_messages.clear();
    m_index.clear();
    const QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString where
            = name + QLatin1Char(':') + QString::number(i + 1) + QStringLiteral(": ");
        // Empty parts are kept, so a line ending in a tab after its key still has three fields,
        // the last one empty.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3) {
            *error = where + QStringLiteral("expected context, key and text separated by tabs");
            return false;
        }
        Message message { fields.at(0), fields.at(1), fields.at(2) };
        if (message.context.trimmed().isEmpty() || message.key.trimmed().isEmpty()) {
            *error = where + QStringLiteral("empty context or key");
            return false;
        }
        // The tab cannot occur inside a field, so two different pairs cannot give the same index.
        const QString index = indexKey(message.context, message.key);
        if (m_index.contains(index)) {
            *error = where + message.context + QLatin1Char('/') + message.key
                + QStringLiteral(" is already listed");
            return false;
        }
        // The size before the append is the position the message is about to take.
        m_index.insert(index, m_messages.size());
        m_messages.append(message);
    }
    return true;
}

const Message *MessageTable::find(const QString &context, const QString &key) const
{
    // The pointer leads into m_messages, so the next load() or parse() makes it invalid.
    const auto found = m_index.constFind(indexKey(context, key));
    return found == m_index.constEnd() ? nullptr : &m_messages.at(*found);
}
