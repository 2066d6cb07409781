// Where a timeline bubble puts things, without a window: its side and width, how its lines and
// paragraphs lie, what lies under a point (also at the edges of links in right-to-left text and
// inside emoji), the words a double click takes, the rectangles a stretch of text covers, and the
// layouts a timeline keeps so that it does not lay out a message again.
#include "TestSupport.h"
#include "core/QavPalette.h"
#include "core/QavTheme.h"
#include "models/Attachment.h"
#include "screens/conversation/MessageBubbleLayout.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtTest>

namespace {
using Layout = MessageBubbleLayout;
using Kind = Layout::SlotKind;
// The timeline the bubbles of these tests sit in.
constexpr qreal kRowWidth = 600;
constexpr qreal kMaxBubble = 420;

const QString kFamily =
    QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
const QString kFlag = QString::fromUtf8("\xF0\x9F\x87\xA7\xF0\x9F\x87\xB7");
const QString kGrin = QString::fromUtf8("\xF0\x9F\x98\x80");
const QString kHebrew = QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
const QString kArabic = QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7");

struct Shown {
    QString text;
    bool outgoing = false;
    bool resend = false;
    QList<Layout::Slot> attachments;

    Shown() = default;
    explicit Shown(const QString &t, bool out = false, bool failed = false, const QList<Layout::Slot> &a = {})
        : text(t)
        , outgoing(out)
        , resend(failed)
        , attachments(a) {}
};

Layout::Input input(const Shown &shown) {
    Layout::Input in;
    in.text = BubbleText::make(shown.text, false);
    in.outgoing = shown.outgoing || shown.resend;
    in.resend = shown.resend;
    in.createdAt = TestSupport::message(1, {}).createdAt;
    in.attachments = shown.attachments;
    return in;
}

std::unique_ptr<Layout> layOut(const Shown &shown, double scale = 1.0) {
    return std::make_unique<Layout>(input(shown), kRowWidth, kMaxBubble, BubbleFonts::at(scale));
}

std::unique_ptr<Layout> layOut(const VozuMessage &m, double scale = 1.0) {
    return layOut(Shown(m.content, m.messageType == VozuMessage::Outgoing), scale);
}

// WCAG 2 contrast ratio of two opaque colours, 1 to 21.
double contrast(const QColor &a, const QColor &b) {
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The end of the character (as the reader sees it) that starts at `position`.
int graphemeEnd(const QString &text, int position) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(position);
    return int(graphemes.toNextBoundary());
}

// A point `fraction` of the way across that character, halfway down its line.
QPointF across(const Layout &layout, int position, double fraction) {
    const QPointF a = layout.cursorPoint(position);
    const QPointF b = layout.cursorPoint(graphemeEnd(layout.shownText(), position));
    return a + fraction * (b - a);
}
} // namespace

Q_DECLARE_METATYPE(Shown)
Q_DECLARE_METATYPE(Layout::Hit)

class TestBubbleLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sides and widths: the other side's bubbles on the left, the agent's on the right, 14 from
    // the edge; a short text makes a narrow bubble, a long one wraps at the limit.
    void sidesAndWidths() {
        auto layout = layOut(TestSupport::message(13, QStringLiteral("Oi")));
        QCOMPARE(layout->bodyRect().left(), 14.0);
        QVERIFY(layout->bodyRect().width() < 120);
        layout = layOut(TestSupport::message(14, QStringLiteral("Oi"), VozuMessage::Outgoing));
        QCOMPARE(layout->bodyRect().right(), 600.0 - 14);
        const qreal oneLine = layout->textRect().height();
        layout = layOut(TestSupport::message(
            15, QString(60, QLatin1Char(' ')).replace(QLatin1String(" "), QLatin1String("palavra "))));
        // Wrapped at the limit, then as wide as its widest line: at most one word short of it.
        QVERIFY(layout->bodyRect().width() <= 420.0);
        QVERIFY(layout->bodyRect().width() > 420.0 - 80);
        QVERIFY(layout->textRect().height() > 3 * oneLine);
        QCOMPARE(layout->height(), layout->bodyRect().bottom() + 3);
    }

    // Right-to-left paragraphs start at the right of the text box and left-to-right ones at its
    // left, each by its own first letter, as a text document lays them out.
    void paragraphsAlignByTheirDirection_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QList<int>>("rightAligned"); // the paragraphs that start at the right

        QTest::newRow("Hebrew under Portuguese")
            << QStringLiteral("Pedido confirmado para amanhã\n") + kHebrew << 1.0 << QList<int>{1};
        QTest::newRow("Portuguese under Arabic")
            << kArabic + QStringLiteral("\nPedido confirmado para amanhã") << 1.0 << QList<int>{0};
        QTest::newRow("Arabic alone at text scale 1.25") << kArabic << 1.25 << QList<int>{0};
        QTest::newRow("Portuguese only")
            << QStringLiteral("Bom dia\nTudo certo por aqui") << 1.0 << QList<int>{};
        QTest::newRow("Hebrew word inside Portuguese")
            << QStringLiteral("Pedido ") + kHebrew + QStringLiteral(" confirmado") << 1.0 << QList<int>{};
    }
    void paragraphsAlignByTheirDirection() {
        QFETCH(QString, text);
        QFETCH(double, scale);
        QFETCH(QList<int>, rightAligned);
        const auto layout = layOut(TestSupport::message(31, text), scale);
        const QRectF box = layout->textRect();
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        int start = 0;
        for (int i = 0; i < paragraphs.size(); ++i) {
            const qreal x = layout->cursorPoint(start).x();
            if (rightAligned.contains(i))
                QVERIFY2(qAbs(x - box.right()) < 1.5,
                         qPrintable(QStringLiteral("paragraph %1 starts at %2, box %3-%4")
                                        .arg(i)
                                        .arg(x)
                                        .arg(box.left())
                                        .arg(box.right())));
            else
                QVERIFY2(
                    qAbs(x - box.left()) < 1.5,
                    qPrintable(
                        QStringLiteral("paragraph %1 starts at %2, box %3").arg(i).arg(x).arg(box.left())));
            start += int(paragraphs.at(i).size()) + 1;
        }
    }

    // Message text lines stand 1.3 times their natural height apart, at any text scale.
    void linesAreOnePointThreeHigh_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("scale");
        QTest::newRow("one line") << 1 << 1.0;
        QTest::newRow("three lines") << 3 << 1.0;
        QTest::newRow("three lines at text scale 1.25") << 3 << 1.25;
    }
    void linesAreOnePointThreeHigh() {
        QFETCH(int, lines);
        QFETCH(double, scale);
        const auto layout = layOut(
            TestSupport::message(32, QStringList(lines, QStringLiteral("Linha")).join(QLatin1Char('\n'))),
            scale);
        QTextLayout natural(QStringLiteral("Linha"), BubbleFonts::at(scale).text);
        natural.beginLayout();
        QTextLine line = natural.createLine();
        line.setLineWidth(1000);
        const qreal lineHeight = line.height();
        natural.endLayout();
        QCOMPARE(layout->textRect().height(), lines * 1.3 * lineHeight);
        // The second line is clicked where it is drawn, not where it would be at 1.0.
        if (lines > 1)
            QVERIFY(qAbs(layout->cursorPoint(6).y() - layout->cursorPoint(0).y() - 1.3 * lineHeight) < 0.05);
    }

    // What lies under a point: "Reenviar" and the attachments above the text, a link only over
    // its own characters (its first and last too, also inside right-to-left text and beside
    // emoji), the bare text elsewhere on it, nothing in the bubble's padding or beside it.
    void hitAt_data() {
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<QString>("where"); // "char:<needle>:<offset>", "slot:<n>", ...
        QTest::addColumn<Layout::Hit>("hit");

        const auto v = [](const Shown &s) { return QVariant::fromValue(s); };
        const Shown link(QStringLiteral("Veja www.qav.com.br hoje"));
        const Layout::Hit onLink{Layout::Hit::Link, 0};
        const Layout::Hit onText{Layout::Hit::Text, -1};
        QTest::newRow("link, first character") << v(link) << "char:www:0" << onLink;
        QTest::newRow("link, last character") << v(link) << "char:.br:2" << onLink;
        QTest::newRow("space before the link") << v(link) << "char:www:-1" << onText;
        QTest::newRow("space after the link") << v(link) << "char:.br:3" << onText;
        const Shown rtl(kHebrew + QStringLiteral(" www.qav.com.br ") + kArabic);
        QTest::newRow("right-to-left: link, first character") << v(rtl) << "char:www:0" << onLink;
        QTest::newRow("right-to-left: link, last character") << v(rtl) << "char:.br:2" << onLink;
        QTest::newRow("right-to-left: Hebrew beside the link") << v(rtl) << "char:www:-2" << onText;
        QTest::newRow("right-to-left: Arabic beside the link") << v(rtl) << "char:.br:4" << onText;
        const Shown emoji(kGrin + QStringLiteral(" www.qav.com.br ") + kFlag);
        QTest::newRow("emoji before the link")
            << v(emoji) << QStringLiteral("char:") + kGrin + QStringLiteral(":0") << onText;
        QTest::newRow("flag after the link")
            << v(emoji) << QStringLiteral("char:") + kFlag + QStringLiteral(":0") << onText;
        QTest::newRow("two links, the second")
            << v(Shown(QStringLiteral("www.qav.com.br ou www.vozu.com.br"))) << "char:vozu:0"
            << Layout::Hit{Layout::Hit::Link, 1};
        const Shown failed(QStringLiteral("Pedido reenviado!"), true, true);
        QTest::newRow("resend") << v(failed) << "resend" << Layout::Hit{Layout::Hit::Resend, 0};
        QTest::newRow("the time beside resend") << v(failed) << "time" << Layout::Hit{};
        const Shown files(
            QStringLiteral("Segue"), false, false,
            {{Kind::Image, QSizeF(200, 150), {}}, {Kind::File, {}, {}}, {Kind::BrokenImage, {}, {}}});
        QTest::newRow("picture") << v(files) << "slot:0" << Layout::Hit{Layout::Hit::Slot, 0};
        QTest::newRow("file chip") << v(files) << "slot:1" << Layout::Hit{Layout::Hit::Slot, 1};
        QTest::newRow("broken picture") << v(files) << "slot:2" << Layout::Hit{Layout::Hit::Slot, 2};
        QTest::newRow("padding above the text") << v(link) << "padding" << Layout::Hit{};
        QTest::newRow("beside the bubble") << v(link) << "beside" << Layout::Hit{};
    }
    void hitAt() {
        QFETCH(QVariant, shown);
        QFETCH(QString, where);
        QFETCH(Layout::Hit, hit);
        const auto layout = layOut(shown.value<Shown>());
        QPointF point;
        if (where.startsWith(QLatin1String("char:"))) {
            const QStringList parts = where.split(QLatin1Char(':'));
            const int found = int(layout->shownText().indexOf(parts.at(1)));
            QVERIFY(found >= 0);
            point = across(*layout, found + parts.at(2).toInt(), 0.5);
        } else if (where.startsWith(QLatin1String("slot:"))) {
            point = layout->slotRect(where.mid(5).toInt()).center();
        } else if (where == QLatin1String("resend")) {
            point = layout->resendRect().center();
        } else if (where == QLatin1String("time")) {
            point = layout->timeRect().center();
        } else if (where == QLatin1String("padding")) {
            point = layout->bodyRect().topLeft() + QPointF(8, 4);
        } else {
            point = {kRowWidth - 10, layout->bodyRect().center().y()};
        }
        const Layout::Hit got = layout->hitAt(point);
        QVERIFY2(got == hit, qPrintable(QStringLiteral("kind %1 index %2").arg(got.kind).arg(got.index)));
    }

    // A point inside a character as the reader sees it (an emoji sequence, a flag, a letter with
    // a combining accent, a letter of a right-to-left word) gives that character's start when it
    // asks for the character, and its nearer edge when it asks for the place between characters;
    // never a place inside it. Off the line's text, no character.
    void cursorAtKeepsCharactersWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position"); // the character pointed at
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("onCharacter");
        QTest::addColumn<int>("expected");

        const QString family = QStringLiteral("Família ") + kFamily + QStringLiteral(" reunida");
        const QString grin = QStringLiteral("Oi ") + kGrin + QStringLiteral(" tudo");
        const QString flag = QStringLiteral("Brasil ") + kFlag + QStringLiteral(" campeão");
        const QString accent = QStringLiteral("cafe\u0301 quente");
        const QString mixed = QStringLiteral("Pedido ") + kHebrew + QStringLiteral(" 42");
        QTest::newRow("family, on it") << family << 8 << 0.8 << true << 8;
        QTest::newRow("family, before its middle") << family << 8 << 0.3 << false << 8;
        QTest::newRow("family, past its middle") << family << 8 << 0.7 << false << 16;
        QTest::newRow("emoji, past its middle") << grin << 3 << 0.7 << false << 5;
        QTest::newRow("flag, on it") << flag << 7 << 0.9 << true << 7;
        QTest::newRow("flag, past its middle") << flag << 7 << 0.75 << false << 11;
        QTest::newRow("accented letter, on it") << accent << 3 << 0.9 << true << 3;
        QTest::newRow("accented letter, past its middle") << accent << 3 << 0.8 << false << 5;
        QTest::newRow("Arabic letter, on it") << kArabic << 2 << 0.5 << true << 2;
        QTest::newRow("Arabic letter, past its middle") << kArabic << 2 << 0.8 << false << 3;
        QTest::newRow("Hebrew inside Portuguese, on a letter") << mixed << 8 << 0.5 << true << 8;
        QTest::newRow("Hebrew inside Portuguese, past a letter's middle") << mixed << 8 << 0.8 << false << 9;
        QTest::newRow("Portuguese before Hebrew, last letter") << mixed << 5 << 0.5 << true << 5;
        QTest::newRow("past the end of the line") << grin << 9 << 3.0 << true << -1;
    }
    void cursorAtKeepsCharactersWhole() {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(double, fraction);
        QFETCH(bool, onCharacter);
        QFETCH(int, expected);
        const auto layout = layOut(Shown(text));
        QCOMPARE(layout->cursorAt(across(*layout, position, fraction), onCharacter), expected);
    }

    // The word around a place, also a place inside a character (which no click gives, but a drag
    // by words asks for the one before it): whole emoji sequences, flags and accented letters;
    // between words, the character there.
    void wordAtKeepsCharactersWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("word");
        const QString family = QStringLiteral("Família ") + kFamily + QStringLiteral(" reunida");
        QTest::newRow("inside the family") << family << 11 << kFamily;
        QTest::newRow("inside the flag")
            << QStringLiteral("Brasil ") + kFlag + QStringLiteral(" campeão") << 9 << kFlag;
        QTest::newRow("on the combining accent")
            << QStringLiteral("cafe\u0301 quente") << 4 << QStringLiteral("cafe\u0301");
        QTest::newRow("inside the emoji") << QStringLiteral("Oi ") + kGrin << 4 << kGrin;
        QTest::newRow("on a space") << QStringLiteral("Bom dia") << 3 << QStringLiteral(" ");
        QTest::newRow("end of an Arabic word") << kArabic + QStringLiteral(" ok") << 4 << kArabic;
    }
    void wordAtKeepsCharactersWhole() {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, word);
        const auto layout = layOut(Shown(text));
        const auto [from, to] = layout->wordAt(position);
        QCOMPARE(text.mid(from, to - from), word);
    }

    // A stretch of text covers one rectangle per line it runs over, inside the text box: a link
    // wrapped over lines, and right-to-left paragraphs ending at the box's right.
    void rangeRectsFollowTheLines() {
        const QString url = QStringLiteral("https://www.qav.com.br/") + QString(90, QLatin1Char('a'));
        auto layout = layOut(Shown(QStringLiteral("Veja ") + url));
        const QList<QRectF> wrapped = layout->linkRects(0);
        QVERIFY2(wrapped.size() >= 2, qPrintable(QString::number(wrapped.size())));
        const QRectF box = layout->textRect().adjusted(-0.5, -0.5, 0.5, 0.5);
        for (int i = 0; i < wrapped.size(); ++i) {
            QVERIFY(box.contains(wrapped.at(i)));
            if (i > 0)
                QVERIFY(wrapped.at(i).top() > wrapped.at(i - 1).top());
        }
        // The first line's part starts after "Veja ", the others at the box's left.
        QVERIFY(wrapped.first().left() > layout->textRect().left() + 10);
        QCOMPARE(wrapped.at(1).left(), layout->textRect().left());

        const QString text = QStringLiteral("Pedido confirmado para amanhã\n") + kHebrew;
        layout = layOut(Shown(text));
        const QList<QRectF> all = layout->rangeRects(0, int(text.size()));
        QCOMPARE(all.size(), 2);
        QVERIFY(qAbs(all.at(0).left() - layout->textRect().left()) < 1.5);
        QVERIFY(qAbs(all.at(1).right() - layout->textRect().right()) < 1.5);
        QCOMPARE(layout->rangeRects(3, 3).size(), 0);
    }

    // Links read at 4.5:1 or better on every bubble of both chats, in every palette: the
    // contact's, the agent's own and private notes (either side). The bubble is painted as the
    // timeline paints it, without antialiasing, so the link's pixels are its colour exactly.
    void linksReadOnEveryBubble_data() {
        QTest::addColumn<QColor>("primary");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<bool>("isPrivate");
        for (const QavPalette &palette : qavPalettes()) {
            for (const bool dark : {false, true}) {
                for (const auto &[kind, outgoing, isPrivate] :
                     {std::tuple{"contact", false, false}, std::tuple{"own", true, false},
                      std::tuple{"note", false, true}, std::tuple{"own note", true, true}}) {
                    QTest::addRow("%s %s %s", qPrintable(palette.name), dark ? "dark" : "light", kind)
                        << palette.primaryColor() << dark << outgoing << isPrivate;
                }
            }
        }
    }
    void linksReadOnEveryBubble() {
        QFETCH(QColor, primary);
        QFETCH(bool, dark);
        QFETCH(bool, outgoing);
        QFETCH(bool, isPrivate);
        Layout::Input in = input(Shown(QStringLiteral("veja www.exemplo.com.br/pedido hoje"), outgoing));
        in.isPrivate = isPrivate;
        const Layout layout(in, kRowWidth, kMaxBubble, BubbleFonts::at(1.0));
        QCOMPARE(layout.text().links.size(), 1);
        const QColor fill = QavTheme::instance()->bubbleFill(dark, outgoing, isPrivate, primary);
        QImage image(int(kRowWidth), int(std::ceil(layout.height())), QImage::Format_RGB32);
        image.fill(fill);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::TextAntialiasing, false);
            p.setPen(layout.ownMark() ? QColor(Qt::white) : QavTheme::instance()->chat(dark)->ink);
            layout.drawText(&p, 0, 0, QTextCharFormat(),
                            QavTheme::instance()->bubbleLink(dark, outgoing, isPrivate));
        }
        // The link's colour: the pixel of its stretch that stands out most from the fill.
        QColor link = fill;
        for (const QRectF &r : layout.linkRects(0)) {
            const QRect px = r.toAlignedRect().intersected(image.rect());
            for (int y = px.top(); y <= px.bottom(); ++y)
                for (int x = px.left(); x <= px.right(); ++x)
                    if (const QColor c = image.pixelColor(x, y); contrast(c, fill) > contrast(link, fill))
                        link = c;
        }
        QVERIFY2(contrast(link, fill) >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                                             .arg(link.name(), fill.name())
                                                             .arg(contrast(link, fill), 0, 'f', 2)));
    }

    // A file's chip shows its name, from the last segment of its address: whole when it fits,
    // else cut in the middle with its start and its extension kept, never wider than the bubble.
    void fileChipShowsTheName_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name"); // as the chip has it whole
        QTest::addColumn<bool>("elided");
        QTest::addColumn<QString>("tail"); // what an elided name still ends with
        const QString base = QStringLiteral("http://127.0.0.1:9/rails/active_storage/blobs/redirect/7/");
        QTest::newRow("short") << base + QStringLiteral("boleto.pdf") << QStringLiteral("boleto.pdf") << false
                               << QString();
        const QString longName = QStringLiteral(
            "relatorio-financeiro-consolidado-do-segundo-trimestre-de-2024-versao-final-revisada.xlsx");
        QTest::newRow("long with extension")
            << base + longName << longName << true << QStringLiteral(".xlsx");
        const QString bare =
            QStringLiteral("LEIAME-com-um-nome-muito-longo-e-sem-extensao-nenhuma-que-caiba-no-balao");
        QTest::newRow("long without extension") << base + bare << bare << true << QString();
        QTest::newRow("percent-encoded") << base + QStringLiteral("Nota%20fiscal%20n%C2%BA%20123.pdf")
                                         << QStringLiteral("Nota fiscal nº 123.pdf") << false << QString();
        QTest::newRow("no name") << base << QStringLiteral("Arquivo") << false << QString();
    }
    void fileChipShowsTheName() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(bool, elided);
        QFETCH(QString, tail);
        const Attachment file{QStringLiteral("file"), url};
        const Layout::Slot slot{Layout::SlotKind::File, {}, file.fileName()};
        const auto layout = layOut(Shown(QString(), true, false, {slot}));
        const QString chip = layout->chipText(0);
        QCOMPARE(Layout::chipLabel(slot.kind, slot.name), QStringLiteral("📎 ") + name);
        QCOMPARE(chip != name, elided);
        if (elided) {
            const QStringList parts = chip.split(QChar(0x2026));
            QCOMPARE(parts.size(), 2);
            QVERIFY2(parts.at(0).size() >= 3 && name.startsWith(parts.at(0)), qPrintable(chip));
            QVERIFY2(name.endsWith(parts.at(1)) && parts.at(1).endsWith(tail), qPrintable(chip));
        }
        // The chip stays inside the bubble and its name inside the chip.
        const QRectF body = layout->bodyRect();
        QVERIFY(body.contains(layout->slotRect(0)));
        const QFontMetricsF metrics = BubbleFonts::at(1.0).chipMetrics;
        QVERIFY(metrics.horizontalAdvance(chip) <= layout->slotRect(0).width() - 2 * (10 + 16 + 6));
    }

    // A timeline lays a message out once per width and text scale: asked again it gets the same
    // layout, at another width or scale another one, and back at the first width the first one
    // again. A changed message is laid out anew. The least recently used go once it is full.
    void cacheLaysOutOncePerWidthAndScale() {
        BubbleLayoutCache cache(3);
        const BubbleFonts fonts = BubbleFonts::at(1.0);
        const Layout::Input first = input(Shown(QStringLiteral("Bom dia")));
        const auto a = cache.layout(1, first, 600, 420, fonts);
        QCOMPARE(cache.layout(1, input(Shown(QStringLiteral("Bom dia"))), 600, 420, fonts), a);
        const auto narrow = cache.layout(1, first, 400, 300, fonts);
        QVERIFY(narrow != a);
        QCOMPARE(cache.layout(1, first, 600, 420, fonts), a);
        const auto larger = cache.layout(1, first, 600, 420, BubbleFonts::at(1.25));
        QVERIFY(larger != a);
        QVERIFY(larger->bodyRect().width() > a->bodyRect().width());
        QCOMPARE(cache.size(), 3);

        const auto edited = cache.layout(1, input(Shown(QStringLiteral("Boa tarde"))), 600, 420, fonts);
        QCOMPARE(edited->shownText(), QStringLiteral("Boa tarde"));
        QCOMPARE(cache.size(), 3);

        // Full: narrow (400) is the least recently used and goes; the others stay.
        const auto other = cache.layout(2, first, 600, 420, fonts);
        QCOMPARE(cache.size(), 3);
        QCOMPARE(cache.layout(1, edited->input(), 600, 420, fonts), edited);
        QCOMPARE(cache.layout(2, first, 600, 420, fonts), other);
        QVERIFY(cache.layout(1, first, 400, 300, fonts) != narrow);
    }
};

QTEST_MAIN(TestBubbleLayout)
#include "tst_bubble_layout.moc"
