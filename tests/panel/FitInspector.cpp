/*
 * Finds layout faults in a Qt Quick window and reports them as readable lines. Construction walks
 * the item tree once and records the texts, controls and images on show, with their scene
 * rectangles, clips and popup layer; texts merely scrolled out of view go to a second list.
 * faults() then runs its checks over those lists. Rectangles date from construction while text
 * properties are read when a check runs, so the window must be settled before an inspector is
 * built, its items must outlive it, and a changed layout needs a new one.
 */
#include "FitInspector.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Less than this many pixels is rounding, not a fault.
constexpr qreal kSlack = 1.5;
// Line boxes of neighbouring texts may touch by a pixel or two without
// their letters meeting.
constexpr qreal kOverlap = 2.5;

// Stands for "no clip": a finite rectangle reaching a million pixels each way from the origin, so
// it can be intersected like any other clip.
const QRectF kEverywhere(-1e6, -1e6, 2e6, 2e6);

// The panel's own controls, by QML type; Qt's controls are known by class.
const char *const kPanelControls[] = { "VXButton", "VXButton_back", "VXButton_close",
    "VXButton_minimize", "VXButton_more", "VXButton_detail", "VXButton_function",
    "VXButton_setting", "VXButton_setting_function", "VXImageButton", "VXTextButton", "VXComboBox",
    "VXSpinbox", "VXSwitch", "VXRadioButton", "VXTextInput", "KTTextField", "VXProgressBar" };
// Matched with inherits(), so classes derived from these count as well.
const char *const kQtControls[] = { "QQuickAbstractButton", "QQuickComboBox", "QQuickSpinBox",
    "QQuickTextInput", "QQuickSlider" };

// Turns a class name into the name used in QML: the suffix the engine adds to QML types goes
// first, then Qt's own prefix. "VXButton_QMLTYPE_12" becomes "VXButton" and "QQuickText" becomes
// "Text".
QString typeName(const QMetaObject *meta)
{
    static const QRegularExpression qmlSuffix(QStringLiteral("_QML(TYPE)?_\\d+$"));
    QString name = QString::fromLatin1(meta->className()).remove(qmlSuffix);
    if (name.startsWith(QLatin1String("QQuick")))
        name = name.mid(6);
    return name;
}

bool isPanelControl(const QQuickItem *item)
{
    // The superclasses are searched too, because a QML type built on a panel control has a class
    // name of its own and shows the control's name only further up the chain.
    for (const QMetaObject *meta = item->metaObject(); meta; meta = meta->superClass()) {
        const QString name = typeName(meta);
        for (const char *control : kPanelControls) {
            if (name == QLatin1String(control))
                return true;
        }
    }
    return false;
}

bool isControl(const QQuickItem *item)
{
    for (const char *control : kQtControls) {
        if (item->inherits(control))
            return true;
    }
    return isPanelControl(item);
}

// An empty text draws nothing, so it counts neither as a text to check nor as a label.
bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") && !item->property("text").toString().isEmpty();
}

// Strict: an item is not its own ancestor. A null item or a null ancestor gives false, which
// comparable() relies on for a tip without a field.
bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item)
{
    for (const QQuickItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
        if (up == ancestor)
            return true;
    }
    return false;
}

// The innermost control that holds the item, itself included.
const QQuickItem *owningControl(const QQuickItem *item)
{
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (isControl(up))
            return up;
    }
    return nullptr;
}

// Where a text's lines are drawn inside its own box.
QRectF linesOf(const QQuickItem *text)
{
    const qreal width = text->property("contentWidth").toReal();
    const qreal height = text->property("contentHeight").toReal();
    const int horizontal = text->property("effectiveHorizontalAlignment").toInt();
    const int vertical = text->property("verticalAlignment").toInt();
    qreal x = 0;
    if (horizontal & Qt::AlignRight)
        x = text->width() - width;
    else if (horizontal & Qt::AlignHCenter)
        x = (text->width() - width) / 2;
    qreal y = 0;
    if (vertical & Qt::AlignBottom)
        y = text->height() - height;
    else if (vertical & Qt::AlignVCenter)
        y = (text->height() - height) / 2;
    return QRectF(x, y, width, height);
}

// Each edge may stick out by up to kSlack, so an inner right edge at 101.4 still fits an outer one
// at 100.
bool inside(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() - kSlack && inner.top() >= outer.top() - kSlack
        && inner.right() <= outer.right() + kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

QString box(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(std::lround(r.x()))
        .arg(std::lround(r.y()))
        .arg(std::lround(r.width()))
        .arg(std::lround(r.height()));
}

} // namespace

// Builds the name used in the reports from type, object name, text and enclosing control, such as:
// Text "Save" in VXButton#ok.
QString describeItem(QQuickItem *item)
{
    QString name = typeName(item->metaObject());
    if (!item->objectName().isEmpty())
        name += '#' + item->objectName();
    QString text = item->property("text").toString();
    if (text.isEmpty() && !item->inherits("QQuickText")) {
        // A control is known by its label.
        const QList<QQuickItem *> below = item->findChildren<QQuickItem *>();
        for (QQuickItem *child : below) {
            if (isText(child)) {
                text = child->property("text").toString();
                break;
            }
        }
    }
    text = text.simplified();
    // Keeps the text within 48 characters: 45 and three dots.
    if (text.size() > 48)
        text = text.left(45) + "...";
    if (!text.isEmpty())
        name += " \"" + text + '"';
    // A label is known by the control it belongs to as well.
    if (const QQuickItem *control = owningControl(item->parentItem())) {
        name += " in " + typeName(control->metaObject());
        if (!control->objectName().isEmpty())
            name += '#' + control->objectName();
    }
    return name;
}

FitInspector::FitInspector(QQuickWindow &window)
    : m_window(window)
{
    QQuickItem *root = window.contentItem();
    const QList<QQuickItem *> top = root->childItems();
    // Only direct children of the content item are considered, and a later match replaces an
    // earlier one. Without both a body and a title bar, checkTitleBar() reports nothing.
    for (QQuickItem *child : top) {
        if (child->objectName() == QLatin1String("container"))
            m_body = child;
        else if (typeName(child->metaObject()) == QLatin1String("VXToolbar"))
            m_titleBar = child;
    }
    // The content item is also the first layer; comparable() recognises the window's own content
    // by that.
    collect(root, 1.0, kEverywhere, kEverywhere, root);
}

// Carries two clips down the tree. The first holds every clip and tells what is visible now; the
// second leaves out scrolling areas and tells what can never be seen, however far the user
// scrolls. An invisible or almost transparent item ends the walk for its whole subtree.
void FitInspector::collect(
    QQuickItem *item, qreal opacity, const QRectF &clip, const QRectF &fixedClip, QQuickItem *layer)
{
    if (!item->isVisible())
        return;
    // Opacity multiplies down the tree, so a solid child of a faded-out parent is left out too.
    opacity *= item->opacity();
    if (opacity < 0.01)
        return;
    const QRectF own = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // A popup draws over what lies below it: it is a layer of its own. A tip
    // that stays until it is taken away must leave its neighbours readable.
    if (item->inherits("QQuickPopupItem")) {
        layer = item;
        QObject *popup = item->parent();
        // A timeout of zero or less means the tip does not close by itself. It is stored with the
        // item it is attached to, which it is allowed to cover.
        if (popup && popup->inherits("QQuickToolTip") && popup->property("timeout").toInt() <= 0)
            m_pinnedTips.insert(item, popup->property("parent").value<QQuickItem *>());
    }

    Kind kind = Kind::Picture;
    bool shown = false;
    QRectF drawn = own;
    if (isText(item)) {
        kind = Kind::Text;
        shown = true;
        // A text is judged by where its lines fall, not by its box, which is often much larger
        // than the letters.
        drawn = item->mapRectToScene(linesOf(item));
    } else if (isControl(item)) {
        kind = Kind::Control;
        shown = true;
    } else if (item->inherits("QQuickImage") && item->width() > 0 && item->height() > 0) {
        shown = true;
    }
    if (shown) {
        // The visible part serves the overlap, window and title bar checks; the full rectangle is
        // kept beside it, because only that shows how much a clip cuts off.
        const QRectF visible = drawn & clip;
        if (!visible.isEmpty())
            m_shown.append({ item, kind, visible, drawn, fixedClip, layer });
        else if (kind == Kind::Text && !(drawn & fixedClip).isEmpty())
            // Scrolled out of view: read once the user scrolls to it.
            m_scrolledAway.append({ item, kind, visible, drawn, fixedClip, layer });
    }

    // A scrolled list shows part of its content by design; any other box
    // that clips cuts what it holds.
    const bool scrolls = item->inherits("QQuickFlickable");
    QRectF innerClip = clip;
    QRectF innerFixedClip = fixedClip;
    if (item->clip() || scrolls)
        innerClip &= own;
    // Scrolling is tested first because a scrolling area often clips as well, and its own box
    // would then count as a fixed limit. Fixed clips outside it are dropped for its content;
    // clipping boxes inside it count again.
    if (scrolls)
        innerFixedClip = kEverywhere;
    else if (item->clip())
        innerFixedClip &= own;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, opacity, innerClip, innerFixedClip, layer);
}

void FitInspector::checkText(const Shown &text, QStringList &out) const
{
    QQuickItem *item = text.item;
    const QString name = describeItem(item);
    const qreal width = item->width();
    const qreal height = item->height();
    const qreal contentWidth = item->property("contentWidth").toReal();
    const qreal contentHeight = item->property("contentHeight").toReal();
    const QString shownText = item->property("text").toString();
    // Matches only when the whole text is one key: "ResStr_Copy" does, a sentence containing it
    // does not.
    static const QRegularExpression bareKey(QStringLiteral("^(ResStr_|name_a)\\w+$"));
    if (bareKey.match(shownText).hasMatch())
        out << QStringLiteral("%1 shows its key, not a text").arg(name);
    // An ellipsis, as one character or three dots, followed by another or by a further dot. Four
    // dots in a row are enough.
    static const QRegularExpression twoEllipses(QStringLiteral("(\u2026|\\.\\.\\.)(\u2026|\\.)"));
    if (twoEllipses.match(shownText).hasMatch())
        out << QStringLiteral("%1 ends in two ellipses").arg(name);
    // An elided text has already been shortened to fit, so the size comparison below would miss
    // it. The need is rounded up and the room down, so that 100.2 against 99.8 reads as 101
    // against 99 rather than as two equal numbers.
    if (item->property("truncated").toBool()) {
        out << QStringLiteral("%1 is cut off: needs %2 x %3 px, has %4 x %5")
                   .arg(name)
                   .arg(std::ceil(item->implicitWidth()))
                   .arg(std::ceil(item->implicitHeight()))
                   .arg(std::floor(width))
                   .arg(std::floor(height));
        return;
    }
    if (contentWidth > width + kSlack || contentHeight > height + kSlack) {
        out << QStringLiteral("%1 runs past its box: %2 x %3 px in %4 x %5")
                   .arg(name)
                   .arg(std::lround(contentWidth))
                   .arg(std::lround(contentHeight))
                   .arg(std::lround(width))
                   .arg(std::lround(height));
    }
    // Uses the full rectangle and the clip without scrolling areas, so a line half scrolled out of
    // a list is no fault, while one cut by a fixed box is.
    if (!inside(text.whole, text.fixedClip)) {
        out << QStringLiteral("%1 is clipped by its container: lines at %2, room %3")
                   .arg(name, box(text.whole), box(text.fixedClip & kEverywhere));
    }
}

// Decides whether two items may be held against each other. Within one layer they may. Across
// layers only a pinned tip counts, and only against the window's own content, so two tips or a tip
// and another popup are not compared.
bool FitInspector::comparable(const Shown &a, const Shown &b) const
{
    if (a.layer == b.layer)
        return true;
    // A pinned tip against the window's own content, but for the field it
    // explains.
    QQuickItem *root = m_window.contentItem();
    // If neither item belongs to a pinned tip, this picks b and the next test turns the pair down.
    const Shown &tip = m_pinnedTips.contains(a.layer) ? a : b;
    const Shown &below = &tip == &a ? b : a;
    if (!m_pinnedTips.contains(tip.layer) || below.layer != root)
        return false;
    QQuickItem *field = m_pinnedTips.value(tip.layer);
    return below.item != field && !isAncestor(field, below.item);
}

void FitInspector::checkOverlaps(QStringList &out) const
{
    for (int i = 0; i < m_shown.size(); ++i) {
        const Shown &a = m_shown.at(i);
        // The outer item must be a text, so two overlapping controls are not reported, and a text
        // over a control is met just once, from the text's side.
        if (a.kind != Kind::Text)
            continue;
        for (int j = 0; j < m_shown.size(); ++j) {
            const Shown &b = m_shown.at(j);
            if (i == j || b.kind == Kind::Picture || !comparable(a, b))
                continue;
            // Each pair of texts once.
            if (b.kind == Kind::Text && j < i)
                continue;
            // A label lies on its own control by design, and so does anything nested in it.
            if (isAncestor(a.item, b.item) || isAncestor(b.item, a.item))
                continue;
            // The parts of one control (a spin box's field and buttons, a
            // button's lines) are laid out by that control.
            const QQuickItem *control = owningControl(a.item);
            if (control && control == owningControl(b.item))
                continue;
            const QRectF common = a.drawn & b.drawn;
            // Both sides must exceed the limit: a strip 40 pixels wide but 2 high passes.
            if (common.width() > kOverlap && common.height() > kOverlap) {
                out << QStringLiteral("%1 overlaps %2 (%3)")
                           .arg(describeItem(a.item), describeItem(b.item), box(common));
            }
        }
    }
}

void FitInspector::checkInsideWindow(QStringList &out) const
{
    const QRectF window(0, 0, m_window.width(), m_window.height());
    for (const Shown &shown : m_shown) {
        // Pictures are checked here too. The visible part counts, so what a clip already hides
        // outside the window is not reported.
        if (!inside(shown.drawn, window)) {
            out << QStringLiteral("%1 lies outside its window (%2 in %3)")
                       .arg(describeItem(shown.item), box(shown.drawn), box(window));
        }
    }
}

void FitInspector::checkTitleBar(QStringList &out) const
{
    if (!m_titleBar || !m_body)
        return;
    // What the bar shows: its title, icon and buttons (an untitled bar is
    // empty but for its close button).
    for (const Shown &barPart : m_shown) {
        if (!isAncestor(m_titleBar, barPart.item))
            continue;
        for (const Shown &shown : m_shown) {
            if (!isAncestor(m_body, shown.item))
                continue;
            const QRectF common = shown.drawn & barPart.drawn;
            // Stricter than checkOverlaps(): it uses the smaller slack, and pictures count on both
            // sides.
            if (common.height() > kSlack && common.width() > kSlack) {
                out << QStringLiteral("%1 runs into the title bar's %2 (%3)")
                           .arg(describeItem(shown.item), describeItem(barPart.item), box(common));
            }
        }
    }
}

QStringList FitInspector::faults() const
{
    QStringList out;
    for (const Shown &shown : m_shown) {
        if (shown.kind == Kind::Text)
            checkText(shown, out);
    }
    // Texts out of view get only the checks of their own box and fixed clips; where they lie now
    // says nothing about overlaps or the window's edge.
    for (const Shown &text : m_scrolledAway)
        checkText(text, out);
    checkOverlaps(out);
    checkInsideWindow(out);
    checkTitleBar(out);
    // Rows of a list often yield the same description and measurements; such lines are reported
    // once.
    out.removeDuplicates();
    return out;
}
