/*
 * Tests WhatsAppText. It checks how parse splits a message into plain, bold, italic, strike, mono
 * and link spans, how HTML bodies are detected and flattened, and how entities are decoded. It
 * also checks that the rich text it builds reads back through QTextDocument as the span text, and
 * which link addresses may be opened. Helpers in the anonymous namespace print spans as readable
 * strings, rebuild the original text from spans, and strip only the renderer's own tags, so any
 * markup left over must have come from the message. A seeded random run then checks those
 * properties on mutated and very large inputs.
 */
#include "components/WhatsAppText.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {
using Kind = TextSpan::Kind;

// Spans in one line each, for readable table rows: "plain:Hi ", "bold:x", "link:www.a.b>https://www.a.b".
QStringList describe(const QList<TextSpan> &spans) {
    // One line per span. A link adds '>' and its href, so both the shown text and the target are
    // compared.
    QStringList out;
    for (const TextSpan &s : spans) {
        switch (s.kind) {
        case Kind::Plain:
            out << QStringLiteral("plain:") + s.text;
            break;
        case Kind::Bold:
            out << QStringLiteral("bold:") + s.text;
            break;
        case Kind::Italic:
            out << QStringLiteral("italic:") + s.text;
            break;
        case Kind::Strike:
            out << QStringLiteral("strike:") + s.text;
            break;
        case Kind::Mono:
            out << QStringLiteral("mono:") + s.text;
            break;
        case Kind::Link:
            out << QStringLiteral("link:") + s.text + QLatin1Char('>') + s.href;
            break;
        }
    }
    return out;
}

// Decodes each literal as UTF-8, so accented expectations such as "plain:Olá " compare as Unicode
// text.
QStringList L(std::initializer_list<const char *> items) {
    QStringList out;
    for (const char *i : items)
        out << QString::fromUtf8(i);
    return out;
}

// Whether the spans, with their markers put back, are exactly the text: nothing lost, nothing
// invented. Links and plain stretches are shown as typed.
bool givesBack(const QList<TextSpan> &spans, const QString &text) {
    // Walks the text with a cursor. Each span, wrapped in its markers, must match at the cursor
    // and then moves the cursor past itself. For "Olá *mundo* feliz" the spans take 4, then 7
    // ("*mundo*"), then 6 characters, ending at 17, the text's length.
    qsizetype at = 0;
    // Advances only on a match, so a failed span leaves the cursor where it was and the whole
    // check returns false.
    const auto take = [&](const QString &piece) {
        if (QStringView(text).mid(at).startsWith(piece)) {
            at += piece.size();
            return true;
        }
        return false;
    };
    for (const TextSpan &s : spans) {
        bool ok = false;
        switch (s.kind) {
        case Kind::Bold:
            ok = take(QLatin1Char('*') + s.text + QLatin1Char('*'));
            break;
        case Kind::Italic:
            ok = take(QLatin1Char('_') + s.text + QLatin1Char('_'));
            break;
        case Kind::Strike:
            ok = take(QLatin1Char('~') + s.text + QLatin1Char('~'));
            break;
        case Kind::Mono:
            // A mono span is accepted with either the triple-backtick fence or the single one.
            ok = take(QLatin1String("```") + s.text + QLatin1String("```")) ||
                 take(QLatin1Char('`') + s.text + QLatin1Char('`'));
            break;
        default:
            // Plain and link spans must appear exactly as typed; a link's href is not part of the
            // text.
            ok = take(s.text);
        }
        if (!ok)
            return false;
    }
    // Requiring the cursor to reach the end catches text that the spans dropped at the tail.
    return at == text.size();
}

// The rich text with exactly the tags the renderer writes taken out and its escapes undone. What
// is left must be the displayed text, so no "<" or ">" can remain that came from the message.
QString richToPlain(const QString &rich, bool *foreignMarkup) {
    // Matches only span tags whose style uses lowercase letters, digits and ":;#-", anchors whose
    // href holds no quote or angle bracket, and their closing tags. Any other tag survives the
    // removal.
    static const QRegularExpression ownTags(
        QStringLiteral("<span style=\"[a-z0-9:;#\\-]*\">|</span>|<a href=\"[^\"<>]*\">|</a>"));
    QString s = rich;
    s.replace(ownTags, QString());
    // Line breaks are turned back into newlines before the check, so a "<br>" is not counted as
    // foreign markup.
    s.replace(QLatin1String("<br>"), QLatin1String("\n"));
    *foreignMarkup =
        s.contains(QLatin1Char('<')) || s.contains(QLatin1Char('>')) || s.contains(QLatin1Char('"'));
    // A bare "&" that does not start one of the four escapes the renderer uses also counts as
    // foreign.
    static const QRegularExpression badAmp(QStringLiteral("&(?!(amp|lt|gt|quot);)"));
    *foreignMarkup = *foreignMarkup || badAmp.match(s).hasMatch();
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // "&amp;" is undone last, so "&amp;lt;" becomes "&lt;" and not "<".
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// The plain text QTextDocument shows for the rich text, which is what the view's text item
// displays and copies.
QString documentText(const QString &rich) {
    QTextDocument doc;
    doc.setHtml(rich);
    return doc.toPlainText();
}

bool hasLoneSurrogate(const QString &s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (s.at(i).isSurrogate())
            return true;
    }
    return false;
}
} // namespace

class TestMessageText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markup_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("spans");
        QTest::newRow("bold word in a sentence")
            << QStringLiteral("Olá *mundo* feliz") << L({"plain:Olá ", "bold:mundo", "plain: feliz"});
        QTest::newRow("bold across words")
            << QStringLiteral("*pedido 123 pago* ok") << L({"bold:pedido 123 pago", "plain: ok"});
        QTest::newRow("lone asterisk stays") << QStringLiteral("5 * 3 = 15") << L({"plain:5 * 3 = 15"});
        QTest::newRow("no marking across a line break")
            << QStringLiteral("*um\ndois*") << L({"plain:*um\ndois*"});
        QTest::newRow("no nesting inside bold")
            << QStringLiteral("*use snake_case_name*") << L({"bold:use snake_case_name"});
        QTest::newRow("empty markers stay") << QStringLiteral("** __ ~~") << L({"plain:** __ ~~"});
        QTest::newRow("italic strike mono")
            << QStringLiteral("_i_ ~s~ `m`") << L({"italic:i", "plain: ", "strike:s", "plain: ", "mono:m"});
        QTest::newRow("triple backticks are one mono stretch")
            << QStringLiteral("rode ```npm ci``` agora") << L({"plain:rode ", "mono:npm ci", "plain: agora"});
        // The second "*" closes the first stretch, so "b" stays plain and the last pair makes "c"
        // bold.
        QTest::newRow("first closing marker wins")
            << QStringLiteral("*a*b*c*") << L({"bold:a", "plain:b", "bold:c"});
        QTest::newRow("www with full stop")
            << QStringLiteral("Veja www.qav.com.br.")
            << L({"plain:Veja ", "link:www.qav.com.br>https://www.qav.com.br", "plain:."});
        QTest::newRow("address in parentheses")
            << QStringLiteral("(https://x.com/a)")
            << L({"plain:(", "link:https://x.com/a>https://x.com/a", "plain:)"});
        QTest::newRow("underscores inside an address")
            << QStringLiteral("https://x.com/a_b_c?q=_d_")
            << L({"link:https://x.com/a_b_c?q=_d_>https://x.com/a_b_c?q=_d_"});
        // The whole run of closing punctuation, seven characters here, is cut from the address and
        // kept as plain text.
        QTest::newRow("all trailing punctuation split")
            << QStringLiteral("http://x.com/p?!:;,].")
            << L({"link:http://x.com/p>http://x.com/p", "plain:?!:;,]."});
        QTest::newRow("address inside bold is no link")
            << QStringLiteral("*www.x.com*") << L({"bold:www.x.com"});
        // An address is found even when a word runs into it; the word before it stays plain.
        QTest::newRow("address glued to a word")
            << QStringLiteral("vejahttps://a.b") << L({"plain:veja", "link:https://a.b>https://a.b"});
        QTest::newRow("no-break space ends an address")
            << QStringLiteral("www.a.com\u00a0fim")
            << L({"link:www.a.com>https://www.a.com", "plain:\u00a0fim"});
        QTest::newRow("angle bracket ends an address")
            << QStringLiteral("<https://a.b/c>")
            << L({"plain:<", "link:https://a.b/c>https://a.b/c", "plain:>"});
        QTest::newRow("scheme is case-sensitive")
            << QStringLiteral("HTTPS://A.B WWW.A.B") << L({"plain:HTTPS://A.B WWW.A.B"});
        QTest::newRow("www made only of dots stays text") << QStringLiteral("www...") << L({"plain:www..."});
        QTest::newRow("accented bold") << QStringLiteral("*ação* já") << L({"bold:ação", "plain: já"});
        QTest::newRow("empty") << QString() << QStringList();
    }
    void markup() {
        QFETCH(QString, text);
        // QTEST compares the printed spans with the "spans" column of the current row.
        QTEST(describe(WhatsAppText::parse(text)), "spans");
    }

    // Plain text passes through with all its whitespace. Once looksHtml is true, tags become line
    // breaks or bullets, whitespace collapses and the result is trimmed. An entity alone, as in
    // the nbsp row, is enough to count as HTML, while bare "<" and ">" are not.
    void htmlBodies_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("looksHtml");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain text is untouched")
            << QStringLiteral("  a  b\n\n\n\nc \t") << false << QStringLiteral("  a  b\n\n\n\nc \t");
        QTest::newRow("comparison signs are not tags")
            << QStringLiteral("1 < 2 e 3 > 0 & 4") << false << QStringLiteral("1 < 2 e 3 > 0 & 4");
        QTest::newRow("nbsp without a tag")
            << QStringLiteral(" a&nbsp;&nbsp; b \t c \n  d  ") << true << QStringLiteral("a b c\nd");
        QTest::newRow("two paragraphs")
            << QStringLiteral("<p>Olá</p><p>Tchau</p>") << true << QStringLiteral("Olá\nTchau");
        QTest::newRow("list, one item per line") << QStringLiteral("<ul>\n<li>Um</li>\n<li>Dois</li>\n</ul>")
                                                 << true << QStringLiteral("\u2022 Um\n\u2022 Dois");
        QTest::newRow("compact list")
            << QStringLiteral("Itens:<ul><li class=\"x\">Um</li><LI>Dois</li></ul>fim") << true
            << QStringLiteral("Itens:\n\u2022 Um\n\u2022 Dois\nfim");
        QTest::newRow("escaped tag is text")
            << QStringLiteral("&lt;b&gt;oi&lt;/b&gt;") << true << QStringLiteral("<b>oi</b>");
        // Decimal and lowercase "x" hex references decode; the uppercase "X" form is left as
        // typed.
        QTest::newRow("numeric references") << QStringLiteral("caf&#233; caf&#xE9; caf&#XE9;") << true
                                            << QStringLiteral("café café caf&#XE9;");
        QTest::newRow("style, script and head go")
            << QStringLiteral(
                   "<html><HEAD><title>T</title></head><body><style type=\"text/css\">p{color:red}</style>"
                   "<p>Oi</p><script>alert(1)</script><Script>x</SCRIPT></body></html>")
            << true << QStringLiteral("Oi");
        // A style block without its closing tag keeps the rest of the text instead of swallowing
        // it.
        QTest::newRow("unclosed style keeps the rest")
            << QStringLiteral("<style>a{}<p>b</p>") << true << QStringLiteral("a{}b");
        QTest::newRow("break forms") << QStringLiteral("a<br>b<BR/>c< br />d") << true
                                     << QStringLiteral("a\nb\nc\nd");
        QTest::newRow("at most one empty line")
            << QStringLiteral("<p>a</p><p></p><p></p><div>b</div>") << true << QStringLiteral("a\n\nb");
        QTest::newRow("e-mail body")
            << QStringLiteral("<div dir=\"ltr\">Olá Maria,</div><div><br></div><div>Segue a <b>fatura</b>: "
                              "<a href=\"https://x.com/f\">https://x.com/f</a></div>")
            << true << QStringLiteral("Olá Maria,\n\nSegue a fatura: https://x.com/f");
        QTest::newRow("unknown named reference stays")
            << QStringLiteral("&Eacute;ramos") << true << QStringLiteral("&Eacute;ramos");
    }
    void htmlBodies() {
        QFETCH(QString, text);
        QTEST(WhatsAppText::looksHtml(text), "looksHtml");
        // The displayed text is rendering followed by spanText, so HTML flattening and markup
        // parsing are checked together.
        QTEST(WhatsAppText::spanText(WhatsAppText::render(text)), "shown");
    }

    void entities_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("named")
            << QStringLiteral("&quot;a&quot; &#39;b&apos; &hellip;&mdash;&ndash;&euro;&ccedil;&atilde;o")
            << QStringLiteral("\"a\" 'b' …—–€ção");
        QTest::newRow("named are case-sensitive")
            << QStringLiteral("&AMP; &Amp;") << QStringLiteral("&AMP; &Amp;");
        // Decoded once: the sender's mail showed "&lt;", so do we.
        QTest::newRow("no double decoding")
            << QStringLiteral("&amp;lt;b&amp;gt; &amp;#233;") << QStringLiteral("&lt;b&gt; &#233;");
        // Both forms decode to one code point beyond the BMP, stored as a surrogate pair.
        QTest::newRow("astral code point") << QStringLiteral("&#128512;&#x1F600;") << QStringLiteral("😀😀");
        QTest::newRow("beyond Unicode stays")
            << QStringLiteral("&#1114112; &#x110000;") << QStringLiteral("&#1114112; &#x110000;");
        QTest::newRow("too many digits stays")
            << QStringLiteral("&#99999999999999999999999;") << QStringLiteral("&#99999999999999999999999;");
        // Zero and values in the surrogate range do not decode and stay as typed, just like values
        // above U+10FFFF.
        QTest::newRow("NUL and surrogate halves stay")
            << QStringLiteral("&#0;&#xD800;&#57343;") << QStringLiteral("&#0;&#xD800;&#57343;");
        // A reference lacking its closing ";", or its digits, stays literal.
        QTest::newRow("incomplete references") << QStringLiteral("& &; &#; &#x; &#x41 &#65 &amp")
                                               << QStringLiteral("& &; &#; &#x; &#x41 &#65 &amp");
        QTest::newRow("leading zeros") << QStringLiteral("&#0065;&#x0041;") << QStringLiteral("AA");
    }
    void entities() {
        QFETCH(QString, text);
        QTEST(WhatsAppText::decodeEntities(text), "decoded");
    }

    // The rich text as the view's text item reads it: styles on the right stretches, links with
    // their address, and message text that looks like markup shown as text.
    void richTextFormats() {
        // The text holds every marker, an address containing "&" and '"', and text that looks like
        // a tag or an escape. The address ends at the space before "<i>", and all of that must
        // still read back literally.
        const QString text = QStringLiteral("a *b* _c_ ~d~ `e` www.f.com/?x=1&y=\"2 <i>g</i> &amp;");
        const QList<TextSpan> spans = WhatsAppText::parse(text);
        QTextDocument doc;
        doc.setHtml(WhatsAppText::toRichText(spans));
        QCOMPARE(doc.toPlainText(), WhatsAppText::spanText(spans));
        QCOMPARE(doc.toPlainText(), QStringLiteral("a b c d e www.f.com/?x=1&y=\"2 <i>g</i> &amp;"));

        // Fragments are runs with one format, so the map finds each styled piece by its text. The
        // repeated " " key is overwritten, which is harmless since every space is expected plain.
        QMap<QString, QTextCharFormat> formats;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it)
                formats.insert(it.fragment().text(), it.fragment().charFormat());
        }
        QVERIFY(formats.contains(QStringLiteral("b")));
        // 700 is the bold weight, so "b" must be rendered bold.
        QCOMPARE(formats[QStringLiteral("b")].fontWeight(), 700);
        QVERIFY(formats[QStringLiteral("c")].fontItalic());
        QVERIFY(formats[QStringLiteral("d")].fontStrikeOut());
        QCOMPARE(formats[QStringLiteral("e")].fontFamilies().toStringList().value(0),
                 QStringLiteral("monospace"));
        const QTextCharFormat link = formats[QStringLiteral("www.f.com/?x=1&y=\"2")];
        QVERIFY(link.isAnchor());
        QCOMPARE(link.anchorHref(), QStringLiteral("https://www.f.com/?x=1&y=\"2"));
        QCOMPARE(link.foreground().color(), QColor(0x25, 0x63, 0xEB));
        QVERIFY(link.fontUnderline());
        QVERIFY(!formats[QStringLiteral(" ")].isAnchor());
        QCOMPARE(formats[QStringLiteral(" ")].fontWeight(), QFont::Normal);
    }

    // What a copy of the block yields is the displayed text: breaks and runs of spaces included.
    void copyYieldsDisplayedText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("spaces and breaks") << QStringLiteral("a  b\n\nc\n   d");
        QTest::newRow("markup and link at the edges") << QStringLiteral("*a*\nwww.x.y,\n_b_");
        QTest::newRow("markup-looking text") << QStringLiteral("<script>alert(\"x\")</script> &lt; < > &");
        QTest::newRow("accents and emoji") << QStringLiteral("ação 😀 ~tchau~");
    }
    void copyYieldsDisplayedText() {
        QFETCH(QString, text);
        const QList<TextSpan> spans = WhatsAppText::parse(text);
        // Reading the rich text back through QTextDocument must give exactly spanText, so copying
        // keeps breaks, runs of spaces, emoji and markup-looking text.
        QCOMPARE(documentText(WhatsAppText::toRichText(spans)), WhatsAppText::spanText(spans));
    }

    // Only http and https in any letter case, mailto and tel are accepted, and each needs
    // something after the scheme. Addresses without a scheme and an empty string are refused.
    void linkSchemes_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << QStringLiteral("https://www.qav.com.br/a?b=c&d") << true;
        QTest::newRow("http") << QStringLiteral("http://10.0.0.5:3000") << true;
        QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://X.COM") << true;
        QTest::newRow("mailto") << QStringLiteral("mailto:maria@example.org") << true;
        QTest::newRow("tel") << QStringLiteral("tel:+5511999990000") << true;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("smb") << QStringLiteral("smb://host/share") << false;
        QTest::newRow("data") << QStringLiteral("data:text/html,<b>x</b>") << false;
        QTest::newRow("no scheme") << QStringLiteral("www.qav.com.br") << false;
        QTest::newRow("http without host") << QStringLiteral("https://") << false;
        QTest::newRow("empty mailto") << QStringLiteral("mailto:") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void linkSchemes() {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        QCOMPARE(WhatsAppText::isOpenable(QUrl(url)), openable);
        // Only refused addresses go through openLink here: an accepted one would start a browser.
        if (!openable)
            QVERIFY(!WhatsAppText().openLink(url));
    }

    // A zero-width or direction character inside an address could make the address shown differ
    // from the one opened: the link ends right before it.
    void invisibleCharacterEndsALink_data() {
        QTest::addColumn<QString>("invisible");
        // Inclusive code point ranges, one row per code point, each row named by its hex value.
        const QList<std::pair<char16_t, char16_t>> ranges{
            {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2066, 0x2069}, {0x061C, 0x061C}, {0x2060, 0x2064}};
        for (const auto &[first, last] : ranges)
            for (char16_t c = first; c <= last; ++c)
                QTest::addRow("U+%04X", unsigned(c)) << QString(QChar(c));
    }
    void invisibleCharacterEndsALink() {
        QFETCH(QString, invisible);
        // The invisible character sits inside both an https address and a www address. Each link
        // must end right before it, and what follows, invisible character included, becomes plain
        // text.
        const QString text = QStringLiteral("pague em https://banco.com.br") + invisible +
                             QStringLiteral("/moc.live/x e www.qav.com") + invisible +
                             QStringLiteral(".br/y");
        const QList<TextSpan> spans = WhatsAppText::parse(text);
        QCOMPARE(describe(spans),
                 QStringList({QStringLiteral("plain:pague em "),
                              QStringLiteral("link:https://banco.com.br>https://banco.com.br"),
                              QStringLiteral("plain:") + invisible + QStringLiteral("/moc.live/x e "),
                              QStringLiteral("link:www.qav.com>https://www.qav.com"),
                              QStringLiteral("plain:") + invisible + QStringLiteral(".br/y")}));
        QVERIFY(givesBack(spans, text));
        // An address holding one, whatever its source, is not handed to the system.
        QVERIFY(!WhatsAppText().openLink(QStringLiteral("https://banco.com.br") + invisible +
                                         QStringLiteral("/x")));
    }

    void objectFollowsText() {
        WhatsAppText t;
        QSignalSpy changed(&t, &WhatsAppText::textChanged);
        // The HTML body is flattened, the escaped "<b>" appears as text, and the markup inside the
        // paragraph becomes bold.
        t.setText(QStringLiteral("<p>Oi *Maria*</p><p>&lt;b&gt;</p>"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(t.plainText(), QStringLiteral("Oi Maria\n<b>"));
        QVERIFY(!t.richText().contains(QLatin1String("<b>")));
        QCOMPARE(documentText(t.richText()), t.plainText());
        // Setting the same text again must not emit textChanged, so the count stays at one.
        t.setText(t.text());
        QCOMPARE(changed.count(), 1);
    }

    // Generated and mutated texts: nothing crashes or hangs (the run is bounded by the number of
    // inputs), the spans give back the text, and the rich text carries no markup of the message.
    void randomTexts() {
        // Fixed seed, so every run produces the same inputs and a failure can be repeated.
        QRandomGenerator rng(8101);
        const QStringList pieces{
            QStringLiteral("*"),        QStringLiteral("_"),          QStringLiteral("~"),
            QStringLiteral("`"),        QStringLiteral("```"),        QStringLiteral("http://"),
            QStringLiteral("https://"), QStringLiteral("www."),       QStringLiteral("."),
            QStringLiteral(","),        QStringLiteral(")"),          QStringLiteral("("),
            QStringLiteral("<"),        QStringLiteral(">"),          QStringLiteral("</p>"),
            QStringLiteral("<br/>"),    QStringLiteral("<li>"),       QStringLiteral("<style>"),
            QStringLiteral("</style>"), QStringLiteral("<a href=\""), QStringLiteral("&nbsp;"),
            QStringLiteral("&amp;"),    QStringLiteral("&#233;"),     QStringLiteral("&#x"),
            QStringLiteral("&#"),       QStringLiteral(";"),          QStringLiteral("\n"),
            QStringLiteral(" "),        QStringLiteral("\t"),         QStringLiteral("olá"),
            QStringLiteral("x"),        QStringLiteral("9"),          QStringLiteral("\""),
            QStringLiteral("'"),        QStringLiteral("😀"),          QStringLiteral("\u00a0"),
            QString(QChar(0)),          QString(QChar(0xD800)),       QString(QChar(0xDC00)),
            QStringLiteral("\r")};
        const QStringList messages{
            QStringLiteral("Olá *Maria*, seu pedido _123_ foi ~cancelado~ enviado: https://loja.test/p/123."),
            QStringLiteral(
                "<div>Bom dia,</div><div><br></div><ul><li>Item &amp; 1</li></ul><p>Att.&nbsp;Ana</p>"),
            QStringLiteral("Código: ```ABC-123``` (veja www.qav.com.br/ajuda)")};

        // Property checks for one input: spans are never empty, link spans are well formed and
        // non-plain spans stay on one line. It also checks the give-back, the safety of the rich
        // text, the shape of cleanHtml and that decoding never grows the text.
        const auto check = [&](const QString &text) {
            const bool lone = hasLoneSurrogate(text);
            const QList<TextSpan> spans = WhatsAppText::parse(text);
            const QString shown = WhatsAppText::spanText(spans);
            for (const TextSpan &s : spans) {
                QVERIFY(!s.text.isEmpty());
                if (s.kind == Kind::Link) {
                    QVERIFY(s.href == s.text || s.href == QStringLiteral("https://") + s.text);
                    QVERIFY(!QStringLiteral(".,;:!?)]}").contains(s.text.back()));
                } else if (s.kind != Kind::Plain) {
                    QVERIFY(!s.text.contains(QLatin1Char('\n')));
                }
            }
            // Lone surrogates may be dropped, so the exact give-back holds only without them.
            // Otherwise the shown text must be no longer than the input and free of lone
            // surrogates.
            if (!lone) {
                QVERIFY2(givesBack(spans, text), qPrintable(text.left(200)));
            } else {
                QCOMPARE(shown.size() <= text.size(), true);
                QVERIFY(!hasLoneSurrogate(shown));
            }
            bool foreign = false;
            QCOMPARE(richToPlain(WhatsAppText::toRichText(spans), &foreign), shown);
            QVERIFY2(!foreign, qPrintable(text.left(200)));

            // cleanHtml output is trimmed, has at most one empty line in a row, and has no double
            // spaces and no space next to a newline.
            const QString cleaned = WhatsAppText::cleanHtml(text);
            QCOMPARE(cleaned, cleaned.trimmed());
            QVERIFY(!cleaned.contains(QLatin1String("\n\n\n")));
            QVERIFY(!cleaned.contains(QLatin1String("  ")) && !cleaned.contains(QLatin1String(" \n")) &&
                    !cleaned.contains(QLatin1String("\n ")));
            QVERIFY(WhatsAppText::decodeEntities(text).size() <= text.size());
            const QList<TextSpan> rendered = WhatsAppText::render(text);
            // For text not taken as HTML, render must agree with parse.
            QVERIFY(WhatsAppText::looksHtml(text) || WhatsAppText::spanText(rendered) == shown);
        };

        // Enough inputs for the sanitizers to meet the rare paths; seeded, so a failure repeats.
        for (int i = 0; i < 100000; ++i) {
            QString text;
            // One input in three mutates a real message; the rest are random chains of pieces.
            if (i % 3 == 0) {
                // A real message with a few bytes changed, cut or repeated.
                text = messages[rng.bounded(messages.size())];
                for (int k = rng.bounded(1, 6); k > 0; --k) {
                    const int at = rng.bounded(text.size() + 1);
                    switch (rng.bounded(3)) {
                    case 0:
                        text.insert(at, pieces[rng.bounded(pieces.size())]);
                        break;
                    case 1:
                        text.remove(at, rng.bounded(1, 8));
                        break;
                    default:
                        // Inserts any single UTF-16 unit from 0 to 0xFFFF, surrogate halves
                        // included.
                        text.insert(at, QChar(static_cast<char16_t>(rng.bounded(0x10000))));
                    }
                }
            } else {
                // Up to 59 pieces, so an empty text is also produced.
                for (int k = rng.bounded(60); k > 0; --k)
                    text += pieces[rng.bounded(pieces.size())];
            }
            check(text);
            if (QTest::currentTestFailed())
                return;
        }

        // Inputs that would be quadratic for a naive scanner.
        const QString big = QString(200000, QLatin1Char('a'));
        const QStringList huge{QString(200000, QLatin1Char('<')),
                               QStringLiteral("<li").repeated(70000),
                               QStringLiteral("<style>").repeated(30000) + QStringLiteral("x"),
                               QStringLiteral("<a").repeated(100000) + QStringLiteral(">"),
                               QLatin1Char('*') + big,
                               QStringLiteral("*_~`").repeated(50000),
                               QStringLiteral("&#") + QString(200000, QLatin1Char('9')) + QLatin1Char(';'),
                               QStringLiteral("www.") + big + QLatin1Char(')'),
                               QStringLiteral("&nbsp; ").repeated(30000),
                               QStringLiteral("\n \t").repeated(60000)};
        for (const QString &text : huge)
            check(text);
    }

    // The view's text item must show the same text the spans hold, also for random input.
    void randomTextsThroughDocument() {
        QRandomGenerator rng(4242);
        // A small alphabet of markers, punctuation, quotes, a newline and an accented letter, so
        // odd combinations come up often.
        const QString alphabet = QStringLiteral("*_~`.,()<>&;#\n\"'ab wé");
        for (int i = 0; i < 500; ++i) {
            QString text;
            for (int k = rng.bounded(40); k > 0; --k)
                text += alphabet.at(rng.bounded(alphabet.size()));
            // One text in four also gets an address inserted at a random position, so links meet
            // the random markers.
            if (rng.bounded(4) == 0)
                text.insert(rng.bounded(text.size() + 1), QStringLiteral("https://a.b/c"));
            const QList<TextSpan> spans = WhatsAppText::parse(text);
            QCOMPARE(documentText(WhatsAppText::toRichText(spans)), WhatsAppText::spanText(spans));
        }
    }
};

QTEST_MAIN(TestMessageText)
#include "tst_message_text.moc"
