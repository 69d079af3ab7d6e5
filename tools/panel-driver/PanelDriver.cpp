#include "PanelDriver.h"

#include "UIStruct.h"
#include "VXQmlInterface.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJSValue>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QtTest/QTest>

namespace {

// An item shown in a shown window; a popup that is open; any other object.
bool isShown(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        const QVariant visible = object->property("visible");
        return !visible.isValid() || visible.toBool();
    }
    return item->isVisible() && item->window() && item->window()->isVisible();
}

} // namespace

PanelDriver::PanelDriver(QQmlApplicationEngine &engine, VXQmlInterface &bridge)
    : m_engine(engine)
    , m_bridge(bridge)
{ }

QQuickWindow *PanelDriver::window() const
{
    const QList<QObject *> roots = m_engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}

QObject *PanelDriver::mainView() const
{
    QObject *data = uidata();
    return data ? data->parent() : nullptr;
}

QObject *PanelDriver::uidata() const
{
    QQuickWindow *main = window();
    return main ? main->findChild<QObject *>(QStringLiteral("uidata")) : nullptr;
}

QJsonObject PanelDriver::shared(const char *property) const
{
    QObject *data = uidata();
    if (!data)
        return QJsonObject();
    QVariant value = data->property(property);
    if (value.userType() == qMetaTypeId<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (value.userType() == QMetaType::QJsonObject)
        return value.toJsonObject();
    return QJsonObject::fromVariantMap(value.toMap());
}

QObject *PanelDriver::find(const QString &name) const
{
    // Dialogs are windows of their own, made by the main view's scope.
    QList<QObject *> scopes;
    if (QQuickWindow *main = window())
        scopes << main;
    for (QWindow *top : QGuiApplication::topLevelWindows()) {
        if (!scopes.contains(top))
            scopes << top;
    }
    QObject *hidden = nullptr;
    for (QObject *scope : scopes) {
        if (scope->objectName() == name && isShown(scope))
            return scope;
        for (QObject *object : scope->findChildren<QObject *>(name)) {
            if (isShown(object))
                return object;
            if (!hidden)
                hidden = object;
        }
    }
    return hidden;
}

QVariant PanelDriver::read(const QString &name, const char *property) const
{
    QObject *object = find(name);
    return object ? object->property(property) : QVariant();
}

bool PanelDriver::write(const QString &name, const char *property, const QVariant &value) const
{
    QObject *object = find(name);
    return object && object->setProperty(property, value);
}

bool PanelDriver::waitFor(const std::function<bool()> &done, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void PanelDriver::settle(int ms) const
{
    waitFor([] { return false; }, ms);
}

QQuickItem *PanelDriver::shownItem(const QString &name, int timeoutMs) const
{
    QQuickItem *item = nullptr;
    waitFor(
        [&] {
            item = qobject_cast<QQuickItem *>(find(name));
            return item && isShown(item) && item->isEnabled() && item->width() > 0;
        },
        timeoutMs);
    return item && isShown(item) && item->isEnabled() ? item : nullptr;
}

void PanelDriver::scrollIntoView(QQuickItem *item) const
{
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->inherits("QQuickFlickable"))
            continue;
        // The flickable's content item holds the item: bring its bottom into
        // the flickable's height.
        auto *content = up->property("contentItem").value<QQuickItem *>();
        if (!content)
            return;
        const QRectF inContent
            = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const qreal top = up->property("contentY").toReal();
        if (inContent.bottom() > top + up->height())
            up->setProperty("contentY", inContent.bottom() - up->height());
        else if (inContent.top() < top)
            up->setProperty("contentY", inContent.top());
        settle(100);
        return;
    }
}

bool PanelDriver::click(const QString &name, int timeoutMs) const
{
    QQuickItem *item = shownItem(name, timeoutMs);
    if (!item)
        return false;
    scrollIntoView(item);
    const QPoint middle
        = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, middle);
    return true;
}

QString PanelDriver::statusText() const
{
    return read(QStringLiteral("statusText"), "text").toString();
}

bool PanelDriver::statusShown() const
{
    QObject *view = mainView();
    if (!view)
        return false;
    if (view->property("noPrinter").toBool())
        return true;
    const QJsonObject status = shared("deviceStatus");
    const bool offline
        = status.value(QStringLiteral("simple_status")).toInt() == UIStruct::Status_Offline;
    return (offline || view->property("combo_density_opacity").toBool())
        && statusText() == status.value(QStringLiteral("simple_status_str")).toString();
}

QImage PanelDriver::grab(const QString &itemName) const
{
    QQuickWindow *shown = window();
    if (!itemName.isEmpty()) {
        QObject *named = find(itemName);
        auto *item = qobject_cast<QQuickItem *>(named);
        if (auto *own = qobject_cast<QQuickWindow *>(named); own && own->isVisible())
            shown = own;
        else if (item && item->window())
            shown = item->window();
    }
    return shown ? shown->grabWindow() : QImage();
}

bool PanelDriver::shoot(const QString &path, const QString &itemName) const
{
    const QImage picture = grab(itemName);
    return !picture.isNull() && picture.save(path, "PNG");
}
