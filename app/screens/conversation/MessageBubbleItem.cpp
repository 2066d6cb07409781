/*
 * Draws one timeline message and handles the pointer and keyboard on it. BubbleContext is shared
 * by every bubble of the view: it holds width, colours, text scale, the image component, the
 * chosen ids and the signals a bubble emits. Each MessageBubbleItem takes a message in setMessage
 * and builds one slot per attachment, with a QML image view for each loadable picture. It asks the
 * context's layout cache for a layout and paints body, shadow, attachments, text, time, mark and
 * resend link on a child BubbleCanvas. The selection tint is a separate scene-graph rectangle on
 * the bubble itself. Text selection, the text menu, taps, and Tab movement through a bubble's
 * targets and then on to its siblings all change state that paintBody and paintFocusRing read.
 */
#include "MessageBubbleItem.h"
#include "BubbleAccessible.h"
#include "core/QavTheme.h"

#include <QAccessible>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QStyleHints>
#include <QSvgRenderer>
#include <cmath>

// ---- BubbleContext ----

namespace {
// Writes only on a real change and reports whether one happened, so setters emit their signal once
// per change. Floating-point values are compared exactly.
template <typename T> bool assign(T &field, const T &value) {
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

BubbleContext::BubbleContext(QObject *parent)
    : QObject(parent)
    , m_primary(QavTheme::instance()->primary()) {
    // accessibilityActiveChanged is called when assistive technology switches on. Bubbles then
    // write their accessible role and name, which setMessage skips while it is inactive.
    QAccessible::installActivationObserver(this);
    BubbleAccessible::install();
}

BubbleContext::~BubbleContext() {
    // Pairs with the install in the constructor, so no activation callback reaches a destroyed
    // context.
    QAccessible::removeActivationObserver(this);
}

void BubbleContext::accessibilityActiveChanged(bool active) {
    // Only the start is signalled. Bubbles keep their accessible properties after it stops.
    if (active)
        Q_EMIT assistiveTechStarted();
}

void BubbleContext::setWidth(qreal w) {
    if (assign(m_width, w))
        Q_EMIT styleChanged();
}
void BubbleContext::setMaxBubbleWidth(qreal w) {
    if (assign(m_maxBubbleWidth, w))
        Q_EMIT styleChanged();
}
void BubbleContext::setChatDark(bool dark) {
    if (assign(m_chatDark, dark))
        Q_EMIT styleChanged();
}
void BubbleContext::setPrimary(const QColor &c) {
    if (assign(m_primary, c))
        Q_EMIT styleChanged();
}
void BubbleContext::setTextScale(double s) {
    if (assign(m_textScale, s))
        Q_EMIT styleChanged();
}
void BubbleContext::setSelecting(bool s) {
    if (assign(m_selecting, s))
        Q_EMIT selectionChanged();
}
void BubbleContext::setSelectedIds(const QVariantList &ids) {
    if (ids == m_selectedIds)
        return;
    m_selectedIds = ids;
    // m_selected is rebuilt from the whole list as 64-bit ids, so isSelected is a lookup rather
    // than a scan of QVariants. An equal list emits nothing.
    m_selected.clear();
    for (const QVariant &id : ids)
        m_selected.insert(id.toLongLong());
    Q_EMIT selectionChanged();
}
void BubbleContext::setImageView(QQmlComponent *c) {
    if (m_imageView == c)
        return;
    m_imageView = c;
    // Sent as a style change: bubbles compare the new component with the one their views were
    // built with (m_builtWith) and rebuild their picture views only then.
    Q_EMIT styleChanged();
}

const BubbleFonts &BubbleContext::fonts() {
    // Fonts are rebuilt only when the scale has moved since the last call. For example, going from
    // 1.0 to 1.2 rebuilds once, and later calls at 1.2 reuse the set.
    if (m_fonts.scale != m_textScale)
        m_fonts = BubbleFonts::at(m_textScale);
    return m_fonts;
}

// ---- MessageBubbleItem ----

namespace {
constexpr qreal kRadius = 16;
constexpr qreal kOwnCorner = 4;
constexpr qreal kMarkSize = 15;
// The shadow of the other side's bubbles: black at 4 %, blurred by 4, one pixel down. The canvas
// grows by this much around the bubble to hold it.
constexpr qreal kShadowAlpha = 0.04;
constexpr qreal kShadowSigma = 2; // a blur of 4 spans two standard deviations
constexpr qreal kShadowMargin = 4;
constexpr qreal kShadowOffset = 1;

// Delivery marks are tinted SVGs; a timeline shows the same few over and over.
QImage markImage(const QString &name, const QColor &color, int px) {
    // Static and never cleared: one image per distinct name, colour (with alpha) and pixel size,
    // shared by every bubble. The key reads "name|#AARRGGBB|px".
    static QHash<QString, QImage> cache;
    const QString key =
        name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(px);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The painter lives in its own block so it has finished with the image before the image is
        // stored and returned.
        QPainter p(&img);
        QSvgRenderer svg(QStringLiteral(":/qt/qml/QavVozu/assets/icons/") + name);
        svg.render(&p);
        // SourceIn keeps the SVG's coverage and replaces its colours with `color`, so any icon
        // file comes out in a single tint, with the colour's alpha applied on top.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), color);
    }
    cache.insert(key, img);
    return img;
}

// The outline of a bubble: corners of kRadius, the lower one on the message's side kOwnCorner.
QPainterPath bubblePath(const QRectF &r, bool ownLeft) {
    const qreal big = kRadius;
    const qreal bl = ownLeft ? kOwnCorner : big;
    const qreal br = ownLeft ? big : kOwnCorner;
    QPainterPath path;
    path.moveTo(r.left() + big, r.top());
    // Each arcTo draws a straight line to the arc's start, then sweeps 90 degrees clockwise on
    // screen. The path runs top edge, top-right, right edge, bottom-right, bottom edge,
    // bottom-left, left edge, top-left. For r = (0,0,100,50) with ownLeft, the bottom-left arc's
    // box is (0,42,8,8) and the other three are 32 square.
    path.arcTo(QRectF(r.right() - 2 * big, r.top(), 2 * big, 2 * big), 90, -90);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.arcTo(QRectF(r.left(), r.top(), 2 * big, 2 * big), 180, -90);
    path.closeSubpath();
    return path;
}

// The blurred shadow of a bubble of kShadowSide square with kShadowMargin around it, made once
// per pixel ratio and drawn as a nine-patch: corners as they are, the edges stretched from their
// middle, where the profile no longer changes along the edge.
constexpr qreal kShadowSide = 4 * kRadius;

QImage shadowPatch(qreal dpr) {
    static QHash<qreal, QImage> cache;
    auto it = cache.constFind(dpr);
    if (it != cache.constEnd())
        return *it;
    // The canvas holds the 64-unit square plus the margin on both sides, in device pixels. At dpr
    // 2 that is ceil(72 × 2) = 144 pixels a side.
    const int size = int(std::ceil((kShadowSide + 2 * kShadowMargin) * dpr));
    QImage shape(size, size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The shape has the small corner at its lower left. Only the corners and the middle row
        // and column of it are used when drawing.
        p.drawPath(bubblePath(QRectF(kShadowMargin, kShadowMargin, kShadowSide, kShadowSide), true));
    }
    // A separable Gaussian over the coverage, then black at kShadowAlpha of it.
    const qreal sigma = kShadowSigma * dpr;
    // Three standard deviations hold nearly all of the curve's weight. At dpr 2, sigma is 4 and
    // radius is 12, so the kernel has 25 taps.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float &k : kernel)
        k /= sum;
    std::vector<float> in(size_t(size * size)), mid(in.size()), out(in.size());
    // The shape is opaque black, so each pixel's alpha is its coverage from 0 to 1.
    for (int y = 0; y < size; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        for (int x = 0; x < size; ++x)
            in[size_t(y * size + x)] = float(qAlpha(line[x])) / 255.f;
    }
    // Samples that fall outside the canvas count as zero, so coverage fades towards the edges
    // instead of wrapping or clamping.
    const auto blur = [&](const std::vector<float> &from, std::vector<float> &to, int dx, int dy) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float v = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int sx = x + k * dx;
                    const int sy = y + k * dy;
                    if (sx >= 0 && sx < size && sy >= 0 && sy < size)
                        v += kernel[size_t(k + radius)] * from[size_t(sy * size + sx)];
                }
                to[size_t(y * size + x)] = v;
            }
    };
    // Horizontal then vertical: a Gaussian splits into two one-dimensional passes. That costs 2 ×
    // (2r+1) taps a pixel instead of (2r+1)². At dpr 2 it is 50 instead of 625.
    blur(in, mid, 1, 0);
    blur(mid, out, 0, 1);
    QImage patch(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y) {
        auto *line = reinterpret_cast<QRgb *>(patch.scanLine(y));
        for (int x = 0; x < size; ++x)
            line[x] = qRgba(0, 0, 0, int(std::lround(255 * kShadowAlpha * out[size_t(y * size + x)])));
    }
    cache.insert(dpr, patch);
    return patch;
}

// What a bubble shows before it has a message.
const std::shared_ptr<const BubbleText> &emptyText() {
    // One instance shared by all bubbles. setMessage compares m_text with it by pointer to tell
    // that no text has been built yet.
    static const std::shared_ptr<const BubbleText> empty = BubbleText::make({}, false);
    return empty;
}
} // namespace

// A child painted item sized to the bubble's body, plus its shadow where there is one (see
// placeCanvas). Repainting it leaves the bubble's own selection node alone.
class BubbleCanvas : public QQuickPaintedItem {
public:
    explicit BubbleCanvas(MessageBubbleItem *owner)
        : QQuickPaintedItem(owner)
        , m_owner(owner) {
        setAntialiasing(true);
    }
    void paint(QPainter *p) override {
        // The canvas sits at an offset inside the bubble. Shifting back by that offset lets
        // paintBody draw in the bubble's own coordinates.
        p->translate(-x(), -y());
        m_owner->paintBody(p);
    }

private:
    MessageBubbleItem *m_owner;
};

MessageBubbleItem::MessageBubbleItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_text(emptyText())
    , m_canvas(new BubbleCanvas(this)) {
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptHoverEvents(true);
    m_holdTimer.setSingleShot(true);
    // The platform's press-and-hold delay, so a long press here takes as long as elsewhere.
    m_holdTimer.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        // A hold counts only while still pressed and not dragging. m_held makes the following
        // release do nothing, and the text selection is cleared before longPressed goes out with
        // the message id.
        if (!m_pressed || m_dragging)
            return;
        m_held = true;
        setTextSelection(0, 0);
        if (m_context)
            Q_EMIT m_context->longPressed(QVariant(m_message.id));
    });
}

MessageBubbleItem::~MessageBubbleItem() {
    if (m_accessible)
        m_accessible->resetChildren();
}

void MessageBubbleItem::setMessage(const QVariant &message) {
    const VozuMessage next = message.value<VozuMessage>();
    // Attachments count as the same when each pair has the same url and fileType in the same
    // order.
    const bool sameAttachments =
        next.attachments.size() == m_message.attachments.size() &&
        std::equal(next.attachments.cbegin(), next.attachments.cend(), m_message.attachments.cbegin(),
                   [](const auto &a, const auto &b) { return a.url == b.url && a.fileType == b.fileType; });
    const bool nextActivity = next.messageType == VozuMessage::Activity;
    // The text is reusable only if one was built, the content is equal and the activity mode is
    // unchanged.
    const bool sameText =
        m_text != emptyText() && next.content == m_text->source && nextActivity == activity();
    // Resend, links and attachment targets depend on these fields. For example, a placeholder
    // replaced by the server's message changes its id from negative to positive, so its targets
    // are reset.
    const bool sameTargets = sameText && sameAttachments && next.status == m_message.status &&
                             next.id == m_message.id && next.messageType == m_message.messageType;
    m_message = next;
    // Rebuilding the text resets the selection, anchor and word range, because their offsets refer
    // to the old text.
    if (!sameText) {
        m_text = BubbleText::make(m_message.content, nextActivity);
        m_selStart = m_selEnd = 0;
        m_selAnchor = -1;
        m_wordStart = m_wordEnd = -1;
    }
    if (QAccessible::isActive())
        exposeToAssistiveTech();
    // New attachments mean new slots and views. Otherwise only the colours are refreshed, since a
    // reused bubble may change side.
    if (!sameAttachments)
        rebuildAttachments();
    else
        recolorImages(); // a reused bubble may now be on the other side
    refreshSelected();
    relayout();
    if (!sameTargets)
        targetsChanged();
    Q_EMIT messageChanged();
}

void MessageBubbleItem::exposeToAssistiveTech() {
    QQmlContext *context = qmlContext(this);
    if (!context)
        return;
    QQmlProperty(this, QStringLiteral("Accessible.role"), context).write(int(QAccessible::ListItem));
    QQmlProperty(this, QStringLiteral("Accessible.name"), context).write(shownText());
}

void MessageBubbleItem::targetsChanged() {
    // The focused index may now name a different target, so it is dropped and listeners are told
    // it is gone.
    if (m_focusTarget >= 0) {
        m_focusTarget = -1;
        Q_EMIT focusedTargetChanged();
    }
    if (m_accessible)
        m_accessible->resetChildren();
    // ObjectReorder makes assistive technology read the children again, and NameChanged makes it
    // read the name written in exposeToAssistiveTech.
    if (QAccessible::isActive()) {
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
    }
}

void MessageBubbleItem::setContext(BubbleContext *context) {
    if (m_context == context)
        return;
    // Removes every connection from the old context to this bubble, so its style and selection
    // signals no longer reach it.
    if (m_context)
        disconnect(m_context, nullptr, this, nullptr);
    m_context = context;
    if (context) {
        // Resizing the window changes the style on every step: the picture views are kept and
        // only recoloured, never built again.
        connect(context, &BubbleContext::styleChanged, this, [this] {
            if (m_context && m_context->imageView() != m_builtWith) {
                rebuildAttachments();
                targetsChanged();
            }
            recolorImages();
            relayout();
        });
        connect(context, &BubbleContext::assistiveTechStarted, this,
                &MessageBubbleItem::exposeToAssistiveTech);
        connect(context, &BubbleContext::selectionChanged, this, [this] {
            // Entering choose mode clears the text selection, and updateTabStop removes the bubble
            // from the Tab order while messages are being chosen.
            if (m_context && m_context->selecting())
                setTextSelection(0, 0);
            refreshSelected();
            updateTabStop();
        });
    }
    // Slots, selection, layout and targets all come from the context. Without one,
    // rebuildAttachments leaves no slots and relayout returns early.
    rebuildAttachments();
    refreshSelected();
    relayout();
    targetsChanged();
    Q_EMIT contextChanged();
}

void MessageBubbleItem::refreshSelected() {
    // Looked up by message id, so a bubble reused for another message picks up that message's
    // chosen state.
    const bool sel = m_context && m_context->isSelected(m_message.id);
    if (sel == m_selected)
        return;
    m_selected = sel;
    update(); // the tint is this item's own node
    Q_EMIT selectedChanged();
}

bool MessageBubbleItem::resendShown() const {
    // Resend is offered only on the bubble where ownMark() holds, for a negative (local
    // placeholder) id whose status is "failed".
    return ownMark() && m_message.id < 0 && m_message.status == QLatin1String("failed");
}

const QavChatColors *MessageBubbleItem::chatColors() const {
    return QavTheme::instance()->chat(m_context && m_context->chatDark());
}

QColor MessageBubbleItem::fillColor() const {
    const QavTheme *theme = QavTheme::instance();
    // The context's primary colour tints the fill, or the theme's own primary colour while there
    // is no context.
    return theme->bubbleFill(m_context && m_context->chatDark(), outgoing(), m_message.isPrivate,
                             m_context ? m_context->primary() : theme->primary());
}

QColor MessageBubbleItem::textColor() const {
    if (ownMark())
        return Qt::white;
    return chatColors()->ink;
}

QColor MessageBubbleItem::timeColor() const {
    return ownMark() ? QColor::fromRgbF(1, 1, 1, 0.7f) : QavTheme::instance()->grey;
}

QString MessageBubbleItem::markIcon() const {
    const QString &s = m_message.status;
    // Maps status to icon: "failed" to the error sign; "read" and "delivered" to the double tick;
    // "progress" and "sending" to the clock. Every other value, empty included, maps to the single
    // check.
    if (s == QLatin1String("failed"))
        return QStringLiteral("error_outline.svg");
    if (s == QLatin1String("read") || s == QLatin1String("delivered"))
        return QStringLiteral("done_all.svg");
    if (s == QLatin1String("progress") || s == QLatin1String("sending"))
        return QStringLiteral("schedule.svg");
    return QStringLiteral("check.svg");
}

QColor MessageBubbleItem::markColor() const {
    // Only "failed" and "read" have their own colour. Every other status is drawn white at 70 %.
    if (m_message.status == QLatin1String("failed"))
        return QavTheme::instance()->markFailed;
    if (m_message.status == QLatin1String("read"))
        return QavTheme::instance()->markRead;
    return QColor::fromRgbF(1, 1, 1, 0.7f);
}

void MessageBubbleItem::rebuildAttachments() {
    // Old views leave the scene at once and are deleted by the event loop, since one may still be
    // handling an event.
    for (const Slot &slot : std::as_const(m_slots)) {
        if (slot.view) {
            slot.view->setParentItem(nullptr);
            slot.view->deleteLater();
        }
    }
    m_slots.clear();
    // The hover index refers to the old slot list, so it is cleared.
    m_hoveredSlot = -1;
    m_builtWith = m_context ? m_context->imageView() : nullptr;
    // Activity messages and bubbles with no context get no slots at all.
    if (!m_context || activity())
        return;
    for (const Attachment &a : std::as_const(m_message.attachments)) {
        Slot slot;
        slot.url = a.url;
        slot.name = a.fileName();
        // A picture without an address (none sent, or one that may not be fetched) is a broken one.
        slot.kind = a.isImage() ? (a.url.isEmpty() ? SlotKind::BrokenImage : SlotKind::Image)
                    : a.isAudio() && !a.url.isEmpty() ? SlotKind::Audio
                                                      : SlotKind::File;
        // Without an image component an Image slot stays without a view. relayout then gives it
        // 200×150, and targets() leaves it out.
        if (slot.kind == SlotKind::Image && m_context->imageView()) {
            QObject *object = m_context->imageView()->createWithInitialProperties(
                {{QStringLiteral("url"), a.url},
                 {QStringLiteral("textColor"), textColor()},
                 {QStringLiteral("frameColor"), fillColor()}},
                qmlContext(this));
            slot.view = qobject_cast<QQuickItem *>(object);
            // Anything the component makes that is not an item is deleted, and the slot falls back
            // to the broken-picture chip.
            if (!slot.view) {
                delete object;
                slot.kind = SlotKind::BrokenImage;
            } else {
                // QObject parent and visual parent both: the bubble owns the view and deletes it
                // with itself, and the view is drawn inside the bubble.
                slot.view->setParent(this);
                slot.view->setParentItem(this);
                // The view sizes itself from the picture; taps and presses reach the bubble.
                connect(slot.view, &QQuickItem::heightChanged, this, &MessageBubbleItem::relayout);
                // "broken" is connected by name because it is declared by the QML component, not
                // by a C++ class.
                connect(slot.view, SIGNAL(broken()), this, SLOT(imageBroken()));
            }
        }
        m_slots.append(slot);
    }
}

void MessageBubbleItem::recolorImages() {
    for (const Slot &slot : std::as_const(m_slots)) {
        if (slot.view) {
            slot.view->setProperty("textColor", textColor());
            slot.view->setProperty("frameColor", fillColor());
        }
    }
}

void MessageBubbleItem::imageBroken() {
    for (Slot &slot : m_slots) {
        // Only the view that sent "broken" is replaced, by the inert chip. The relayout follows
        // because the chip's size differs from the picture's, and the targets change because a
        // broken picture is no longer one.
        if (slot.view == sender()) {
            slot.view->setParentItem(nullptr);
            slot.view->deleteLater();
            slot.view = nullptr;
            slot.kind = SlotKind::BrokenImage;
        }
    }
    relayout();
    targetsChanged();
}

void MessageBubbleItem::paintSlot(QPainter *p, int index, bool hovered) const {
    // Indexes the layout's attachments, which relayout built from m_slots in the same order.
    const SlotKind kind = m_layout->input().attachments.at(index).kind;
    const QRectF rect = m_layout->slotRect(index);
    const QColor tint = textColor();
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    if (kind == SlotKind::Audio) {
        // The row of an audio message; playing it is not offered here yet.
        QColor icon = tint;
        icon.setAlphaF(0.45f);
        const QRectF iconRect(rect.left(), rect.top(), 30, 30);
        // Rasterised at ceil(30 × dpr) device pixels, so the icon stays sharp. At dpr 1.5 that is
        // 45.
        p->drawImage(iconRect, markImage(QStringLiteral("play_arrow.svg"), icon, int(std::ceil(30 * dpr))));
        QColor bar = tint;
        bar.setAlphaF(0.3f);
        p->setPen(Qt::NoPen);
        p->setBrush(bar);
        // The bar starts 8 px after the 30 px icon and stops 4 + 8 px short of the slot's right
        // edge. A slot 220 wide gives a bar 220 − 30 − 8 − 12 = 170 px long.
        p->drawRoundedRect(
            QRectF(iconRect.right() + 8, rect.center().y() - 1.5, rect.width() - 30 - 8 - 4 - 8, 3), 1.5,
            1.5);
        return;
    }
    if (kind == SlotKind::Image) {
        // Under the view: shows while the picture loads.
        QColor tint = textColor();
        tint.setAlphaF(0.08f);
        p->fillRect(rect, tint);
        return;
    }
    // A chip in the text colour over that colour at 12 % (20 % under the pointer): a file's
    // paperclip (drawn in the text colour, so it reads on the agent's own bubbles too), name and
    // download arrow; an inert "Imagem" chip stands in for a picture that cannot be loaded.
    const bool file = kind == SlotKind::File;
    QColor back = tint;
    back.setAlphaF(file && hovered ? 0.2f : 0.12f);
    p->setPen(Qt::NoPen);
    p->setBrush(back);
    p->drawRoundedRect(rect, 8, 8);
    // m_context is not checked here: paintSlot is reached only from paintBody, which returns first
    // when there is no context.
    p->setFont(m_context->fonts().chip);
    p->setPen(tint);
    QRectF inner = rect.adjusted(10, 7, -10, -7);
    if (file) {
        const int px = int(std::ceil(16 * dpr));
        p->drawImage(QRectF(inner.left(), inner.center().y() - 8, 16, 16),
                     markImage(QStringLiteral("attach_file.svg"), tint, px));
        p->drawImage(QRectF(inner.right() - 16, inner.center().y() - 8, 16, 16),
                     markImage(QStringLiteral("download.svg"), tint, px));
        // The name's area loses the 16 px icon and a 6 px gap on each side.
        inner.adjust(16 + 6, 0, -(16 + 6), 0);
    }
    p->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_layout->chipText(index));
}

void MessageBubbleItem::relayout() {
    if (!m_context)
        return;
    // The bubble spans the whole row; the layout places the body inside it, within maxBubble.
    const qreal rowWidth = m_context->width();
    const qreal maxBubble = m_context->maxBubbleWidth();
    const BubbleFonts &fonts = m_context->fonts();
    setWidth(rowWidth);
    MessageBubbleLayout::Input input;
    input.text = m_text;
    input.outgoing = outgoing();
    input.isPrivate = m_message.isPrivate;
    input.resend = resendShown();
    input.createdAt = m_message.createdAt;
    for (const Slot &slot : std::as_const(m_slots)) {
        QSizeF size;
        if (slot.kind == SlotKind::Image)
            size = slot.view ? QSizeF(slot.view->width(), slot.view->height()) : QSizeF(200, 150);
        input.attachments.append({slot.kind, size, slot.kind == SlotKind::File ? slot.name : QString()});
    }
    // A new layout is asked from the context's cache only when the current one no longer matches
    // the input, the widths or the font scale.
    if (!m_layout || !m_layout->matches(input, rowWidth, maxBubble, fonts.scale))
        m_layout = m_context->layouts().layout(m_message.id, input, rowWidth, maxBubble, fonts);
    for (int i = 0; i < m_slots.size(); ++i)
        if (m_slots.at(i).view)
            m_slots.at(i).view->setPosition(m_layout->slotRect(i).topLeft());
    setHeight(m_layout->height());
    setImplicitHeight(m_layout->height());
    updateTabStop();
    placeCanvas();
}

void MessageBubbleItem::updateTabStop() {
    // Tab stops only where there is something to press, and not while messages are chosen.
    const bool pressable = !activity() && m_layout &&
                           (!m_text->links.isEmpty() || !m_layout->resendRect().isEmpty() ||
                            std::any_of(m_slots.cbegin(), m_slots.cend(), [](const Slot &s) {
                                // A picture counts only while it has a view. A broken picture or
                                // an audio row is never pressable.
                                return s.kind == SlotKind::File || (s.kind == SlotKind::Image && s.view);
                            }));
    const bool stop = pressable && m_context && !m_context->selecting();
    // The item with the focus cannot leave the Tab order: it does once the focus moves on.
    if (!stop && window() && window()->activeFocusItem() == this)
        return;
    setActiveFocusOnTab(stop);
}

void MessageBubbleItem::placeCanvas() {
    // The other side's bubbles carry their shadow inside the canvas.
    const QRectF body = m_layout->bodyRect();
    // Grown by the margin all round and moved one pixel down for the offset. A body at (10,0)
    // sized 200×60 gives (6,−3) sized 208×68.
    const QRectF r = hasShadow() ? body.adjusted(-kShadowMargin, kShadowOffset - kShadowMargin, kShadowMargin,
                                                 kShadowOffset + kShadowMargin)
                                 : body;
    // Rounded outward to whole pixels, so the canvas never cuts into the shape.
    const QRect aligned = r.toAlignedRect();
    m_canvas->setPosition(aligned.topLeft());
    m_canvas->setSize(aligned.size());
    m_canvas->update();
}

QSGNode *MessageBubbleItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    // Deleting the old node and returning null removes the tint from the scene while the bubble is
    // not chosen.
    if (!m_selected || !m_context || !window()) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGRectangleNode *>(old);
    if (!node)
        node = window()->createRectangleNode();
    QColor tint = m_context->primary();
    tint.setAlphaF(0.16f);
    node->setColor(tint);
    // Covers the whole row, not just the body, at the primary colour with 16 % alpha. The node is
    // reused across updates.
    node->setRect(boundingRect());
    return node;
}

void MessageBubbleItem::paintShadow(QPainter *p) const {
    // The window's ratio, or the painting device's when the bubble has no window, so the patch
    // matches the pixels it lands on.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : p->device()->devicePixelRatio();
    const QImage patch = shadowPatch(dpr);
    const QRectF s = m_layout->bodyRect().translated(0, kShadowOffset);
    const qreal m = kShadowMargin;
    // The corner is limited to half the body's smaller side, so on a short bubble the corners do
    // not overlap.
    const qreal c = std::min({kRadius, s.width() / 2, s.height() / 2});
    const qreal side = kShadowSide;
    // Cuts across the patch (in its pixels) and across the shadow: margin, corner, edge, corner,
    // margin. The edges take the patch's middle pixel row or column, stretched.
    const qreal src[4] = {0, std::round((m + c) * dpr), std::round((m + side - c) * dpr),
                          qreal(patch.width())};
    // At dpr 1 with c = 16, the cuts are 0, 20, 52 and 72, and the middle pixel column and row are
    // 36 to 37.
    const qreal mid = std::floor((m + side / 2) * dpr);
    const qreal srcMid[2] = {mid, mid + 1};
    const qreal dstX[4] = {s.left() - m, s.left() + c, s.right() - c, s.right() + m};
    const qreal dstY[4] = {s.top() - m, s.top() + c, s.bottom() - c, s.bottom() + m};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1)
                continue; // under the bubble
            const qreal sx0 = i == 1 ? srcMid[0] : src[i];
            const qreal sx1 = i == 1 ? srcMid[1] : src[i + 1];
            const qreal sy0 = j == 1 ? srcMid[0] : src[j];
            const qreal sy1 = j == 1 ? srcMid[1] : src[j + 1];
            const QRectF target(QPointF(dstX[i], dstY[j]), QPointF(dstX[i + 1], dstY[j + 1]));
            // A body exactly 2c tall or wide leaves a zero-sized middle band, which is skipped.
            // For a height of 20, c is 10 and the middle row is empty.
            if (target.isEmpty())
                continue;
            p->drawImage(target, patch, QRectF(QPointF(sx0, sy0), QPointF(sx1, sy1)));
        }
    }
}

void MessageBubbleItem::paintBody(QPainter *p) {
    if (!m_context || !m_layout)
        return;
    const MessageBubbleLayout &layout = *m_layout;
    const QRectF body = layout.bodyRect();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    p->setPen(Qt::NoPen);
    // An activity message is a grey pill with no shadow, no attachments, no mark and no selection.
    if (layout.activity()) {
        p->setBrush(chatColors()->pill);
        p->drawRoundedRect(body, 12, 12);
        p->setPen(QavTheme::instance()->grey);
        layout.drawText(p, 0, 0, {});
        return;
    }
    if (hasShadow())
        paintShadow(p);
    // Rounded all round, the lower corner on the message's own side nearly square.
    const QColor fill = fillColor();
    p->setBrush(fill);
    p->drawRoundedRect(body, kRadius, kRadius);
    // The body is rounded by kRadius all round. A kRadius square with kOwnCorner corners, drawn
    // over the lower corner on the outgoing side (right when outgoing, left otherwise), makes that
    // corner nearly square.
    const QRectF corner(outgoing() ? body.right() - kRadius : body.left(), body.bottom() - kRadius, kRadius,
                        kRadius);
    p->drawRoundedRect(corner, kOwnCorner, kOwnCorner);

    for (int i = 0; i < layout.slotCount(); ++i)
        paintSlot(p, i, i == m_hoveredSlot);
    if (!layout.shownText().isEmpty()) {
        QTextCharFormat selected;
        // The selection background is white on bubbles where ownMark() holds and primary
        // elsewhere, both at 35 %, so it shows on either fill.
        QColor bg = ownMark() ? QColor(Qt::white) : m_context->primary();
        bg.setAlphaF(0.35f);
        selected.setBackground(bg);
        selected.setForeground(textColor());
        p->setPen(textColor());
        layout.drawText(
            p, m_selStart, m_selEnd, selected,
            QavTheme::instance()->bubbleLink(m_context->chatDark(), outgoing(), m_message.isPrivate));
    }
    if (!layout.timeRect().isEmpty()) {
        p->setFont(m_context->fonts().time);
        p->setPen(timeColor());
        p->drawText(layout.timeRect(), Qt::AlignVCenter | Qt::AlignLeft, layout.time());
    }
    if (!layout.markRect().isEmpty()) {
        const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        // Drawn at ceil(15 × dpr) pixels from the shared mark cache.
        const QImage mark = markImage(markIcon(), markColor(), int(std::ceil(kMarkSize * dpr)));
        p->drawImage(layout.markRect(), mark);
    }
    if (!layout.resendRect().isEmpty()) {
        QFont f = m_context->fonts().resend;
        // Underlined while the pointer is over it (see updateCursor).
        f.setUnderline(m_resendHovered);
        p->setFont(f);
        p->setPen(Qt::white);
        p->drawText(layout.resendRect(), Qt::AlignVCenter | Qt::AlignLeft, tr("Reenviar"));
    }
    paintFocusRing(p);
}

void MessageBubbleItem::paintFocusRing(QPainter *p) const {
    // The ring shows only for a target reached from the keyboard while the bubble has focus. A
    // click leaves m_focusRing false.
    if (!m_focusRing || !hasActiveFocus() || m_focusTarget < 0)
        return;
    const QList<Target> all = targets();
    // The targets may have changed since the index was set, so an index past their end draws
    // nothing.
    if (m_focusTarget >= all.size())
        return;
    QColor ring = ownMark() ? QColor(Qt::white) : m_context->primary();
    // Lightened on a dark chat for contrast. White where ownMark() holds, to match the white text.
    if (!ownMark() && m_context->chatDark())
        ring = ring.lighter(160);
    p->setPen(QPen(ring, 2));
    p->setBrush(Qt::NoBrush);
    const Target target = all.at(m_focusTarget);
    const bool box = target.kind == TargetKind::Image || target.kind == TargetKind::File;
    for (const QRectF &r : targetRects(target))
        p->drawRoundedRect(r.adjusted(-3, -2, 3, 2), box ? 10 : 5, box ? 10 : 5);
}

QPointF MessageBubbleItem::cursorPoint(int position) const {
    return m_layout ? m_layout->cursorPoint(position) : QPointF();
}

int MessageBubbleItem::cursorAt(const QPointF &pos, bool onCharacter) const {
    return m_layout ? m_layout->cursorAt(pos, onCharacter) : -1;
}

int MessageBubbleItem::slotAt(const QPointF &pos) const {
    // The layout's attachments are these, in the same order.
    return m_layout && m_layout->slotCount() == m_slots.size() ? m_layout->slotAt(pos) : -1;
}

int MessageBubbleItem::linkAt(const QPointF &pos) const {
    return m_layout ? m_layout->linkAt(pos) : -1;
}

void MessageBubbleItem::setTextSelection(int from, int to) {
    // Ordered and clamped to the shown text. On a 5-character text, (9, 3) becomes 3 to 5.
    const int a = std::clamp(std::min(from, to), 0, int(shownText().size()));
    const int b = std::clamp(std::max(from, to), 0, int(shownText().size()));
    if (a == m_selStart && b == m_selEnd)
        return;
    m_selStart = a;
    m_selEnd = b;
    // Only the canvas repaints; the bubble's own node is untouched.
    m_canvas->update();
    Q_EMIT textSelectionChanged();
}

QString MessageBubbleItem::selectedText() const {
    return shownText().mid(m_selStart, m_selEnd - m_selStart);
}

void MessageBubbleItem::copySelection() const {
    if (m_selEnd > m_selStart)
        QGuiApplication::clipboard()->setText(selectedText());
}

void MessageBubbleItem::selectAll() {
    if (activity() || shownText().isEmpty())
        return;
    // The anchor at 0 makes a following Shift-click extend from the start of the text.
    m_selAnchor = 0;
    setTextSelection(0, int(shownText().size()));
}

void MessageBubbleItem::requestTextMenu(const QPointF &pos) {
    if (!m_context)
        return;
    // Kept while the menu is open, so the focus the menu takes does not clear the selection its
    // entries act on.
    m_textMenuOpen = true;
    Q_EMIT m_context->contextMenuRequested(this, pos);
}

void MessageBubbleItem::textMenuClosed() {
    if (!m_textMenuOpen)
        return;
    m_textMenuOpen = false;
    // A bubble already focused, or one without a window, needs nothing more.
    if (hasActiveFocus() || !window())
        return;
    // Back to the bubble (the keys copy its selection) unless the closing click went elsewhere.
    QQuickItem *focused = window()->activeFocusItem();
    // No focus item, or only the window's content item, means the closing click landed on nothing
    // focusable.
    if (!focused || focused == window()->contentItem())
        forceActiveFocus(Qt::PopupFocusReason);
    else
        setTextSelection(0, 0);
}

void MessageBubbleItem::mousePressEvent(QMouseEvent *event) {
    const bool textMode = m_context && !m_context->selecting();
    const bool onText = textMode && !activity() && textRect().contains(event->position());
    if (event->button() == Qt::RightButton) {
        // The text menu opens on the release; the selection stays what it was.
        m_menuPress = onText;
        // Accepted only on text, so a right click elsewhere passes on to the items beneath.
        if (onText)
            event->accept();
        else
            event->ignore();
        return;
    }
    m_pressed = true;
    m_held = false;
    m_dragging = false;
    m_textMenuOpen = false;
    m_wordStart = m_wordEnd = -1;
    m_pressPos = event->position();
    // −1 in choose mode or off a character; that disables drag selection in mouseMoveEvent.
    const int at = textMode ? cursorAt(m_pressPos, false) : -1;
    // A drag that starts on the text selects it, as in any text block; elsewhere it scrolls.
    setKeepMouseGrab(onText);
    if ((event->modifiers() & Qt::ShiftModifier) && onText && at >= 0) {
        // Shift extends from where the last selection (or the last click) began.
        if (m_selAnchor < 0)
            m_selAnchor = at;
        // Counted as a drag, so the release does not also act as a tap.
        setTextSelection(m_selAnchor, at);
        m_dragging = true;
        event->accept();
        return;
    }
    // A plain press starts a new selection from here and arms the long-press timer.
    m_selAnchor = at;
    setTextSelection(0, 0);
    m_holdTimer.start();
    event->accept();
}

void MessageBubbleItem::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed)
        return;
    const QPointF delta = event->position() - m_pressPos;
    // Small jitters under the platform's drag distance, measured as x plus y, keep the press a tap
    // or a hold.
    if (!m_dragging && delta.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return;
    m_holdTimer.stop();
    // After a hold, or without a text anchor, or when the press did not keep the grab (not on
    // text), no selection is made and the view may scroll.
    if (m_held || m_selAnchor < 0 || !keepMouseGrab())
        return;
    m_dragging = true;
    const int at = cursorAt(event->position(), false);
    // Here `at` is a cursor position between characters, so going right it uses the word holding
    // the character before it, at − 1.
    if (m_wordStart >= 0 && at >= 0) {
        // After a double click the selection grows by whole words, keeping the first one.
        if (at < m_wordStart)
            setTextSelection(m_layout->wordAt(at).first, m_wordEnd);
        else if (at > m_wordEnd)
            setTextSelection(m_wordStart, m_layout->wordAt(at - 1).second);
        else
            setTextSelection(m_wordStart, m_wordEnd);
        return;
    }
    setTextSelection(m_selAnchor, at);
}

void MessageBubbleItem::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
        // The menu needs both the press and the release on the text.
        const bool menu = m_menuPress && textRect().contains(event->position());
        m_menuPress = false;
        if (menu)
            requestTextMenu(event->position());
        return;
    }
    const bool wasPressed = m_pressed;
    m_pressed = false;
    m_holdTimer.stop();
    setKeepMouseGrab(false);
    // A release after a right press, a lost grab or a hold does nothing more.
    if (!wasPressed || m_held)
        return;
    if (m_dragging) {
        m_dragging = false;
        // Keyboard copy needs the focus; a plain click leaves it where it was (the composer).
        if (m_selEnd > m_selStart)
            forceActiveFocus(Qt::MouseFocusReason);
        return;
    }
    if (!m_context)
        return;
    const QPointF pos = event->position();
    // Checked in order: resend, then file or picture, then link, then tap. In choose mode only
    // resend acts on its own; every other release emits tapped with the id.
    if (resendRect().contains(pos)) {
        Q_EMIT m_context->resendRequested(QVariant(m_message.id));
        return;
    }
    const int slot = slotAt(pos);
    if (slot >= 0 && !m_context->selecting()) {
        if (m_slots.at(slot).kind == SlotKind::File) {
            Q_EMIT m_context->fileRequested(m_slots.at(slot).url);
            return;
        }
        if (m_slots.at(slot).kind == SlotKind::Image) {
            Q_EMIT m_context->imageRequested(m_slots.at(slot).url);
            return;
        }
    }
    if (!m_context->selecting()) {
        if (const int link = linkAt(pos); link >= 0) {
            Q_EMIT m_context->linkActivated(m_text->links.at(link).href);
            return;
        }
    }
    Q_EMIT m_context->tapped(QVariant(m_message.id));
}

void MessageBubbleItem::mouseDoubleClickEvent(QMouseEvent *event) {
    // In choose mode, or for other buttons, the double click passes on to items beneath.
    if (!m_context || m_context->selecting() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int c = cursorAt(event->position(), true);
    if (c < 0)
        return;
    // The word under the character, by the layout's word rules, becomes the selection and the
    // fixed range for a word drag.
    const auto [from, to] = m_layout->wordAt(c);
    m_selAnchor = from;
    m_wordStart = from;
    m_wordEnd = to;
    setTextSelection(from, to);
    forceActiveFocus(Qt::MouseFocusReason);
    // The release that ends the double click is not a tap; a drag from here extends by words.
    m_holdTimer.stop();
    m_dragging = true;
}

// The grab was taken away, for example by the view starting a scroll. All press state is cleared,
// so no later release counts as a tap or a drag.
void MessageBubbleItem::mouseUngrabEvent() {
    m_pressed = false;
    m_dragging = false;
    m_menuPress = false;
    m_holdTimer.stop();
    setKeepMouseGrab(false);
}

void MessageBubbleItem::updateCursor(const QPointF &pos) {
    const bool overResend = resendRect().contains(pos);
    const int slot = slotAt(pos);
    const bool onFile = slot >= 0 && m_slots.at(slot).kind == SlotKind::File;
    const bool onImage = slot >= 0 && m_slots.at(slot).kind == SlotKind::Image;
    const int hoveredChip = onFile ? slot : -1; // only a file chip lights up
    // Only the resend link and file chips change look under the pointer, so the canvas repaints
    // just when either of those changes.
    if (overResend != m_resendHovered || hoveredChip != m_hoveredSlot) {
        m_resendHovered = overResend;
        m_hoveredSlot = hoveredChip;
        m_canvas->update();
    }
    const bool choosing = m_context && m_context->selecting();
    // A hand over resend, chips and pictures (and links outside choose mode), an I-beam over text,
    // and the default cursor elsewhere.
    if (overResend || onFile || onImage || (!choosing && linkAt(pos) >= 0))
        setCursor(Qt::PointingHandCursor);
    else if (!choosing && !activity() && textRect().contains(pos))
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

void MessageBubbleItem::hoverMoveEvent(QHoverEvent *event) {
    updateCursor(event->position());
}

void MessageBubbleItem::hoverLeaveEvent(QHoverEvent *) {
    if (m_resendHovered || m_hoveredSlot >= 0) {
        m_resendHovered = false;
        m_hoveredSlot = -1;
        m_canvas->update();
    }
    unsetCursor();
}

void MessageBubbleItem::keyPressEvent(QKeyEvent *event) {
    // Copy and select-all are handled before the choose-mode check, so they work in either mode.
    if (event->matches(QKeySequence::Copy) && m_selEnd > m_selStart) {
        copySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll) && !shownText().isEmpty() && !activity()) {
        selectAll();
        event->accept();
        return;
    }
    const bool choosing = !m_context || m_context->selecting();
    // The keypad flag is removed, so the keypad's Enter counts as a plain Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((key == Qt::Key_Menu || (key == Qt::Key_F10 && mods == Qt::ShiftModifier)) && !choosing &&
        !activity() && !shownText().isEmpty()) {
        // The menu opens just below the selection's end, or below the start of the text: three
        // quarters of a text line down from that cursor point.
        requestTextMenu(cursorPoint(m_selEnd > m_selStart ? m_selEnd : 0) +
                        QPointF(0, m_context->fonts().text.pixelSize() * 0.75));
        event->accept();
        return;
    }
    if (!choosing && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // moveFocus returns false only when the bubble has no targets. The key is then ignored and
        // left to the view.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
            moveFocus(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier))) {
            event->accept();
            return;
        }
        const bool press = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        const QList<Target> all = targets();
        // Return, Enter and Space activate the focused target only with no modifiers held.
        if (press && mods == Qt::NoModifier && m_focusTarget >= 0 && m_focusTarget < all.size()) {
            activateTarget(all.at(m_focusTarget));
            event->accept();
            return;
        }
    }
    // Unused keys go on to the parent items.
    event->ignore();
}

// ---- targets and keyboard focus ----

QList<MessageBubbleItem::Target> MessageBubbleItem::targets() const {
    QList<Target> out;
    // Images with a view and file chips come first in slot order (their index is the slot's), then
    // links in text order, then resend. Slots [picture with view, audio, file] with two links and
    // resend give five targets: Image 0, File 2, Link 0, Link 1, Resend.
    if (!m_context || activity())
        return out;
    for (int i = 0; i < m_slots.size(); ++i) {
        const Slot &slot = m_slots.at(i);
        if (slot.kind == SlotKind::Image && slot.view)
            out.append({TargetKind::Image, i});
        else if (slot.kind == SlotKind::File)
            out.append({TargetKind::File, i});
    }
    for (int i = 0; i < m_text->links.size(); ++i)
        out.append({TargetKind::Link, i});
    // Empty when the layout has no resend area, for example on a message that is not a failed
    // placeholder.
    if (!resendRect().isEmpty())
        out.append({TargetKind::Resend, 0});
    return out;
}

QString MessageBubbleItem::targetName(const Target &target) const {
    switch (target.kind) {
    case TargetKind::Image:
        return tr("Imagem");
    case TargetKind::File:
        // The file's chip label, as drawn on the chip.
        return MessageBubbleLayout::chipLabel(m_slots.at(target.index).kind, m_slots.at(target.index).name);
    case TargetKind::Link: {
        const BubbleText::Link &link = m_text->links.at(target.index);
        // The link's own words from the shown text.
        return shownText().mid(link.start, link.length);
    }
    case TargetKind::Resend:
        return tr("Reenviar");
    }
    return {};
}

QList<QRectF> MessageBubbleItem::targetRects(const Target &target) const {
    if (!m_layout)
        return {};
    switch (target.kind) {
    case TargetKind::Image:
    case TargetKind::File:
        return {m_layout->slotRect(target.index)};
    case TargetKind::Resend:
        return {m_layout->resendRect()};
    case TargetKind::Link:
        break;
    }
    // A link's stretch on each line it covers.
    return m_layout->linkRects(target.index);
}

void MessageBubbleItem::activateTarget(const Target &target) {
    if (!m_context)
        return;
    switch (target.kind) {
    case TargetKind::Image:
        Q_EMIT m_context->imageRequested(m_slots.at(target.index).url);
        break;
    case TargetKind::File:
        Q_EMIT m_context->fileRequested(m_slots.at(target.index).url);
        break;
    case TargetKind::Link:
        Q_EMIT m_context->linkActivated(m_text->links.at(target.index).href);
        break;
    case TargetKind::Resend:
        Q_EMIT m_context->resendRequested(QVariant(m_message.id));
        break;
    }
}

void MessageBubbleItem::setFocusTarget(int index, bool fromKeyboard) {
    const bool changed = index != m_focusTarget;
    m_focusTarget = index;
    // Only a target reached from the keyboard gets the ring. A change of target always repaints.
    m_focusRing = fromKeyboard;
    m_canvas->update();
    if (changed)
        Q_EMIT focusedTargetChanged();
    const QList<Target> all = targets();
    if (index < 0 || index >= all.size())
        return;
    if (fromKeyboard) {
        QRectF area;
        for (const QRectF &r : targetRects(all.at(index)))
            area |= r;
        // The union of the target's rectangles, so a link wrapped over lines is brought into view
        // whole.
        scrollIntoView(area);
    }
    if (QAccessible::isActive()) {
        QAccessibleInterface *self = QAccessible::queryAccessibleInterface(this);
        // Tells assistive technology that focus is on the accessible child with the same index.
        if (QAccessibleInterface *child = self ? self->child(index) : nullptr) {
            QAccessibleEvent focus(child, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}

QList<MessageBubbleItem *> MessageBubbleItem::focusableSiblings() const {
    QList<MessageBubbleItem *> out;
    if (!parentItem())
        return out;
    const QList<QQuickItem *> children = parentItem()->childItems();
    for (QQuickItem *child : children) {
        auto *bubble = qobject_cast<MessageBubbleItem *>(child);
        // Only visible bubbles in the Tab order. Children come in creation order, so they are
        // sorted by y; the stable sort keeps creation order for equal y.
        if (bubble && bubble->isVisible() && bubble->activeFocusOnTab())
            out.append(bubble);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const MessageBubbleItem *a, const MessageBubbleItem *b) { return a->y() < b->y(); });
    return out;
}

bool MessageBubbleItem::moveFocus(bool forward) {
    const int count = int(targets().size());
    if (count == 0)
        return false;
    // With no target yet, forward starts at the first and backward at the last. With 3 targets and
    // focus on 2, forward gives 3, which is out of range and passes to the next bubble.
    const int next = m_focusTarget < 0 ? (forward ? 0 : count - 1) : m_focusTarget + (forward ? 1 : -1);
    if (next >= 0 && next < count) {
        setFocusTarget(next, true);
        return true;
    }
    // On to the next message that has something to press, in the order the agent reads them.
    const QList<MessageBubbleItem *> siblings = focusableSiblings();
    const qsizetype me = siblings.indexOf(this);
    const qsizetype other = me + (forward ? 1 : -1);
    if (me >= 0 && other >= 0 && other < siblings.size()) {
        handFocusTo(siblings.at(other), forward);
        return true;
    }
    // Past the last or first bubble the focus leaves the timeline, so a Tab is always used once
    // the bubble has targets.
    leaveTimeline(forward);
    return true;
}

void MessageBubbleItem::handFocusTo(MessageBubbleItem *bubble, bool forward) {
    // Marks the focus as handed over, so the receiver's focusInEvent does not redirect it to the
    // first bubble in sight.
    bubble->m_handedFocus = true;
    bubble->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Already focused (a single stop in the view): start over within it.
    if (bubble->m_handedFocus) {
        bubble->m_handedFocus = false;
        bubble->setFocusTarget(forward ? 0 : int(bubble->targets().size()) - 1, true);
    }
}

void MessageBubbleItem::leaveTimeline(bool forward) {
    // The view's own order lists the bubbles as they were built, not as they are shown: past the
    // last one the focus goes to whatever follows them all.
    const QQuickItem *parent = parentItem();
    // Climbs to the ancestor that is a direct child of the bubbles' parent. The item is inside a
    // bubble only if that ancestor is a bubble; an item that never reaches the parent is outside.
    const auto insideBubble = [parent](QQuickItem *item) {
        for (; item; item = item->parentItem())
            if (item->parentItem() == parent)
                return qobject_cast<MessageBubbleItem *>(item) != nullptr;
        return false;
    };
    QQuickItem *item = this;
    // The walk stops after 10000 steps, at a null item, or back at this bubble.
    for (int guard = 0; guard < 10000; ++guard) {
        item = item->nextItemInFocusChain(forward);
        if (!item || item == this)
            break;
        if (!insideBubble(item)) {
            item->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
    // Nothing else takes the focus: around again through the view's bubbles.
    const QList<MessageBubbleItem *> siblings = focusableSiblings();
    if (!siblings.isEmpty())
        handFocusTo(forward ? siblings.first() : siblings.last(), forward);
}

void MessageBubbleItem::scrollIntoView(const QRectF &rect) {
    // The view is taken to be the grandparent with a contentY property; anything else is not
    // scrolled.
    QQuickItem *flickable = parentItem() ? parentItem()->parentItem() : nullptr;
    if (!flickable || !flickable->property("contentY").isValid() || rect.isEmpty())
        return;
    // The whole message where it fits, else at least the target.
    const QRectF whole = bodyRect().united(rect).adjusted(0, -6, 0, 6);
    const QRectF r = mapRectToItem(
        flickable, whole.height() <= flickable->height() ? whole : rect.adjusted(0, -12, 0, 12));
    qreal dy = 0;
    if (r.top() < 0)
        dy = r.top();
    else if (r.bottom() > flickable->height())
        dy = std::min(r.bottom() - flickable->height(), r.top());
    if (dy != 0)
        flickable->setProperty("contentY", flickable->property("contentY").toReal() + dy);
}

void MessageBubbleItem::focusInEvent(QFocusEvent *event) {
    QQuickItem::focusInEvent(event);
    m_textMenuOpen = false;
    const bool handed = std::exchange(m_handedFocus, false);
    const bool tab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    const int count = int(targets().size());
    // A click, a popup or a bubble with nothing to press picks no target. The ring stays only when
    // the focus comes back from a popup (the text menu).
    if (!tab || count == 0 || !m_context || m_context->selecting()) {
        if (event->reason() != Qt::PopupFocusReason)
            m_focusRing = false;
        m_canvas->update();
        if (m_focusTarget >= 0)
            Q_EMIT focusedTargetChanged();
        return;
    }
    const bool forward = event->reason() == Qt::TabFocusReason;
    if (!handed) {
        // Coming into the view: from its first message in sight (its last, going back).
        QQuickItem *flickable = parentItem() ? parentItem()->parentItem() : nullptr;
        MessageBubbleItem *entry = nullptr;
        // Going forward, the first bubble in sight is kept and the loop stops. Going back, every
        // bubble in sight overwrites the choice, ending at the last.
        for (MessageBubbleItem *b : focusableSiblings()) {
            if (flickable) {
                const QRectF r = b->mapRectToItem(flickable, b->boundingRect());
                if (r.bottom() <= 0 || r.top() >= flickable->height())
                    continue;
            }
            if (!entry || !forward)
                entry = b;
            if (forward)
                break;
        }
        if (entry && entry != this) {
            // Once this focus change is through: a change made inside it does not hold.
            QMetaObject::invokeMethod(
                this,
                [this, entry = QPointer<MessageBubbleItem>(entry), forward] {
                    // Runs only if this bubble still has the focus when the queued call comes, so
                    // a later focus change is not undone.
                    if (entry && hasActiveFocus())
                        handFocusTo(entry, forward);
                },
                Qt::QueuedConnection);
            return;
        }
    }
    // Tab lands on the first target, Backtab on the last.
    setFocusTarget(forward ? 0 : count - 1, true);
}

void MessageBubbleItem::focusOutEvent(QFocusEvent *event) {
    // The focus is still here while it leaves: whether Tab stops here is settled after.
    QMetaObject::invokeMethod(
        this, [this] { updateTabStop(); }, Qt::QueuedConnection);
    // The text menu takes the focus while it is open; its entries act on this selection.
    if (!m_textMenuOpen)
        setTextSelection(0, 0);
    m_canvas->update();
    if (m_focusTarget >= 0)
        Q_EMIT focusedTargetChanged(); // it reads -1 without the focus
    QQuickItem::focusOutEvent(event);
}
