// The keys of keyboard triage and what they reach: when a key may act, which keys text fields
// must let pass, the search over loaded conversations, and the previous and next conversation
// of a tab.
#include "core/Shortcuts.h"
#include "models/ConversationFilterModel.h"
#include "models/ConversationListModel.h"
#include "screens/workspace/QuickSearch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QKeySequence>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

namespace {
// Builds a conversation object with the fields the tested code reads: id, the sender's name and
// phone under meta, an optional assignee id, and the last message's content. Phone and last
// message default to empty strings.
QJsonObject conv(qint64 id, const QString &name, const QString &phone = {}, const QString &last = {},
                 qint64 assignee = 0) {
    QJsonObject meta{{QStringLiteral("sender"),
                      QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("phone_number"), phone}}}};
    // An assignee of zero leaves the assignee key out entirely rather than storing an id of zero.
    if (assignee)
        meta.insert(QStringLiteral("assignee"), QJsonObject{{QStringLiteral("id"), assignee}});
    return {{QStringLiteral("id"), id},
            {QStringLiteral("meta"), meta},
            {QStringLiteral("last_non_activity_message"), QJsonObject{{QStringLiteral("content"), last}}}};
}

// Joins the found ids with commas, so a whole result, order included, compares as one string. For
// example, conversations 12 and 5 give "12,5", and an empty list gives an empty string.
QString ids(const QList<QJsonObject> &found) {
    QStringList out;
    for (const QJsonObject &c : found)
        out.append(QString::number(conversation::id(c)));
    return out.join(QLatin1Char(','));
}
} // namespace

class TestTriage : public QObject {
    Q_OBJECT
    QQmlEngine m_engine;

    // Compiles a QML snippet with the QtQuick import added in front and hands the root item to the
    // caller. The pointer is null when the QML fails or its root is not a QQuickItem. The engine
    // is a member, so it outlives every item made here.
    std::unique_ptr<QQuickItem> make(const QByteArray &qml) {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\n" + qml, QUrl());
        return std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem *>(component.create()));
    }

private Q_SLOTS:
    // Plain keys act only outside text fields; Ctrl and Alt keys act everywhere.
    void keysActOutsideTextFields_data() {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QByteArray>("focus"); // QML of the item with the keyboard; empty: none
        QTest::addColumn<bool>("allowed");
        QTest::newRow("letter, nothing focused") << "resolve" << QByteArray() << true;
        QTest::newRow("letter, the conversation") << "resolve" << QByteArray("FocusScope {}") << true;
        QTest::newRow("letter, a reply being typed") << "resolve" << QByteArray("TextEdit {}") << false;
        QTest::newRow("letter, a search field") << "labels" << QByteArray("TextInput {}") << false;
        QTest::newRow("letter, text only to read")
            << "snooze" << QByteArray("TextEdit { readOnly: true }") << true;
        QTest::newRow("help, typing") << "help" << QByteArray("TextEdit {}") << false;
        QTest::newRow("Ctrl+K, typing") << "search" << QByteArray("TextEdit {}") << true;
        QTest::newRow("Alt+Down, typing") << "next" << QByteArray("TextInput {}") << true;
        // Esc is refused even with nothing focused: it is listed but never acts through this
        // check.
        QTest::newRow("Esc is the navigator's, never a shortcut") << "close" << QByteArray() << false;
        QTest::newRow("unknown id") << "nothing" << QByteArray() << false;
    }
    void keysActOutsideTextFields() {
        QFETCH(QString, shortcut);
        QFETCH(QByteArray, focus);
        QFETCH(bool, allowed);
        // A null item stands for nothing focused.
        std::unique_ptr<QQuickItem> item = focus.isEmpty() ? nullptr : make(focus);
        // When QML was given, its creation must have worked. Otherwise a compile failure would
        // silently pass as the "nothing focused" case.
        QVERIFY(focus.isEmpty() || item);
        QCOMPARE(Shortcuts::allowed(shortcut, item.get()), allowed);
    }

    // Text fields take some Ctrl keys for editing before shortcuts see them; only ours pass.
    void reservedKeys_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("reserved");
        QTest::newRow("Ctrl+K") << "Ctrl+K" << true;
        QTest::newRow("Alt+Up") << "Alt+Up" << true;
        QTest::newRow("Alt+Down") << "Alt+Down" << true;
        QTest::newRow("Ctrl+V stays the field's") << "Ctrl+V" << false;
        QTest::newRow("Ctrl+Shift+K is another key") << "Ctrl+Shift+K" << false;
        QTest::newRow("plain letter") << "R" << false;
        QTest::newRow("F1") << "F1" << false;
    }
    void reservedKeys() {
        QFETCH(QString, keys);
        QFETCH(bool, reserved);
        // The text is parsed and only its first key combination is tested. Ctrl+Shift+K being
        // false shows that the modifiers must match exactly, not just the letter.
        QCOMPARE(Shortcuts::isReserved(QKeySequence::fromString(keys)[0]), reserved);
    }

    // Every listed key can be read and, but for Esc, listened to; tooltips name them.
    void everyEntryIsComplete() {
        // For each entry, its key text must be non-empty, and each sequence it offers must parse
        // to a real key sequence.
        for (const Shortcuts::Entry &e : Shortcuts::all()) {
            const QString id = QString::fromLatin1(e.id);
            QVERIFY2(!Shortcuts::keys(id).isEmpty(), e.id);
            const QVariantList sequences = Shortcuts::sequences(id);
            // The comparison is between two bools: "close" has no sequence to listen to, and every
            // other id has at least one.
            QCOMPARE(sequences.isEmpty(), id == QLatin1String("close"));
            for (const QVariant &s : sequences)
                QVERIFY2(!QKeySequence::fromString(s.toString()).isEmpty(), e.id);
        }
        // The tip appends the shortcut's keys in parentheses after the label; "resolve" is shown
        // as R.
        QCOMPARE(Shortcuts::tip(QStringLiteral("Marcar como resolvida"), QStringLiteral("resolve")),
                 QStringLiteral("Marcar como resolvida (R)"));
        // An empty id leaves the label as it is.
        QCOMPARE(Shortcuts::tip(QStringLiteral("Voltar"), QString()), QStringLiteral("Voltar"));
        // The entries summed over all sections must equal the number of entries in all().
        int listed = 0;
        for (const QVariant &section : Shortcuts::instance()->sections())
            listed += int(section.toMap().value(QStringLiteral("entries")).toList().size());
        QCOMPARE(listed, int(Shortcuts::all().size()));
    }

    void quickSearchFindsLoadedConversations_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("found");
        // Mine comes before all, and 7 is counted once though it is in both lists. Conversation 0,
        // "Maria sem id", is never found.
        QTest::newRow("everything, each once, tab order") << "" << 8 << "12,7,30,5";
        // The query is trimmed and matched without regard to case. It finds "Maria Clara" (12) and
        // "Ana Maria" (5), but not the id-0 conversation.
        QTest::newRow("a name, any case, trimmed") << "  MARIA " << 8 << "12,5";
        // Only the copy of 7 in mine carries the phone "+55 11 99887766"; its digits contain 9988.
        QTest::newRow("a phone") << "9988" << 8 << "7";
        QTest::newRow("a number with #") << "#30" << 8 << "30";
        // "3" finds 30 by its first digit. No other name, phone or message here contains a 3.
        QTest::newRow("the start of a number") << "3" << 8 << "30";
        QTest::newRow("the last message") << "boleto" << 8 << "30";
        QTest::newRow("nothing") << "xyz" << 8 << "";
        // The limit cuts the ordered result after two, giving 12 and 7.
        QTest::newRow("no more than the limit") << "" << 2 << "12,7";
    }
    void quickSearchFindsLoadedConversations() {
        QFETCH(QString, query);
        QFETCH(int, limit);
        QFETCH(QString, found);
        // Conversation 7 is in both lists, with the phone only in this copy.
        const QList<QJsonObject> mine{conv(12, QStringLiteral("Maria Clara")),
                                      conv(7, QStringLiteral("José"), QStringLiteral("+55 11 99887766"))};
        const QList<QJsonObject> all{
            conv(7, QStringLiteral("José")),
            conv(30, QStringLiteral("Pedro"), {}, QStringLiteral("Segunda via do boleto")),
            conv(5, QStringLiteral("Ana Maria")), conv(0, QStringLiteral("Maria sem id"))};
        QCOMPARE(ids(QuickSearch::matching({mine, all}, query, limit)), found);
    }

    // Alt+Up and Alt+Down follow the tab as shown: its filters apply.
    void neighbourInTheTabAsShown_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("to");
        // The ids 1 to 4 are in source order and are passed as doubles; 0 means no conversation.
        // Stepping past either end gives 0. From 0, going down gives the first row and going up
        // gives the last.
        QTest::newRow("next") << "" << 2.0 << 1 << 3.0;
        QTest::newRow("previous") << "" << 3.0 << -1 << 2.0;
        QTest::newRow("past the end") << "" << 4.0 << 1 << 0.0;
        QTest::newRow("before the first") << "" << 1.0 << -1 << 0.0;
        QTest::newRow("none open, going down: the first") << "" << 0.0 << 1 << 1.0;
        QTest::newRow("none open, going up: the last") << "" << 0.0 << -1 << 4.0;
        // "silva" leaves only 1 and 4 shown, so the step from 1 jumps over the hidden 2 and 3.
        QTest::newRow("skips what the search hides") << "silva" << 1.0 << 1 << 4.0;
        // An open conversation that the search hides is treated like none open: going down gives
        // the first shown row, 1.
        QTest::newRow("open one hidden by the search") << "silva" << 2.0 << 1 << 1.0;
    }
    void neighbourInTheTabAsShown() {
        QFETCH(QString, query);
        QFETCH(double, from);
        QFETCH(int, step);
        QFETCH(double, to);
        ConversationListModel source;
        source.setConversations(QJsonArray{conv(1, QStringLiteral("Ana Silva")),
                                           conv(2, QStringLiteral("Bia")), conv(3, QStringLiteral("Caio")),
                                           conv(4, QStringLiteral("Davi Silva"))});
        // The filter reads its rows from source, and the query is set before neighbourId is asked.
        ConversationFilterModel rows;
        rows.setSource(&source);
        rows.setQuery(query);
        QCOMPARE(rows.neighbourId(from, step), to);
    }
};

// Builds the application and runs each private slot in turn, feeding it the rows of its matching
// _data slot.
QTEST_MAIN(TestTriage)
#include "tst_triage.moc"
