#pragma once
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

// Application-wide observable values owned by the root: text scale, chat darkness, and the
// palette picking (the colours themselves are QavTheme's).
class QavVozuApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool vozuDark READ vozuDark WRITE setVozuDark NOTIFY vozuDarkChanged)
public:
    static QavVozuApp *instance();
    static QavVozuApp *create(QQmlEngine *, QJSEngine *);

    static QString title() { return QStringLiteral("QAV VOZU"); }

    double textScale() const { return m_textScale; }
    void setTextScale(double scale);
    bool vozuDark() const { return m_vozuDark; }
    void setVozuDark(bool dark);
    // Picking a palette: the colours change at once, are stored, and every screen re-themes.
    Q_INVOKABLE void pickPalette(int index);
    QCoro::Task<> pickPaletteTask(int index);

Q_SIGNALS:
    void textScaleChanged();
    void vozuDarkChanged();

private:
    explicit QavVozuApp(QObject *parent = nullptr);

    double m_textScale = 1.0;
    bool m_vozuDark = false;
};
