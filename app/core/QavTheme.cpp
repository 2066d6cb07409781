#include "QavTheme.h"
#include "QavColors.h"

#include <algorithm>
#include <cmath>

namespace {
// sRGB <-> CIE Lab (D65). Tones are L*, as in tonal palettes: equal tones read equally light
// whatever the hue.
double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double fromLinear(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}
constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;
double f(double t) {
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16) / 116;
}
double fInv(double t) {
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
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

bool toRgb(const Lab &lab, QColor *out) {
    const double fy = (lab.l + 16) / 116, fx = fy + lab.a / 500, fz = fy - lab.b / 200;
    const double x = kXn * fInv(fx), y = kYn * fInv(fy), z = kZn * fInv(fz);
    const double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    const double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    const double b = 0.0557 * x - 0.2040 * y + 1.0570 * z;
    constexpr double eps = 1e-4;
    const bool inGamut = r >= -eps && r <= 1 + eps && g >= -eps && g <= 1 + eps && b >= -eps && b <= 1 + eps;
    *out = QColor::fromRgbF(float(std::clamp(fromLinear(std::clamp(r, 0.0, 1.0)), 0.0, 1.0)),
                            float(std::clamp(fromLinear(std::clamp(g, 0.0, 1.0)), 0.0, 1.0)),
                            float(std::clamp(fromLinear(std::clamp(b, 0.0, 1.0)), 0.0, 1.0)));
    return inGamut;
}
} // namespace

QColor tonalColor(const QColor &seed, double chromaFactor, double tone, double hueShiftDegrees) {
    const Lab lab = toLab(seed);
    const double hue = std::atan2(lab.b, lab.a) + hueShiftDegrees * M_PI / 180.0;
    double chroma = std::hypot(lab.a, lab.b) * chromaFactor;
    // Lower the chroma until the tone fits in sRGB, keeping hue and lightness.
    QColor out;
    for (int i = 0; i < 60; ++i) {
        if (toRgb({tone, chroma * std::cos(hue), chroma * std::sin(hue)}, &out))
            break;
        chroma *= 0.92;
    }
    return out;
}

QavTheme *buildQavTheme(QObject *parent) {
    const QavColors *colors = QavColors::instance();
    const QColor seed = colors->primary();
    auto *t = new QavTheme(parent);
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
    t->error = QavColors::error();
    t->onError = Qt::white;

    t->background = QavColors::background();
    t->topBarBackground = seed;
    t->topBarForeground = Qt::white;
    t->buttonBackground = seed;
    t->buttonForeground = Qt::white;
    t->fieldFill = Qt::white;
    t->fieldBorder = QColor::fromRgba(0xFFE8E5F0);
    t->fieldBorderDisabled = QColor::fromRgba(0xFFF0EDF5);
    t->fieldBorderFocused = seed;
    t->fieldLabel = QavColors::grey();
    t->fieldIcon = seed;
    t->cardBackground = Qt::white;
    t->fabBackground = seed;
    t->fabForeground = Qt::white;
    return t;
}
