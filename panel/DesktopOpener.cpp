#include "DesktopOpener.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

DesktopOpener::DesktopOpener(QString program)
    : m_program(std::move(program))
{ }

QUrl DesktopOpener::urlFor(const QString &text)
{
    if (text.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(text);
    const QLatin1String fileScheme("file://");
    if (text.startsWith(fileScheme)) {
        const QString path = text.mid(fileScheme.size());
        if (path.startsWith(QLatin1Char('/')) && QFileInfo::exists(path))
            return QUrl::fromLocalFile(path);
    }
    QUrl url(text, QUrl::TolerantMode);
    if (url.scheme().isEmpty())
        return QUrl::fromLocalFile(text);
    return url;
}

bool DesktopOpener::open(const QUrl &url) const
{
    if (!url.isValid() || url.isEmpty()) {
        qDebug() << "[DesktopOpener][open] no URL to open:" << url.errorString();
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    QProcess opener;
    opener.setProgram(m_program);
    opener.setArguments({ url.toString(QUrl::FullyEncoded) });
    opener.setProcessEnvironment(environment);
    // The opener may wait for the program it starts; the panel does not.
    qint64 pid = 0;
    if (!opener.startDetached(&pid)) {
        qDebug() << "[DesktopOpener][open] cannot start" << m_program;
        return false;
    }
    return true;
}
