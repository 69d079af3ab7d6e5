#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

// Looks at one window of the screens as a person sees it and names every
// place where a text does not fit: a text cut off (elided, or lines
// dropped), a text that runs past its box or is clipped by its container,
// two texts or a text and a control over each other, and content that lies
// outside its window or runs into a dialog's title bar. Only what is shown
// counts: visible items with some opacity, inside every box that clips them.
class FitInspector
{
public:
    explicit FitInspector(QQuickWindow &window);

    // One line per fault, naming the items by QML type, object name and text.
    QStringList faults() const;

private:
    enum class Kind { Text, Control, Picture };

    struct Shown
    {
        QQuickItem *item;
        Kind kind;
        // What is drawn, in the window's coordinates: a text's lines, a
        // control's or picture's box; cut to the boxes that clip it.
        QRectF drawn;
        // The same before any cut.
        QRectF whole;
        // The boxes that clip it, a scrolled list's view excepted.
        QRectF fixedClip;
        QQuickItem *layer;
    };

    void collect(QQuickItem *item, qreal opacity, const QRectF &clip, const QRectF &fixedClip,
        QQuickItem *layer);
    void checkText(const Shown &text, QStringList &out) const;
    bool comparable(const Shown &a, const Shown &b) const;
    void checkOverlaps(QStringList &out) const;
    void checkInsideWindow(QStringList &out) const;
    void checkTitleBar(QStringList &out) const;

    QQuickWindow &m_window;
    QList<Shown> m_shown;
    // Texts of a scrolled list that lie outside its view.
    QList<Shown> m_scrolledAway;
    QQuickItem *m_titleBar = nullptr;
    QQuickItem *m_body = nullptr;
    // Tips that stay open (their popup's item), with the field each explains.
    QHash<QQuickItem *, QQuickItem *> m_pinnedTips;
};

// How a fault names an item: `Type#objectName "text"`.
QString describeItem(QQuickItem *item);
