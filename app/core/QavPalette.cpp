#include "QavPalette.h"

const QList<QavPalette> &qavPalettes() {
    static const QList<QavPalette> palettes{
        {QStringLiteral("Roxo (padrão)"), 0xFF6C5CE7, 0xFF5A4BD1, 0xFFA78BFA},
        {QStringLiteral("Azul"), 0xFF2563EB, 0xFF1D4ED8, 0xFF93C5FD},
        {QStringLiteral("Verde"), 0xFF059669, 0xFF047857, 0xFF6EE7B7},
        {QStringLiteral("Teal"), 0xFF0D9488, 0xFF0F766E, 0xFF5EEAD4},
        {QStringLiteral("Laranja"), 0xFFEA580C, 0xFFC2410C, 0xFFFDBA74},
        {QStringLiteral("Vermelho"), 0xFFDC2626, 0xFFB91C1C, 0xFFFCA5A5},
        {QStringLiteral("Rosa"), 0xFFDB2777, 0xFFBE185D, 0xFFF9A8D4},
        {QStringLiteral("Índigo"), 0xFF4F46E5, 0xFF4338CA, 0xFFA5B4FC},
        {QStringLiteral("Grafite"), 0xFF334155, 0xFF1E293B, 0xFF94A3B8},
    };
    return palettes;
}

std::optional<QavPalette> paletteByPrimary(qint64 argb) {
    // A stored value may come back sign-extended from a 32-bit store; compare the low 32 bits
    // only when the high half is a pure sign extension, never by dropping the alpha byte.
    if (argb < 0 && argb >= -0x80000000LL)
        argb &= 0xFFFFFFFFLL;
    for (const QavPalette &p : qavPalettes())
        if (qint64(p.primary) == argb)
            return p;
    return std::nullopt;
}
