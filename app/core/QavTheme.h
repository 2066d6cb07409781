#pragma once
#include "QavPalette.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

// Tones of one hue and chroma, addressed by CIE L* (0 black .. 100 white).
QColor tonalColor(const QColor &seed, double chromaFactor, double tone, double hueShiftDegrees = 0);

// The palette-derived scheme and the sizes of the shared controls. Immutable: a palette change
// builds a new one (buildQavScheme) and every control re-binds to it.
class QavScheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by buildQavScheme")
    // Colour scheme derived from the primary as seed (light variant).
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    // Components.
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor topBarBackground MEMBER topBarBackground CONSTANT)
    Q_PROPERTY(QColor topBarForeground MEMBER topBarForeground CONSTANT)
    Q_PROPERTY(int topBarTitleSize MEMBER topBarTitleSize CONSTANT)
    Q_PROPERTY(QColor buttonBackground MEMBER buttonBackground CONSTANT)
    Q_PROPERTY(QColor buttonForeground MEMBER buttonForeground CONSTANT)
    Q_PROPERTY(int buttonTextSize MEMBER buttonTextSize CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int buttonVerticalPadding MEMBER buttonVerticalPadding CONSTANT)
    Q_PROPERTY(QColor fieldFill MEMBER fieldFill CONSTANT)
    Q_PROPERTY(int fieldPadding MEMBER fieldPadding CONSTANT)
    Q_PROPERTY(int fieldRadius MEMBER fieldRadius CONSTANT)
    Q_PROPERTY(QColor fieldBorder MEMBER fieldBorder CONSTANT)
    Q_PROPERTY(QColor fieldBorderDisabled MEMBER fieldBorderDisabled CONSTANT)
    Q_PROPERTY(QColor fieldBorderFocused MEMBER fieldBorderFocused CONSTANT)
    Q_PROPERTY(int fieldBorderWidth MEMBER fieldBorderWidth CONSTANT)
    Q_PROPERTY(int fieldBorderFocusedWidth MEMBER fieldBorderFocusedWidth CONSTANT)
    Q_PROPERTY(QColor fieldLabel MEMBER fieldLabel CONSTANT)
    Q_PROPERTY(QColor fieldIcon MEMBER fieldIcon CONSTANT)
    Q_PROPERTY(QColor cardBackground MEMBER cardBackground CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(QColor fabBackground MEMBER fabBackground CONSTANT)
    Q_PROPERTY(QColor fabForeground MEMBER fabForeground CONSTANT)
    Q_PROPERTY(int animationMs MEMBER animationMs CONSTANT)
public:
    explicit QavScheme(QObject *parent = nullptr)
        : QObject(parent) {}

    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, secondary, secondaryContainer, tertiary;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant, outline, error, onError;
    QColor background;
    QColor topBarBackground, topBarForeground;
    int topBarTitleSize = 19;
    QColor buttonBackground, buttonForeground;
    int buttonTextSize = 16, buttonRadius = 14, buttonVerticalPadding = 16;
    QColor fieldFill;
    int fieldPadding = 16, fieldRadius = 14;
    QColor fieldBorder, fieldBorderDisabled, fieldBorderFocused;
    int fieldBorderWidth = 1, fieldBorderFocusedWidth = 2;
    QColor fieldLabel, fieldIcon;
    QColor cardBackground;
    int cardRadius = 16;
    QColor fabBackground, fabForeground;
    int animationMs = 200;
};

// The chat's colours in one of its modes. The theme holds a light and a dark one.
class QavChatColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by QavTheme")
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor field MEMBER field CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(QColor ink MEMBER ink CONSTANT)
    Q_PROPERTY(QColor inkMuted MEMBER inkMuted CONSTANT)
    Q_PROPERTY(QColor inkDisabled MEMBER inkDisabled CONSTANT)
    Q_PROPERTY(QColor hint MEMBER hint CONSTANT)
    Q_PROPERTY(QColor icon MEMBER icon CONSTANT)
    Q_PROPERTY(QColor menu MEMBER menu CONSTANT)
    Q_PROPERTY(QColor highlight MEMBER highlight CONSTANT)
    Q_PROPERTY(QColor highlightPressed MEMBER highlightPressed CONSTANT)
    Q_PROPERTY(QColor pill MEMBER pill CONSTANT)
    Q_PROPERTY(QColor note MEMBER note CONSTANT)
    Q_PROPERTY(QColor link MEMBER link CONSTANT)
public:
    explicit QavChatColors(QObject *parent = nullptr)
        : QObject(parent) {}

    QColor background; // behind the timeline
    QColor surface;    // the composer bar and the contact's bubbles
    QColor field;      // the composer's text field
    QColor divider;    // the line above the composer
    QColor ink, inkMuted, inkDisabled, hint, icon;
    QColor menu, highlight, highlightPressed; // the bubble's text menu
    QColor pill;                              // activity lines
    QColor note;                              // private notes' bubbles
    QColor link;                              // links on the contact's bubbles and on notes
};

// The one place colours come from: the current accent palette, the scheme built from it, the
// fixed named colours and the chat's light and dark colours. Views bind to it; painted items
// read it through instance().
class QavTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor primary READ primary NOTIFY paletteChanged)
    Q_PROPERTY(QColor primaryDark READ primaryDark NOTIFY paletteChanged)
    Q_PROPERTY(QColor primaryLight READ primaryLight NOTIFY paletteChanged)
    Q_PROPERTY(QavScheme *scheme READ scheme NOTIFY paletteChanged)
    // Counts the schemes built so far.
    Q_PROPERTY(int version READ version NOTIFY paletteChanged)
    Q_PROPERTY(QVariantList palettes READ palettes CONSTANT)

    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor grey MEMBER grey CONSTANT)
    Q_PROPERTY(QColor softTile MEMBER softTile CONSTANT)
    Q_PROPERTY(QColor paleTile MEMBER paleTile CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor caution MEMBER caution CONSTANT)
    Q_PROPERTY(QColor live MEMBER live CONSTANT)
    Q_PROPERTY(QColor ink MEMBER ink CONSTANT)
    Q_PROPERTY(QColor inkSoft MEMBER inkSoft CONSTANT)
    Q_PROPERTY(QColor inkMuted MEMBER inkMuted CONSTANT)
    Q_PROPERTY(QColor inkHint MEMBER inkHint CONSTANT)
    Q_PROPERTY(QColor noteBackground MEMBER noteBackground CONSTANT)
    Q_PROPERTY(QColor noteInk MEMBER noteInk CONSTANT)
    Q_PROPERTY(QColor contactNoteFill MEMBER contactNoteFill CONSTANT)
    Q_PROPERTY(QColor contactNoteBorder MEMBER contactNoteBorder CONSTANT)
    Q_PROPERTY(QColor handle MEMBER handle CONSTANT)
    Q_PROPERTY(QColor handleSoft MEMBER handleSoft CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(QColor link MEMBER link CONSTANT)
    Q_PROPERTY(QavChatColors *chatLight READ chatLight CONSTANT)
    Q_PROPERTY(QavChatColors *chatDark READ chatDark CONSTANT)
public:
    static QavTheme *instance();
    static QavTheme *create(QQmlEngine *, QJSEngine *);

    QColor primary() const { return m_palette.primaryColor(); }
    QColor primaryDark() const { return m_palette.primaryDarkColor(); }
    QColor primaryLight() const { return m_palette.primaryLightColor(); }
    QavScheme *scheme() const { return m_scheme; }
    int version() const { return m_version; }
    static QVariantList palettes();

    const QavPalette &palette() const { return m_palette; }
    // A new palette builds a new scheme; everything bound to the theme re-themes.
    void setPalette(const QavPalette &p);

    QavChatColors *chatLight() const { return m_chatLight; }
    QavChatColors *chatDark() const { return m_chatDark; }
    Q_INVOKABLE QavChatColors *chat(bool dark) const { return dark ? m_chatDark : m_chatLight; }
    // The strip of a toast of ToastKind `kind`.
    Q_INVOKABLE QColor toastColor(int kind) const;
    // The agent's own bubbles: the accent, darkened where white text and links on it would
    // fall under a 4.5:1 contrast.
    static QColor ownBubble(const QColor &primary);
    // A message bubble's fill: private notes the chat's note colour, the agent's own messages
    // ownBubble(primary), the contact's the chat's surface.
    QColor bubbleFill(bool dark, bool outgoing, bool isPrivate, const QColor &primary) const;
    // Links on that bubble: white on the agent's own, the chat's link colour elsewhere.
    QColor bubbleLink(bool dark, bool outgoing, bool isPrivate) const;
    // A conversation status's colour: "open" the palette's primary, "pending" amber,
    // "resolved" green; grey for any other.
    Q_INVOKABLE QColor statusColor(const QString &status) const;
    // The badge of an inbox's "channel_type"; grey when unknown.
    Q_INVOKABLE QColor channelColor(const QString &channelType) const;

    const QColor background = QColor(0xFFFAF9FEu);
    const QColor error = QColor(0xFFE11D48u);
    const QColor grey = QColor(0xFF94A3B8u);
    const QColor softTile = QColor(0xFFF0EDF5u);
    const QColor paleTile = QColor(0xFFF4F2FAu);
    const QColor success = QColor(0xFF00B894u);
    const QColor warning = QColor(0xFFF59E0Bu);
    // A dark amber: private notes' marks and the offline banner.
    const QColor caution = QColor(0xFFCA8A04u);
    // The open conversation's live channel is up.
    const QColor live = QColor(0xFF22C55Eu);
    // Text on light surfaces, then softer, muted, and placeholders.
    const QColor ink = QColor(0xFF1E1B2Eu);
    const QColor inkSoft = QColor(0xFF4A4560u);
    const QColor inkMuted = QColor(0xFF64748Bu);
    const QColor inkHint = QColor(0xFF8A8597u);
    const QColor noteBackground = QColor(0xFFFEFCE8u);
    const QColor noteInk = QColor(0xFF92710Au);
    // A contact's notes: yellow cards and bubbles.
    const QColor contactNoteFill = QColor(0xFFFEF9C3u);
    const QColor contactNoteBorder = QColor(0xFFFDE68Au);
    // The grips of bottom sheets.
    const QColor handle = QColor(0xFFD6D3DEu);
    const QColor handleSoft = QColor(0xFFD9D4E2u);
    // Behind modal dialogs and sheets.
    const QColor scrim = QColor::fromRgbF(0.08f, 0.06f, 0.16f, 0.45f);
    const QColor link = QColor(0xFF2563EBu);
    // The delivery mark on the agent's own bubbles.
    const QColor markRead = QColor(0xFF7FD1FFu);
    const QColor markFailed = QColor(0xFFFFD2D2u);

Q_SIGNALS:
    void paletteChanged();

private:
    explicit QavTheme(QObject *parent = nullptr);

    QavPalette m_palette;
    QPointer<QavScheme> m_scheme;
    int m_version = 0;
    QavChatColors *m_chatLight;
    QavChatColors *m_chatDark;
};

// A scheme seeded by the theme's current primary.
QavScheme *buildQavScheme(const QavTheme &theme, QObject *parent = nullptr);
