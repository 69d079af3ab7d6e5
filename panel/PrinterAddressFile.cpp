#include "PrinterAddressFile.h"

#include "files/HardenedOpen.h"

#include <QDebug>
#include <QFile>
#include <QSettings>
#include <QTemporaryFile>

#include <unistd.h>

PrinterAddressFile::PrinterAddressFile(QString path)
    : m_path(std::move(path))
{ }

QString PrinterAddressFile::ipOf(const QString &printerName) const
{
    qDebug() << "print_ipinfo_file : " << m_path;
    const QString key = QStringLiteral("printer/ipv4/") + printerName;
    qDebug() << "key : " << key;

    const int fd = openSharedFileForReading(QFile::encodeName(m_path).constData());
    if (fd < 0)
        return QString();
    QFile shared;
    if (!shared.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QString();
    }
    const QByteArray content = shared.read(maxSize + 1);
    if (content.size() > maxSize) {
        qDebug() << "[PrinterAddressFile][ipOf] larger than an address file:" << m_path;
        return QString();
    }

    QTemporaryFile copy;
    if (!copy.open() || copy.write(content) != content.size() || !copy.flush())
        return QString();
    QSettings file(copy.fileName(), QSettings::IniFormat);
    file.setIniCodec("UTF8");
    if (!file.contains(key + QStringLiteral("/name")))
        return QString();
    return file.value(key + QStringLiteral("/ip")).toString();
}
