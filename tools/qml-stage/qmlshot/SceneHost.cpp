/*
 * Builds the QML host for one scene, asks it to show that scene, and tears it down again. open()
 * hands the reading direction to the bridge, lets create() replace the previous host, then calls
 * the host's show() by name. The stage outlives the host, so close() also empties what the stage
 * recorded. m_error carries the reason for a failure back to the caller.
 */
#include "SceneHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>

#include <memory>

SceneHost::SceneHost(QmlStage &stage, QQmlEngine &engine)
    : m_stage(stage)
    , m_names(&engine, QUrl(QStringLiteral("qrc:/qmlshot/SceneNames.qml")))
    , m_component(&engine, QUrl(QStringLiteral("qrc:/qmlshot/Host.qml")))
{ }

SceneHost::~SceneHost()
{
    close();
}

bool SceneHost::create()
{
    // The old host goes first, so a component that fails to load leaves no host rather than the
    // last scene's.
    close();
    if (m_component.isError()) {
        m_error = m_component.errorString();
        return false;
    }
    m_host = m_component.create();
    if (!m_host) {
        m_error = m_component.errorString();
        return false;
    }
    return true;
}

QStringList SceneHost::scenes()
{
    const std::unique_ptr<QObject> names(m_names.create());
    if (!names) {
        m_error = m_names.errorString();
        return {};
    }
    m_error.clear();
    return names->property("all").toStringList();
}

QQuickWindow *SceneHost::open(const QString &scene, bool rightToLeft)
{
    // The screens read the direction once, as they are made.
    m_stage.bridge().setRightToLeft(rightToLeft);
    if (!create())
        return nullptr;
    // show() is a QML function and answers with a QVariant. If the call fails, target stays
    // invalid, the cast below gives null and an error is set.
    QVariant target;
    QMetaObject::invokeMethod(
        m_host, "show", Q_RETURN_ARG(QVariant, target), Q_ARG(QVariant, scene));
    auto *window = qobject_cast<QQuickWindow *>(target.value<QObject *>());
    if (window)
        m_error.clear();
    else
        m_error = QStringLiteral("scene %1 is unknown or opened no window").arg(scene);
    return window;
}

QQuickWindow *SceneHost::hostWindow() const
{
    return qobject_cast<QQuickWindow *>(m_host.data());
}

void SceneHost::close()
{
    if (!m_host)
        return;
    // The dialogs the scene opened are the host's children and go with it.
    delete m_host.data();
    // Carries out deleteLater() calls still pending, before the stage's records are emptied for
    // the next scene.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_stage.bridge().clearCommands();
    m_stage.openedUrls().clear();
}
