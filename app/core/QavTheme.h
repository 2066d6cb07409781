#pragma once
#include <QColor>
#include <QObject>
#include <QQmlEngine>

// Tones of one hue and chroma, addressed by CIE L* (0 black .. 100 white).
QColor tonalColor(const QColor &seed, double chromaFactor, double tone, double hueShiftDegrees = 0);

// The app's light theme, built from the current palette. Immutable: a palette change builds a
// new one (buildQavTheme) and every control re-binds to it.
class QavTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by buildQavTheme")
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
    explicit QavTheme(QObject *parent = nullptr)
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

// A new theme from the current QavColors.
QavTheme *buildQavTheme(QObject *parent = nullptr);
