#pragma once
#include "QavTheme.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// Application-wide observable values owned by the root: text scale, chat darkness, the theme
// and its version counter.
class QavVozuApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool vozuDark READ vozuDark WRITE setVozuDark NOTIFY vozuDarkChanged)
    Q_PROPERTY(int themeVersion READ themeVersion NOTIFY themeVersionChanged)
    Q_PROPERTY(QavTheme *theme READ theme NOTIFY themeChanged)
public:
    static QavVozuApp *instance();
    static QavVozuApp *create(QQmlEngine *, QJSEngine *);

    static QString title() { return QStringLiteral("QAV VOZU"); }

    double textScale() const { return m_textScale; }
    void setTextScale(double scale);
    bool vozuDark() const { return m_vozuDark; }
    void setVozuDark(bool dark);
    int themeVersion() const { return m_themeVersion; }
    QavTheme *theme() const { return m_theme; }

    // Increases themeVersion by one; the theme is rebuilt from the current QavColors.
    Q_INVOKABLE void bumpThemeVersion();
    // Picking a palette: the colours change at once, are stored, and every screen re-themes.
    Q_INVOKABLE void pickPalette(int index);
    QCoro::Task<> pickPaletteTask(int index);

Q_SIGNALS:
    void textScaleChanged();
    void vozuDarkChanged();
    void themeVersionChanged();
    void themeChanged();

private:
    explicit QavVozuApp(QObject *parent = nullptr);
    void rebuildTheme();

    double m_textScale = 1.0;
    bool m_vozuDark = false;
    int m_themeVersion = 0;
    QPointer<QavTheme> m_theme;
};
