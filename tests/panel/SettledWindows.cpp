/*
 * Follows the visible Quick windows frame by frame until their layout stops changing. Each round
 * of waitUntilSettled lets a frame's time pass, collects the windows anew, has each of them draw,
 * and hashes the geometry of their items to compare with the round before. It succeeds when two
 * hashes in a row agree and no popup is still opening. The waits run the event loop, so timers and
 * signal handlers do their work meanwhile.
 */
#include "SettledWindows.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

constexpr int frameMs = 17;
// A frame asked for comes within this, however busy the machine.
constexpr int frameWaitMs = 10000;

QList<QQuickWindow *> shownWindows()
{
    QList<QQuickWindow *> shown;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick->isVisible())
            shown.append(quick);
    }
    return shown;
}

void addLayout(QCryptographicHash &hash, QQuickItem *item)
{
    // Position, size, opacity and visibility count; a change of colour alone goes unnoticed.
    const qreal values[] = { item->x(), item->y(), item->width(), item->height(), item->opacity(),
        item->isVisible() ? 1.0 : 0.0 };
    hash.addData(reinterpret_cast<const char *>(values), sizeof values);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        addLayout(hash, child);
}

QByteArray layoutOf(const QList<QQuickWindow *> &windows)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (QQuickWindow *window : windows)
        addLayout(hash, window->contentItem());
    return hash.result();
}

// A popup is found below the object that declares it, in the window's
// object tree or its items'.
bool popupsOpened(const QList<QQuickWindow *> &windows)
{
    for (QQuickWindow *window : windows) {
        QList<QObject *> objects = window->findChildren<QObject *>();
        objects += window->contentItem()->findChildren<QObject *>();
        for (QObject *object : objects) {
            // Visible but not yet opened means that the entry is still running. The class is
            // matched by name because its header is private to Qt.
            if (object->inherits("QQuickPopup") && object->property("visible").toBool()
                && !object->property("opened").toBool())
                return false;
        }
    }
    return true;
}

bool nextFrame(const QList<QQuickWindow *> &windows)
{
    std::vector<std::unique_ptr<QSignalSpy>> frames;
    for (QQuickWindow *window : windows) {
        // The spy comes before update(), so the frame asked for cannot be missed. An idle window
        // would draw none by itself.
        frames.push_back(std::make_unique<QSignalSpy>(window, &QQuickWindow::frameSwapped));
        window->update();
    }
    return QTest::qWaitFor(
        [&frames] {
            for (const auto &spy : frames)
                if (spy->isEmpty())
                    return false;
            return true;
        },
        frameWaitMs);
}

} // namespace

bool waitUntilSettled(int rounds)
{
    QByteArray last;
    for (int round = 0; round < rounds; ++round) {
        QTest::qWait(frameMs);
        const QList<QQuickWindow *> windows = shownWindows();
        if (!nextFrame(windows))
            return false;
        const QByteArray now = layoutOf(windows);
        // Round 0 has nothing to compare with. Without any shown window the hashes agree at once,
        // giving true in round 1.
        if (round >= 1 && now == last && popupsOpened(windows))
            return true;
        last = now;
    }
    return false;
}
