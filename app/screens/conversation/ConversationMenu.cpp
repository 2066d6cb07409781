/*
 * Builds the conversation overflow menu's entries for QML. setScreen follows the screen's macro
 * and assignee changes and re-announces the entries. entries() reads those two facts from the
 * screen and turns entriesFor's list into {value, text, icon} maps.
 */
#include "ConversationMenu.h"
#include "ConversationScreen.h"

ConversationMenu::ConversationMenu(QObject *parent)
    : QObject(parent) {}

void ConversationMenu::setScreen(ConversationScreen *screen) {
    if (m_screen == screen)
        return;
    // Cuts the old screen's connections to this menu, so a replaced screen's macro or assignee
    // changes no longer refresh these entries.
    if (m_screen)
        m_screen->disconnect(this);
    m_screen = screen;
    if (m_screen) {
        connect(m_screen, &ConversationScreen::macrosChanged, this, &ConversationMenu::entriesChanged);
        connect(m_screen, &ConversationScreen::assigneeIdChanged, this, &ConversationMenu::entriesChanged);
    }
    Q_EMIT screenChanged();
    // Entries depend on the screen, so they are re-announced on every change of screen, including
    // a change to null.
    Q_EMIT entriesChanged();
}

QList<ConversationMenu::Entry> ConversationMenu::entriesFor(bool hasMacros, qint64 assigneeId) {
    QList<Entry> out;
    out.append({QStringLiteral("contact"), tr("Ver/editar contato"), {}});
    out.append({QStringLiteral("labels"), tr("Marcadores"), {}});
    if (hasMacros)
        out.append({QStringLiteral("macros"), tr("Macros (ações rápidas)"), QStringLiteral("auto_awesome")});
    out.append({QStringLiteral("conv_fields"), tr("Campos da conversa"), {}});
    out.append({QStringLiteral("transfer"), tr("Transferir / fila"), {}});
    out.append({QStringLiteral("snooze"), tr("Adiar (agendar retorno)"), {}});
    out.append({QStringLiteral("status"), tr("Mudar status"), {}});
    out.append({QStringLiteral("assume"), tr("Assumir conversa"), {}});
    // Only a positive assignee offers release; 0, as with no screen, leaves it out.
    if (assigneeId > 0)
        out.append({QStringLiteral("release"), tr("Soltar conversa"), {}});
    return out;
}

QVariantList ConversationMenu::entries() const {
    // Without a screen there are no macros and assignee is 0, so neither "macros" nor "release" is
    // listed.
    const bool hasMacros = m_screen && !m_screen->macrosArray().isEmpty();
    const qint64 assignee = m_screen ? m_screen->assigneeId() : 0;
    QVariantList out;
    const QList<Entry> list = entriesFor(hasMacros, assignee);
    for (const Entry &e : list)
        out.append(QVariantMap{{QStringLiteral("value"), e.value},
                               {QStringLiteral("text"), e.text},
                               {QStringLiteral("icon"), e.icon}});
    return out;
}
