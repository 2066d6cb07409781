/*
 * Builds the app's colours from the selected accent palette. Colours go between sRGB and CIE Lab,
 * so tonalColor can pick a given lightness at the seed's hue with scaled chroma. buildQavScheme
 * turns one seed into a light scheme of such tones plus fixed colours. The QavTheme singleton
 * holds the palette, light and dark chat colour sets filled in its constructor, and the current
 * scheme, which setPalette rebuilds and swaps. Helpers map bubbles, statuses, toast kinds and
 * channel types to colours.
 */
#include "QavTheme.h"
#include "models/ToastKind.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {
// sRGB <-> CIE Lab (D65). Tones are L*, as in tonal palettes: equal tones read equally light
// whatever the hue.
double toLinear(double c) {
    // The sRGB transfer curve is linear below 0.04045 and a 2.4 power above it.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double fromLinear(double c) {
    // The inverse curve; its threshold 0.0031308 is 0.04045 divided by 12.92.
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}
// The D65 white point in XYZ, dividing X, Y and Z before f.
constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;
double f(double t) {
    // A cube root above (6/29)^3 = 216/24389 and a straight line below it, so the curve stays
    // continuous near black.
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16) / 116;
}
double fInv(double t) {
    // Undoes f, testing t cubed against the same threshold.
    return t * t * t > 216.0 / 24389.0 ? t * t * t : (116 * t - 16) / (24389.0 / 27.0);
}

struct Lab {
    double l, a, b;
};

Lab toLab(const QColor &c) {
    const double r = toLinear(c.redF()), g = toLinear(c.greenF()), b = toLinear(c.blueF());
    const double x = 0.4124 * r + 0.3576 * g + 0.1805 * b;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
    const double fx = f(x / kXn), fy = f(y / kYn), fz = f(z / kZn);
    // L* = 116·fy − 16, so white (y = 1) gives 100 and black gives 0.
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

bool toRgb(const Lab &lab, QColor *out) {
    // Back from Lab to XYZ, then to linear RGB with the inverse matrix.
    const double fy = (lab.l + 16) / 116, fx = fy + lab.a / 500, fz = fy - lab.b / 200;
    const double x = kXn * fInv(fx), y = kYn * fInv(fy), z = kZn * fInv(fz);
    const double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    const double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    const double b = 0.0557 * x - 0.2040 * y + 1.0570 * z;
    constexpr double eps = 1e-4;
    // Reports whether the colour fits sRGB within 1e-4. Channels outside it are still clamped, so
    // out always holds a usable colour.
    const bool inGamut = r >= -eps && r <= 1 + eps && g >= -eps && g <= 1 + eps && b >= -eps && b <= 1 + eps;
    *out = QColor::fromRgbF(float(std::clamp(fromLinear(std::clamp(r, 0.0, 1.0)), 0.0, 1.0)),
                            float(std::clamp(fromLinear(std::clamp(g, 0.0, 1.0)), 0.0, 1.0)),
                            float(std::clamp(fromLinear(std::clamp(b, 0.0, 1.0)), 0.0, 1.0)));
    return inGamut;
}
} // namespace

QColor tonalColor(const QColor &seed, double chromaFactor, double tone, double hueShiftDegrees) {
    const Lab lab = toLab(seed);
    // Hue is the angle in the a*b* plane; the shift is in degrees, so tertiary's 60 rotates it by
    // π/3.
    const double hue = std::atan2(lab.b, lab.a) + hueShiftDegrees * M_PI / 180.0;
    double chroma = std::hypot(lab.a, lab.b) * chromaFactor;
    // Lower the chroma until the tone fits in sRGB, keeping hue and lightness.
    QColor out;
    // Each pass keeps 92 % of the chroma, and 60 passes leave about 0.0067 of it. If none fits,
    // out keeps the last clamped attempt.
    for (int i = 0; i < 60; ++i) {
        if (toRgb({tone, chroma * std::cos(hue), chroma * std::sin(hue)}, &out))
            break;
        chroma *= 0.92;
    }
    return out;
}

QavScheme *buildQavScheme(const QavTheme &theme, QObject *parent) {
    const QColor seed = theme.primary();
    // The parent owns the scheme; QavTheme deletes the one it replaces.
    auto *t = new QavScheme(parent);
    // Light scheme from tonal palettes of the seed: primary, a muted secondary, a hue-shifted
    // tertiary and two near-neutral palettes for surfaces.
    t->primary = tonalColor(seed, 1.0, 40);
    t->onPrimary = Qt::white;
    t->primaryContainer = tonalColor(seed, 1.0, 90);
    t->onPrimaryContainer = tonalColor(seed, 1.0, 10);
    t->secondary = tonalColor(seed, 0.25, 40);
    t->secondaryContainer = tonalColor(seed, 0.25, 90);
    t->tertiary = tonalColor(seed, 0.5, 40, 60);
    t->surface = tonalColor(seed, 0.06, 98);
    t->onSurface = tonalColor(seed, 0.06, 10);
    t->surfaceVariant = tonalColor(seed, 0.12, 90);
    t->onSurfaceVariant = tonalColor(seed, 0.12, 30);
    t->outline = tonalColor(seed, 0.12, 50);
    t->error = theme.error;
    t->onError = Qt::white;

    t->background = theme.background;
    // Bars, buttons, the FAB and focused borders use the seed itself, not its tone-40 version.
    t->topBarBackground = seed;
    t->topBarForeground = Qt::white;
    t->buttonBackground = seed;
    t->buttonForeground = Qt::white;
    t->fieldFill = Qt::white;
    t->fieldBorder = QColor(0xFFE8E5F0u);
    t->fieldBorderDisabled = theme.softTile;
    t->fieldBorderFocused = seed;
    t->fieldLabel = theme.grey;
    t->fieldIcon = seed;
    t->cardBackground = Qt::white;
    t->fabBackground = seed;
    t->fabForeground = Qt::white;
    return t;
}

QavTheme::QavTheme(QObject *parent)
    : QObject(parent)
    , m_palette(qavPalettes().first())
    , m_chatLight(new QavChatColors(this))
    , m_chatDark(new QavChatColors(this)) {
    QavChatColors &l = *m_chatLight;
    l.background = QColor(0xFFF4F2F8u);
    l.surface = Qt::white;
    l.field = softTile;
    l.divider = QColor(0xFFE7E2EFu);
    l.ink = ink;
    l.inkMuted = QColor(0xFF6B6680u);
    l.inkDisabled = QColor(0xFFB4AFC2u);
    l.hint = inkHint;
    l.icon = grey;
    l.menu = Qt::white;
    l.highlight = softTile;
    l.highlightPressed = QColor(0xFFE4DFEEu);
    l.pill = softTile;
    l.note = QColor(0xFFFEF9C3u);
    l.link = link;

    QavChatColors &d = *m_chatDark;
    d.background = QColor(0xFF0B141Au);
    d.surface = QColor(0xFF1F2C34u);
    d.field = QColor(0xFF2A3942u);
    d.divider = d.field;
    d.ink = QColor(0xFFE9EDEFu);
    d.inkMuted = QColor(0xFF8696A0u);
    d.inkDisabled = QColor(0xFF5F717Cu);
    d.hint = d.inkMuted;
    d.icon = d.inkMuted;
    d.menu = QColor(0xFF233138u);
    d.highlight = d.field;
    d.highlightPressed = QColor(0xFF33444Eu);
    d.pill = QColor(0xFF1D2A32u);
    d.note = QColor(0xFF3A3A1Eu);
    d.link = QColor(0xFF53BDEBu);

    // Built last, since buildQavScheme reads this theme's primary and fixed colours.
    m_scheme = buildQavScheme(*this, this);
}

QColor QavTheme::ownBubble(const QColor &primary) {
    // WCAG relative luminance; white's is 1.
    const auto luminance = [](const QColor &c) {
        return 0.2126 * toLinear(c.redF()) + 0.7152 * toLinear(c.greenF()) + 0.0722 * toLinear(c.blueF());
    };
    QColor c = primary;
    // Each step divides the brightness by 1.04 until white text reaches a 4.5 contrast ratio, (1 +
    // 0.05) / (L + 0.05), for at most 64 steps.
    for (int i = 0; i < 64 && 1.05 / (luminance(c) + 0.05) < 4.5; ++i)
        c = c.darker(104);
    return c;
}

QColor QavTheme::bubbleFill(bool dark, bool outgoing, bool isPrivate, const QColor &primary) const {
    // A private note uses the note colour whichever side sent it.
    if (isPrivate)
        return chat(dark)->note;
    return outgoing ? ownBubble(primary) : chat(dark)->surface;
}

QColor QavTheme::bubbleLink(bool dark, bool outgoing, bool isPrivate) const {
    // White links only on own, non-private bubbles, which are filled with the darkened primary.
    return outgoing && !isPrivate ? QColor(Qt::white) : chat(dark)->link;
}

QavTheme *QavTheme::instance() {
    static QavTheme *theme = new QavTheme();
    return theme;
}

QavTheme *QavTheme::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

QVariantList QavTheme::palettes() {
    QVariantList out;
    for (const QavPalette &p : qavPalettes())
        out.append(QVariant::fromValue(p));
    return out;
}

void QavTheme::setPalette(const QavPalette &p) {
    if (p == m_palette)
        return;
    m_palette = p;
    // Kept so it can be deleted only after the new scheme is announced.
    QavScheme *old = m_scheme;
    m_scheme = buildQavScheme(*this, this);
    ++m_version;
    Q_EMIT paletteChanged();
    // Bindings may still read the old scheme during this event; delete it afterwards.
    if (old)
        old->deleteLater();
}

QColor QavTheme::statusColor(const QString &status) const {
    if (status == QLatin1String("open"))
        return primary();
    if (status == QLatin1String("pending"))
        return caution;
    if (status == QLatin1String("resolved"))
        return success;
    // Any other status string falls back to grey.
    return grey;
}

QColor QavTheme::toastColor(int kind) const {
    if (kind == ToastKind::Progress)
        return inkSoft;
    // Every kind other than Progress and Success gets the error colour.
    return kind == ToastKind::Success ? success : error;
}

QColor QavTheme::channelColor(const QString &channelType) const {
    static const QHash<QString, QRgb> colours = {
        {QStringLiteral("Channel::Whatsapp"), 0xFF25D366},     {QStringLiteral("Channel::Api"), 0xFF25D366},
        {QStringLiteral("Channel::Telegram"), 0xFF0088CC},     {QStringLiteral("Channel::Email"), 0xFFEA4335},
        {QStringLiteral("Channel::FacebookPage"), 0xFF1877F2},
    };
    // The web widget follows the accent, so it is tested before the table; unknown types get grey,
    // and Api shares the WhatsApp colour.
    if (channelType == QLatin1String("Channel::WebWidget"))
        return primary();
    return colours.contains(channelType) ? QColor(colours.value(channelType)) : grey;
}
