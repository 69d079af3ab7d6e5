/*
 * Finds objects of a running QML panel by name, sends them mouse and key events and grabs its
 * windows as pictures. Objects are looked up afresh on each request, because QML may create or
 * replace them while events run. Waiting is done by running the event loop in the calling thread
 * until a condition holds, so the panel's own handlers run inside these calls. A click waits for
 * the item, scrolls it into view and then takes its position; typing first brings the window to
 * the front and builds on that click.
 */
#include "PanelDriver.h"

#include "UIStruct.h"
#include "VXQmlInterface.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJSValue>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QThread>
#include <QtTest/QTest>

namespace {

// An item shown in a shown window; a popup that is open; any other object.
bool isShown(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        const QVariant visible = object->property("visible");
        // An object without a visible property counts as shown, so a plain data object is not
        // ranked as hidden.
        return !visible.isValid() || visible.toBool();
    }
    // An item can be visible within its tree while its window is not, so the window is asked too.
    return item->isVisible() && item->window() && item->window()->isVisible();
}

// False when there was no picture or it could not be written.
bool savePng(const QImage &picture, const QString &path)
{
    return !picture.isNull() && picture.save(path, "PNG");
}

} // namespace

// Both arguments are kept as references and have to outlive the driver.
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
    // The JavaScript wrapper has to come off first, since the steps below look at the value inside
    // it. A value that is no map ends as an empty object.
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
    // "wiredSection/address" is split into the first name, "wiredSection", and the rest,
    // "address"; without a slash the rest is empty.
    const QString first = name.section(QLatin1Char('/'), 0, 0);
    QList<QObject *> candidates;
    for (QObject *scope : scopes) {
        // named searches below the scope and leaves the scope out, so a window's own name is
        // checked here.
        if (scope->objectName() == first)
            candidates << scope;
        candidates << named(scope, first);
    }
    return firstShown(candidates, name.section(QLatin1Char('/'), 1));
}

// Takes one name off the path per level. If two objects match the first part and the first holds a
// hidden match while the second holds a shown one, the second is returned; if both are hidden, the
// first is.
QObject *PanelDriver::firstShown(const QList<QObject *> &candidates, const QString &rest) const
{
    QObject *hidden = nullptr;
    for (QObject *object : candidates) {
        QObject *found = rest.isEmpty()
            ? object
            : firstShown(named(object, rest.section(QLatin1Char('/'), 0, 0)),
                rest.section(QLatin1Char('/'), 1));
        if (found && isShown(found))
            return found;
        if (!hidden)
            hidden = found;
    }
    return hidden;
}

QList<QObject *> PanelDriver::named(QObject *scope, const QString &name)
{
    // The items a Repeater made belong to no object: they are reached
    // through the items that show them.
    QList<QObject *> found;
    // An item is often both an object child and a visual child. Without this set it would be
    // listed twice, and its whole subtree would be searched again.
    QSet<QObject *> seen { scope };
    QList<QObject *> open { scope };
    while (!open.isEmpty()) {
        // Taking from the front while new objects join at the back searches level by level, which
        // puts nearer matches first.
        QObject *one = open.takeFirst();
        QList<QObject *> below = one->children();
        if (auto *item = qobject_cast<QQuickItem *>(one)) {
            for (QQuickItem *shown : item->childItems())
                below << shown;
        } else if (auto *window = qobject_cast<QQuickWindow *>(one)) {
            below << window->contentItem();
        }
        for (QObject *next : below) {
            if (seen.contains(next))
                continue;
            seen.insert(next);
            if (next->objectName() == name)
                found << next;
            open << next;
        }
    }
    return found;
}

QVariant PanelDriver::read(const QString &name, const char *property) const
{
    QObject *object = find(name);
    return object ? object->property(property) : QVariant();
}

bool PanelDriver::write(const QString &name, const char *property, const QVariant &value) const
{
    QObject *object = find(name);
    // setProperty also returns false for a property the object does not declare, but then adds it
    // as a dynamic one.
    return object && object->setProperty(property, value);
}

bool PanelDriver::waitFor(const std::function<bool()> &done, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0. A timeout of -1 waits without end.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep keeps the loop from using a full processor core while no events arrive.
        QThread::msleep(5);
    }
    return true;
}

void PanelDriver::settle(int ms) const
{
    // The condition never holds, so the loop runs for the whole time and the result carries no
    // news.
    waitFor([] { return false; }, ms);
}

QQuickItem *PanelDriver::shownItem(const QString &name, int timeoutMs) const
{
    QQuickItem *item = nullptr;
    waitFor(
        [&] {
            // Searched again in each round, since the item may not exist yet or may have been
            // replaced. A width above 0 shows that it has been laid out.
            item = qobject_cast<QQuickItem *>(find(name));
            return item && isShown(item) && item->isEnabled() && item->width() > 0;
        },
        timeoutMs);
    // A shown item has a window, so callers may use window() unchecked. The width is not asked
    // here: an item still without width is returned once the time is up.
    return item && isShown(item) && item->isEnabled() ? item : nullptr;
}

void PanelDriver::scrollIntoView(QQuickItem *item) const
{
    QQuickItem *flickable = item->parentItem();
    // The class is compared by name because Qt keeps its header private.
    while (flickable && !flickable->inherits("QQuickFlickable"))
        flickable = flickable->parentItem();
    if (!flickable)
        return;
    const auto sceneRect = [](QQuickItem *one) {
        return one->mapRectToScene(QRectF(0, 0, one->width(), one->height()));
    };
    // The rows above the item may still grow once the window lays them out
    // (an error shown under a field just typed in): the item is in view
    // once it stays where it is, inside the part of the flickable that the
    // window and the items that clip it leave in sight.
    QRectF before;
    // The rounds are limited to 20 waits of 50 ms, about a second, for a layout that does not come
    // to rest.
    for (int round = 0; round < 20; ++round) {
        QRectF seen = sceneRect(flickable) & QRectF(QPointF(0, 0), item->window()->size());
        for (QQuickItem *outer = flickable->parentItem(); outer; outer = outer->parentItem()) {
            if (outer->clip())
                seen &= sceneRect(outer);
        }
        const QRectF at = sceneRect(item);
        // If the visible part spans 100 to 400 and the item 420 to 460, shift is 60 and contentY
        // grows by 60.
        qreal shift = 0;
        if (at.bottom() > seen.bottom())
            shift = at.bottom() - seen.bottom();
        else if (at.top() < seen.top())
            shift = at.top() - seen.top();
        // before starts out empty, so a laid out item has to be measured twice, with a wait
        // between, before this returns.
        if (shift == 0 && at == before)
            return;
        before = at;
        if (shift != 0)
            flickable->setProperty("contentY", flickable->property("contentY").toReal() + shift);
        settle(50);
    }
}

bool PanelDriver::click(const QString &name, int timeoutMs) const
{
    QQuickItem *item = shownItem(name, timeoutMs);
    if (!item)
        return false;
    // Scrolling moves the item, so its middle has to be computed afterwards.
    scrollIntoView(item);
    const QPoint middle
        = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, middle);
    return true;
}

// The waits each get the full timeout, so a call can take several times timeoutMs before it fails.
bool PanelDriver::type(const QString &name, const QString &text, int timeoutMs) const
{
    QQuickItem *field = shownItem(name, timeoutMs);
    if (!field)
        return false;
    // Keys go to the window that has the focus; a dialog closed before may
    // have left it to none.
    QQuickWindow *shown = field->window();
    shown->requestActivate();
    if (!waitFor([&] { return QGuiApplication::focusWindow() == shown; }, timeoutMs)
        || !click(name, timeoutMs))
        return false;
    const auto focused = [&] {
        QQuickItem *focus = shown->activeFocusItem();
        // The focus may sit on an inner editor of a composite field, so descendants count too.
        return focus && (focus == field || field->isAncestorOf(focus));
    };
    if (!waitFor(focused, timeoutMs))
        return false;
    // The selection is replaced by the first key typed; with an empty text the old content stays,
    // merely selected.
    QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);
    // Qt 5 types whole strings into widgets only.
    for (const QChar character : text)
        QTest::keyClick(shown, character.toLatin1());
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
    // Comparing the text with the data makes sure that the screen has caught up with the status it
    // was given.
    return (offline || view->property("combo_density_opacity").toBool())
        && statusText() == status.value(QStringLiteral("simple_status_str")).toString();
}

QImage PanelDriver::grab(const QString &itemName) const
{
    QQuickWindow *shown = window();
    // A name that matches nothing leaves the main window chosen, so a picture does not prove that
    // the item exists.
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
    return savePng(grab(itemName), path);
}

QImage PanelDriver::grabScene() const
{
    QQuickWindow *main = window();
    if (!main)
        return QImage();
    QList<QQuickWindow *> shown { main };
    // Window positions can be negative: with the main window at x = 0 and a dialog at x = -50, the
    // picture starts at -50 and the main window is drawn at 50.
    QRect bounds = main->geometry();
    for (QWindow *top : QGuiApplication::topLevelWindows()) {
        auto *other = qobject_cast<QQuickWindow *>(top);
        if (other && other != main && other->isVisible()) {
            shown << other;
            bounds |= other->geometry();
        }
    }
    QImage scene(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    // Where no window lies: the X root's black.
    scene.fill(Qt::black);
    QPainter painter(&scene);
    for (QQuickWindow *one : shown) {
        const QImage picture = one->grabWindow();
        // One window that cannot be grabbed voids the whole picture, so a scene with a window left
        // out is not taken for a complete one.
        if (picture.isNull())
            return QImage();
        painter.drawImage(one->geometry().topLeft() - bounds.topLeft(), picture);
    }
    return scene;
}

bool PanelDriver::shootScene(const QString &path) const
{
    return savePng(grabScene(), path);
}
