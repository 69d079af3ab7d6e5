#pragma once

#include "SceneHost.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>

// Opens one named scene after the other, each in a host of its own, waits
// for it to settle and writes what its window shows to
// DIR/<scene>-<ltr|rtl>.png.
class ShotRunner : public QObject
{
    Q_OBJECT

public:
    struct Shot
    {
        QString scene;
        bool rightToLeft;
    };

    ShotRunner(SceneHost &host, const QDir &out);

    // Takes the shots, then quits the application with 0, or 1 when a scene
    // failed.
    void start(const QList<Shot> &shots);

private:
    void next();
    void capture();

    SceneHost &m_host;
    QDir m_out;
    QList<Shot> m_shots;
    QPointer<QQuickWindow> m_target;
    bool m_failed = false;
};
