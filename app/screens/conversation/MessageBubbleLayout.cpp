/*
 * Works out where everything in one message bubble or activity pill goes, and answers the bubble's
 * questions about that geometry. BubbleFonts::at builds the scaled fonts, and BubbleText::make
 * turns the content into markup spans, shown text, link ranges and a right-to-left flag. The
 * MessageBubbleLayout constructor splits that text into QTextLayout blocks, lays them out, and
 * then stacks attachments, text and the time row inside the body rectangle. After construction the
 * hit tests, cursor mapping and drawing only read those blocks and rectangles. BubbleLayoutCache
 * hands out shared, already built layouts keyed by message id, widths and scale, evicting the
 * least recently used.
 */
#include "MessageBubbleLayout.h"
#include "core/QavTheme.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <cmath>

namespace {
// Gap between the bubble and the row's edge on its side: the left for incoming messages, the right
// for outgoing ones.
constexpr qreal kSideMargin = 14;
// Horizontal padding inside the bubble body, on each side of the content.
constexpr qreal kPadX = 12;
// Vertical padding inside the body, above the first part and below the last.
constexpr qreal kPadY = 8;
// Vertical gap between stacked parts (attachments, text, time row), and between attachments
// themselves.
constexpr qreal kGap = 6;
// Side of the square the delivery mark occupies in the time row.
constexpr qreal kMarkSize = 15;
// Narrowest content width a bubble shrinks to, so a tiny message still gets a bubble of at least
// this width plus padding.
constexpr qreal kMinContent = 64;
// A file chip around its name: padding, the paperclip, gaps, the download arrow, padding.
constexpr qreal kChipIcon = 16;
// Adds up to 64 px of fixed width around the file name; chip elision subtracts it from the room
// available.
constexpr qreal kFileChipChrome = 10 + kChipIcon + 6 + 6 + kChipIcon + 10;
// Message text lines stand 1.3 times their natural height apart, the extra below each line.
constexpr qreal kLineHeight = 1.3;

// The replacement keeps the string length, so offsets into the shown text stay valid inside each
// QTextLayout.
QString toLayoutText(QString s) {
    // QTextLayout lays out one paragraph: line breaks become line separators, same length.
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return s;
}

// Whether any character is of a right-to-left script. Checked once per text, not per layout.
bool holdsRightToLeft(QStringView s) {
    // Runs once per BubbleText, and its result decides whether buildBlocks splits the text into
    // paragraphs.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // Code units below U+0590 are skipped without looking up their direction, which keeps
        // plain Latin text cheap.
        if (c < 0x0590)
            continue;
        char32_t cp = c;
        // A valid surrogate pair is combined so that scripts outside the BMP are checked. A lone
        // surrogate is checked as it stands.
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

// ---- BubbleFonts, BubbleText ----

BubbleFonts BubbleFonts::at(double scale) {
    // Each font starts from the application font and takes a pixel size rounded to a whole number
    // and at least 1, so a zero or negative scale still yields 1 px. For example, 14.5 at scale
    // 1.2 gives 17.4, which rounds to 17.
    const auto sized = [scale](double px) {
        QFont f = QGuiApplication::font();
        f.setPixelSize(std::max(1, int(std::lround(px * scale))));
        return f;
    };
    BubbleFonts fonts;
    fonts.text = sized(14.5);
    // Half a pixel under the text size before rounding: at scale 1 the text font is 15 px (14.5
    // rounds up) and monospace is 14 px.
    fonts.monoPixelSize = std::max(1, int(std::lround(14.5 * scale - 0.5)));
    fonts.time = sized(10);
    fonts.resend = sized(11);
    fonts.resend.setBold(true);
    fonts.chip = sized(13);
    fonts.chip.setWeight(QFont::DemiBold);
    fonts.pill = sized(11.5);
    // The metrics are built once here so that every layout reuses them instead of rebuilding them
    // per bubble.
    fonts.timeMetrics = QFontMetricsF(fonts.time);
    fonts.resendMetrics = QFontMetricsF(fonts.resend);
    fonts.chipMetrics = QFontMetricsF(fonts.chip);
    fonts.scale = scale;
    return fonts;
}

// An activity line is shown verbatim, with no markup spans and hence no links. Other content is
// rendered from its markup.
std::shared_ptr<const BubbleText> BubbleText::make(const QString &content, bool activity) {
    auto text = std::make_shared<BubbleText>();
    text->source = content;
    text->activity = activity;
    text->spans = activity ? QList<TextSpan>{} : WhatsAppText::render(content);
    text->plain = activity ? content : WhatsAppText::spanText(text->spans);
    // A link's start is the running total of span lengths before it, giving offsets into the
    // concatenated span text. Empty link spans are left out.
    int pos = 0;
    for (const TextSpan &span : std::as_const(text->spans)) {
        if (span.kind == TextSpan::Kind::Link && !span.text.isEmpty())
            text->links.append({pos, int(span.text.size()), span.href});
        pos += int(span.text.size());
    }
    // Activity pills are never treated as right-to-left, so they always stay a single centred
    // block.
    text->bidi = !activity && holdsRightToLeft(text->plain);
    return text;
}

// ---- MessageBubbleLayout ----

bool MessageBubbleLayout::Input::operator==(const Input &other) const {
    // Two texts count as equal when they are the same object, or both exist with the same source
    // and activity flag. A rebuilt BubbleText for unchanged content therefore still matches, and
    // two null texts match by pointer.
    const bool sameText = text == other.text || (text && other.text && text->source == other.text->source &&
                                                 text->activity == other.text->activity);
    return sameText && outgoing == other.outgoing && isPrivate == other.isPrivate && resend == other.resend &&
           createdAt == other.createdAt && attachments == other.attachments;
}

// Lays everything out here, once. The getters and hit tests afterwards only read the results.
MessageBubbleLayout::MessageBubbleLayout(const Input &input, qreal rowWidth, qreal maxBubbleWidth,
                                         const BubbleFonts &fonts)
    : m_input(input)
    , m_rowWidth(rowWidth)
    , m_maxBubbleWidth(maxBubbleWidth)
    , m_scale(fonts.scale) {
    // A missing text becomes an empty one, so the rest of the class may dereference m_input.text
    // without checking.
    if (!m_input.text)
        m_input.text = BubbleText::make({}, false);
    m_time = clockTime(m_input.createdAt);
    buildBlocks(fonts);
    if (activity())
        layoutActivity(fonts);
    else
        layoutBubble(fonts);
}

// Exact floating-point comparison: any change of width or scale, however small, counts as a
// mismatch and triggers a rebuild.
bool MessageBubbleLayout::matches(const Input &input, qreal rowWidth, qreal maxBubbleWidth,
                                  double scale) const {
    return rowWidth == m_rowWidth && maxBubbleWidth == m_maxBubbleWidth && scale == m_scale &&
           input == m_input;
}

// Fills m_blocks with one QTextLayout per block of the shown text and sets up their character
// formats. Nothing is laid out yet.
void MessageBubbleLayout::buildBlocks(const BubbleFonts &fonts) {
    const BubbleText &text = *m_input.text;
    const QString &plain = text.plain;
    const auto add = [&](int start, int length) {
        TextBlock block;
        block.start = start;
        block.length = length;
        const QStringView part = QStringView(plain).mid(start, length);
        block.rightToLeft = part.isRightToLeft();
        block.layout = std::make_unique<QTextLayout>(toLayoutText(part.toString()),
                                                     activity() ? fonts.pill : fonts.text);
        m_blocks.push_back(std::move(block));
    };
    // Empty text leaves m_blocks empty. cursorAt, lineAt and lineOf handle that case.
    if (plain.isEmpty())
        return;
    if (!text.bidi) {
        add(0, int(plain.size()));
    } else {
        // Each paragraph its own direction and alignment, as a text document gives them.
        int start = 0;
        // Example: "abc\nשלום" gives blocks (0,3) and (4,4). The '\n' at 3 belongs to neither
        // block. A trailing newline adds a final empty block.
        for (;;) {
            const int end = int(plain.indexOf(QLatin1Char('\n'), start));
            add(start, (end < 0 ? int(plain.size()) : end) - start);
            if (end < 0)
                break;
            start = end + 1;
        }
    }
    // Pills use the pill font with no markup, so they need no formats.
    if (activity())
        return;

    // The markup as character formats.
    QList<QTextLayout::FormatRange> formats;
    // Format ranges are first built over the whole shown text, with positions advancing by span
    // length just as in BubbleText::make.
    int pos = 0;
    for (const TextSpan &span : std::as_const(text.spans)) {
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
            f.setFontUnderline(true);
            break;
        }
        if (span.kind != TextSpan::Kind::Plain && len > 0)
            formats.append({pos, len, f});
        pos += len;
    }
    // With several blocks, each range is clipped to the block and shifted to block-local offsets.
    // For example, bold at 2..6 against block (4,4) becomes local (0,2), and a range wholly
    // outside the block is dropped.
    for (TextBlock &block : m_blocks) {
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
}

// Breaks one block into lines of `width`, continuing at `y` from the previous block. Both `y` and
// `widest` carry over across calls.
void MessageBubbleLayout::layoutBlock(TextBlock &block, qreal width, qreal &y, qreal &widest) const {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(block.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Pills centre every line. Right-to-left paragraphs align right; everything else uses the
    // default alignment.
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
        // The width is kept at least 1 px so a zero or negative width still produces lines.
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition({0, y});
        // The line step is height times m_lineHeight, so with 1.3 the extra space falls below each
        // line, not above.
        y += line.height() * m_lineHeight;
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
}

// Lays out all blocks from y = 0. Returns the widest line's natural width and records that width
// and the total height in m_textSize.
qreal MessageBubbleLayout::layoutText(qreal width) {
    qreal y = 0;
    qreal widest = 0;
    for (TextBlock &block : m_blocks)
        layoutBlock(block, width, y, widest);
    m_textSize = {widest, y};
    return widest;
}

// The pill keeps 24 px of margin outside it on each side and 12 px of padding inside. For example,
// at rowWidth 400 the text may use 328 px; 100 px of text gives a pill 124 wide at x 138. The text
// origin x is 36, and centring within the 328 px lands the text inside the pill.
void MessageBubbleLayout::layoutActivity(const BubbleFonts &) {
    const qreal rowWidth = m_rowWidth;
    m_lineHeight = 1;
    const qreal room = std::max<qreal>(rowWidth - 48 - 24, 1);
    layoutText(room);
    const qreal w = std::min(m_textSize.width() + 24, rowWidth - 48);
    const qreal h = m_textSize.height() + 10;
    m_body = QRectF((rowWidth - w) / 2, 5, std::max<qreal>(w, 0), h);
    m_textOrigin = {(rowWidth - room) / 2, m_body.y() + 5};
    // 5 px above the pill and 5 px below it. The pill itself has 5 px of padding above and below
    // the text.
    m_height = h + 10;
}

// Natural size of one attachment. Images keep their given size and audio rows are fixed at 220×30.
// Chips are their label plus chrome: the file chip's icons, or 20 px of padding for a broken
// image. They are as tall as the larger of the font and the icon, plus 7 px above and below.
QSizeF MessageBubbleLayout::slotSize(const Slot &slot, const QString &chip, const BubbleFonts &fonts) const {
    switch (slot.kind) {
    case SlotKind::Image:
        return slot.imageSize;
    case SlotKind::Audio:
        return {220, 30};
    case SlotKind::File:
    case SlotKind::BrokenImage: {
        const QFontMetricsF &fm = fonts.chipMetrics;
        const qreal chrome = slot.kind == SlotKind::File ? kFileChipChrome : 10 + 10;
        return {chrome + fm.horizontalAdvance(chip), 7 + std::max<qreal>(fm.height(), kChipIcon) + 7};
    }
    }
    return {};
}

// The bubble's parts stack top to bottom: attachments, then text, then the time row, each
// separated by kGap.
void MessageBubbleLayout::layoutBubble(const BubbleFonts &fonts) {
    const qreal rowWidth = m_rowWidth;
    // The limit is never under 88 px (64 of content plus padding), whatever maxBubbleWidth says.
    const qreal maxBubble = std::max<qreal>(m_maxBubbleWidth, kMinContent + 2 * kPadX);
    const qreal innerMax = maxBubble - 2 * kPadX;

    m_lineHeight = kLineHeight;
    const bool hasText = !shownText().isEmpty();
    // The extra 2 px are added to the measured text width.
    const qreal textWidth = hasText ? layoutText(innerMax) + 2 : 0;
    if (!hasText)
        m_textSize = {};

    // The time row: "HH:mm", the delivery mark and "Reenviar".
    const QFontMetricsF &timeFm = fonts.timeMetrics;
    const QFontMetricsF &resendFm = fonts.resendMetrics;
    const qreal timeW = m_time.isEmpty() ? 0 : timeFm.horizontalAdvance(m_time);
    const qreal markW = ownMark() ? kMarkSize : 0;
    const qreal resendW = m_input.resend ? resendFm.horizontalAdvance(tr("Reenviar")) : 0;
    // Parts that are present are joined with 4 px gaps. For example, time 30, mark 15 and
    // "Reenviar" 50 give 30+4+15+4+50 = 103.
    qreal rowW = timeW;
    for (qreal w : {markW, resendW})
        if (w > 0)
            rowW += (rowW > 0 ? 4 : 0) + w;
    const bool hasRow = rowW > 0;
    const qreal rowH =
        hasRow
            ? std::max({m_time.isEmpty() ? 0 : timeFm.height(), markW, resendW > 0 ? resendFm.height() : 0})
            : 0;

    QList<QSizeF> sizes;
    QSizeF att;
    for (const Slot &slot : std::as_const(m_input.attachments)) {
        const bool file = slot.kind == SlotKind::File;
        // Only file slots show a name, or "Arquivo" when they have none. Every other kind is
        // labelled "Imagem", which only a broken-image chip displays.
        const QString words = file && !slot.name.isEmpty() ? slot.name : file ? tr("Arquivo") : tr("Imagem");
        const QString chip =
            file ? elideFileName(words, fonts.chipMetrics, innerMax - kFileChipChrome) : words;
        // The chip texts are appended in slot order, so m_chipTexts lines up with m_slotRects.
        m_chipTexts.append(chip);
        const QSizeF size = slotSize(slot, chip, fonts);
        sizes.append(size);
        att = {std::max(att.width(), size.width()),
               att.height() + (att.height() > 0 ? kGap : 0) + size.height()};
    }
    const qreal natural = std::max({textWidth, att.width(), rowW});
    // Body width is the widest part, raised to kMinContent, plus padding, capped at maxBubble. For
    // example, 200 px of text at the default 620 gives a body of 224 and content of 200.
    const qreal bodyW = std::min(maxBubble, std::max(natural, kMinContent) + 2 * kPadX);
    const qreal contentW = bodyW - 2 * kPadX;
    // Outgoing bubbles hug the right edge of the row, incoming ones the left.
    const qreal bodyX = m_input.outgoing ? rowWidth - bodyW - kSideMargin : kSideMargin;
    const qreal bodyY = 3;
    if (hasText) {
        // Right-to-left paragraphs end at the right of the text box, the content's width: laid
        // out again at that width, which wraps them as before (no line is wider).
        if (text().bidi && contentW < innerMax)
            layoutText(contentW);
        // The text box spans the full content width, so textRect and the onCharacter tests cover
        // it all.
        m_textSize.setWidth(contentW);
    }

    // `advance` puts kGap before every part except the first and returns that part's top.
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
    if (!sizes.isEmpty()) {
        qreal top = advance(att.height());
        for (const QSizeF &size : std::as_const(sizes)) {
            // Attachments wider than the content, such as a large image, are clipped to the
            // content width.
            m_slotRects.append(QRectF(bodyX + kPadX, top, std::min(size.width(), contentW), size.height()));
            top += size.height() + kGap;
        }
    }
    if (hasText)
        m_textOrigin = {bodyX + kPadX, advance(m_textSize.height())};
    if (hasRow) {
        const qreal top = advance(rowH);
        // The row is right-aligned to the content's right edge: time, then mark, then "Reenviar",
        // left to right.
        qreal x = bodyX + kPadX + contentW - rowW;
        m_timeRect = timeW > 0 ? QRectF(x, top, timeW, rowH) : QRectF();
        x += timeW > 0 ? timeW + 4 : 0;
        m_markRect = markW > 0 ? QRectF(x, top + (rowH - markW) / 2, markW, markW) : QRectF();
        x += markW > 0 ? markW + 4 : 0;
        m_resend = resendW > 0 ? QRectF(x, top, resendW, rowH) : QRectF();
    }
    // The height includes the bottom padding. With no parts at all the body is just 2 × kPadY = 16
    // tall.
    m_body = QRectF(bodyX, bodyY, bodyW, y + kPadY - bodyY);
    // 3 px below the body, matching the 3 px bodyY above it.
    m_height = m_body.bottom() + 3;
}

// Any kind other than File gets "Imagem". A file gets a paperclip before its name, or before
// "Arquivo" when the name is empty.
QString MessageBubbleLayout::chipLabel(SlotKind kind, const QString &name) {
    if (kind != SlotKind::File)
        return tr("Imagem");
    return QStringLiteral("📎 ") + (name.isEmpty() ? tr("Arquivo") : name);
}

// Shrinks a file name to `width` but keeps a short extension whole. For example,
// "relatorio-anual.xlsx" keeps ".xlsx" and elides the stem in the middle.
QString MessageBubbleLayout::elideFileName(const QString &name, const QFontMetricsF &metrics, qreal width) {
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    // An extension: a short tail after a dot that does not start the name (".bashrc" has none).
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot, a leading dot, or a tail over 8 characters (dot included): the whole name is elided
    // in the middle.
    if (dot <= 0 || name.size() - dot > 8)
        return metrics.elidedText(name, Qt::ElideMiddle, width);
    const QString extension = name.mid(dot);
    const QString stem = metrics.elidedText(name.left(dot), Qt::ElideMiddle,
                                            std::max<qreal>(0, width - metrics.horizontalAdvance(extension)));
    // If the stem has no room at all, a lone ellipsis stands in front of the extension.
    return (stem.isEmpty() ? QStringLiteral("…") : stem) + extension;
}

// A zero or negative timestamp gives an empty string, and layoutBubble then leaves the time out of
// the row.
QString MessageBubbleLayout::clockTime(qint64 secs) {
    if (secs <= 0)
        return {};
    // Built by hand: a format string is parsed on every call.
    const QTime t = QDateTime::fromSecsSinceEpoch(secs).time();
    const int h = t.hour();
    const int m = t.minute();
    const QChar out[5] = {QChar(u'0' + h / 10), QChar(u'0' + h % 10), QChar(u':'), QChar(u'0' + m / 10),
                          QChar(u'0' + m % 10)};
    return QString(out, 5);
}

// Pills report the whole pill. A bubble reports the text box, whose width is the content width.
QRectF MessageBubbleLayout::textRect() const {
    if (shownText().isEmpty())
        return {};
    if (activity())
        return m_body;
    return QRectF(m_textOrigin, m_textSize);
}

// Covers [from, to) with one rectangle per line segment. The min and abs keep the rectangles right
// for right-to-left runs, where x2 may be less than x1. The height is the bare line height,
// without the extra spacing.
QList<QRectF> MessageBubbleLayout::rangeRects(int from, int to) const {
    QList<QRectF> rects;
    for (const TextBlock &block : m_blocks) {
        const int a0 = std::max(from, block.start) - block.start;
        const int b0 = std::min(to, block.start + block.length) - block.start;
        if (b0 <= a0)
            continue;
        for (int i = 0; i < block.layout->lineCount(); ++i) {
            const QTextLine line = block.layout->lineAt(i);
            const int a = std::max(a0, line.textStart());
            const int b = std::min(b0, line.textStart() + line.textLength());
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

QList<QRectF> MessageBubbleLayout::linkRects(int index) const {
    // `index` must be a valid link index, since at() is used.
    const BubbleText::Link &link = text().links.at(index);
    return rangeRects(link.start, link.start + link.length);
}

// Order matters: "Reenviar" first, then attachments, then links before plain text, because link
// ranges lie inside the text box.
MessageBubbleLayout::Hit MessageBubbleLayout::hitAt(const QPointF &pos) const {
    if (m_resend.contains(pos))
        return {Hit::Resend, 0};
    if (const int slot = slotAt(pos); slot >= 0)
        return {Hit::Slot, slot};
    if (const int link = linkAt(pos); link >= 0)
        return {Hit::Link, link};
    if (textRect().contains(pos))
        return {Hit::Text, -1};
    return {};
}

int MessageBubbleLayout::slotAt(const QPointF &pos) const {
    for (int i = 0; i < m_slotRects.size(); ++i)
        if (m_slotRects.at(i).contains(pos))
            return i;
    return -1;
}

// Only a point actually on a character counts. The cursor found must then fall in a link's
// half-open range [start, start + length).
int MessageBubbleLayout::linkAt(const QPointF &pos) const {
    const QList<BubbleText::Link> &links = text().links;
    if (links.isEmpty())
        return -1;
    const int c = cursorAt(pos, true);
    if (c < 0)
        return -1;
    for (int i = 0; i < links.size(); ++i)
        if (c >= links.at(i).start && c < links.at(i).start + links.at(i).length)
            return i;
    return -1;
}

// Each line owns the band down to the top of the next one, including its extra spacing. A y above
// the first line maps to the first line, and a y below the last maps to the last. With no blocks
// the block is null.
std::pair<const MessageBubbleLayout::TextBlock *, QTextLine> MessageBubbleLayout::lineAt(qreal y) const {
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

// With blocks (0,3) and (4,4), position 3 is the end of the first block and position 4 is the
// start of the second. Positions past the end map to the last block's end.
std::pair<const MessageBubbleLayout::TextBlock *, QTextLine> MessageBubbleLayout::lineOf(int position) const {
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

// Falls back to the text origin when there are no lines, for example with empty text.
QPointF MessageBubbleLayout::cursorPoint(int position) const {
    const auto [block, line] = lineOf(std::clamp(position, 0, int(shownText().size())));
    if (!block || !line.isValid())
        return m_textOrigin;
    const qreal x = line.cursorToX(std::clamp(position - block->start, 0, block->length));
    return m_textOrigin + QPointF(x, line.y() + line.height() / 2);
}

// Maps a point to a position in the shown text, or -1 for pills, empty text or no blocks. With
// onCharacter the point must lie on a line's inked extent, so blank space right of a short line
// gives -1.
int MessageBubbleLayout::cursorAt(const QPointF &pos, bool onCharacter) const {
    const QString &plain = shownText();
    if (plain.isEmpty() || activity() || m_blocks.empty())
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
    // The position is global: the block's start plus the offset inside the block, because the
    // grapheme check runs over the whole shown text.
    const int at = block->start + line.xToCursor(local.x(), onCharacter ? QTextLine::CursorOnCharacter
                                                                        : QTextLine::CursorBetweenCharacters);
    // Never inside a character as the reader sees it (an emoji sequence, a flag, a letter with
    // its accents): the start of the one under the pointer, or the nearer edge between them.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, plain);
    graphemes.setPosition(at);
    if (graphemes.isAtBoundary())
        return at;
    // On a character the start of its grapheme is taken. Between characters the edge nearer the
    // pointer in x is taken, and a tie goes to the earlier edge.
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

// Gives the [from, to) word range around `position` for double-click selection. Missing boundaries
// fall back to 0 and the text's size.
std::pair<int, int> MessageBubbleLayout::wordAt(int position) const {
    const QString &plain = shownText();
    const int size = int(plain.size());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, plain);
    words.setPosition(position);
    int from = words.isAtBoundary() ? position : int(words.toPreviousBoundary());
    words.setPosition(position);
    int to = int(words.toNextBoundary());
    if (from < 0)
        from = 0;
    if (to < 0 || to > size)
        to = size;
    // Word segments keep emoji sequences and flags whole, but the selection must in any case.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, plain);
    graphemes.setPosition(from);
    if (!graphemes.isAtBoundary())
        from = int(graphemes.toPreviousBoundary());
    graphemes.setPosition(to);
    // When `to` has not moved past `from`, it steps to the next grapheme boundary, so the range is
    // non-empty except at the very end of the text.
    if (!graphemes.isAtBoundary() || to <= from) {
        graphemes.setPosition(std::max(to, from));
        const int next = int(graphemes.toNextBoundary());
        to = next < 0 ? size : next;
    }
    return {std::max(0, from), std::min(size, to)};
}

// Link ranges get the link colour only when `link` is valid. The selection range, clipped per
// block like the links, is added after them, and each block draws at the shared text origin.
void MessageBubbleLayout::drawText(QPainter *p, int selFrom, int selTo, const QTextCharFormat &selected,
                                   const QColor &link) const {
    QTextCharFormat linkFormat;
    linkFormat.setForeground(link);
    for (const TextBlock &block : m_blocks) {
        QList<QTextLayout::FormatRange> selections;
        for (const BubbleText::Link &l : text().links) {
            const int a = std::max(l.start, block.start);
            const int b = std::min(l.start + l.length, block.start + block.length);
            if (link.isValid() && b > a)
                selections.append({a - block.start, b - a, linkFormat});
        }
        const int from = std::max(selFrom, block.start);
        const int to = std::min(selTo, block.start + block.length);
        if (to > from)
            selections.append({from - block.start, to - from, selected});
        block.layout->draw(p, m_textOrigin, selections);
    }
}

// ---- BubbleLayoutCache ----

std::shared_ptr<const MessageBubbleLayout> BubbleLayoutCache::layout(qint64 id,
                                                                     const MessageBubbleLayout::Input &input,
                                                                     qreal rowWidth, qreal maxBubbleWidth,
                                                                     const BubbleFonts &fonts) {
    // Width and scale are part of the key, so one message laid out at two widths or scales takes
    // two entries.
    const Key key{id, rowWidth, maxBubbleWidth, fonts.scale};
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd()) {
        const auto entry = *found;
        // On a hit the entry moves to the front of the recency list. The list iterators stored in
        // m_index stay valid through splice.
        m_entries.splice(m_entries.begin(), m_entries, entry);
        if (entry->second->matches(input, rowWidth, maxBubbleWidth, fonts.scale))
            return entry->second;
        // The message changed since: this one replaces it.
        entry->second = std::make_shared<const MessageBubbleLayout>(input, rowWidth, maxBubbleWidth, fonts);
        return entry->second;
    }
    auto made = std::make_shared<const MessageBubbleLayout>(input, rowWidth, maxBubbleWidth, fonts);
    m_entries.emplace_front(key, made);
    m_index.insert(key, m_entries.begin());
    // Only a miss can grow the list, so at most one entry, the least recently used, is evicted.
    // Bubbles still holding its shared pointer keep it alive.
    if (m_entries.size() > size_t(m_capacity)) {
        m_index.remove(m_entries.back().first);
        m_entries.pop_back();
    }
    return made;
}
