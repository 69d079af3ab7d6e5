#pragma once

#include <QString>
#include <QUrl>

// Hands a URL to the desktop's opener, which shows a folder in the file
// manager or a page in the browser. The opener runs as a child of its own
// with the URL as its one argument (no shell), and with our environment
// less LD_LIBRARY_PATH, so that the desktop's programs load their own
// libraries rather than the panel's. Our own environment is never touched:
// other threads read it while this runs.
class DesktopOpener
{
public:
    explicit DesktopOpener(QString program = QStringLiteral("xdg-open"));

    // False when the opener could not be started.
    bool open(const QUrl &url) const;

    // The URL of what the screens pass: a path, or "file://" joined to a
    // path (which may hold '#', '?' or '%', so the rest is the path as it
    // stands when that names a file), or any other URL.
    static QUrl urlFor(const QString &text);

private:
    QString m_program;
};
