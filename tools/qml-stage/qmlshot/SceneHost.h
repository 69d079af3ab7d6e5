#pragma once

#include "QmlStage.h"

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QString>
#include <QStringList>

class QQmlEngine;
class QQuickWindow;

// Opens one named scene of the screens (qrc:/qmlshot/Host.qml: the main
// view with a sample printer, and every screen, page, dialog and popup it
// opens) in a host window made for that scene alone, so that no scene
// starts from what another left behind.
class SceneHost
{
public:
    SceneHost(QmlStage &stage, QQmlEngine &engine);
    ~SceneHost();
    SceneHost(const SceneHost &) = delete;
    SceneHost &operator=(const SceneHost &) = delete;

    // Every scene's name (qrc:/qmlshot/SceneNames.qml, read without a
    // window); empty when the list cannot be read (errorString() says why).
    QStringList scenes();
    // Makes a fresh host in that direction and opens the scene in it. The
    // window that shows the scene, or null when the scene is unknown or the
    // host cannot be made (errorString() says why).
    QQuickWindow *open(const QString &scene, bool rightToLeft);
    // The main window of the open scene: the screens and popups are shown
    // in it, the dialogs are windows of their own.
    QQuickWindow *hostWindow() const;
    // Destroys the host and every window the scene opened.
    void close();
    // Why the last scenes() or open() failed; empty after a success.
    QString errorString() const { return m_error; }

private:
    bool create();

    QmlStage &m_stage;
    QQmlComponent m_names;
    QQmlComponent m_component;
    QPointer<QObject> m_host;
    QString m_error;
};
