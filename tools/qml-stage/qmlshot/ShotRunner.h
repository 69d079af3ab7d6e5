#pragma once

#include "QmlStage.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QQmlApplicationEngine>
#include <QString>

// Opens one named scene after the other in the host window, waits for it
// to settle and writes what its window shows to DIR/<scene>-<ltr|rtl>.png.
class ShotRunner : public QObject
{
    Q_OBJECT

public:
    struct Shot
    {
        QString scene;
        bool rightToLeft;
    };

    ShotRunner(QmlStage &stage, QQmlApplicationEngine &engine, const QDir &out);

    // Every scene the host knows, in both directions.
    QList<Shot> allShots() const;
    // Takes the shots, then quits the application with 0, or 1 when a scene
    // failed.
    void start(const QList<Shot> &shots);

private:
    void next();
    void capture();

    QmlStage &m_stage;
    QQmlApplicationEngine &m_engine;
    QDir m_out;
    QList<Shot> m_shots;
    QObject *m_target = nullptr;
    bool m_failed = false;
};
