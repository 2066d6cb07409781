#pragma once
#include "models/ToastKind.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

class MessageListModel;
struct VozuMessage;

// Selection mode of the timeline: which messages are selected, and copying their text. A long
// press enters it, taps toggle, and it ends with the close button, a copy, or the last message
// deselected. Activity lines are not messages anyone copies, so they cannot be selected.
class MessageSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MessageListModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // The selected ids in selection order; delegates test membership against it.
    Q_PROPERTY(QVariantList ids READ idList NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
public:
    explicit MessageSelection(QObject *parent = nullptr);

    MessageListModel *model() const { return m_model; }
    void setModel(MessageListModel *model);
    bool active() const { return !m_ids.isEmpty(); }
    int count() const { return int(m_ids.size()); }
    QList<qint64> ids() const { return m_ids; }
    QVariantList idList() const;
    QString title() const;

    // Long press: enters selection mode with the message, or toggles it when already selecting.
    Q_INVOKABLE void press(double id);
    // Tap: toggles only in selection mode; outside it a tap does nothing.
    Q_INVOKABLE void tap(double id);
    Q_INVOKABLE void toggle(double id);
    Q_INVOKABLE void clear();
    // Puts the text of the selected messages on the clipboard, asks for the toast and leaves
    // selection mode. Returns how many messages were copied.
    Q_INVOKABLE int copy();

    // Of `messages`, those in `ids` with text, oldest (lowest id) first, their content joined
    // by line breaks; `count` receives how many took part.
    static QString joinedText(const QList<VozuMessage> &messages, const QList<qint64> &ids, int *count);

Q_SIGNALS:
    void modelChanged();
    void changed();
    void toastRequested(const QString &text, ToastKind::Kind kind);

private:
    bool selectable(qint64 id) const;

    QPointer<MessageListModel> m_model;
    QList<qint64> m_ids;
};
