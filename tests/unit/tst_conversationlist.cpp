// The list column's own rules: tile texts, the search and "me" filters, the team picker rows and
// the width from which the workspace uses two panes.
#include "core/QavTheme.h"
#include "models/ConversationFilterModel.h"
#include "models/ConversationListModel.h"
#include "models/TeamPickerModel.h"
#include "screens/workspace/ConversationsScreen.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
// Builds a minimal conversation record. meta.sender always gets the phone, and gets the name
// unless `name` is Undefined; that case stands for a sender with no name key, which the model
// shows as "Sem nome". An `assignee` of 0 adds no assignee object, so the conversation counts as
// unassigned.
QJsonObject conv(qint64 id, const QJsonValue &name, const QString &phone, qint64 assignee) {
    QJsonObject sender{{QStringLiteral("phone_number"), phone}};
    if (!name.isUndefined())
        sender.insert(QStringLiteral("name"), name);
    QJsonObject meta{{QStringLiteral("sender"), sender}};
    if (assignee)
        meta.insert(QStringLiteral("assignee"), QJsonObject{{QStringLiteral("id"), assignee}});
    return {{QStringLiteral("id"), id}, {QStringLiteral("meta"), meta}};
}

// Collects IdRole from column 0 of every row in the model's own order, so a comparison checks both
// which rows pass a filter and their sequence.
QList<qint64> ids(const QAbstractItemModel &m) {
    QList<qint64> out;
    for (int i = 0; i < m.rowCount(); ++i)
        out.append(m.index(i, 0).data(ConversationListModel::IdRole).toLongLong());
    return out;
}

// The first three teams are usable (5, 6, and 7 with no name), and the picker test expects all
// three to be offered. The five that follow carry a missing, null, text, zero or negative id, and
// the picker test expects none of them to appear.
QJsonArray teams() {
    return QJsonArray{
        QJsonObject{{QStringLiteral("id"), 5}, {QStringLiteral("name"), QStringLiteral("Financeiro")}},
        QJsonObject{{QStringLiteral("id"), 6}, {QStringLiteral("name"), QStringLiteral("Suporte")}},
        QJsonObject{{QStringLiteral("id"), 7}},
        // Rows without a usable id: offered, they would set "every team" or nothing at all.
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Quebrada sem id")}},
        QJsonObject{{QStringLiteral("id"), QJsonValue()},
                    {QStringLiteral("name"), QStringLiteral("Quebrada nula")}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("abc")},
                    {QStringLiteral("name"), QStringLiteral("Quebrada abc")}},
        QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("name"), QStringLiteral("Quebrada zero")}},
        QJsonObject{{QStringLiteral("id"), -1},
                    {QStringLiteral("name"), QStringLiteral("Quebrada negativa")}}};
}
} // namespace

// Each slot builds its own models, so no state carries between cases; each `_data` slot feeds rows
// to the slot of the same name through QFETCH/QTEST.
class TestConversationList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The contact's picture is fetched only from an address the app may load; else the initial.
    void avatarAddress_data() {
        // `shown` is empty for any file URL, whether a network share or a local path, and for http
        // under an https server; http passes only when the server itself is http.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("thumbnail");
        QTest::addColumn<QString>("shown");
        QTest::newRow("https") << "https://chat.test"
                               << "https://chat.test/avatar.png"
                               << "https://chat.test/avatar.png";
        QTest::newRow("network share") << "https://chat.test"
                                       << "file://host/share/a.png"
                                       << "";
        QTest::newRow("local file") << "https://chat.test"
                                    << "file:///etc/passwd"
                                    << "";
        QTest::newRow("http under https") << "https://chat.test"
                                          << "http://chat.test/a.png"
                                          << "";
        QTest::newRow("http under http") << "http://chat.test"
                                         << "http://chat.test/a.png"
                                         << "http://chat.test/a.png";
    }
    // The thumbnail is added by rebuilding meta and sender and reinserting them, because
    // QJsonObject::value returns copies and editing those would leave `c` unchanged. The server
    // URL is set after the conversations, yet the role still reflects it.
    void avatarAddress() {
        QFETCH(QString, server);
        QFETCH(QString, thumbnail);
        ConversationListModel model;
        QJsonObject c = conv(1, QStringLiteral("Ana"), {}, 0);
        QJsonObject meta = c.value(QStringLiteral("meta")).toObject();
        QJsonObject sender = meta.value(QStringLiteral("sender")).toObject();
        sender.insert(QStringLiteral("thumbnail"), thumbnail);
        meta.insert(QStringLiteral("sender"), sender);
        c.insert(QStringLiteral("meta"), meta);
        model.setConversations(QJsonArray{c});
        model.setServerUrl(server);
        QTEST(model.index(0).data(ConversationListModel::AvatarUrlRole).toString(), "shown");
    }

    // With now pinned at 10 March 2026 15:30, a time on the same calendar day reads as hh:mm and
    // any other day as dd/MM, even 23:59 the evening before or the same date a year earlier. An
    // invalid QDateTime is passed as 0 seconds and must give an empty text.
    void timeText_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QDateTime() << QString();
        QTest::newRow("today early") << QDateTime(QDate(2026, 3, 10), QTime(0, 5)) << QStringLiteral("00:05");
        QTest::newRow("today later") << QDateTime(QDate(2026, 3, 10), QTime(14, 7))
                                     << QStringLiteral("14:07");
        QTest::newRow("yesterday 23:59")
            << QDateTime(QDate(2026, 3, 9), QTime(23, 59)) << QStringLiteral("09/03");
        QTest::newRow("last year same day")
            << QDateTime(QDate(2025, 3, 10), QTime(9, 0)) << QStringLiteral("10/03");
    }
    void timeText() {
        QFETCH(QDateTime, at);
        QFETCH(QString, expected);
        // The current moment is passed in rather than read, so every expected text is fixed
        // regardless of when the test runs.
        const QDateTime now(QDate(2026, 3, 10), QTime(15, 30));
        QCOMPARE(ConversationListModel::timeText(at.isValid() ? at.toSecsSinceEpoch() : 0, now), expected);
    }

    // setClock replaces the model's notion of now; 08:15 on the pinned day is therefore "today"
    // and renders as a time, not as "10/03".
    void modelUsesPinnedClock() {
        const QDateTime now(QDate(2026, 3, 10), QTime(15, 30));
        ConversationListModel model;
        model.setClock([now] { return now; });
        QJsonObject c = conv(1, QStringLiteral("Ana"), {}, 0);
        c.insert(QStringLiteral("timestamp"), QDateTime(QDate(2026, 3, 10), QTime(8, 15)).toSecsSinceEpoch());
        model.setConversations(QJsonArray{c});
        QCOMPARE(model.index(0).data(ConversationListModel::TimeTextRole).toString(),
                 QStringLiteral("08:15"));
    }

    // The expected initial is the name's first character, upper-cased after leading blanks are
    // dropped. A decomposed e plus a combining acute keeps both code points, and an emoji survives
    // whole as its surrogate pair. An empty name gives "?", while a missing one falls back to "Sem
    // nome" and so "S".
    void initial_data() {
        QTest::addColumn<QJsonValue>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QJsonValue(QStringLiteral("maria")) << QStringLiteral("M");
        QTest::newRow("accented") << QJsonValue(QStringLiteral(" érica")) << QStringLiteral("É");
        QTest::newRow("decomposed accent")
            << QJsonValue(QStringLiteral("e\u0301rica")) << QStringLiteral("E\u0301");
        QTest::newRow("emoji") << QJsonValue(QStringLiteral("\U0001F600 Loja"))
                               << QStringLiteral("\U0001F600");
        QTest::newRow("empty") << QJsonValue(QString()) << QStringLiteral("?");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QStringLiteral("S");
    }
    void initial() {
        QFETCH(QJsonValue, name);
        QFETCH(QString, expected);
        ConversationListModel model;
        model.setConversations(QJsonArray{conv(1, name, {}, 0)});
        QCOMPARE(model.index(0).data(ConversationListModel::InitialRole).toString(), expected);
    }

    // A conversation with no last message previews "Sem mensagens", and its four labels are cut to
    // three.
    void tileTexts() {
        ConversationListModel model;
        QJsonObject c = conv(1, QStringLiteral("Ana"), {}, 0);
        c.insert(QStringLiteral("inbox_id"), 9);
        c.insert(QStringLiteral("labels"), QJsonArray{QStringLiteral("a"), QStringLiteral("b"),
                                                      QStringLiteral("c"), QStringLiteral("d")});
        model.setConversations(QJsonArray{c});
        const QModelIndex i = model.index(0);
        QCOMPARE(i.data(ConversationListModel::PreviewTextRole).toString(), QStringLiteral("Sem mensagens"));
        QCOMPARE(i.data(ConversationListModel::LabelsRole).toStringList().size(), 3);
        // Inboxes not loaded yet: the grey bubble until the channel types arrive.
        QCOMPARE(i.data(ConversationListModel::ChannelIconRole).toString(), QStringLiteral("bubble"));
        QCOMPARE(
            QavTheme::instance()->channelColor(i.data(ConversationListModel::ChannelTypeRole).toString()),
            QColor::fromRgba(0xFF94A3B8));
        // setChannels must emit exactly one dataChanged for the tile of inbox 9; afterwards the
        // Telegram type turns the grey bubble into "send" with its own colour.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setChannels({{9, QStringLiteral("Channel::Telegram")}});
        QCOMPARE(changed.size(), 1);
        // Argument 2 of dataChanged(topLeft, bottomRight, roles) is the roles list, which must
        // name ChannelIconRole so the view redraws the badge.
        QVERIFY(changed.first().at(2).value<QList<int>>().contains(ConversationListModel::ChannelIconRole));
        QCOMPARE(i.data(ConversationListModel::ChannelIconRole).toString(), QStringLiteral("send"));
        QCOMPARE(
            QavTheme::instance()->channelColor(i.data(ConversationListModel::ChannelTypeRole).toString()),
            QColor::fromRgba(0xFF0088CC));
    }

    // Whatsapp and Api share the chat icon and green. Any type not listed, such as Sms, falls back
    // to the grey bubble, the same as the tile whose inbox type is still unknown.
    void channelBadge_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("whatsapp") << QStringLiteral("Channel::Whatsapp") << QStringLiteral("chat")
                                  << 0xFF25D366u;
        QTest::newRow("api") << QStringLiteral("Channel::Api") << QStringLiteral("chat") << 0xFF25D366u;
        QTest::newRow("email") << QStringLiteral("Channel::Email") << QStringLiteral("mail") << 0xFFEA4335u;
        QTest::newRow("facebook") << QStringLiteral("Channel::FacebookPage") << QStringLiteral("facebook")
                                  << 0xFF1877F2u;
        QTest::newRow("other") << QStringLiteral("Channel::Sms") << QStringLiteral("bubble") << 0xFF94A3B8u;
    }
    void channelBadge() {
        QFETCH(QString, type);
        QFETCH(QString, icon);
        QFETCH(quint32, colour);
        QCOMPARE(ConversationListModel::channelIcon(type), icon);
        QCOMPARE(QavTheme::instance()->channelColor(type), QColor::fromRgba(colour));
    }

    // The query is trimmed and matched without regard to case: "  MARIA " finds Maria Silva, and
    // "9988" finds the phone "+55 11 99887766". "sem nome" finds nothing because the raw name is
    // searched, not its display fallback. An assignee of 7 keeps only conversations whose
    // meta.assignee.id is 7, and both conditions must hold together.
    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<qint64>("assignee");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("empty keeps all") << QString() << qint64(0) << QList<qint64>{1, 2, 3};
        QTest::newRow("name, any case, blanks")
            << QStringLiteral("  MARIA ") << qint64(0) << QList<qint64>{1};
        QTest::newRow("digits find the phone") << QStringLiteral("9988") << qint64(0) << QList<qint64>{2};
        QTest::newRow("raw name, not the fallback")
            << QStringLiteral("sem nome") << qint64(0) << QList<qint64>{};
        QTest::newRow("me tab: assigned to the agent only") << QString() << qint64(7) << QList<qint64>{1};
        QTest::newRow("me tab and search") << QStringLiteral("9988") << qint64(7) << QList<qint64>{};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(qint64, assignee);
        QFETCH(QList<qint64>, expected);
        ConversationListModel source;
        source.setConversations(
            QJsonArray{conv(1, QStringLiteral("Maria Silva"), QStringLiteral("+5511900"), 7),
                       conv(2, QStringLiteral("João"), QStringLiteral("+55 11 99887766"), 8),
                       conv(3, QJsonValue::Undefined, {}, 0)});
        // The filter is attached to an already filled source, then given its query and assignee;
        // the result must not depend on data arriving later.
        ConversationFilterModel rows;
        rows.setSource(&source);
        rows.setQuery(query);
        rows.setAssigneeId(assignee);
        QCOMPARE(ids(rows), expected);
        // count is read through the property system, as a binding would, and must equal the rows
        // that pass.
        QCOMPARE(rows.property("count").toInt(), int(expected.size()));
    }

    // Here the query is set before any data exists. The second setConversations swaps the names
    // between ids 1 and 2, so the filter must re-judge changed rows rather than keep its earlier
    // verdict; countChanged must fire along the way.
    void searchFollowsMergedRows() {
        ConversationListModel source;
        ConversationFilterModel rows;
        rows.setSource(&source);
        rows.setQuery(QStringLiteral("ana"));
        QSignalSpy count(&rows, &ConversationFilterModel::countChanged);
        source.setConversations(
            QJsonArray{conv(1, QStringLiteral("Ana"), {}, 0), conv(2, QStringLiteral("Bia"), {}, 0)});
        QCOMPARE(ids(rows), QList<qint64>{1});
        QVERIFY(!count.isEmpty());
        source.setConversations(
            QJsonArray{conv(1, QStringLiteral("Beatriz"), {}, 0), conv(2, QStringLiteral("Ana Bia"), {}, 0)});
        QCOMPARE(ids(rows), QList<qint64>{2});
    }

    // With an empty query, two fixed rows lead: "Sem fila" with value -1 and "Todas as filas" with
    // 0. The teams follow in their given order, and team 7, which has no name, is labelled "Fila".
    // A query is trimmed and case-insensitive and filters the fixed rows by label too, so "SUP"
    // leaves only Suporte and "xyz" leaves nothing.
    void picker_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<qint64>>("values");
        QTest::newRow("empty: fixed rows first, nameless team as Fila")
            << QString()
            << QStringList{QStringLiteral("Sem fila"), QStringLiteral("Todas as filas"),
                           QStringLiteral("Financeiro"), QStringLiteral("Suporte"), QStringLiteral("Fila")}
            << QList<qint64>{-1, 0, 5, 6, 7};
        QTest::newRow("trimmed, any case")
            << QStringLiteral("  SUP ") << QStringList{QStringLiteral("Suporte")} << QList<qint64>{6};
        QTest::newRow("teams without a usable id never show")
            << QStringLiteral("quebrada") << QStringList{} << QList<qint64>{};
        QTest::newRow("no match hides the fixed rows")
            << QStringLiteral("xyz") << QStringList{} << QList<qint64>{};
    }
    void picker() {
        QFETCH(QString, query);
        QFETCH(QStringList, labels);
        QFETCH(QList<qint64>, values);
        TeamPickerModel model;
        model.setTeams(teams().toVariantList());
        model.setQuery(query);
        // Team 6 becomes current, so the loop expects CurrentRole to be true on that row alone and
        // false on each other row, including the fixed ones.
        model.setCurrent(6);
        QStringList gotLabels;
        QList<qint64> gotValues;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex index = model.index(i);
            gotLabels.append(index.data(TeamPickerModel::LabelRole).toString());
            gotValues.append(qint64(index.data(TeamPickerModel::ValueRole).toDouble()));
            QCOMPARE(index.data(TeamPickerModel::CurrentRole).toBool(), gotValues.last() == 6);
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotValues, values);
        QCOMPARE(model.count(), int(values.size()));
    }

    // The two-pane threshold is inclusive at 900, while a fractional width just below it, such as
    // 899.5, still counts as narrow.
    void wideFrom900() {
        QVERIFY(!ConversationsScreen::isWide(899));
        QVERIFY(!ConversationsScreen::isWide(899.5));
        QVERIFY(ConversationsScreen::isWide(900));
        QVERIFY(ConversationsScreen::isWide(1280));
    }
};

// The slots run under a QCoreApplication with no GUI; the .moc include supplies the meta-object
// for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestConversationList)
#include "tst_conversationlist.moc"
