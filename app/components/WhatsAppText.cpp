/*
 * Turns a message text into styled spans and then into escaped rich text, and hands activated
 * links to the desktop. setText runs the pipeline once per change. validUtf16 replaces lone
 * surrogate halves, and looksHtml decides whether cleanHtml first reduces an HTML body to plain
 * text with bullets and decoded entities. parse then splits the result into plain, bold, italic,
 * strike, mono and link spans with one regular expression, and toRichText wraps each span's
 * escaped text in a styled span. The tag and block helpers look only up to the last '>' or stop at
 * the first unclosed block, which keeps long unclosed input linear.
 */
#include "WhatsAppText.h"
#include "core/QavTheme.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QStringView>
#include <array>
#include <cctype>

namespace {
using RE = QRegularExpression;

// White space that ends an address: ASCII and the Unicode spaces (a no-break space included).
#define QAV_WS                                                                                               \
    "\\t\\n\\x0B\\f\\r "                                                                                     \
    "\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"
// Invisible characters that also end an address: zero-width ones and direction controls. Kept
// inside, they would make the address shown differ from the one opened (a right-to-left
// override turns "moc.evil" into "live.com" on screen).
#define QAV_INVISIBLE "\\x{061C}\\x{200B}-\\x{200F}\\x{202A}-\\x{202E}\\x{2060}-\\x{2064}\\x{2066}-\\x{2069}"

// Matches *bold*, _italic_, ~strike~, ```mono```, `mono` or a web address. A marker pair cannot be
// empty or cross a line break, so "**" and "*a\nb*" stay text. An address runs until white space,
// an invisible character, an angle bracket or a parenthesis.
const RE &tokenRe() {
    static const RE re(QStringLiteral(
        "(\\*[^*\\n]+\\*|_[^_\\n]+_|~[^~\\n]+~|```[^`\\n]+```|`[^`\\n]+`|(?:https?://|www\\.)[^" QAV_WS
            QAV_INVISIBLE "<>()]+)"));
    return re;
}

// Any single invisible character; openLink refuses an address that holds one.
const RE &invisibleRe() {
    static const RE re(QStringLiteral("[" QAV_INVISIBLE "]"));
    return re;
}
#undef QAV_WS
#undef QAV_INVISIBLE

// A tag needs a letter right after '<' or '</', so "a < b" and "<3" are no tags.
const RE &tagRe() {
    static const RE re(QStringLiteral("</?[a-zA-Z][^>]*>"));
    return re;
}
// Matches the shape of any named or numeric reference, known or not, so "&foo;" still marks a text
// as HTML even though decodeEntities leaves it as typed.
const RE &entityRe() {
    static const RE re(QStringLiteral("&#?[a-zA-Z0-9]+;"));
    return re;
}

struct Entity {
    QLatin1String ref;
    QChar ch;
};
// The named references decodeEntities knows. Each ends in ';', so none is a prefix of another and
// their order does not matter. "&nbsp;" becomes a plain space so that cleanHtml's blank folding
// merges it with its neighbours.
const std::array<Entity, 32> kEntities{{
    {QLatin1String("&nbsp;"), QChar(0x20)},    {QLatin1String("&amp;"), QChar(0x26)},
    {QLatin1String("&lt;"), QChar(0x3C)},      {QLatin1String("&gt;"), QChar(0x3E)},
    {QLatin1String("&quot;"), QChar(0x22)},    {QLatin1String("&#39;"), QChar(0x27)},
    {QLatin1String("&apos;"), QChar(0x27)},    {QLatin1String("&hellip;"), QChar(0x2026)},
    {QLatin1String("&mdash;"), QChar(0x2014)}, {QLatin1String("&ndash;"), QChar(0x2013)},
    {QLatin1String("&rsquo;"), QChar(0x2019)}, {QLatin1String("&lsquo;"), QChar(0x2018)},
    {QLatin1String("&ldquo;"), QChar(0x201C)}, {QLatin1String("&rdquo;"), QChar(0x201D)},
    {QLatin1String("&bull;"), QChar(0x2022)},  {QLatin1String("&copy;"), QChar(0xA9)},
    {QLatin1String("&reg;"), QChar(0xAE)},     {QLatin1String("&trade;"), QChar(0x2122)},
    {QLatin1String("&euro;"), QChar(0x20AC)},  {QLatin1String("&pound;"), QChar(0xA3)},
    {QLatin1String("&aacute;"), QChar(0xE1)},  {QLatin1String("&eacute;"), QChar(0xE9)},
    {QLatin1String("&iacute;"), QChar(0xED)},  {QLatin1String("&oacute;"), QChar(0xF3)},
    {QLatin1String("&uacute;"), QChar(0xFA)},  {QLatin1String("&atilde;"), QChar(0xE3)},
    {QLatin1String("&otilde;"), QChar(0xF5)},  {QLatin1String("&ccedil;"), QChar(0xE7)},
    {QLatin1String("&acirc;"), QChar(0xE2)},   {QLatin1String("&ecirc;"), QChar(0xEA)},
    {QLatin1String("&ocirc;"), QChar(0xF4)},   {QLatin1String("&agrave;"), QChar(0xE0)},
}};

// The regular expressions run in UTF-16 mode, which refuses a subject with a lone surrogate
// half (no match at all); such a half can only come from a JSON escape and shows as U+FFFD.
QString validUtf16(const QString &s) {
    // out stays null while the input is valid, so valid text comes back as is. At the first bad
    // half, out takes the prefix before it and every later character is appended.
    QString out;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        bool bad = false;
        if (c.isHighSurrogate()) {
            // A high half followed by a low half is a proper pair and is kept whole; i skips the
            // low half.
            if (i + 1 < n && s.at(i + 1).isLowSurrogate()) {
                if (!out.isNull()) {
                    out += c;
                    out += s.at(i + 1);
                }
                ++i;
                continue;
            }
            bad = true;
        } else if (c.isLowSurrogate()) {
            bad = true;
        }
        // Example: for "ab", a high half and then "c", out becomes "ab" at i = 2, then gets U+FFFD
        // and "c".
        if (bad && out.isNull())
            out = s.left(i);
        if (!out.isNull())
            out += bad ? QChar(QChar::ReplacementCharacter) : c;
    }
    return out.isNull() ? s : out;
}

// A tag pattern ends at a ">", so nothing past the last one can match. Leaving that tail out
// keeps a text full of unclosed "<" linear instead of rescanning it from every "<".
QString replaceTags(const QString &text, const RE &re, const QString &with) {
    // Example: in "a<b>c<d" the last '>' is at 3, so only "a<b>" is searched and "c<d" is appended
    // untouched.
    const qsizetype lastGt = text.lastIndexOf(QLatin1Char('>'));
    // Without any '>' no tag can match, and the text comes back unchanged.
    if (lastGt < 0)
        return text;
    QString head = text.left(lastGt + 1);
    head.replace(re, with);
    return head + QStringView(text).mid(lastGt + 1);
}

// "<li>" becomes a bullet that starts its own line: compact HTML ("<li>a</li><li>b</li>") has no
// break between items, and one written item per line must not gain an empty line.
QString bulletItems(const QString &text, const RE &li) {
    const qsizetype lastGt = text.lastIndexOf(QLatin1Char('>'));
    if (lastGt < 0)
        return text;
    QString out;
    qsizetype pos = 0;
    QRegularExpressionMatchIterator it = li.globalMatch(QStringView(text).left(lastGt + 1));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        // end only looks past trailing spaces and tabs to find the last real character; those
        // blanks stay in out.
        qsizetype end = out.size();
        while (end > 0 && (out.at(end - 1) == QLatin1Char(' ') || out.at(end - 1) == QLatin1Char('\t')))
            --end;
        // A newline is added unless out is empty or blank or already ends a line. So
        // "<li>a</li><li>b</li>" becomes "• a</li>\n• b</li>", and a first item at the very start
        // gets no newline.
        if (end > 0 && out.at(end - 1) != QLatin1Char('\n'))
            out += QLatin1Char('\n');
        out += QStringLiteral("\u2022 ");
    }
    // pos stays 0 only when nothing matched, and then the input is returned as it was.
    if (pos == 0)
        return text;
    return out + QStringView(text).mid(pos);
}

// Removes "<name ...>...</name>" blocks, shortest body first, case-insensitively. Once no closing
// tag follows an opening one, none follows any later one either, so the scan is linear.
QString removeBlocks(const QString &text, QLatin1String name) {
    const QString open = QLatin1Char('<') + name;
    const QString close = QStringLiteral("</") + name + QLatin1Char('>');
    QString out;
    qsizetype from = 0;
    while (true) {
        // The search ignores case, so "<STYLE>" and "</Style>" pair up.
        const qsizetype start = text.indexOf(open, from, Qt::CaseInsensitive);
        if (start < 0)
            break;
        const qsizetype gt = text.indexOf(QLatin1Char('>'), start + open.size());
        if (gt < 0)
            break;
        const qsizetype end = text.indexOf(close, gt + 1, Qt::CaseInsensitive);
        // An opening tag with no closing tag ends the scan: that block and everything after it
        // stay, and only its tags are stripped later.
        if (end < 0)
            break;
        out += QStringView(text).mid(from, start - from);
        // Example: "a<style>x</style>b" drops index 1 through the closing tag, which leaves "ab".
        from = end + close.size();
    }
    if (from == 0)
        return text;
    return out + QStringView(text).mid(from);
}

// "&#NNN;" or "&#xHHH;" at `at` (which holds "&#"): the character and the reference's length.
bool numericRef(QStringView s, qsizetype at, char32_t *cp, qsizetype *len) {
    qsizetype i = at + 2;
    int base = 10;
    // Only a lowercase 'x' selects hexadecimal. "&#X41;" fails the digit test and stays as typed.
    if (i < s.size() && s.at(i) == QLatin1Char('x')) {
        base = 16;
        ++i;
    }
    const qsizetype digits = i;
    // At most 16 digits are read, and those always fit in 64 bits, so the conversion cannot
    // overflow. A longer run fails the ';' test.
    while (i < s.size() && i - digits < 16 &&
           (base == 16 ? isxdigit(s.at(i).unicode()) != 0 && s.at(i).unicode() < 128
                       : s.at(i).unicode() >= '0' && s.at(i).unicode() <= '9'))
        ++i;
    if (i == digits || i >= s.size() || s.at(i) != QLatin1Char(';'))
        return false;
    bool ok = false;
    const qulonglong v = s.mid(digits, i - digits).toULongLong(&ok, base);
    // NUL and surrogate halves are not characters; like out-of-range numbers they stay as typed.
    if (!ok || v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return false;
    *cp = static_cast<char32_t>(v);
    *len = i + 1 - at;
    return true;
}
} // namespace

WhatsAppText::WhatsAppText(QObject *parent)
    : QObject(parent) {}

void WhatsAppText::setText(const QString &text) {
    // An equal text returns early only once something has been rendered. m_richText starts null,
    // so the first set, even of an empty string, still renders and notifies.
    if (text == m_text && !m_richText.isNull())
        return;
    m_text = text;
    // Spans and rich text are rebuilt together here; plainText is derived from the spans on each
    // read.
    m_spans = render(text);
    m_richText = toRichText(m_spans);
    Q_EMIT textChanged();
}

QList<TextSpan> WhatsAppText::render(const QString &text) {
    // Each static step repairs surrogates itself so that it can be called alone; on text already
    // repaired, that only scans it.
    const QString valid = validUtf16(text);
    return parse(looksHtml(valid) ? cleanHtml(valid) : valid);
}

bool WhatsAppText::looksHtml(const QString &input) {
    const QString text = validUtf16(input);
    // Any reference shape is enough, for example "Tom &amp; Jerry".
    if (text.contains(QLatin1String("&nbsp;")) || entityRe().match(text).hasMatch())
        return true;
    const qsizetype lastGt = text.lastIndexOf(QLatin1Char('>'));
    // A tag is only looked for up to the last '>', so "a < b" is plain text and a stray '<' causes
    // no rescans.
    return lastGt >= 0 && tagRe().match(QStringView(text).left(lastGt + 1)).hasMatch();
}

QString WhatsAppText::cleanHtml(const QString &html) {
    static const RE br(QStringLiteral("<\\s*br\\s*/?>"), RE::CaseInsensitiveOption);
    static const RE blockEnd(QStringLiteral("</\\s*(p|div|tr|h[1-6]|table|ul|ol)\\s*>"),
                             RE::CaseInsensitiveOption);
    static const RE li(QStringLiteral("<\\s*li[^>]*>"), RE::CaseInsensitiveOption);
    static const RE anyTag(QStringLiteral("<[^>]+>"));
    static const RE blanks(QStringLiteral("[ \\t]+"));
    static const RE aroundBreak(QStringLiteral(" *\\n *"));
    static const RE manyBreaks(QStringLiteral("\\n{3,}"));

    QString s = validUtf16(html);
    // The contents of style, script and head blocks are dropped whole before tags are stripped;
    // otherwise their rules, code and title would remain as message text.
    s = removeBlocks(s, QLatin1String("style"));
    s = removeBlocks(s, QLatin1String("script"));
    s = removeBlocks(s, QLatin1String("head"));
    // Breaks and block ends become newlines while their tags are still there to mark them; after
    // anyTag removes the tags, that information is gone.
    s = replaceTags(s, br, QStringLiteral("\n"));
    s = replaceTags(s, blockEnd, QStringLiteral("\n"));
    // Bullets are placed before the general strip for the same reason.
    s = bulletItems(s, li);
    s = replaceTags(s, anyTag, QString());
    // Entities are decoded only after the tags are gone, so "&lt;b&gt;" ends up as the text "<b>"
    // instead of being stripped as a tag.
    s = decodeEntities(s);
    // Spaces and tabs fold to one space, spaces around a newline go, and three or more newlines
    // become one empty line. For example, "a \n\n\n\n b" becomes "a\n\nb".
    s.replace(blanks, QStringLiteral(" "));
    s.replace(aroundBreak, QStringLiteral("\n"));
    s.replace(manyBreaks, QStringLiteral("\n\n"));
    return s.trimmed();
}

// One pass from left to right: a decoded "&" never starts another reference, so "&amp;lt;"
// shows as "&lt;", the way the sender's mail program showed it.
QString WhatsAppText::decodeEntities(const QString &text) {
    // Text without any '&' comes back as is.
    const qsizetype firstAmp = text.indexOf(QLatin1Char('&'));
    if (firstAmp < 0)
        return text;
    const QStringView s(text);
    QString out = text.left(firstAmp);
    // Every reference is longer than what it decodes to, so the input's size is always enough
    // room.
    out.reserve(text.size());
    qsizetype i = firstAmp;
    while (i < s.size()) {
        const qsizetype amp = s.indexOf(QLatin1Char('&'), i);
        if (amp < 0) {
            out += s.mid(i);
            break;
        }
        out += s.mid(i, amp - i);
        i = amp;
        const QStringView rest = s.mid(amp);
        bool done = false;
        for (const Entity &e : kEntities) {
            if (rest.startsWith(e.ref)) {
                out += e.ch;
                i += e.ref.size();
                done = true;
                break;
            }
        }
        // A numeric reference is tried only when no name matched and something follows "&#".
        if (!done && rest.size() > 2 && rest.at(1) == QLatin1Char('#')) {
            char32_t cp = 0;
            qsizetype len = 0;
            if (numericRef(s, amp, &cp, &len)) {
                out += QString::fromUcs4(&cp, 1);
                i += len;
                done = true;
            }
        }
        // An '&' that starts nothing known is copied alone and the scan resumes at the next
        // character, so "&foo;" and a bare "&" stay as typed.
        if (!done) {
            out += QLatin1Char('&');
            ++i;
        }
    }
    return out;
}

QList<TextSpan> WhatsAppText::parse(const QString &input) {
    const QString text = validUtf16(input);
    QList<TextSpan> spans;
    // Empty stretches, between adjacent tokens or at either end, become no span.
    const auto plain = [&](QStringView piece) {
        if (!piece.isEmpty())
            spans.append(TextSpan{piece.toString(), TextSpan::Kind::Plain, {}});
    };
    qsizetype pos = 0;
    // Matches come left to right without overlap, and the text between them becomes plain spans.
    QRegularExpressionMatchIterator it = tokenRe().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        plain(QStringView(text).mid(pos, m.capturedStart() - pos));
        pos = m.capturedEnd();
        const QString token = m.captured(1);
        if (token.startsWith(QLatin1String("http")) || token.startsWith(QLatin1String("www."))) {
            static const QString trailingSet = QStringLiteral(".,;:!?)]}");
            qsizetype end = token.size();
            while (end > 0 && trailingSet.contains(token.at(end - 1)))
                --end;
            const QString link = token.left(end);
            // "www..." loses its last dot and is no address any more; it stays text.
            if (link.startsWith(QLatin1String("http")) || link.startsWith(QLatin1String("www."))) {
                const QString href =
                    link.startsWith(QLatin1String("www.")) ? QStringLiteral("https://") + link : link;
                spans.append(TextSpan{link, TextSpan::Kind::Link, href});
                plain(QStringView(token).mid(end));
            } else {
                plain(token);
            }
            continue;
        }
        if (token.startsWith(QLatin1String("```"))) {
            // A fence is three characters on each side, so the body is the size minus 6, starting
            // at index 3.
            spans.append(TextSpan{token.mid(3, token.size() - 6), TextSpan::Kind::Mono, {}});
            continue;
        }
        // The default case is left only for a single-backtick token, which is mono.
        TextSpan::Kind kind = TextSpan::Kind::Mono;
        switch (token.at(0).unicode()) {
        case '*':
            kind = TextSpan::Kind::Bold;
            break;
        case '_':
            kind = TextSpan::Kind::Italic;
            break;
        case '~':
            kind = TextSpan::Kind::Strike;
            break;
        default:
            break;
        }
        // There is one marker on each side: "*hi*" gives bold "hi".
        spans.append(TextSpan{token.mid(1, token.size() - 2), kind, {}});
    }
    plain(QStringView(text).mid(pos));
    return spans;
}

QString WhatsAppText::toRichText(const QList<TextSpan> &spans, double fontSize) {
    const auto esc = [](const QString &s) {
        // Every string that comes from the message passes through this. Newlines become <br> so
        // that breaks survive in rich text.
        return s.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    };
    // The link colour comes from the theme, never from the message.
    const QString linkColor = QavTheme::instance()->link.name();
    // pre-wrap keeps any runs of spaces the sender typed.
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (const TextSpan &span : spans) {
        switch (span.kind) {
        case TextSpan::Kind::Plain:
            html += esc(span.text);
            break;
        case TextSpan::Kind::Bold:
            html +=
                QLatin1String("<span style=\"font-weight:700\">") + esc(span.text) + QLatin1String("</span>");
            break;
        case TextSpan::Kind::Italic:
            html += QLatin1String("<span style=\"font-style:italic\">") + esc(span.text) +
                    QLatin1String("</span>");
            break;
        case TextSpan::Kind::Strike:
            html += QLatin1String("<span style=\"text-decoration:line-through\">") + esc(span.text) +
                    QLatin1String("</span>");
            break;
        case TextSpan::Kind::Mono:
            // Mono text is set half a pixel smaller before rounding: at the default 14.5 it is
            // qRound(14.0) = 14 px.
            html += QLatin1String("<span style=\"font-family:monospace;font-size:") +
                    QString::number(qRound(fontSize - 0.5)) + QLatin1String("px\">") + esc(span.text) +
                    QLatin1String("</span>");
            break;
        case TextSpan::Kind::Link:
            // The address is escaped too, so a quote inside it cannot end the href attribute.
            html += QLatin1String("<a href=\"") + esc(span.href) + QLatin1String("\"><span style=\"color:") +
                    linkColor + QLatin1String(";text-decoration:underline\">") + esc(span.text) +
                    QLatin1String("</span></a>");
            break;
        }
    }
    return html + QLatin1String("</span>");
}

// Markers are gone and links appear as typed, matching what the rich text shows.
QString WhatsAppText::spanText(const QList<TextSpan> &spans) {
    QString out;
    for (const TextSpan &span : spans)
        out += span.text;
    return out;
}

bool WhatsAppText::isOpenable(const QUrl &url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A web address needs a host, so "http:foo" is refused.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // Mail and phone addresses need something after the scheme. Every other scheme, file included,
    // is refused.
    return (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) && !url.path().isEmpty();
}

bool WhatsAppText::openLink(const QString &url) const {
    // Links found here never hold them; an address that does came from elsewhere and may not
    // be the one the agent saw.
    if (url.contains(invisibleRe()))
        return false;
    const QUrl u(url);
    if (!isOpenable(u))
        return false;
    // Qt starts the desktop's opener (xdg-open, the portal, ShellExecute) with the address as one
    // argument; no command interpreter sees it.
    QDesktopServices::openUrl(u);
    // true only means the address was handed over; the result of openUrl is not checked.
    return true;
}
