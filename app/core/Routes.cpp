/*
 * Holds the fixed route table and answers lookups against it. find scans it by id. pageOf and
 * propertiesOf turn a route into the QML file and the properties a page is created with. admits
 * checks the admin flag against the workspace passed in, and menuSections builds the filtered
 * menu. Titles are kept as source text and translated on each read.
 */
#include "Routes.h"

#include "Icons.h"

#include <QCoreApplication>

namespace {
using Kind = Routes::Kind;
using Section = Routes::Section;

// Indexed by int(Section): None is 0 and has no title, so the three menu sections sit at 1 to 3.
constexpr const char *kSectionTitles[] = {nullptr, QT_TRANSLATE_NOOP("Routes", "ATENDIMENTO"),
                                          QT_TRANSLATE_NOOP("Routes", "GESTÃO"),
                                          QT_TRANSLATE_NOOP("Routes", "CONTA")};

// Opened for any page route whose page field is null.
constexpr const char *kUnavailablePage = "screens/unavailable/UnavailablePage.qml";

// The menu's entries in the order the menu shows them, then the screens reached otherwise.
constexpr Routes::Route kRoutes[] = {
    {"conversations", Kind::Action, Section::Service, QT_TRANSLATE_NOOP("Routes", "Conversas"), "forum",
     false, nullptr},
    {"contacts", Kind::Page, Section::Service, QT_TRANSLATE_NOOP("Routes", "Contatos"), "contacts", false,
     "screens/contacts/ContactsPage.qml"},
    {"labels", Kind::Page, Section::Management, QT_TRANSLATE_NOOP("Routes", "Marcadores"), "sell", true,
     "screens/labels/LabelsPage.qml"},
    {"teams", Kind::Page, Section::Management, QT_TRANSLATE_NOOP("Routes", "Filas"), "group", true,
     "screens/teams/TeamsPage.qml"},
    {"agents", Kind::Page, Section::Management, QT_TRANSLATE_NOOP("Routes", "Agentes"), "support_agent", true,
     "screens/agents/AgentsPage.qml"},
    {"inboxes", Kind::Page, Section::Management, QT_TRANSLATE_NOOP("Routes", "Inboxes"), "move_to_inbox",
     true, "screens/inboxes/InboxesPage.qml"},
    {"canned", Kind::Page, Section::Management, QT_TRANSLATE_NOOP("Routes", "Respostas"), "quickreply", true,
     "screens/canned/CannedPage.qml"},
    {"settings", Kind::Page, Section::Account, QT_TRANSLATE_NOOP("Routes", "Ajustes"), "settings", false,
     nullptr},
    {"switchAccount", Kind::Action, Section::Account, QT_TRANSLATE_NOOP("Routes", "Trocar conta"),
     "switch_account", false, nullptr},
    {"switchServer", Kind::Action, Section::Account, QT_TRANSLATE_NOOP("Routes", "Trocar servidor"),
     "storage", false, nullptr},

    {"gate", Kind::Page, Section::None, "", "", false, "core/Gate.qml"},
    {"servers", Kind::Page, Section::None, QT_TRANSLATE_NOOP("Routes", "Servidores"), "storage", false,
     "screens/servers/ServersPage.qml"},
    {"addServer", Kind::Page, Section::None, QT_TRANSLATE_NOOP("Routes", "Adicionar servidor"), "add_circle",
     false, "screens/addserver/AddServerPage.qml"},
    {"workspace", Kind::Page, Section::None, QT_TRANSLATE_NOOP("Routes", "Conversas"), "forum", false,
     "screens/workspace/ConversationsPage.qml"},
    {"conversation", Kind::Page, Section::None, "", "chat", false, "screens/workspace/ConversationPane.qml"},
    // An agent's or a label's conversations, from those administration screens.
    {"conversationsOf", Kind::Page, Section::None, "", "forum", true,
     "screens/conversationsof/ConversationsOfPage.qml"},
    // A contact: from the contacts list (its own screen), from a conversation (the detail page with
    // the notes beside it), the contact's notes alone, and a conversation's own fields.
    {"contact", Kind::Page, Section::None, QT_TRANSLATE_NOOP("Routes", "Contato"), "person", false,
     "screens/contact/ContactPage.qml"},
    {"contactDetail", Kind::Page, Section::None, QT_TRANSLATE_NOOP("Routes", "Detalhes do contato"), "person",
     false, "screens/contact/ContactDetailPage.qml"},
    {"contactNotes", Kind::Page, Section::None, QT_TRANSLATE_NOOP("Routes", "Notas do cliente"),
     "sticky_note", false, "screens/contactnotes/ContactNotesPage.qml"},
    {"conversationFields", Kind::Page, Section::None, QT_TRANSLATE_NOOP("Routes", "Campos da conversa"),
     "label", false, "screens/conversationfields/ConversationFieldsPage.qml"},
};

// Each page path is relative to the QavVozu module's resource root and is joined onto it here.
QUrl moduleUrl(const char *file) {
    return QUrl(QLatin1String("qrc:/qt/qml/QavVozu/") + QLatin1String(file));
}
} // namespace

std::span<const Routes::Route> Routes::all() {
    return kRoutes;
}

// Linear scan in table order; each id appears once, and an unknown id gives null.
const Routes::Route *Routes::find(const QString &id) {
    for (const Route &r : kRoutes)
        if (id == QLatin1String(r.id))
            return &r;
    return nullptr;
}

QString Routes::titleOf(const Route &route) {
    return QCoreApplication::translate("Routes", route.title);
}

// Actions and unknown ids get an empty QUrl. A page route with a null page, such as settings,
// opens the unavailable page.
QUrl Routes::pageOf(const QString &id) {
    const Route *r = find(id);
    if (!r || r->kind != Kind::Page)
        return {};
    return moduleUrl(r->page ? r->page : kUnavailablePage);
}

QVariantMap Routes::propertiesOf(const QString &id, const QVariantMap &params) {
    // The stand-in page takes the title alone: what the missing screen would need is not its own.
    if (const Route *r = find(id); r && r->kind == Kind::Page && !r->page)
        return {{QStringLiteral("title"), titleOf(*r)}};
    return params;
}

// Unknown ids and routes open to all pass. An adminOnly route needs a workspace object whose
// isAdmin property reads true, so an absent or non-object workspace refuses.
bool Routes::admits(const QString &id, const QVariantMap &params) {
    const Route *r = find(id);
    if (!r || !r->adminOnly)
        return true;
    const QObject *workspace = params.value(QStringLiteral("workspace")).value<QObject *>();
    return workspace && workspace->property("isAdmin").toBool();
}

QVariantList Routes::menuSections(bool admin, const QString &query) {
    // Trimmed and lowercased once; an empty needle matches every title.
    const QString needle = query.trimmed().toLower();
    QVariantList sections;
    // None is never visited, so routes without a section never reach the menu.
    for (const Section section : {Section::Service, Section::Management, Section::Account}) {
        QVariantList entries;
        for (const Route &r : kRoutes) {
            // Admin-only routes are skipped before the title match, so a non-admin's search cannot
            // surface them.
            if (r.section != section || (r.adminOnly && !admin))
                continue;
            const QString title = titleOf(r);
            // E.g. the query " RESP " becomes "resp" and keeps only Respostas, from the Management
            // section.
            if (!needle.isEmpty() && !title.toLower().contains(needle))
                continue;
            entries.append(QVariantMap{{QStringLiteral("route"), QString::fromLatin1(r.id)},
                                       {QStringLiteral("title"), title},
                                       {QStringLiteral("icon"), Icons::url(QString::fromLatin1(r.icon))}});
        }
        // Empty sections are dropped: a non-admin with an empty query gets Service and Account
        // only, since every Management route is adminOnly.
        if (!entries.isEmpty())
            sections.append(QVariantMap{{QStringLiteral("title"),
                                         QCoreApplication::translate("Routes", kSectionTitles[int(section)])},
                                        {QStringLiteral("entries"), entries}});
    }
    return sections;
}
