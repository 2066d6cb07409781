/*
 * Keeps the fixed shortcut table and answers questions about it: the key forms an action takes,
 * its label, whether it may fire with the current focus, and the grouped list a help view shows.
 * The singleton also filters every application event. For any Ctrl or Alt combination listed in
 * the table, it swallows ShortcutOverride so that no focused item can claim the key before the
 * shortcut system. Bare keys are instead refused by allowed while the focus types text.
 */
#include "Shortcuts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QQuickItem>

namespace {
using Section = Shortcuts::Section;

// sequences holds portable-text key forms separated by semicolons, and keys holds the label shown.
// An empty sequences field, as for close, lists the entry without binding it.
constexpr Shortcuts::Entry kEntries[] = {
    {"resolve", Section::Conversation, "R", "R", QT_TRANSLATE_NOOP("Shortcuts", "Resolver ou reabrir")},
    {"snooze", Section::Conversation, "A", "A", QT_TRANSLATE_NOOP("Shortcuts", "Adiar (agendar retorno)")},
    {"transfer", Section::Conversation, "T", "T", QT_TRANSLATE_NOOP("Shortcuts", "Transferir / fila")},
    {"labels", Section::Conversation, "L", "L", QT_TRANSLATE_NOOP("Shortcuts", "Marcadores")},
    {"macros", Section::Conversation, "M", "M", QT_TRANSLATE_NOOP("Shortcuts", "Macros (ações rápidas)")},
    {"assume", Section::Conversation, "S", "S", QT_TRANSLATE_NOOP("Shortcuts", "Assumir conversa")},
    {"reply", Section::Conversation, "C", "C", QT_TRANSLATE_NOOP("Shortcuts", "Escrever resposta")},
    {"previous", Section::Navigation, "Alt+Up", "Alt+↑",
     QT_TRANSLATE_NOOP("Shortcuts", "Conversa anterior da aba")},
    {"next", Section::Navigation, "Alt+Down", "Alt+↓",
     QT_TRANSLATE_NOOP("Shortcuts", "Próxima conversa da aba")},
    {"search", Section::Navigation, "Ctrl+K", "Ctrl+K",
     QT_TRANSLATE_NOOP("Shortcuts", "Buscar conversas e telas")},
    {"help", Section::Navigation, "?;Shift+?;F1", "? ou F1",
     QT_TRANSLATE_NOOP("Shortcuts", "Mostrar os atalhos")},
    // Handled by the navigator for every window; listed so the agent finds it.
    {"close", Section::Navigation, "", "Esc", QT_TRANSLATE_NOOP("Shortcuts", "Fechar o que está por cima")},
};

constexpr const char *kSectionTitles[] = {QT_TRANSLATE_NOOP("Shortcuts", "CONVERSA ABERTA"),
                                          QT_TRANSLATE_NOOP("Shortcuts", "NAVEGAÇÃO")};

QString translated(const char *text) {
    return QCoreApplication::translate("Shortcuts", text);
}

// Only the sequence's first key is checked; an empty or unparsable text counts as having neither
// modifier.
bool hasCtrlOrAlt(const QString &sequence) {
    const QKeySequence keys = QKeySequence::fromString(sequence, QKeySequence::PortableText);
    return !keys.isEmpty() && (keys[0].keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
} // namespace

Shortcuts::Shortcuts(QObject *parent)
    : QObject(parent) {}

Shortcuts *Shortcuts::instance() {
    // The filter is installed once, at the first call, and only if an application exists by then;
    // later calls never retry.
    static Shortcuts *shortcuts = [] {
        auto *s = new Shortcuts();
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(s);
        return s;
    }();
    return shortcuts;
}

Shortcuts *Shortcuts::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

std::span<const Shortcuts::Entry> Shortcuts::all() {
    return kEntries;
}

const Shortcuts::Entry *Shortcuts::find(const QString &id) {
    for (const Entry &e : kEntries)
        if (id == QLatin1String(e.id))
            return &e;
    return nullptr;
}

QVariantList Shortcuts::sequences(const QString &id) {
    const Entry *e = find(id);
    QVariantList out;
    // E.g. help yields "?", "Shift+?" and "F1"; an unknown id yields an empty list.
    if (e)
        for (const QString &form :
             QString::fromLatin1(e->sequences).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            out.append(form);
    return out;
}

QString Shortcuts::keys(const QString &id) {
    const Entry *e = find(id);
    return e ? QString::fromUtf8(e->keys) : QString();
}

QString Shortcuts::tip(const QString &text, const QString &id) {
    const QString k = keys(id);
    // E.g. ("Resolver", "resolve") gives "Resolver (R)"; an id without keys returns the text
    // unchanged.
    return k.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, k);
}

// Items without a readOnly property read as editable.
bool Shortcuts::typesText(const QQuickItem *item) {
    return item && (item->flags() & QQuickItem::ItemAcceptsInputMethod) &&
           !item->property("readOnly").toBool();
}

bool Shortcuts::repeats(const QString &id) {
    return id == QLatin1String("previous") || id == QLatin1String("next");
}

// close and unknown ids have no forms and are never allowed. A first form with Ctrl or Alt always
// fires; a bare key such as R fires only while the focus does not type text.
bool Shortcuts::allowed(const QString &id, QQuickItem *focus) {
    const QVariantList forms = sequences(id);
    if (forms.isEmpty())
        return false;
    return hasCtrlOrAlt(forms.first().toString()) || !typesText(focus);
}

// Plain combinations are never reserved, so typed letters keep reaching text fields. Alt+Up, for
// example, matches previous and is reserved.
bool Shortcuts::isReserved(QKeyCombination key) {
    if (!(key.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    for (const Entry &e : kEntries)
        for (const QString &form :
             QString::fromLatin1(e.sequences).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QKeySequence keys = QKeySequence::fromString(form, QKeySequence::PortableText);
            if (!keys.isEmpty() && keys[0] == key)
                return true;
        }
    return false;
}

QVariantList Shortcuts::sections() const {
    QVariantList out;
    // Indices match kSectionTitles; a section is appended even when it has no entries.
    for (const Section section : {Section::Conversation, Section::Navigation}) {
        QVariantList entries;
        for (const Entry &e : kEntries)
            if (e.section == section)
                entries.append(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(e.id)},
                                           {QStringLiteral("keys"), QString::fromUtf8(e.keys)},
                                           {QStringLiteral("text"), translated(e.text)}});
        out.append(QVariantMap{{QStringLiteral("title"), translated(kSectionTitles[int(section)])},
                               {QStringLiteral("entries"), entries}});
    }
    return out;
}

// Runs for every event in the application, but only ShortcutOverride is examined.
bool Shortcuts::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ShortcutOverride &&
        isReserved(static_cast<QKeyEvent *>(event)->keyCombination())) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
