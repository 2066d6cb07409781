#pragma once
#include "components/WhatsAppText.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <list>
#include <memory>
#include <utility>
#include <vector>

// The fonts of a bubble at one text scale, made once for the whole timeline.
struct BubbleFonts {
    QFont text, time, resend, chip, pill;
    int monoPixelSize = 14; // monospace spans run half a pixel smaller than the text
    QFontMetricsF timeMetrics{QFont()}, resendMetrics{QFont()}, chipMetrics{QFont()};
    double scale = 0;

    static BubbleFonts at(double scale);
};

// The text of a message as shown: its markup spans, the plain text that selections index into,
// and its links. Made once per text; every layout of the message shares it.
struct BubbleText {
    struct Link {
        int start;
        int length;
        QString href;
    };
    QString source; // the message's content as it came
    bool activity = false;
    QList<TextSpan> spans;
    QString plain;
    QList<Link> links;
    bool bidi = false; // the text holds right-to-left script

    // An activity line shows its content as it is; any other message through the renderer.
    static std::shared_ptr<const BubbleText> make(const QString &content, bool activity);
};

// Where everything of one message bubble goes at one width and text scale: the text laid out
// with its markup (each paragraph in its own direction when it holds right-to-left script), the
// bubble, the attachments, the time row with "Reenviar", and what lies under a point. All in the
// coordinates of the timeline row the bubble sits in. Immutable once made, so bubbles showing
// the same message at the same size share one.
class MessageBubbleLayout {
    Q_DECLARE_TR_FUNCTIONS(MessageBubbleItem)
public:
    enum class SlotKind { Image, Audio, File, BrokenImage };
    struct Slot {
        SlotKind kind = SlotKind::File;
        QSizeF imageSize; // pictures only: the size of their view
        QString name;     // files only: the file's name, "" when it has none

        bool operator==(const Slot &) const = default;
    };
    // What the layout depends on besides the width and the fonts.
    struct Input {
        std::shared_ptr<const BubbleText> text;
        bool outgoing = false;
        bool isPrivate = false;
        bool resend = false; // a failed send of the agent's: "Reenviar" shows
        qint64 createdAt = 0;
        QList<Slot> attachments;

        bool operator==(const Input &other) const;
    };

    MessageBubbleLayout(const Input &input, qreal rowWidth, qreal maxBubbleWidth, const BubbleFonts &fonts);
    MessageBubbleLayout(const MessageBubbleLayout &) = delete;
    MessageBubbleLayout &operator=(const MessageBubbleLayout &) = delete;

    // Whether this layout is the one for `input` at that width and text scale.
    bool matches(const Input &input, qreal rowWidth, qreal maxBubbleWidth, double scale) const;

    const Input &input() const { return m_input; }
    const BubbleText &text() const { return *m_input.text; }
    const QString &shownText() const { return m_input.text->plain; }
    bool activity() const { return m_input.text->activity; }
    bool ownMark() const { return m_input.outgoing && !m_input.isPrivate; }
    const QString &time() const { return m_time; }

    // The row's height and the rectangles, row coordinates; empty where there is none.
    qreal height() const { return m_height; }
    QRectF bodyRect() const { return m_body; }
    QRectF textRect() const;
    QRectF timeRect() const { return m_timeRect; }
    QRectF markRect() const { return m_markRect; }
    QRectF resendRect() const { return m_resend; }
    QRectF slotRect(int index) const { return m_slotRects.at(index); }
    int slotCount() const { return int(m_slotRects.size()); }
    // The rectangles the text from `from` to `to` covers, one per line it runs over.
    QList<QRectF> rangeRects(int from, int to) const;
    QList<QRectF> linkRects(int index) const;

    // What lies under a point, topmost first: "Reenviar", an attachment, a link, the text.
    struct Hit {
        enum Kind { Nothing, Resend, Slot, Link, Text } kind = Nothing;
        int index = -1; // the attachment or the link
        bool operator==(const Hit &) const = default;
    };
    Hit hitAt(const QPointF &pos) const;
    int slotAt(const QPointF &pos) const;
    int linkAt(const QPointF &pos) const;
    // Cursor position in the text for a point, on a grapheme boundary: the character under it
    // (onCharacter; -1 off the text) or the nearest edge between characters.
    int cursorAt(const QPointF &pos, bool onCharacter) const;
    // The word (or the grapheme, off words) around `position`, as [from, to).
    std::pair<int, int> wordAt(int position) const;
    // The cursor position `position` of the shown text: its x, halfway down its line.
    QPointF cursorPoint(int position) const;

    // Draws the text in the pen's colour, its links in `link` (given at drawing, so a colour
    // change keeps the layout), [selFrom, selTo) in `selected`.
    void drawText(QPainter *p, int selFrom, int selTo, const QTextCharFormat &selected,
                  const QColor &link = {}) const;

    // An attachment chip's words, whole, as screen readers get them: "📎 " and the file's name
    // ("📎 Arquivo" without one), "Imagem" for a picture that cannot be loaded.
    static QString chipLabel(SlotKind kind, const QString &name = {});
    // What the chip of attachment `index` shows beside its icons: the file's name fitted to the
    // bubble, "Arquivo" without one, "Imagem".
    QString chipText(int index) const { return m_chipTexts.value(index); }
    // `name` within `width`: whole when it fits, else cut in the middle, its extension kept.
    static QString elideFileName(const QString &name, const QFontMetricsF &metrics, qreal width);
    // "HH:mm" in local time; "" for no time.
    static QString clockTime(qint64 secs);

private:
    // A stretch of the shown text laid out as one paragraph (line breaks inside it become line
    // separators).
    struct TextBlock {
        int start = 0;
        int length = 0;
        bool rightToLeft = false;
        std::unique_ptr<QTextLayout> layout;
    };

    void buildBlocks(const BubbleFonts &fonts);
    void layoutBubble(const BubbleFonts &fonts);
    void layoutActivity(const BubbleFonts &fonts);
    qreal layoutText(qreal width);
    void layoutBlock(TextBlock &block, qreal width, qreal &y, qreal &widest) const;
    QSizeF slotSize(const Slot &slot, const QString &chip, const BubbleFonts &fonts) const;
    std::pair<const TextBlock *, QTextLine> lineAt(qreal y) const;
    std::pair<const TextBlock *, QTextLine> lineOf(int position) const;

    Input m_input;
    qreal m_rowWidth;
    qreal m_maxBubbleWidth;
    double m_scale;
    QString m_time;
    // The laid-out text: one block for the whole text, or one per paragraph when it holds
    // right-to-left script, so each paragraph takes its own direction and alignment (as in a text
    // document).
    std::vector<TextBlock> m_blocks;
    qreal m_lineHeight = 1;
    qreal m_height = 0;
    QRectF m_body;
    QPointF m_textOrigin;
    QSizeF m_textSize;
    QRectF m_timeRect;
    QRectF m_markRect;
    QRectF m_resend;
    QList<QRectF> m_slotRects;
    QStringList m_chipTexts;
};

// The layouts of the messages a timeline showed last, by message, width and text scale: a bubble
// that scrolls back into view, or a reused one given a message seen before, is not laid out again.
// Bounded (a layout takes some 6 KiB); the least recently used goes first.
class BubbleLayoutCache {
public:
    explicit BubbleLayoutCache(int capacity = 100)
        : m_capacity(std::max(1, capacity)) {}

    std::shared_ptr<const MessageBubbleLayout> layout(qint64 id, const MessageBubbleLayout::Input &input,
                                                      qreal rowWidth, qreal maxBubbleWidth,
                                                      const BubbleFonts &fonts);
    int size() const { return int(m_index.size()); }
    int capacity() const { return m_capacity; }

private:
    struct Key {
        qint64 id;
        qreal rowWidth;
        qreal maxBubbleWidth;
        double scale;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &k, size_t seed = 0) {
            return qHashMulti(seed, k.id, k.rowWidth, k.maxBubbleWidth, k.scale);
        }
    };
    using Entry = std::pair<Key, std::shared_ptr<const MessageBubbleLayout>>;
    int m_capacity;
    std::list<Entry> m_entries; // most recently used first
    QHash<Key, std::list<Entry>::iterator> m_index;
};
