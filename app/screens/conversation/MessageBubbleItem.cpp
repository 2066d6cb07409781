#include "MessageBubbleItem.h"
#include "core/QavColors.h"

#include <QAccessible>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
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
template <typename T> bool assign(T &field, const T &value) {
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

BubbleContext::BubbleContext(QObject *parent)
    : QObject(parent) {
    QAccessible::installActivationObserver(this);
}

BubbleContext::~BubbleContext() {
    QAccessible::removeActivationObserver(this);
}

void BubbleContext::accessibilityActiveChanged(bool active) {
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
    m_selected.clear();
    for (const QVariant &id : ids)
        m_selected.insert(id.toLongLong());
    Q_EMIT selectionChanged();
}
void BubbleContext::setImageView(QQmlComponent *c) {
    if (m_imageView == c)
        return;
    m_imageView = c;
    Q_EMIT styleChanged();
}

const BubbleFonts &BubbleContext::fonts() {
    if (m_fonts.scale == m_textScale)
        return m_fonts;
    const auto sized = [this](double px) {
        QFont f = QGuiApplication::font();
        f.setPixelSize(std::max(1, int(std::lround(px * m_textScale))));
        return f;
    };
    m_fonts.text = sized(14.5);
    m_fonts.monoPixelSize = std::max(1, int(std::lround(14.5 * m_textScale - 0.5)));
    m_fonts.time = sized(10);
    m_fonts.resend = sized(11);
    m_fonts.resend.setBold(true);
    m_fonts.chip = sized(13);
    m_fonts.chip.setWeight(QFont::DemiBold);
    m_fonts.pill = sized(11.5);
    m_fonts.timeMetrics = QFontMetricsF(m_fonts.time);
    m_fonts.resendMetrics = QFontMetricsF(m_fonts.resend);
    m_fonts.chipMetrics = QFontMetricsF(m_fonts.chip);
    m_fonts.scale = m_textScale;
    return m_fonts;
}

// ---- MessageBubbleItem ----

namespace {
constexpr qreal kSideMargin = 14;
constexpr qreal kPadX = 12;
constexpr qreal kPadY = 8;
constexpr qreal kGap = 6;
constexpr qreal kRadius = 16;
constexpr qreal kOwnCorner = 4;
constexpr qreal kMarkSize = 15;
constexpr qreal kMinContent = 64;

// Delivery marks are tinted SVGs; a timeline shows the same few over and over.
QImage markImage(const QString &name, const QColor &color, int px) {
    static QHash<QString, QImage> cache;
    const QString key =
        name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(px);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        QSvgRenderer svg(QStringLiteral(":/qt/qml/QavVozu/assets/icons/") + name);
        svg.render(&p);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), color);
    }
    cache.insert(key, img);
    return img;
}

// "HH:mm" in local time; "" for no time. Built by hand: a format string is parsed on every call.
QString clockTime(qint64 secs) {
    if (secs <= 0)
        return {};
    const QTime t = QDateTime::fromSecsSinceEpoch(secs).time();
    const int h = t.hour();
    const int m = t.minute();
    const QChar out[5] = {QChar(u'0' + h / 10), QChar(u'0' + h % 10), QChar(u':'), QChar(u'0' + m / 10),
                          QChar(u'0' + m % 10)};
    return QString(out, 5);
}

QString toLayoutText(QString s) {
    // QTextLayout lays out one paragraph: line breaks become line separators, same length.
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return s;
}
} // namespace

class BubbleCanvas : public QQuickPaintedItem {
public:
    explicit BubbleCanvas(MessageBubbleItem *owner)
        : QQuickPaintedItem(owner)
        , m_owner(owner) {
        setAntialiasing(true);
    }
    void paint(QPainter *p) override {
        p->translate(-x(), -y());
        m_owner->paintBody(p);
    }

private:
    MessageBubbleItem *m_owner;
};

MessageBubbleItem::MessageBubbleItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_canvas(new BubbleCanvas(this)) {
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        if (!m_pressed || m_dragging)
            return;
        m_held = true;
        setTextSelection(0, 0);
        if (m_context)
            Q_EMIT m_context->longPressed(QVariant(m_message.id));
    });
}

void MessageBubbleItem::setMessage(const QVariant &message) {
    const VozuMessage next = message.value<VozuMessage>();
    const bool sameAttachments =
        next.attachments.size() == m_message.attachments.size() &&
        std::equal(next.attachments.cbegin(), next.attachments.cend(), m_message.attachments.cbegin(),
                   [](const auto &a, const auto &b) { return a.url == b.url && a.fileType == b.fileType; });
    // An activity line shows its content as it is; any other message through the renderer.
    const bool sameText = next.content == m_message.content &&
                          (next.messageType == VozuMessage::Activity) == activity() && !m_plain.isNull();
    m_message = next;
    if (!sameText) {
        m_spans = activity() ? QList<TextSpan>{} : WhatsAppText::render(m_message.content);
        m_plain = activity() ? m_message.content : WhatsAppText::spanText(m_spans);
        m_selStart = m_selEnd = 0;
        m_selAnchor = -1;
    }
    m_time = clockTime(m_message.createdAt);
    if (QAccessible::isActive())
        exposeToAssistiveTech();
    if (!sameAttachments)
        rebuildAttachments();
    else
        recolorImages(); // a reused bubble may now be on the other side
    refreshSelected();
    relayout();
    Q_EMIT messageChanged();
}

void MessageBubbleItem::exposeToAssistiveTech() {
    QQmlContext *context = qmlContext(this);
    if (!context)
        return;
    QQmlProperty(this, QStringLiteral("Accessible.role"), context).write(int(QAccessible::ListItem));
    QQmlProperty(this, QStringLiteral("Accessible.name"), context).write(m_plain);
}

void MessageBubbleItem::setContext(BubbleContext *context) {
    if (m_context == context)
        return;
    if (m_context)
        disconnect(m_context, nullptr, this, nullptr);
    m_context = context;
    if (context) {
        // Resizing the window changes the style on every step: the picture views are kept and
        // only recoloured, never built again.
        connect(context, &BubbleContext::styleChanged, this, [this] {
            if (m_context && m_context->imageView() != m_builtWith)
                rebuildAttachments();
            recolorImages();
            relayout();
        });
        connect(context, &BubbleContext::assistiveTechStarted, this,
                &MessageBubbleItem::exposeToAssistiveTech);
        connect(context, &BubbleContext::selectionChanged, this, [this] {
            if (m_context && m_context->selecting())
                setTextSelection(0, 0);
            refreshSelected();
        });
    }
    rebuildAttachments();
    refreshSelected();
    relayout();
    Q_EMIT contextChanged();
}

void MessageBubbleItem::refreshSelected() {
    const bool sel = m_context && m_context->isSelected(m_message.id);
    if (sel == m_selected)
        return;
    m_selected = sel;
    update(); // the tint is this item's own node
    Q_EMIT selectedChanged();
}

bool MessageBubbleItem::resendShown() const {
    return ownMark() && m_message.id < 0 && m_message.status == QLatin1String("failed");
}

QColor MessageBubbleItem::fillColor() const {
    const bool dark = m_context && m_context->chatDark();
    if (m_message.isPrivate)
        return dark ? QColor(0x3A, 0x3A, 0x1E) : QColor(0xFE, 0xF9, 0xC3);
    if (outgoing())
        return m_context ? m_context->primary() : QColor(Qt::darkBlue);
    return dark ? QColor(0x1F, 0x2C, 0x34) : QColor(Qt::white);
}

QColor MessageBubbleItem::textColor() const {
    if (ownMark())
        return Qt::white;
    return m_context && m_context->chatDark() ? QColor(0xE9, 0xED, 0xEF) : QColor(0x1E, 0x1B, 0x2E);
}

QColor MessageBubbleItem::timeColor() const {
    return ownMark() ? QColor::fromRgbF(1, 1, 1, 0.7f) : QavColors::grey();
}

QString MessageBubbleItem::markIcon() const {
    const QString &s = m_message.status;
    if (s == QLatin1String("failed"))
        return QStringLiteral("error_outline.svg");
    if (s == QLatin1String("read") || s == QLatin1String("delivered"))
        return QStringLiteral("done_all.svg");
    if (s == QLatin1String("progress") || s == QLatin1String("sending"))
        return QStringLiteral("schedule.svg");
    return QStringLiteral("check.svg");
}

QColor MessageBubbleItem::markColor() const {
    if (m_message.status == QLatin1String("failed"))
        return QColor(0xFF, 0xD2, 0xD2);
    if (m_message.status == QLatin1String("read"))
        return QColor(0x7F, 0xD1, 0xFF);
    return QColor::fromRgbF(1, 1, 1, 0.7f);
}

void MessageBubbleItem::rebuildAttachments() {
    for (const Slot &slot : std::as_const(m_slots)) {
        if (slot.view) {
            slot.view->setParentItem(nullptr);
            slot.view->deleteLater();
        }
    }
    m_slots.clear();
    m_hoveredSlot = -1;
    m_builtWith = m_context ? m_context->imageView() : nullptr;
    if (!m_context || activity())
        return;
    for (const Attachment &a : std::as_const(m_message.attachments)) {
        Slot slot;
        slot.url = a.url;
        slot.kind = a.isImage() && !a.url.isEmpty()   ? Slot::Image
                    : a.isAudio() && !a.url.isEmpty() ? Slot::Audio
                                                      : Slot::File;
        if (slot.kind == Slot::Image && m_context->imageView()) {
            QObject *object = m_context->imageView()->createWithInitialProperties(
                {{QStringLiteral("url"), a.url},
                 {QStringLiteral("textColor"), textColor()},
                 {QStringLiteral("frameColor"), fillColor()}},
                qmlContext(this));
            slot.view = qobject_cast<QQuickItem *>(object);
            if (!slot.view) {
                delete object;
                slot.kind = Slot::BrokenImage;
            } else {
                slot.view->setParent(this);
                slot.view->setParentItem(this);
                // The view sizes itself from the picture; taps and presses reach the bubble.
                connect(slot.view, &QQuickItem::heightChanged, this, &MessageBubbleItem::relayout);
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
        if (slot.view == sender()) {
            slot.view->setParentItem(nullptr);
            slot.view->deleteLater();
            slot.view = nullptr;
            slot.kind = Slot::BrokenImage;
        }
    }
    relayout();
}

QSizeF MessageBubbleItem::slotSize(const Slot &slot) const {
    switch (slot.kind) {
    case Slot::Image:
        return slot.view ? QSizeF(slot.view->width(), slot.view->height()) : QSizeF(200, 150);
    case Slot::Audio:
        return {220, 30};
    case Slot::File:
    case Slot::BrokenImage: {
        const QFontMetricsF &fm = m_context->fonts().chipMetrics;
        const qreal icon = slot.kind == Slot::File ? 6 + 16 : 0;
        return {10 + fm.horizontalAdvance(chipLabel(slot)) + icon + 10,
                7 + std::max<qreal>(fm.height(), 16) + 7};
    }
    }
    return {};
}

QString MessageBubbleItem::chipLabel(const Slot &slot) {
    return slot.kind == Slot::File ? tr("📎 Arquivo") : tr("Imagem");
}

int MessageBubbleItem::slotAt(const QPointF &pos) const {
    for (int i = 0; i < m_slots.size(); ++i)
        if (m_slots.at(i).rect.contains(pos))
            return i;
    return -1;
}

void MessageBubbleItem::paintSlot(QPainter *p, const Slot &slot, bool hovered) const {
    const QColor tint = textColor();
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    if (slot.kind == Slot::Audio) {
        // The row of an audio message; playing it is not offered here yet.
        QColor icon = tint;
        icon.setAlphaF(0.45f);
        const QRectF iconRect(slot.rect.left(), slot.rect.top(), 30, 30);
        p->drawImage(iconRect, markImage(QStringLiteral("play_arrow.svg"), icon, int(std::ceil(30 * dpr))));
        QColor bar = tint;
        bar.setAlphaF(0.3f);
        p->setPen(Qt::NoPen);
        p->setBrush(bar);
        p->drawRoundedRect(
            QRectF(iconRect.right() + 8, slot.rect.center().y() - 1.5, slot.rect.width() - 30 - 8 - 4 - 8, 3),
            1.5, 1.5);
        return;
    }
    if (slot.kind == Slot::Image) {
        // Under the view: shows while the picture loads.
        QColor tint = textColor();
        tint.setAlphaF(0.08f);
        p->fillRect(slot.rect, tint);
        return;
    }
    // A chip in the text colour over that colour at 12 % (20 % under the pointer); an inert
    // "Imagem" chip stands in for a picture that cannot be loaded.
    const bool file = slot.kind == Slot::File;
    QColor back = tint;
    back.setAlphaF(file && hovered ? 0.2f : 0.12f);
    p->setPen(Qt::NoPen);
    p->setBrush(back);
    p->drawRoundedRect(slot.rect, 8, 8);
    p->setFont(m_context->fonts().chip);
    p->setPen(tint);
    const QRectF inner = slot.rect.adjusted(10, 7, -10, -7);
    p->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, chipLabel(slot));
    if (file) {
        const QRectF icon(inner.right() - 16, inner.center().y() - 8, 16, 16);
        p->drawImage(icon, markImage(QStringLiteral("download.svg"), tint, int(std::ceil(16 * dpr))));
    }
}

qreal MessageBubbleItem::layoutText(qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (activity())
        option.setAlignment(Qt::AlignHCenter);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    qreal y = 0;
    qreal widest = 0;
    for (;;) {
        QTextLine line = m_layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition({0, y});
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    m_layout.endLayout();
    m_textSize = {widest, y};
    return widest;
}

void MessageBubbleItem::relayout() {
    if (!m_context)
        return;
    const qreal rowWidth = m_context->width();
    const BubbleFonts &fonts = m_context->fonts();
    setWidth(rowWidth);

    if (activity()) {
        m_layout.setFont(fonts.pill);
        m_layout.setText(toLayoutText(m_plain));
        m_layout.setFormats({});
        const qreal room = std::max<qreal>(rowWidth - 48 - 24, 1);
        layoutText(room);
        const qreal w = std::min(m_textSize.width() + 24, rowWidth - 48);
        const qreal h = m_textSize.height() + 10;
        m_body = QRectF((rowWidth - w) / 2, 5, std::max<qreal>(w, 0), h);
        m_textOrigin = {(rowWidth - room) / 2, m_body.y() + 5};
        m_timeRect = m_markRect = m_resend = {};
        setHeight(h + 10);
        setImplicitHeight(h + 10);
        placeCanvas();
        return;
    }

    const qreal maxBubble = std::max<qreal>(m_context->maxBubbleWidth(), kMinContent + 2 * kPadX);
    const qreal innerMax = maxBubble - 2 * kPadX;

    // Text with its markup as character formats; links keep their address for the hit test.
    QList<QTextLayout::FormatRange> formats;
    m_links.clear();
    const QColor link = ownMark() ? QColor(Qt::white) : QColor(QLatin1String(WhatsAppText::kLinkColor));
    int pos = 0;
    for (const TextSpan &span : std::as_const(m_spans)) {
        const int len = int(span.text.size());
        QTextCharFormat f;
        switch (span.kind) {
        case TextSpan::Kind::Plain:
            break;
        case TextSpan::Kind::Bold:
            f.setFontWeight(QFont::Bold);
            break;
        case TextSpan::Kind::Italic:
            f.setFontItalic(true);
            break;
        case TextSpan::Kind::Strike:
            f.setFontStrikeOut(true);
            break;
        case TextSpan::Kind::Mono:
            f.setFontFamilies(QStringList{QStringLiteral("monospace")});
            f.setFontStyleHint(QFont::Monospace);
            f.setFontFixedPitch(true);
            f.setProperty(QTextFormat::FontPixelSize, fonts.monoPixelSize);
            break;
        case TextSpan::Kind::Link:
            f.setForeground(link);
            f.setFontUnderline(true);
            m_links.append({pos, len, span.href});
            break;
        }
        if (span.kind != TextSpan::Kind::Plain && len > 0)
            formats.append({pos, len, f});
        pos += len;
    }
    m_layout.setFont(fonts.text);
    m_layout.setText(toLayoutText(m_plain));
    m_layout.setFormats(formats);
    const bool hasText = !m_plain.isEmpty();
    const qreal textWidth = hasText ? layoutText(innerMax) + 2 : 0;
    if (!hasText)
        m_textSize = {};

    // The time row: "HH:mm", the delivery mark and "Reenviar".
    const QFontMetricsF &timeFm = fonts.timeMetrics;
    const QFontMetricsF &resendFm = fonts.resendMetrics;
    const qreal timeW = m_time.isEmpty() ? 0 : timeFm.horizontalAdvance(m_time);
    const qreal markW = ownMark() ? kMarkSize : 0;
    const qreal resendW = resendShown() ? resendFm.horizontalAdvance(tr("Reenviar")) : 0;
    qreal rowW = timeW;
    for (qreal w : {markW, resendW})
        if (w > 0)
            rowW += (rowW > 0 ? 4 : 0) + w;
    const bool hasRow = rowW > 0;
    const qreal rowH =
        hasRow
            ? std::max({m_time.isEmpty() ? 0 : timeFm.height(), markW, resendW > 0 ? resendFm.height() : 0})
            : 0;

    QSizeF att;
    for (const Slot &slot : std::as_const(m_slots)) {
        const QSizeF size = slotSize(slot);
        att = {std::max(att.width(), size.width()),
               att.height() + (att.height() > 0 ? kGap : 0) + size.height()};
    }
    const qreal natural = std::max({textWidth, att.width(), rowW});
    const qreal bodyW = std::min(maxBubble, std::max(natural, kMinContent) + 2 * kPadX);
    const qreal contentW = bodyW - 2 * kPadX;
    const qreal bodyX = outgoing() ? rowWidth - bodyW - kSideMargin : kSideMargin;
    const qreal bodyY = 3;

    qreal y = bodyY + kPadY;
    bool first = true;
    auto advance = [&](qreal h) {
        if (!first)
            y += kGap;
        first = false;
        const qreal top = y;
        y += h;
        return top;
    };
    if (!m_slots.isEmpty()) {
        qreal top = advance(att.height());
        for (Slot &slot : m_slots) {
            const QSizeF size = slotSize(slot);
            slot.rect = QRectF(bodyX + kPadX, top, std::min(size.width(), contentW), size.height());
            if (slot.view)
                slot.view->setPosition(slot.rect.topLeft());
            top += size.height() + kGap;
        }
    }
    if (hasText)
        m_textOrigin = {bodyX + kPadX, advance(m_textSize.height())};
    if (hasRow) {
        const qreal top = advance(rowH);
        qreal x = bodyX + kPadX + contentW - rowW;
        m_timeRect = timeW > 0 ? QRectF(x, top, timeW, rowH) : QRectF();
        x += timeW > 0 ? timeW + 4 : 0;
        m_markRect = markW > 0 ? QRectF(x, top + (rowH - markW) / 2, markW, markW) : QRectF();
        x += markW > 0 ? markW + 4 : 0;
        m_resend = resendW > 0 ? QRectF(x, top, resendW, rowH) : QRectF();
    } else {
        m_timeRect = m_markRect = m_resend = {};
    }
    m_body = QRectF(bodyX, bodyY, bodyW, y + kPadY - bodyY);
    setHeight(m_body.bottom() + 3);
    setImplicitHeight(m_body.bottom() + 3);
    placeCanvas();
}

void MessageBubbleItem::placeCanvas() {
    // One pixel more below for the shadow of the other side's bubbles.
    const QRectF r = m_body.adjusted(0, 0, 0, 1).toAlignedRect();
    m_canvas->setPosition(r.topLeft());
    m_canvas->setSize(r.size());
    m_canvas->update();
}

QSGNode *MessageBubbleItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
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
    node->setRect(boundingRect());
    return node;
}

QRectF MessageBubbleItem::textRect() const {
    if (m_plain.isEmpty())
        return {};
    if (activity())
        return m_body;
    return QRectF(m_textOrigin, m_textSize);
}

void MessageBubbleItem::paintBody(QPainter *p) {
    if (!m_context)
        return;
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    p->setPen(Qt::NoPen);
    if (activity()) {
        p->setBrush(m_context->chatDark() ? QColor(0x1D, 0x2A, 0x32) : QavColors::softTile());
        p->drawRoundedRect(m_body, 12, 12);
        p->setPen(QavColors::grey());
        m_layout.draw(p, m_textOrigin);
        return;
    }
    if (!outgoing()) {
        QColor shadow(0, 0, 0);
        shadow.setAlphaF(m_context->chatDark() ? 0.18f : 0.05f);
        p->setBrush(shadow);
        p->drawRoundedRect(m_body.translated(0, 1), kRadius, kRadius);
    }
    // Rounded all round, the lower corner on the message's own side nearly square.
    const QColor fill = fillColor();
    p->setBrush(fill);
    p->drawRoundedRect(m_body, kRadius, kRadius);
    const QRectF corner(outgoing() ? m_body.right() - kRadius : m_body.left(), m_body.bottom() - kRadius,
                        kRadius, kRadius);
    p->drawRoundedRect(corner, kOwnCorner, kOwnCorner);

    for (int i = 0; i < m_slots.size(); ++i)
        paintSlot(p, m_slots.at(i), i == m_hoveredSlot);
    if (!m_plain.isEmpty()) {
        QList<QTextLayout::FormatRange> selections;
        if (m_selEnd > m_selStart) {
            QTextCharFormat f;
            QColor bg = ownMark() ? QColor(Qt::white) : m_context->primary();
            bg.setAlphaF(0.35f);
            f.setBackground(bg);
            f.setForeground(textColor());
            selections.append({m_selStart, m_selEnd - m_selStart, f});
        }
        p->setPen(textColor());
        m_layout.draw(p, m_textOrigin, selections);
    }
    if (!m_timeRect.isEmpty()) {
        p->setFont(m_context->fonts().time);
        p->setPen(timeColor());
        p->drawText(m_timeRect, Qt::AlignVCenter | Qt::AlignLeft, m_time);
    }
    if (!m_markRect.isEmpty()) {
        const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        const QImage mark = markImage(markIcon(), markColor(), int(std::ceil(kMarkSize * dpr)));
        p->drawImage(m_markRect, mark);
    }
    if (!m_resend.isEmpty()) {
        QFont f = m_context->fonts().resend;
        f.setUnderline(m_resendHovered);
        p->setFont(f);
        p->setPen(Qt::white);
        p->drawText(m_resend, Qt::AlignVCenter | Qt::AlignLeft, tr("Reenviar"));
    }
}

int MessageBubbleItem::cursorAt(const QPointF &pos, bool onCharacter) const {
    if (m_plain.isEmpty() || activity() || m_layout.lineCount() == 0)
        return -1;
    const QPointF local = pos - m_textOrigin;
    if (onCharacter && !QRectF(QPointF(0, 0), m_textSize).contains(local))
        return -1;
    int index = m_layout.lineCount() - 1;
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        if (local.y() < m_layout.lineAt(i).rect().bottom()) {
            index = i;
            break;
        }
    }
    const QTextLine line = m_layout.lineAt(index);
    if (onCharacter && local.x() > line.x() + line.naturalTextWidth())
        return -1;
    return line.xToCursor(local.x(),
                          onCharacter ? QTextLine::CursorOnCharacter : QTextLine::CursorBetweenCharacters);
}

QString MessageBubbleItem::linkAt(const QPointF &pos) const {
    if (m_links.isEmpty())
        return {};
    const int c = cursorAt(pos, true);
    if (c < 0)
        return {};
    for (const LinkRange &l : m_links)
        if (c >= l.start && c < l.start + l.length)
            return l.href;
    return {};
}

void MessageBubbleItem::setTextSelection(int from, int to) {
    const int a = std::clamp(std::min(from, to), 0, int(m_plain.size()));
    const int b = std::clamp(std::max(from, to), 0, int(m_plain.size()));
    if (a == m_selStart && b == m_selEnd)
        return;
    m_selStart = a;
    m_selEnd = b;
    m_canvas->update();
    Q_EMIT textSelectionChanged();
}

QString MessageBubbleItem::selectedText() const {
    return m_plain.mid(m_selStart, m_selEnd - m_selStart);
}

void MessageBubbleItem::mousePressEvent(QMouseEvent *event) {
    m_pressed = true;
    m_held = false;
    m_dragging = false;
    m_pressPos = event->position();
    const bool textMode = m_context && !m_context->selecting();
    m_selAnchor = textMode ? cursorAt(m_pressPos, false) : -1;
    const bool onText = textMode && textRect().contains(m_pressPos);
    // A drag that starts on the text selects it, as in any text block; elsewhere it scrolls.
    setKeepMouseGrab(onText);
    if (!(event->modifiers() & Qt::ShiftModifier))
        setTextSelection(0, 0);
    m_holdTimer.start();
    event->accept();
}

void MessageBubbleItem::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed)
        return;
    const QPointF delta = event->position() - m_pressPos;
    if (!m_dragging && delta.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return;
    m_holdTimer.stop();
    if (m_held || m_selAnchor < 0 || !keepMouseGrab())
        return;
    m_dragging = true;
    setTextSelection(m_selAnchor, cursorAt(event->position(), false));
}

void MessageBubbleItem::mouseReleaseEvent(QMouseEvent *event) {
    const bool wasPressed = m_pressed;
    m_pressed = false;
    m_holdTimer.stop();
    setKeepMouseGrab(false);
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
    if (m_resend.contains(pos)) {
        Q_EMIT m_context->resendRequested(QVariant(m_message.id));
        return;
    }
    const int slot = slotAt(pos);
    if (slot >= 0 && !m_context->selecting()) {
        if (m_slots.at(slot).kind == Slot::File) {
            Q_EMIT m_context->fileRequested(m_slots.at(slot).url);
            return;
        }
        if (m_slots.at(slot).kind == Slot::Image) {
            Q_EMIT m_context->imageRequested(m_slots.at(slot).url);
            return;
        }
    }
    if (!m_context->selecting()) {
        const QString href = linkAt(pos);
        if (!href.isEmpty()) {
            Q_EMIT m_context->linkActivated(href);
            return;
        }
    }
    Q_EMIT m_context->tapped(QVariant(m_message.id));
}

void MessageBubbleItem::mouseDoubleClickEvent(QMouseEvent *event) {
    if (!m_context || m_context->selecting()) {
        event->ignore();
        return;
    }
    const int c = cursorAt(event->position(), true);
    if (c < 0)
        return;
    const auto isWord = [](QChar ch) { return ch.isLetterOrNumber() || ch == QLatin1Char('_'); };
    int from = c;
    int to = c;
    while (from > 0 && isWord(m_plain.at(from - 1)))
        --from;
    while (to < m_plain.size() && isWord(m_plain.at(to)))
        ++to;
    if (to == from)
        to = from + 1;
    setTextSelection(from, to);
    forceActiveFocus(Qt::MouseFocusReason);
    // The release that ends the double click is not a tap.
    m_pressed = false;
    m_holdTimer.stop();
}

void MessageBubbleItem::mouseUngrabEvent() {
    m_pressed = false;
    m_dragging = false;
    m_holdTimer.stop();
    setKeepMouseGrab(false);
}

void MessageBubbleItem::updateCursor(const QPointF &pos) {
    const bool overResend = m_resend.contains(pos);
    const int slot = slotAt(pos);
    const bool onFile = slot >= 0 && m_slots.at(slot).kind == Slot::File;
    const bool onImage = slot >= 0 && m_slots.at(slot).kind == Slot::Image;
    const int hoveredChip = onFile ? slot : -1; // only a file chip lights up
    if (overResend != m_resendHovered || hoveredChip != m_hoveredSlot) {
        m_resendHovered = overResend;
        m_hoveredSlot = hoveredChip;
        m_canvas->update();
    }
    const bool choosing = m_context && m_context->selecting();
    if (overResend || onFile || onImage || (!choosing && !linkAt(pos).isEmpty()))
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
    if (event->matches(QKeySequence::Copy) && m_selEnd > m_selStart) {
        QGuiApplication::clipboard()->setText(selectedText());
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll) && !m_plain.isEmpty()) {
        setTextSelection(0, int(m_plain.size()));
        event->accept();
        return;
    }
    event->ignore();
}

void MessageBubbleItem::focusOutEvent(QFocusEvent *event) {
    setTextSelection(0, 0);
    QQuickItem::focusOutEvent(event);
}
