/*
 * Tracks this conversation's open sheets by kind, so that rows the actions load later reach the
 * sheet still waiting for them. A sheet is registered by add just before it opens and dropped from
 * m_shown once it starts to hide. Answers that arrive after that find no entry and are ignored.
 * setActions wires the actions' three ready signals to fill and their loadFailed to closeLoading.
 * openTransfer and openLabels ask the actions for rows only while no sheet of that kind is
 * registered.
 */
#include "ConversationSheets.h"

#include "components/KeyboardReturn.h"

ConversationSheets::ConversationSheets(QObject *parent)
    : QObject(parent) {}

void ConversationSheets::setActions(ConversationActions *actions) {
    if (m_actions == actions)
        return;
    // Drops every connection from the previous actions to this object, so answers from actions no
    // longer in use cannot fill or close these sheets.
    if (m_actions)
        m_actions->disconnect(this);
    m_actions = actions;
    if (m_actions) {
        connect(m_actions, &ConversationActions::transferReady, this,
                [this](const QVariantList &teams, const QVariantList &agents) {
                    fill(QStringLiteral("transfer"), {{"teams", teams}, {"agents", agents}});
                });
        connect(m_actions, &ConversationActions::filaReady, this,
                [this](qint64, const QString &, const QVariantList &members) {
                    fill(QStringLiteral("fila"), {{"members", members}});
                });
        // The selection first: each row reads it as it is made.
        connect(m_actions, &ConversationActions::labelsReady, this,
                [this](const QStringList &labels, const QStringList &selected) {
                    fill(QStringLiteral("labels"), {{"selected", selected}, {"labels", labels}});
                });
        connect(m_actions, &ConversationActions::loadFailed, this, &ConversationSheets::closeLoading);
    }
    Q_EMIT actionsChanged();
}

void ConversationSheets::setView(QQuickItem *view) {
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void ConversationSheets::add(const QString &kind, QObject *sheet) {
    if (!sheet)
        return;
    m_shown.insert(kind, sheet);
    // String-based connections: the sheet is an arbitrary QObject, usually a QML popup, whose
    // aboutToHide and closed signals are only known at run time.
    connect(sheet, SIGNAL(aboutToHide()), this, SLOT(sheetHiding()));
    connect(sheet, SIGNAL(closed()), this, SLOT(sheetClosed()));
}

void ConversationSheets::openTransfer() {
    // A transfer is not requested while a "transfer" or a "fila" sheet is registered, so a second
    // tap cannot start a second load.
    if (m_actions && !isShown(QStringLiteral("transfer")) && !isShown(QStringLiteral("fila")))
        m_actions->openTransfer();
}

void ConversationSheets::openLabels() {
    if (m_actions && !isShown(QStringLiteral("labels")))
        m_actions->openLabels();
}

void ConversationSheets::sheetHiding() {
    QObject *sheet = sender();
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        // Also removes entries whose sheet is already destroyed, since the QPointer then reads
        // null.
        if (it.value() == sheet || !it.value())
            it = m_shown.erase(it);
        else
            ++it;
    }
}

void ConversationSheets::sheetClosed() {
    // Unless a sheet opened over it has taken the keyboard.
    KeyboardReturn::giveBack(m_view);
}

void ConversationSheets::fill(const QString &kind, Properties properties) {
    QObject *sheet = m_shown.value(kind);
    // A sheet that is not registered, or no longer loading, takes nothing, so a late or repeated
    // answer cannot overwrite rows already shown.
    if (!sheet || !sheet->property("loading").toBool())
        return;
    for (const auto &[name, value] : properties)
        sheet->setProperty(name, value);
    sheet->setProperty("loading", false);
}

void ConversationSheets::closeLoading(const QString &kind) {
    QObject *sheet = m_shown.value(kind);
    // Only a sheet still waiting is closed; one already filled stays open after a later failure of
    // the same kind. "close" is called by name through the meta-object.
    if (sheet && sheet->property("loading").toBool())
        QMetaObject::invokeMethod(sheet, "close");
}
