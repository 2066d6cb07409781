/*
 * Keeps the ids of the selected timeline messages in the order they were picked, and turns them
 * into clipboard text. Every change to the list emits changed, which updates active, count, ids
 * and title together. Swapping the model clears the list, and rows removed from the model prune
 * it. copy reads the current messages through joinedText and always ends selection mode.
 */
#include "MessageSelection.h"
#include "models/MessageListModel.h"
#include "models/VozuMessage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

MessageSelection::MessageSelection(QObject *parent)
    : QObject(parent) {}

void MessageSelection::setModel(MessageListModel *model) {
    if (m_model == model)
        return;
    // disconnect(this) drops every connection from the old model to this object, including the
    // rowsRemoved handler below, so the old model can no longer prune the new list.
    if (m_model)
        m_model->disconnect(this);
    m_model = model;
    clear();
    // A reload can drop selected messages; the count and the copy must not include them.
    if (m_model)
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
            const qsizetype before = m_ids.size();
            // Ids whose messages the model no longer holds are dropped, and changed fires only if
            // one actually went.
            m_ids.removeIf([this](qint64 id) { return !m_model->contains(id); });
            if (m_ids.size() != before)
                Q_EMIT changed();
        });
    Q_EMIT modelChanged();
}

QVariantList MessageSelection::idList() const {
    QVariantList out;
    out.reserve(m_ids.size());
    for (const qint64 id : m_ids)
        out.append(double(id)); // QML compares with the id role as a JavaScript number
    return out;
}

QString MessageSelection::title() const {
    return tr("%1 selecionada(s)").arg(m_ids.size());
}

bool MessageSelection::selectable(qint64 id) const {
    if (!m_model)
        return false;
    const int row = m_model->rowOf(id);
    return row >= 0 && m_model->message(row).messageType != VozuMessage::Activity;
}

void MessageSelection::press(double id) {
    toggle(id);
}

void MessageSelection::tap(double id) {
    if (active())
        toggle(id);
}

void MessageSelection::toggle(double value) {
    const auto id = qint64(value);
    // Deselecting skips the selectable check, so an id can still be removed after its message
    // stopped being selectable.
    if (m_ids.removeOne(id)) {
        Q_EMIT changed();
        return;
    }
    if (!selectable(id))
        return;
    m_ids.append(id);
    Q_EMIT changed();
}

void MessageSelection::clear() {
    if (m_ids.isEmpty())
        return;
    m_ids.clear();
    Q_EMIT changed();
}

QString MessageSelection::joinedText(const QList<VozuMessage> &messages, const QList<qint64> &ids,
                                     int *count) {
    QList<const VozuMessage *> picked;
    for (const VozuMessage &m : messages)
        if (ids.contains(m.id) && !m.content.trimmed().isEmpty())
            picked.append(&m);
    // Sorting by id puts messages oldest first, whatever the selection order. Picking 7 ("tchau")
    // and then 3 ("oi") yields "oi\ntchau" with count 2.
    std::sort(picked.begin(), picked.end(),
              [](const VozuMessage *a, const VozuMessage *b) { return a->id < b->id; });
    QStringList lines;
    lines.reserve(picked.size());
    for (const VozuMessage *m : std::as_const(picked))
        lines.append(m->content);
    if (count)
        *count = int(picked.size());
    return lines.join(QLatin1Char('\n'));
}

int MessageSelection::copy() {
    int copied = 0;
    const QString text = m_model ? joinedText(m_model->messages(), m_ids, &copied) : QString();
    if (copied > 0) {
        QGuiApplication::clipboard()->setText(text);
        Q_EMIT toastRequested(tr("%1 mensagem(ns) copiada(s)").arg(copied), ToastKind::Success);
    } else {
        Q_EMIT toastRequested(tr("Nada de texto para copiar"), ToastKind::Failure);
    }
    // This runs on both branches, so a copy with nothing to copy also leaves selection mode.
    clear();
    return copied;
}
