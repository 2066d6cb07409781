#include "MessageBubbleItem.h"
#include "BubbleAccessible.h"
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
#include <QTextBoundaryFinder>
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
    BubbleAccessible::install();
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
// Message text lines stand 1.3 times their natural height apart, the extra below each line.
constexpr qreal kLineHeight = 1.3;
// The shadow of the other side's bubbles: black at 4 %, blurred by 4, one pixel down. The canvas
// grows by this much around the bubble to hold it.
constexpr qreal kShadowAlpha = 0.04;
constexpr qreal kShadowSigma = 2; // a blur of 4 spans two standard deviations
constexpr qreal kShadowMargin = 4;
constexpr qreal kShadowOffset = 1;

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

// The outline of a bubble: corners of kRadius, the lower one on the message's side kOwnCorner.
QPainterPath bubblePath(const QRectF &r, bool ownLeft) {
    const qreal big = kRadius;
    const qreal bl = ownLeft ? kOwnCorner : big;
    const qreal br = ownLeft ? big : kOwnCorner;
    QPainterPath path;
    path.moveTo(r.left() + big, r.top());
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
    const int size = int(std::ceil((kShadowSide + 2 * kShadowMargin) * dpr));
    QImage shape(size, size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(bubblePath(QRectF(kShadowMargin, kShadowMargin, kShadowSide, kShadowSide), true));
    }
    // A separable Gaussian over the coverage, then black at kShadowAlpha of it.
    const qreal sigma = kShadowSigma * dpr;
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float &k : kernel)
        k /= sum;
    std::vector<float> in(size_t(size * size)), mid(in.size()), out(in.size());
    for (int y = 0; y < size; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        for (int x = 0; x < size; ++x)
            in[size_t(y * size + x)] = float(qAlpha(line[x])) / 255.f;
    }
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

// Whether any character is of a right-to-left script. Checked once per text, not per layout.
bool holdsRightToLeft(QStringView s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x0590)
            continue;
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            cp = QChar::surrogateToUcs4(c, s[++i].unicode());
        switch (QChar::direction(cp)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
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
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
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

MessageBubbleItem::~MessageBubbleItem() {
    if (m_accessible)
        m_accessible->resetChildren();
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
    const bool sameTargets = sameText && sameAttachments && next.status == m_message.status &&
                             next.id == m_message.id && next.messageType == m_message.messageType;
    m_message = next;
    if (!sameText) {
        m_spans = activity() ? QList<TextSpan>{} : WhatsAppText::render(m_message.content);
        m_plain = activity() ? m_message.content : WhatsAppText::spanText(m_spans);
        m_links.clear();
        int pos = 0;
        for (const TextSpan &span : std::as_const(m_spans)) {
            if (span.kind == TextSpan::Kind::Link && !span.text.isEmpty())
                m_links.append({pos, int(span.text.size()), span.href});
            pos += int(span.text.size());
        }
        m_selStart = m_selEnd = 0;
        m_selAnchor = -1;
        m_wordStart = m_wordEnd = -1;
        buildBlocks();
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
    if (!sameTargets)
        targetsChanged();
    Q_EMIT messageChanged();
}

void MessageBubbleItem::buildBlocks() {
    m_bidi = !activity() && holdsRightToLeft(m_plain);
    const auto add = [this](int start, int length) {
        TextBlock block;
        block.start = start;
        block.length = length;
        const QStringView text = QStringView(m_plain).mid(start, length);
        block.rightToLeft = text.isRightToLeft();
        block.layout = std::make_unique<QTextLayout>();
        block.layout->setText(toLayoutText(text.toString()));
        m_blocks.push_back(std::move(block));
    };
    m_blocks.clear();
    if (m_plain.isEmpty())
        return;
    if (!m_bidi) {
        add(0, int(m_plain.size()));
        return;
    }
    // Each paragraph its own direction and alignment, as a text document gives them.
    int start = 0;
    for (;;) {
        const int end = int(m_plain.indexOf(QLatin1Char('\n'), start));
        add(start, (end < 0 ? int(m_plain.size()) : end) - start);
        if (end < 0)
            break;
        start = end + 1;
    }
}

void MessageBubbleItem::exposeToAssistiveTech() {
    QQmlContext *context = qmlContext(this);
    if (!context)
        return;
    QQmlProperty(this, QStringLiteral("Accessible.role"), context).write(int(QAccessible::ListItem));
    QQmlProperty(this, QStringLiteral("Accessible.name"), context).write(m_plain);
}

void MessageBubbleItem::targetsChanged() {
    if (m_focusTarget >= 0) {
        m_focusTarget = -1;
        Q_EMIT focusedTargetChanged();
    }
    if (m_accessible)
        m_accessible->resetChildren();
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
            if (m_context && m_context->selecting())
                setTextSelection(0, 0);
            refreshSelected();
            updateTabStop();
        });
    }
    rebuildAttachments();
    refreshSelected();
    relayout();
    targetsChanged();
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
    targetsChanged();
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

void MessageBubbleItem::layoutBlock(TextBlock &block, qreal width, qreal &y, qreal &widest,
                                    qreal lineHeight) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(block.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    if (activity())
        option.setAlignment(Qt::AlignHCenter);
    else if (block.rightToLeft)
        option.setAlignment(Qt::AlignRight);
    QTextLayout &layout = *block.layout;
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition({0, y});
        y += line.height() * lineHeight;
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
}

qreal MessageBubbleItem::layoutText(qreal width, qreal lineHeight) {
    qreal y = 0;
    qreal widest = 0;
    for (TextBlock &block : m_blocks)
        layoutBlock(block, width, y, widest, lineHeight);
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
        m_lineHeight = 1;
        for (TextBlock &block : m_blocks) {
            block.layout->setFont(fonts.pill);
            block.layout->setText(block.layout->text());
            block.layout->setFormats({});
        }
        const qreal room = std::max<qreal>(rowWidth - 48 - 24, 1);
        layoutText(room, m_lineHeight);
        const qreal w = std::min(m_textSize.width() + 24, rowWidth - 48);
        const qreal h = m_textSize.height() + 10;
        m_body = QRectF((rowWidth - w) / 2, 5, std::max<qreal>(w, 0), h);
        m_textOrigin = {(rowWidth - room) / 2, m_body.y() + 5};
        m_timeRect = m_markRect = m_resend = {};
        setHeight(h + 10);
        setImplicitHeight(h + 10);
        updateTabStop();
        placeCanvas();
        return;
    }

    const qreal maxBubble = std::max<qreal>(m_context->maxBubbleWidth(), kMinContent + 2 * kPadX);
    const qreal innerMax = maxBubble - 2 * kPadX;

    // Text with its markup as character formats.
    QList<QTextLayout::FormatRange> formats;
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
            break;
        }
        if (span.kind != TextSpan::Kind::Plain && len > 0)
            formats.append({pos, len, f});
        pos += len;
    }
    for (TextBlock &block : m_blocks) {
        block.layout->setFont(fonts.text);
        block.layout->setText(block.layout->text());
        if (m_blocks.size() == 1) {
            block.layout->setFormats(formats);
            continue;
        }
        QList<QTextLayout::FormatRange> own;
        for (const QTextLayout::FormatRange &r : std::as_const(formats)) {
            const int from = std::max(r.start, block.start);
            const int to = std::min(r.start + r.length, block.start + block.length);
            if (to > from)
                own.append({from - block.start, to - from, r.format});
        }
        block.layout->setFormats(own);
    }
    m_lineHeight = kLineHeight;
    const bool hasText = !m_plain.isEmpty();
    const qreal textWidth = hasText ? layoutText(innerMax, m_lineHeight) + 2 : 0;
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
    if (hasText) {
        // Right-to-left paragraphs end at the right of the text box, the content's width: laid
        // out again at that width, which wraps them as before (no line is wider).
        if (m_bidi && contentW < innerMax)
            layoutText(contentW, m_lineHeight);
        m_textSize.setWidth(contentW);
    }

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
    updateTabStop();
    placeCanvas();
}

void MessageBubbleItem::updateTabStop() {
    // Tab stops only where there is something to press, and not while messages are chosen.
    const bool pressable =
        !activity() && (!m_links.isEmpty() || !m_resend.isEmpty() ||
                        std::any_of(m_slots.cbegin(), m_slots.cend(), [](const Slot &s) {
                            return s.kind == Slot::File || (s.kind == Slot::Image && s.view);
                        }));
    const bool stop = pressable && m_context && !m_context->selecting();
    // The item with the focus cannot leave the Tab order: it does once the focus moves on.
    if (!stop && window() && window()->activeFocusItem() == this)
        return;
    setActiveFocusOnTab(stop);
}

void MessageBubbleItem::placeCanvas() {
    // The other side's bubbles carry their shadow inside the canvas.
    const QRectF r = hasShadow() ? m_body.adjusted(-kShadowMargin, kShadowOffset - kShadowMargin,
                                                   kShadowMargin, kShadowOffset + kShadowMargin)
                                 : m_body;
    const QRect aligned = r.toAlignedRect();
    m_canvas->setPosition(aligned.topLeft());
    m_canvas->setSize(aligned.size());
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

void MessageBubbleItem::paintShadow(QPainter *p) const {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : p->device()->devicePixelRatio();
    const QImage patch = shadowPatch(dpr);
    const QRectF s = m_body.translated(0, kShadowOffset);
    const qreal m = kShadowMargin;
    const qreal c = std::min({kRadius, s.width() / 2, s.height() / 2});
    const qreal side = kShadowSide;
    // Cuts across the patch (in its pixels) and across the shadow: margin, corner, edge, corner,
    // margin. The edges take the patch's middle pixel row or column, stretched.
    const qreal src[4] = {0, std::round((m + c) * dpr), std::round((m + side - c) * dpr),
                          qreal(patch.width())};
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
            if (target.isEmpty())
                continue;
            p->drawImage(target, patch, QRectF(QPointF(sx0, sy0), QPointF(sx1, sy1)));
        }
    }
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
        for (const TextBlock &block : m_blocks)
            block.layout->draw(p, m_textOrigin);
        return;
    }
    if (hasShadow())
        paintShadow(p);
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
        QTextCharFormat selected;
        QColor bg = ownMark() ? QColor(Qt::white) : m_context->primary();
        bg.setAlphaF(0.35f);
        selected.setBackground(bg);
        selected.setForeground(textColor());
        p->setPen(textColor());
        for (const TextBlock &block : m_blocks) {
            QList<QTextLayout::FormatRange> selections;
            const int from = std::max(m_selStart, block.start);
            const int to = std::min(m_selEnd, block.start + block.length);
            if (to > from)
                selections.append({from - block.start, to - from, selected});
            block.layout->draw(p, m_textOrigin, selections);
        }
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
    paintFocusRing(p);
}

void MessageBubbleItem::paintFocusRing(QPainter *p) const {
    if (!m_focusRing || !hasActiveFocus() || m_focusTarget < 0)
        return;
    const QList<Target> all = targets();
    if (m_focusTarget >= all.size())
        return;
    QColor ring = ownMark() ? QColor(Qt::white) : m_context->primary();
    if (!ownMark() && m_context->chatDark())
        ring = ring.lighter(160);
    p->setPen(QPen(ring, 2));
    p->setBrush(Qt::NoBrush);
    const Target target = all.at(m_focusTarget);
    const bool box = target.kind == TargetKind::Image || target.kind == TargetKind::File;
    for (const QRectF &r : targetRects(target))
        p->drawRoundedRect(r.adjusted(-3, -2, 3, 2), box ? 10 : 5, box ? 10 : 5);
}

std::pair<const MessageBubbleItem::TextBlock *, QTextLine> MessageBubbleItem::lineAt(qreal y) const {
    const TextBlock *lastBlock = nullptr;
    QTextLine last;
    for (const TextBlock &block : m_blocks) {
        for (int i = 0; i < block.layout->lineCount(); ++i) {
            const QTextLine line = block.layout->lineAt(i);
            if (y < line.y() + line.height() * m_lineHeight)
                return {&block, line};
            lastBlock = &block;
            last = line;
        }
    }
    return {lastBlock, last};
}

std::pair<const MessageBubbleItem::TextBlock *, QTextLine> MessageBubbleItem::lineOf(int position) const {
    for (const TextBlock &block : m_blocks) {
        if (position <= block.start + block.length) {
            const int local = std::max(0, position - block.start);
            return {&block, block.layout->lineForTextPosition(local)};
        }
    }
    if (m_blocks.empty())
        return {nullptr, {}};
    const TextBlock &last = m_blocks.back();
    return {&last, last.layout->lineForTextPosition(last.length)};
}

QPointF MessageBubbleItem::cursorPoint(int position) const {
    const auto [block, line] = lineOf(std::clamp(position, 0, int(m_plain.size())));
    if (!block || !line.isValid())
        return m_textOrigin;
    const qreal x = line.cursorToX(std::clamp(position - block->start, 0, block->length));
    return m_textOrigin + QPointF(x, line.y() + line.height() / 2);
}

int MessageBubbleItem::cursorAt(const QPointF &pos, bool onCharacter) const {
    if (m_plain.isEmpty() || activity() || m_blocks.empty())
        return -1;
    const QPointF local = pos - m_textOrigin;
    if (onCharacter && !QRectF(QPointF(0, 0), m_textSize).contains(local))
        return -1;
    const auto [block, line] = lineAt(local.y());
    if (!block || !line.isValid())
        return -1;
    if (onCharacter) {
        const QRectF natural = line.naturalTextRect();
        if (local.x() < natural.left() || local.x() > natural.right())
            return -1;
    }
    const int at = block->start + line.xToCursor(local.x(), onCharacter ? QTextLine::CursorOnCharacter
                                                                        : QTextLine::CursorBetweenCharacters);
    // Never inside a character as the reader sees it (an emoji sequence, a flag, a letter with
    // its accents): the start of the one under the pointer, or the nearer edge between them.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, m_plain);
    graphemes.setPosition(at);
    if (graphemes.isAtBoundary())
        return at;
    const int before = int(graphemes.toPreviousBoundary());
    if (onCharacter)
        return before;
    graphemes.setPosition(at);
    const int after = int(graphemes.toNextBoundary());
    const auto xOf = [&](int p) {
        return line.cursorToX(
            std::clamp(p - block->start, line.textStart(), line.textStart() + line.textLength()));
    };
    return std::abs(xOf(before) - local.x()) <= std::abs(xOf(after) - local.x()) ? before : after;
}

std::pair<int, int> MessageBubbleItem::wordAt(int position) const {
    const int size = int(m_plain.size());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, m_plain);
    words.setPosition(position);
    int from = words.isAtBoundary() ? position : int(words.toPreviousBoundary());
    words.setPosition(position);
    int to = int(words.toNextBoundary());
    if (from < 0)
        from = 0;
    if (to < 0 || to > size)
        to = size;
    // Word segments keep emoji sequences and flags whole, but the selection must in any case.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, m_plain);
    graphemes.setPosition(from);
    if (!graphemes.isAtBoundary())
        from = int(graphemes.toPreviousBoundary());
    graphemes.setPosition(to);
    if (!graphemes.isAtBoundary() || to <= from) {
        graphemes.setPosition(std::max(to, from));
        const int next = int(graphemes.toNextBoundary());
        to = next < 0 ? size : next;
    }
    return {std::max(0, from), std::min(size, to)};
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

void MessageBubbleItem::copySelection() const {
    if (m_selEnd > m_selStart)
        QGuiApplication::clipboard()->setText(selectedText());
}

void MessageBubbleItem::selectAll() {
    if (activity() || m_plain.isEmpty())
        return;
    m_selAnchor = 0;
    setTextSelection(0, int(m_plain.size()));
}

void MessageBubbleItem::requestTextMenu(const QPointF &pos) {
    if (!m_context)
        return;
    m_textMenuOpen = true;
    Q_EMIT m_context->contextMenuRequested(this, pos);
}

void MessageBubbleItem::textMenuClosed() {
    if (!m_textMenuOpen)
        return;
    m_textMenuOpen = false;
    if (hasActiveFocus() || !window())
        return;
    // Back to the bubble (the keys copy its selection) unless the closing click went elsewhere.
    QQuickItem *focused = window()->activeFocusItem();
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
    const int at = textMode ? cursorAt(m_pressPos, false) : -1;
    // A drag that starts on the text selects it, as in any text block; elsewhere it scrolls.
    setKeepMouseGrab(onText);
    if ((event->modifiers() & Qt::ShiftModifier) && onText && at >= 0) {
        // Shift extends from where the last selection (or the last click) began.
        if (m_selAnchor < 0)
            m_selAnchor = at;
        setTextSelection(m_selAnchor, at);
        m_dragging = true;
        event->accept();
        return;
    }
    m_selAnchor = at;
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
    const int at = cursorAt(event->position(), false);
    if (m_wordStart >= 0 && at >= 0) {
        // After a double click the selection grows by whole words, keeping the first one.
        if (at < m_wordStart)
            setTextSelection(wordAt(at).first, m_wordEnd);
        else if (at > m_wordEnd)
            setTextSelection(m_wordStart, wordAt(at - 1).second);
        else
            setTextSelection(m_wordStart, m_wordEnd);
        return;
    }
    setTextSelection(m_selAnchor, at);
}

void MessageBubbleItem::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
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
    if (!m_context || m_context->selecting() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int c = cursorAt(event->position(), true);
    if (c < 0)
        return;
    const auto [from, to] = wordAt(c);
    m_selAnchor = from;
    m_wordStart = from;
    m_wordEnd = to;
    setTextSelection(from, to);
    forceActiveFocus(Qt::MouseFocusReason);
    // The release that ends the double click is not a tap; a drag from here extends by words.
    m_holdTimer.stop();
    m_dragging = true;
}

void MessageBubbleItem::mouseUngrabEvent() {
    m_pressed = false;
    m_dragging = false;
    m_menuPress = false;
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
        copySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll) && !m_plain.isEmpty() && !activity()) {
        selectAll();
        event->accept();
        return;
    }
    const bool choosing = !m_context || m_context->selecting();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((key == Qt::Key_Menu || (key == Qt::Key_F10 && mods == Qt::ShiftModifier)) && !choosing &&
        !activity() && !m_plain.isEmpty()) {
        requestTextMenu(cursorPoint(m_selEnd > m_selStart ? m_selEnd : 0) +
                        QPointF(0, m_context->fonts().text.pixelSize() * 0.75));
        event->accept();
        return;
    }
    if (!choosing && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
            moveFocus(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier))) {
            event->accept();
            return;
        }
        const bool press = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        const QList<Target> all = targets();
        if (press && mods == Qt::NoModifier && m_focusTarget >= 0 && m_focusTarget < all.size()) {
            activateTarget(all.at(m_focusTarget));
            event->accept();
            return;
        }
    }
    event->ignore();
}

// ---- targets and keyboard focus ----

QList<MessageBubbleItem::Target> MessageBubbleItem::targets() const {
    QList<Target> out;
    if (!m_context || activity())
        return out;
    for (int i = 0; i < m_slots.size(); ++i) {
        const Slot &slot = m_slots.at(i);
        if (slot.kind == Slot::Image && slot.view)
            out.append({TargetKind::Image, i});
        else if (slot.kind == Slot::File)
            out.append({TargetKind::File, i});
    }
    for (int i = 0; i < m_links.size(); ++i)
        out.append({TargetKind::Link, i});
    if (!m_resend.isEmpty())
        out.append({TargetKind::Resend, 0});
    return out;
}

QString MessageBubbleItem::targetName(const Target &target) const {
    switch (target.kind) {
    case TargetKind::Image:
        return tr("Imagem");
    case TargetKind::File:
        return chipLabel(m_slots.at(target.index));
    case TargetKind::Link: {
        const LinkRange &link = m_links.at(target.index);
        return m_plain.mid(link.start, link.length);
    }
    case TargetKind::Resend:
        return tr("Reenviar");
    }
    return {};
}

QList<QRectF> MessageBubbleItem::targetRects(const Target &target) const {
    switch (target.kind) {
    case TargetKind::Image:
    case TargetKind::File:
        return {m_slots.at(target.index).rect};
    case TargetKind::Resend:
        return {m_resend};
    case TargetKind::Link:
        break;
    }
    // A link's stretch on each line it covers.
    QList<QRectF> rects;
    const LinkRange &link = m_links.at(target.index);
    for (const TextBlock &block : m_blocks) {
        const int from = std::max(link.start, block.start) - block.start;
        const int to = std::min(link.start + link.length, block.start + block.length) - block.start;
        if (to <= from)
            continue;
        for (int i = 0; i < block.layout->lineCount(); ++i) {
            const QTextLine line = block.layout->lineAt(i);
            const int a = std::max(from, line.textStart());
            const int b = std::min(to, line.textStart() + line.textLength());
            if (b <= a)
                continue;
            const qreal x1 = line.cursorToX(a);
            const qreal x2 = line.cursorToX(b);
            rects.append(QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height())
                             .translated(m_textOrigin));
        }
    }
    return rects;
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
        Q_EMIT m_context->linkActivated(m_links.at(target.index).href);
        break;
    case TargetKind::Resend:
        Q_EMIT m_context->resendRequested(QVariant(m_message.id));
        break;
    }
}

void MessageBubbleItem::setFocusTarget(int index, bool fromKeyboard) {
    const bool changed = index != m_focusTarget;
    m_focusTarget = index;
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
        scrollIntoView(area);
    }
    if (QAccessible::isActive()) {
        QAccessibleInterface *self = QAccessible::queryAccessibleInterface(this);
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
    leaveTimeline(forward);
    return true;
}

void MessageBubbleItem::handFocusTo(MessageBubbleItem *bubble, bool forward) {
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
    const auto insideBubble = [parent](QQuickItem *item) {
        for (; item; item = item->parentItem())
            if (item->parentItem() == parent)
                return qobject_cast<MessageBubbleItem *>(item) != nullptr;
        return false;
    };
    QQuickItem *item = this;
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
    QQuickItem *flickable = parentItem() ? parentItem()->parentItem() : nullptr;
    if (!flickable || !flickable->property("contentY").isValid() || rect.isEmpty())
        return;
    // The whole message where it fits, else at least the target.
    const QRectF whole = m_body.united(rect).adjusted(0, -6, 0, 6);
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
                    if (entry && hasActiveFocus())
                        handFocusTo(entry, forward);
                },
                Qt::QueuedConnection);
            return;
        }
    }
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
