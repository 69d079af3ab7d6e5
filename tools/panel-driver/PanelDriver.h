#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;
class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;
class VXQmlInterface;

// Drives the real panel from inside its own process, the way a user would:
// items are found by their object names, clicked in their middle, and the
// window is grabbed as a picture. Used by the screenshot tool, the
// end-to-end test and the benchmark, through runPanel's loop.
class PanelDriver
{
public:
    PanelDriver(QQmlApplicationEngine &engine, VXQmlInterface &bridge);

    VXQmlInterface &bridge() const { return m_bridge; }
    // The panel's one window.
    QQuickWindow *window() const;
    // The main view (the owner of the screens' data object).
    QObject *mainView() const;
    // The screens' data object (`uidata`).
    QObject *uidata() const;

    // A JSON property of the screens' data object (`currentDevice`,
    // `deviceStatus`), whatever form QML keeps it in; empty without it.
    QJsonObject shared(const char *property) const;

    // The first object of that name in any of the panel's windows, a shown
    // one before a hidden one; null when there is none. A name may be a
    // path, "wiredSection/address": the object inside the one before the
    // slash, for a name that several parts of a screen use.
    QObject *find(const QString &name) const;
    // The property of the named object; invalid without the object.
    QVariant read(const QString &name, const char *property) const;
    // Sets a property of the named object; false without the object.
    bool write(const QString &name, const char *property, const QVariant &value) const;

    // Runs the event loop until `done` holds or `timeoutMs` passed; whether
    // it held.
    bool waitFor(const std::function<bool()> &done, int timeoutMs) const;
    // Runs the event loop for `ms`.
    void settle(int ms) const;
    // A left click in the middle of the named item, once it is shown and
    // enabled, scrolled into view; false when it never was.
    bool click(const QString &name, int timeoutMs = 10000) const;
    // Types `text` into the named field as keys, over what it held: a click
    // to focus it, Ctrl+A, then one key press per character (Latin-1
    // text). False when the field never showed or did not take the focus.
    bool type(const QString &name, const QString &text, int timeoutMs = 10000) const;

    // The main screen shows the chosen printer's own status (or that no
    // printer was found), no longer "checking".
    bool statusShown() const;
    // The status text of the main screen.
    QString statusText() const;

    // The named window, or the window that holds the named item, when it
    // shows (else the main window) as a picture; null when nothing was drawn (no display).
    QImage grab(const QString &itemName = QString()) const;
    // Grabs and saves a PNG; false when there was nothing to save.
    bool shoot(const QString &path, const QString &itemName = QString()) const;
    // What the user sees: the main window with every other window of the
    // panel that shows (the settings window, dialogs) drawn over it where
    // it lies, in the order they were made. The picture is the main
    // window's rectangle, grown to hold a window that lies partly outside
    // it, so that such a window shows as it is. Null without a display.
    QImage grabScene() const;
    bool shootScene(const QString &path) const;

private:
    // The first of `candidates` that holds the path `rest` ("" for the
    // candidate itself), a shown one before a hidden one.
    QObject *firstShown(const QList<QObject *> &candidates, const QString &rest) const;
    // Every object of that name below `scope`, nearer ones first.
    static QList<QObject *> named(QObject *scope, const QString &name);
    QQuickItem *shownItem(const QString &name, int timeoutMs) const;
    // Scrolls the flickable that holds the item until the item shows.
    void scrollIntoView(QQuickItem *item) const;

    QQmlApplicationEngine &m_engine;
    VXQmlInterface &m_bridge;
};
