#pragma once

#include <QString>

// The panel's reading of the printer-address file that the status service
// keeps in /tmp: one group "printer/ipv4/<queue>" per network queue, in the
// INI form of Qt's settings class, with the queue's last known address under
// "ip". The panel only reads it and takes no lock (the service rewrites it
// in place). As anyone may plant something at that path, it is opened
// without following links, only as a regular file, and only up to a size no
// address list reaches; the settings class then reads a private copy.
class PrinterAddressFile
{
public:
    // Several hundred queues fit; a larger file is not the service's.
    static constexpr int maxSize = 1 << 20;

    explicit PrinterAddressFile(QString path);

    // The "ip" of the queue's entry; "" when the queue has no entry (its
    // group lacks "name") or the file is missing, not a regular file or too
    // large.
    QString ipOf(const QString &printerName) const;

private:
    QString m_path;
};
