#pragma once
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <span>

// Every screen the app leads to, by id: its title, icon and menu section, whether only
// administrators reach it, and the page that shows it. Workspace actions that the menu lists
// beside the screens ("Conversas", "Trocar conta", "Trocar servidor") are routes without a page.
class Routes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum class Kind { Page, Action };
    // The workspace menu's sections, in the order they show; None keeps a route out of the menu.
    enum class Section { None, Service, Management, Account };

    struct Route {
        const char *id;
        Kind kind;
        Section section;
        const char *title; // source text, translated in the "Routes" context
        const char *icon;  // icon name, see Icons
        bool adminOnly;
        // The QML file under the module that shows the route; none for an action, and none for a
        // screen this version does not have yet (the unavailable page stands in).
        const char *page;
    };

    explicit Routes(QObject *parent = nullptr)
        : QObject(parent) {}

    static std::span<const Route> all();
    static const Route *find(const QString &id);
    static QString titleOf(const Route &route);

    // The page a route opens: invalid for an action or an unknown id.
    static QUrl pageOf(const QString &id);
    // What the page is created with: the caller's parameters, and for a screen still missing the
    // title of the screen the agent asked for.
    static QVariantMap propertiesOf(const QString &id, const QVariantMap &params);
    // Whether a page may open with these parameters: an administrators' route only for the
    // workspace (`workspace` in the parameters) of an administrator.
    static bool admits(const QString &id, const QVariantMap &params);

    // The page's address as text, for views that place a screen themselves: the stack takes its
    // first screen only as a component, an object or text.
    Q_INVOKABLE static QString page(const QString &id) { return pageOf(id).toString(); }
    // The menu's sections in their fixed order, each {title, entries: [{route, title, icon}]},
    // holding only the entries whose title contains the trimmed query (case-insensitive).
    // Sections without a matching entry are left out; administration entries do not exist for
    // an agent who is not an administrator, so no search can reveal them.
    Q_INVOKABLE static QVariantList menuSections(bool admin, const QString &query);
};
