/*
 * Stores two integers per toner serial in an INI file. The public getters and setters pick the
 * key, while value() and setValue() do the file access, joining serial and key with a slash so
 * that each serial gets its own section. Only the path lives between calls.
 */
#include "TonerPageCounters.h"

#include <QDebug>
#include <QSettings>

TonerPageCounters::TonerPageCounters(QString path)
    : m_path(std::move(path))
{ }

int TonerPageCounters::value(const QString &serial, const char *key) const
{
    QSettings file(m_path, QSettings::IniFormat);
    const QVariant stored = file.value(serial + QLatin1Char('/') + QLatin1String(key));
    // A missing entry and a text that is no number both fail the conversion, so callers see -1 for
    // either.
    bool ok = false;
    const int number = stored.toInt(&ok);
    qDebug() << "serial:  " << serial << key << (ok ? number : -1);
    return ok ? number : -1;
}

void TonerPageCounters::setValue(const QString &serial, const char *key, int value)
{
    QSettings file(m_path, QSettings::IniFormat);
    qDebug() << "iswritable :" << file.isWritable();
    file.setValue(serial + QLatin1Char('/') + QLatin1String(key), value);
    // Writes the change out now, before any later call reads the file again.
    file.sync();
}

int TonerPageCounters::times(const QString &serial) const
{
    return value(serial, "times");
}

int TonerPageCounters::pageNumber(const QString &serial) const
{
    return value(serial, "pageNumber");
}

void TonerPageCounters::setTimes(const QString &serial, int times)
{
    qDebug() << "set_times_sn times: " << times;
    setValue(serial, "times", times);
}

void TonerPageCounters::setPageNumber(const QString &serial, int pageNumber)
{
    setValue(serial, "pageNumber", pageNumber);
}

void TonerPageCounters::remove(const QString &serial)
{
    if (serial.isEmpty())
        return; // names no toner
    QSettings file(m_path, QSettings::IniFormat);
    file.remove(serial + QLatin1String("/pageNumber"));
    file.remove(serial + QLatin1String("/times"));
    file.sync();
}
