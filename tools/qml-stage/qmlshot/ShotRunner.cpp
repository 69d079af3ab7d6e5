/*
 * Works through a list of shots on the event loop: next() opens the scene at the head of the list,
 * a timer lets it settle, and capture() takes it off the list, saves it and calls next() again. An
 * empty list ends the application.
 */
#include "ShotRunner.h"

#include <QCoreApplication>
#include <QImage>
#include <QTimer>

#include <cstdio>

namespace {
// Long enough for the shade's fade and the first frames of the new window.
constexpr int kSettleMs = 700;
} // namespace

ShotRunner::ShotRunner(SceneHost &host, const QDir &out)
    : m_host(host)
    , m_out(out)
{ }

void ShotRunner::start(const QList<Shot> &shots)
{
    m_shots = shots;
    // Deferred until the event loop runs, because exit() has no effect before exec(), as with an
    // empty list.
    QTimer::singleShot(0, this, &ShotRunner::next);
}

void ShotRunner::next()
{
    m_host.close();
    if (m_shots.isEmpty()) {
        QCoreApplication::exit(m_failed ? 1 : 0);
        return;
    }
    const Shot &shot = m_shots.first();
    m_target = m_host.open(shot.scene, shot.rightToLeft);
    if (!m_target)
        std::fprintf(stderr, "%s: %s\n", qPrintable(shot.scene), qPrintable(m_host.errorString()));
    // Also runs when no window opened: capture() then removes the shot and records the failure,
    // and the run goes on.
    QTimer::singleShot(kSettleMs, this, &ShotRunner::capture);
}

void ShotRunner::capture()
{
    const Shot shot = m_shots.takeFirst();
    const QString name = shot.scene + (shot.rightToLeft ? "-rtl.png" : "-ltr.png");
    const QImage image = m_target ? m_target->grabWindow() : QImage();
    if (image.isNull() || !image.save(m_out.filePath(name))) {
        std::fprintf(stderr, "%s: no picture (a real window is needed: run under xvfb-run)\n",
            qPrintable(name));
        m_failed = true;
    } else {
        std::printf("%s\n", qPrintable(m_out.filePath(name)));
    }
    next();
}
