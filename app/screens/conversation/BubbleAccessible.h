#pragma once
#include <QAccessible>
#include <QAccessibleObject>
#include <vector>

class MessageBubbleItem;

// A timeline bubble for assistive technology: a list item named by its shown text, with one
// child per thing that can be pressed in it (pictures, file chips and "Reenviar" as buttons,
// links as links), each with the press action. The bubble is drawn in one item, so these children
// have no item of their own; they are made only when a screen reader asks for them.
class BubbleAccessible : public QAccessibleObject {
public:
    explicit BubbleAccessible(MessageBubbleItem *bubble);

    // Makes bubbles answer with this interface; once per process.
    static void install();

    // The bubble's targets changed: the children made so far no longer match.
    void resetChildren();

    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QRect rect() const override;
    QWindow *window() const override;

protected:
    ~BubbleAccessible() override;

private:
    MessageBubbleItem *bubble() const;
    mutable std::vector<QAccessible::Id> m_children; // 0 until asked for
};
