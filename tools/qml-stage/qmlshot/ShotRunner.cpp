#include "ShotRunner.h"

#include <QCoreApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace {
// Long enough for the shade's fade and the first frames of the new window.
constexpr int kSettleMs = 700;

QObject *hostWindow(QQmlApplicationEngine &engine)
{
    return engine.rootObjects().isEmpty() ? nullptr : engine.rootObjects().first();
}
} // namespace

ShotRunner::ShotRunner(QmlStage &stage, QQmlApplicationEngine &engine, const QDir &out)
    : m_stage(stage)
    , m_engine(engine)
    , m_out(out)
{ }

QList<ShotRunner::Shot> ShotRunner::allShots() const
{
    QList<Shot> shots;
    const QStringList scenes = hostWindow(m_engine)->property("scenes").toStringList();
    for (bool rtl : { false, true }) {
        for (const QString &scene : scenes)
            shots.append({ scene, rtl });
    }
    return shots;
}

void ShotRunner::start(const QList<Shot> &shots)
{
    m_shots = shots;
    QTimer::singleShot(kSettleMs, this, &ShotRunner::next);
}

void ShotRunner::next()
{
    QObject *host = hostWindow(m_engine);
    QMetaObject::invokeMethod(host, "reset");
    if (m_shots.isEmpty()) {
        QCoreApplication::exit(m_failed ? 1 : 0);
        return;
    }
    const Shot &shot = m_shots.first();
    m_stage.bridge().setRightToLeft(shot.rightToLeft);
    QVariant target;
    QMetaObject::invokeMethod(
        host, "show", Q_RETURN_ARG(QVariant, target), Q_ARG(QVariant, shot.scene));
    m_target = target.value<QObject *>();
    QTimer::singleShot(kSettleMs, this, &ShotRunner::capture);
}

void ShotRunner::capture()
{
    const Shot shot = m_shots.takeFirst();
    const QString name = shot.scene + (shot.rightToLeft ? "-rtl.png" : "-ltr.png");
    auto *window = qobject_cast<QQuickWindow *>(m_target);
    const QImage image = window ? window->grabWindow() : QImage();
    if (image.isNull() || !image.save(m_out.filePath(name))) {
        std::fprintf(stderr, "%s: no picture (a real window is needed: run under xvfb-run)\n",
            qPrintable(name));
        m_failed = true;
    } else {
        std::printf("%s\n", qPrintable(m_out.filePath(name)));
    }
    next();
}
