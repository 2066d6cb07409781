/*
 * Exposes a message bubble to Qt accessibility. A factory installed once per process gives every
 * MessageBubbleItem, including QML types derived from it, a BubbleAccessible, which records itself
 * in the bubble's m_accessible. That interface reports a selectable list item named by the shown
 * text, and creates one registered BubbleTargetAccessible per target lazily, keeping their ids in
 * m_children until resetChildren deletes them. Each child reads its target by index from the
 * bubble's current targets, for its name, rect, role and press action. A child turns invalid once
 * the bubble is gone or the index is past the end.
 */
#include "BubbleAccessible.h"
#include "MessageBubbleItem.h"

#include <QPointer>
#include <QQuickWindow>

namespace {
// Goes from item to scene to global screen coordinates. An empty rect, or an item without a
// window, gives a null QRect, and the size is taken from scene space.
QRect toScreen(const QQuickItem *item, const QRectF &local) {
    if (!item || !item->window() || local.isEmpty())
        return {};
    const QRectF scene = item->mapRectToScene(local);
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

// One pressable thing inside a bubble. It refers to its bubble and its place among the targets;
// the bubble drops these whenever its targets change.
class BubbleTargetAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    BubbleTargetAccessible(MessageBubbleItem *bubble, int index)
        : m_bubble(bubble)
        , m_index(index) {}

    // Only the index is checked, not which target sits there, so after the targets change the
    // bubble must call resetChildren.
    bool isValid() const override { return m_bubble && m_index < m_bubble->targets().size(); }
    // A target has no QObject of its own; it exists only as a drawn area of the bubble.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_bubble ? m_bubble->window() : nullptr; }
    QAccessibleInterface *parent() const override {
        // The parent is the bubble's own interface.
        return m_bubble ? QAccessible::queryAccessibleInterface(m_bubble) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        const MessageBubbleItem::Target target = m_bubble->targets().at(m_index);
        if (t == QAccessible::Name)
            return m_bubble->targetName(target);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        // A target may cover several rects, and their bounding union is reported. For example,
        // (0,0,50,10) and (0,12,30,10) give (0,0,50,22).
        QRectF area;
        for (const QRectF &r : m_bubble->targetRects(m_bubble->targets().at(m_index)))
            area |= r;
        return toScreen(m_bubble, area);
    }
    QAccessible::Role role() const override {
        // Link targets report the Link role, and every other kind reports Button.
        if (isValid() && m_bubble->targets().at(m_index).kind == MessageBubbleItem::TargetKind::Link)
            return QAccessible::Link;
        return QAccessible::Button;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // Focusable follows the bubble's tab focus. The child counts as focused when the bubble's
        // focusedTarget equals its index.
        s.focusable = m_bubble->activeFocusOnTab();
        s.focused = m_bubble->focusedTarget() == m_index;
        s.invisible = !m_bubble->isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        // Only the action interface is offered.
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        // Validity is checked again, so an interface left over after a change presses nothing.
        if (name == pressAction() && isValid())
            m_bubble->activateTarget(m_bubble->targets().at(m_index));
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<MessageBubbleItem> m_bubble;
    int m_index;
};

// Any factory that accepts a Quick item answers for the most derived class first, and a delegate
// is a QML type derived from the bubble: the bubble is recognised by its type, not its name.
QAccessibleInterface *bubbleFactory(const QString &, QObject *object) {
    // qobject_cast matches by type, so delegates derived from the bubble in QML match too; the
    // class name is ignored.
    if (auto *bubble = qobject_cast<MessageBubbleItem *>(object))
        return new BubbleAccessible(bubble);
    return nullptr;
}
} // namespace

void BubbleAccessible::install() {
    // A function-local static is initialised once and thread-safely, so repeated install calls
    // register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(bubbleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

BubbleAccessible::BubbleAccessible(MessageBubbleItem *bubble)
    : QAccessibleObject(bubble) {
    // The bubble keeps a back pointer. The destructor clears it only if it still points here.
    bubble->m_accessible = this;
}

BubbleAccessible::~BubbleAccessible() {
    // Children are deleted before the back pointer is cleared.
    resetChildren();
    if (MessageBubbleItem *b = bubble(); b && b->m_accessible == this)
        b->m_accessible = nullptr;
}

MessageBubbleItem *BubbleAccessible::bubble() const {
    return static_cast<MessageBubbleItem *>(object());
}

void BubbleAccessible::resetChildren() {
    // The list is emptied before any deletion, so it never holds ids that are being deleted.
    const std::vector<QAccessible::Id> made = std::exchange(m_children, {});
    for (QAccessible::Id id : made)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *BubbleAccessible::parent() const {
    MessageBubbleItem *b = bubble();
    if (!b)
        return nullptr;
    // The nearest enclosing item that assistive technology sees (the timeline), else the window.
    for (QQuickItem *item = b->parentItem(); item; item = item->parentItem())
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item))
            return iface;
    return b->window() ? QAccessible::queryAccessibleInterface(b->window()) : nullptr;
}

int BubbleAccessible::childCount() const {
    MessageBubbleItem *b = bubble();
    return b ? int(b->targets().size()) : 0;
}

QAccessibleInterface *BubbleAccessible::child(int index) const {
    const int count = childCount();
    if (index < 0 || index >= count)
        return nullptr;
    // Resizing keeps the ids already made up to count, and new slots start at 0.
    if (m_children.size() != size_t(count))
        m_children.resize(size_t(count), 0);
    QAccessible::Id &id = m_children[size_t(index)];
    // The first request for an index registers a new interface; later requests reuse it through
    // the stored id.
    if (!id)
        id = QAccessible::registerAccessibleInterface(new BubbleTargetAccessible(bubble(), index));
    return QAccessible::accessibleInterface(id);
}

int BubbleAccessible::indexOfChild(const QAccessibleInterface *child) const {
    if (!child)
        return -1;
    // An interface that was not made here matches no stored id and gives -1.
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i] == id)
            return int(i);
    return -1;
}

QAccessibleInterface *BubbleAccessible::childAt(int x, int y) const {
    // Each child is asked for in turn, which creates any not made yet. The x and y are screen
    // coordinates, like those from rect.
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface *c = child(i); c && c->rect().contains(x, y))
            return c;
    return nullptr;
}

QString BubbleAccessible::text(QAccessible::Text t) const {
    MessageBubbleItem *b = bubble();
    if (!b || t != QAccessible::Name)
        return {};
    return b->shownText();
}

QAccessible::Role BubbleAccessible::role() const {
    return QAccessible::ListItem;
}

QAccessible::State BubbleAccessible::state() const {
    QAccessible::State s;
    MessageBubbleItem *b = bubble();
    if (!b) {
        s.invalid = true;
        return s;
    }
    s.focusable = b->activeFocusOnTab();
    s.focused = b->hasActiveFocus();
    s.invisible = !b->isVisible();
    // A bubble is always reported as selectable, and its selection mirrors the bubble's.
    s.selectable = true;
    s.selected = b->selected();
    return s;
}

QRect BubbleAccessible::rect() const {
    MessageBubbleItem *b = bubble();
    return b ? toScreen(b, b->boundingRect()) : QRect();
}

QWindow *BubbleAccessible::window() const {
    MessageBubbleItem *b = bubble();
    return b ? b->window() : nullptr;
}
