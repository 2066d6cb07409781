#pragma once
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

// One styled stretch of a message text. Markers do not nest, so a stretch has one kind.
struct TextSpan {
    enum class Kind { Plain, Bold, Italic, Strike, Mono, Link };
    QString text; // as displayed: no markers, links as typed
    Kind kind = Kind::Plain;
    QString href; // links only: the address to open ("www." gets https://)

    bool operator==(const TextSpan &) const = default;
};

// The text of a message bubble: WhatsApp markup (*bold*, _italic_, ~strike~, ```mono```), web
// addresses as links, and HTML bodies (e-mail channels) reduced to plain text first. The view
// shows `richText` in one selectable rich-text block and hands activated links to `openLink`.
// Everything from the message reaches the rich text escaped, so a message can never add markup.
class WhatsAppText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString richText READ richText NOTIFY textChanged)
    Q_PROPERTY(QString plainText READ plainText NOTIFY textChanged)
public:
    static constexpr double kFontSize = 14.5;

    explicit WhatsAppText(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    const QList<TextSpan> &spans() const { return m_spans; }
    QString richText() const { return m_richText; }
    QString plainText() const { return spanText(m_spans); }

    // Hands a link to the desktop's default handler (never through a shell). Failures are silent
    // to the agent; the result only says whether the address was handed over.
    Q_INVOKABLE bool openLink(const QString &url) const;

    // The whole pipeline: cleanHtml when the text looks like HTML, then the markup pass.
    static QList<TextSpan> render(const QString &text);
    static bool looksHtml(const QString &text);
    static QString cleanHtml(const QString &html);
    static QString decodeEntities(const QString &text);
    static QList<TextSpan> parse(const QString &text);

    // Rich text (the subset QML Text/TextEdit show with textFormat RichText) for the spans.
    static QString toRichText(const QList<TextSpan> &spans, double fontSize = kFontSize);
    // What a copy of the whole block yields.
    static QString spanText(const QList<TextSpan> &spans);
    // Only web, mail and phone addresses are handed to the system.
    static bool isOpenable(const QUrl &url);

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    QList<TextSpan> m_spans;
    QString m_richText;
};
