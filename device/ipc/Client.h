#pragma once

#include <QObject>
#include <QString>

class QLocalSocket;

// The panel's end of the address-repair question to the status service.
class Client : public QObject
{
    Q_OBJECT

public:
    // The service listens on this absolute path: Qt would otherwise place a
    // bare name under the user's TMPDIR, where the service would not be.
    static const char *const defaultServerName;

    explicit Client(QObject *parent = nullptr,
        const QString &serverName = QString::fromLatin1(defaultServerName),
        int connectTimeout = 30000, int ioTimeout = 60000);
    ~Client() override;

    // One exchange; the service's answer byte, 0 when any step fails, the
    // name does not fit the request or the answer is not one byte (0 or 1)
    // followed by the end of the connection.
    char requestPrinterIp(const QString &printerName, int last);
    // Waits for `length` bytes of answer: 0 when read, 1 when too few, -1 when
    // nothing arrived in time.
    int readReply(char *buffer, int length);

private:
    // Whether the connected listener runs as root or the service's user.
    bool isServiceListener() const;
    // Whether the listener hangs up after the answer byte, sending nothing more.
    bool endsAfterAnswer();

    QLocalSocket *socket;
    QString serverName;
    int connectTimeoutMs;
    int ioTimeoutMs;
};
