#pragma once
#include <QKeyCombination>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include <span>

class QQuickItem;

// The keyboard shortcuts of the workspace and the open conversation, by id: the sequences a
// Shortcut listens to, the keys as the agent reads them (tooltips, menus, the shortcut list) and
// what they do. Every one of them is also an action on screen; the keys only make it faster.
//
// A shortcut without Ctrl or Alt never fires while a text field has the keyboard: the agent is
// typing, and "r" is a letter of the reply, not "Resolver".
class Shortcuts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The list the agent asks for with "?" or F1: [{title, entries: [{keys, text}]}].
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
public:
    enum class Section { Conversation, Navigation };
    struct Entry {
        const char *id;
        Section section;
        const char *sequences; // portable forms separated by ";", as Shortcut.sequences takes them
        const char *keys;      // shown to the agent
        const char *text;      // source text, translated in the "Shortcuts" context
    };

    static std::span<const Entry> all();
    static const Entry *find(const QString &id);

    // As a list Shortcut.sequences takes.
    Q_INVOKABLE static QVariantList sequences(const QString &id);
    Q_INVOKABLE static QString keys(const QString &id);
    // A button's tooltip with its shortcut: "Marcar como resolvida (R)".
    Q_INVOKABLE static QString tip(const QString &text, const QString &id);
    // Whether holding the key down repeats it: only moving through the list does; an action or a
    // sheet happens once per press.
    Q_INVOKABLE static bool repeats(const QString &id);
    // Whether the shortcut may fire while `focus` has the keyboard.
    Q_INVOKABLE static bool allowed(const QString &id, QQuickItem *focus);
    // Whether a view's key acts now: only while the view is on screen and able to act
    // (`viewReady`), and as `allowed` says. Views bind it through ActionKey.
    Q_INVOKABLE static bool acts(const QString &id, bool viewReady, QQuickItem *focus) {
        return viewReady && allowed(id, focus);
    }
    // An item that takes typed text: a field that is not read-only.
    static bool typesText(const QQuickItem *item);
    // Whether the key is one of the shortcuts with Ctrl or Alt, which text fields must let pass.
    static bool isReserved(QKeyCombination key);

    QVariantList sections() const;

    static Shortcuts *instance();
    static Shortcuts *create(QQmlEngine *, QJSEngine *);

protected:
    // Text fields claim some Ctrl keys for editing before any shortcut sees them (Ctrl+K deletes
    // to the end of the line on X11); the reserved ones go to their shortcuts instead.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Shortcuts(QObject *parent = nullptr);
};
