#pragma once

#include <QString>

// The toner counters the panel keeps per toner serial in "serial.ini" (in
// the working directory): how often the toner-reset question came up for
// that toner, and at which page number. Each call opens the file anew.
class TonerPageCounters
{
public:
    explicit TonerPageCounters(QString path = QStringLiteral("serial.ini"));

    // -1 when the serial has no such entry.
    int times(const QString &serial) const;
    int pageNumber(const QString &serial) const;
    void setTimes(const QString &serial, int times);
    void setPageNumber(const QString &serial, int pageNumber);
    // Forgets both counters of the serial.
    void remove(const QString &serial);

private:
    int value(const QString &serial, const char *key) const;
    void setValue(const QString &serial, const char *key, int value);

    QString m_path;
};
