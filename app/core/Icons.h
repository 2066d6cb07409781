#pragma once
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

// Where the views' icons live: a name ("close", "forum") becomes the address of its SVG, so no
// view spells out the resource path.
class Icons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Icons(QObject *parent = nullptr)
        : QObject(parent) {}

    // An empty name gives an empty address (no icon), which is what an IconImage or a button
    // with no icon expects.
    Q_INVOKABLE static QUrl url(const QString &name);
};
