#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the desktop's place as the handler of web and file URLs while it
// exists, so what the screens open (Qt.openUrlExternally, openFilePath) is
// recorded instead of launching a browser or a file manager.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    explicit OpenedUrls(QObject *parent = nullptr);
    ~OpenedUrls() override;

    Q_INVOKABLE QStringList urls() const { return m_urls; }
    Q_INVOKABLE void clear() { m_urls.clear(); }

public slots:
    void openUrl(const QUrl &url) { m_urls.append(url.toString()); }

private:
    QStringList m_urls;
};
