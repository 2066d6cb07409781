#pragma once
#include "MessageBubbleLayout.h"
#include "models/VozuMessage.h"

#include <QAccessible>
#include <QColor>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <memory>

class MessageBubbleItem;
class QavChatColors;

// What every bubble of one timeline shares: the look (width, colours, text scale), the message
// selection, the layouts made last, and the signals a bubble raises. One object per timeline, so a bubble
// needs a single binding instead of one per setting.
class BubbleContext : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY styleChanged)
    Q_PROPERTY(qreal maxBubbleWidth READ maxBubbleWidth WRITE setMaxBubbleWidth NOTIFY styleChanged)
    Q_PROPERTY(bool chatDark READ chatDark WRITE setChatDark NOTIFY styleChanged)
    Q_PROPERTY(QColor primary READ primary WRITE setPrimary NOTIFY styleChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY styleChanged)
    Q_PROPERTY(bool selecting READ selecting WRITE setSelecting NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList selectedIds READ selectedIds WRITE setSelectedIds NOTIFY selectionChanged)
    // The view of an image attachment, built inside a bubble only for messages that carry one.
    Q_PROPERTY(QQmlComponent *imageView READ imageView WRITE setImageView NOTIFY styleChanged)
public:
    explicit BubbleContext(QObject *parent = nullptr);
    ~BubbleContext() override;

    qreal width() const { return m_width; }
    void setWidth(qreal w);
    qreal maxBubbleWidth() const { return m_maxBubbleWidth; }
    void setMaxBubbleWidth(qreal w);
    bool chatDark() const { return m_chatDark; }
    void setChatDark(bool dark);
    QColor primary() const { return m_primary; }
    void setPrimary(const QColor &c);
    double textScale() const { return m_textScale; }
    void setTextScale(double s);
    bool selecting() const { return m_selecting; }
    void setSelecting(bool s);
    QVariantList selectedIds() const { return m_selectedIds; }
    void setSelectedIds(const QVariantList &ids);
    bool isSelected(qint64 id) const { return m_selecting && m_selected.contains(id); }
    const BubbleFonts &fonts();
    BubbleLayoutCache &layouts() { return m_layouts; }
    QQmlComponent *imageView() const { return m_imageView; }
    void setImageView(QQmlComponent *c);

    void accessibilityActiveChanged(bool active) override;

Q_SIGNALS:
    void styleChanged();
    // A screen reader started listening: bubbles already built name themselves now.
    void assistiveTechStarted();
    void selectionChanged();
    void tapped(const QVariant &id);
    void longPressed(const QVariant &id);
    void linkActivated(const QString &link);
    void imageRequested(const QString &url);
    void fileRequested(const QString &url);
    void resendRequested(const QVariant &id);
    // The text menu (copy, select all) at `position`, in the bubble's coordinates.
    void contextMenuRequested(MessageBubbleItem *bubble, const QPointF &position);

private:
    qreal m_width = 0;
    qreal m_maxBubbleWidth = 620;
    bool m_chatDark = false;
    QColor m_primary;
    double m_textScale = 1.0;
    bool m_selecting = false;
    QVariantList m_selectedIds;
    QSet<qint64> m_selected;
    QPointer<QQmlComponent> m_imageView;
    BubbleFonts m_fonts;
    BubbleLayoutCache m_layouts;
};

// One message of the timeline drawn in a single item: an activity line as a centred pill, any
// other message as a bubble on its side with its text (markup and links, selectable with the
// mouse), its attachments (file chips and audio rows drawn here, images as child views), its
// time and, for the agent's own messages, the delivery mark and "Reenviar" on a failed send.
// Drawing it all here keeps opening a conversation cheap: a bubble is one object, not twenty.
// The row spans the timeline's width (taps and the selection tint); the painted canvas covers
// only the bubble and its shadow.
//
// What can be pressed (pictures, file chips, links, "Reenviar") are the bubble's targets: Tab
// walks them, Enter or Space presses the one with the focus ring, and assistive technology sees
// them as the bubble's children.
class BubbleCanvas;
class BubbleAccessible;

class MessageBubbleItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(BubbleContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(qint64 messageId READ messageId NOTIFY messageChanged)
    Q_PROPERTY(QString text READ text NOTIFY messageChanged)
    Q_PROPERTY(bool selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY textSelectionChanged)
    Q_PROPERTY(bool resendShown READ resendShown NOTIFY messageChanged)
    Q_PROPERTY(int focusedTarget READ focusedTarget NOTIFY focusedTargetChanged)
public:
    enum class TargetKind { Image, File, Link, Resend };
    struct Target {
        TargetKind kind;
        int index; // into the attachment slots or the links; 0 for "Reenviar"
    };

    explicit MessageBubbleItem(QQuickItem *parent = nullptr);
    ~MessageBubbleItem() override;

    QVariant message() const { return QVariant::fromValue(m_message); }
    void setMessage(const QVariant &message);
    BubbleContext *context() const { return m_context; }
    void setContext(BubbleContext *context);
    qint64 messageId() const { return m_message.id; }
    QString text() const { return m_message.content; }
    // The text as shown (markers gone); selections index into it.
    const QString &shownText() const { return m_text->plain; }
    bool selected() const { return m_selected; }
    QString selectedText() const;
    bool resendShown() const;

    Q_INVOKABLE void copySelection() const;
    Q_INVOKABLE void selectAll();
    // The text menu has closed: the focus comes back here unless something else took it.
    Q_INVOKABLE void textMenuClosed();

    // Where things are, in item coordinates; tests click through them.
    Q_INVOKABLE QRectF bodyRect() const { return m_layout ? m_layout->bodyRect() : QRectF(); }
    Q_INVOKABLE QRectF textRect() const { return m_layout ? m_layout->textRect() : QRectF(); }
    Q_INVOKABLE QRectF resendRect() const { return m_layout ? m_layout->resendRect() : QRectF(); }
    // The cursor position `position` of the shown text: its x, halfway down its line.
    Q_INVOKABLE QPointF cursorPoint(int position) const;

    // The targets top to bottom, in the order Tab visits them.
    QList<Target> targets() const;
    QString targetName(const Target &target) const;
    // The rectangles a target covers (a link may wrap over lines), item coordinates.
    QList<QRectF> targetRects(const Target &target) const;
    void activateTarget(const Target &target);
    int focusedTarget() const { return hasActiveFocus() ? m_focusTarget : -1; }

    // Where everything is, from the last layout; null before the bubble has a context.
    const MessageBubbleLayout *layout() const { return m_layout.get(); }

    // Gives the bubble its accessible role and name (the shown text). Done only while assistive
    // technology listens: the attached object costs as much as a tenth of the bubble.
    void exposeToAssistiveTech();

    // Draws the bubble (or pill) in item coordinates; the canvas under it calls this.
    void paintBody(QPainter *painter);

Q_SIGNALS:
    void messageChanged();
    void contextChanged();
    void selectedChanged();
    void textSelectionChanged();
    void focusedTargetChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private Q_SLOTS:
    // From the image views, which are QML: connected by signature.
    void imageBroken();

private:
    friend class BubbleAccessible;

    using SlotKind = MessageBubbleLayout::SlotKind;

    bool activity() const { return m_text->activity; }
    bool outgoing() const { return m_message.messageType == VozuMessage::Outgoing; }
    bool ownMark() const { return outgoing() && !m_message.isPrivate; }
    bool hasShadow() const { return !activity() && !outgoing(); }
    const QavChatColors *chatColors() const;
    QColor fillColor() const;
    QColor textColor() const;
    QColor timeColor() const;
    QString markIcon() const;
    QColor markColor() const;

    void relayout();
    void placeCanvas();
    void updateTabStop();
    void rebuildAttachments();
    void recolorImages();
    void refreshSelected();
    void setTextSelection(int from, int to);
    void updateCursor(const QPointF &pos);
    void requestTextMenu(const QPointF &pos);

    // Keyboard focus over the targets.
    void setFocusTarget(int index, bool fromKeyboard);
    bool moveFocus(bool forward);
    // The other bubbles of the timeline that take the focus, in order down the view.
    QList<MessageBubbleItem *> focusableSiblings() const;
    void handFocusTo(MessageBubbleItem *bubble, bool forward);
    void leaveTimeline(bool forward);
    void scrollIntoView(const QRectF &rect);
    void targetsChanged();
    void paintFocusRing(QPainter *p) const;
    void paintShadow(QPainter *p) const;

    VozuMessage m_message;
    QPointer<BubbleContext> m_context;
    std::shared_ptr<const BubbleText> m_text;
    std::shared_ptr<const MessageBubbleLayout> m_layout;
    // Only the bubble itself is painted into a texture, not the whole row.
    BubbleCanvas *m_canvas = nullptr;
    // The attachments top to bottom; an image that fails to load becomes an inert chip.
    struct Slot {
        MessageBubbleLayout::SlotKind kind;
        QString url;
        QString name;               // the file's name
        QQuickItem *view = nullptr; // images only
    };
    QList<Slot> m_slots;
    QPointer<QQmlComponent> m_builtWith; // the image view component m_slots were built with
    int m_hoveredSlot = -1;
    void paintSlot(QPainter *p, int index, bool hovered) const;
    // The layout's hit tests; nothing before there is one.
    int cursorAt(const QPointF &pos, bool onCharacter) const;
    int slotAt(const QPointF &pos) const;
    int linkAt(const QPointF &pos) const;

    bool m_selected = false;
    int m_selAnchor = -1;
    int m_selStart = 0;
    int m_selEnd = 0;
    // After a double click, a drag extends the selection by whole words from this one.
    int m_wordStart = -1;
    int m_wordEnd = -1;

    // Press tracking: a tap, a long press (hold) or a drag that selects text, never two of them.
    QTimer m_holdTimer;
    QPointF m_pressPos;
    bool m_pressed = false;
    bool m_held = false;
    bool m_dragging = false;
    bool m_resendHovered = false;
    bool m_menuPress = false; // a right press on the text: the menu opens on its release

    int m_focusTarget = -1;
    bool m_focusRing = false;    // the focus came from the keyboard
    bool m_handedFocus = false;  // another bubble passed the focus on: no redirection
    bool m_textMenuOpen = false; // the selection survives the focus going to the menu
    BubbleAccessible *m_accessible = nullptr;
};
