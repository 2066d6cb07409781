// Selecting timeline messages and copying their text; the newest-first view of the timeline
// that the bottom-to-top list shows; which entries the conversation's overflow menu offers.
#include "TestSupport.h"
#include "core/QavTheme.h"
#include "models/MessageListModel.h"
#include "models/NewestFirstModel.h"
#include "screens/conversation/ConversationMenu.h"
#include "screens/conversation/MessageSelection.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Builds a test message with TestSupport::message. When image is set, one image attachment is
// added and the content is kept as passed, so a null content gives an image with no text.
VozuMessage msg(qint64 id, const QString &content, int type = VozuMessage::Incoming, bool image = false) {
    VozuMessage m = TestSupport::message(id, content, type);
    if (image)
        m.attachments.append({QStringLiteral("image"), QStringLiteral("https://x.test/a.jpg")});
    return m;
}

// Oldest first, as the timeline holds them.
QList<VozuMessage> timeline() {
    // Six messages with ids 3, 4, 5, 7, 8 and 9. Id 4 is an activity line, 5 an image with null
    // content, 7 text with spaces at both ends, 8 only spaces, and 9 is outgoing. The copy and
    // selection cases below each rely on one of these kinds.
    QList<VozuMessage> list;
    list << msg(3, QStringLiteral("primeira"))
         << msg(4, QStringLiteral("Ana atribuiu"), VozuMessage::Activity)
         << msg(5, QString(), VozuMessage::Incoming, true) << msg(7, QStringLiteral("  com espaços  "))
         << msg(8, QStringLiteral("   ")) << msg(9, QStringLiteral("última"), VozuMessage::Outgoing);
    return list;
}

// Reads the id of each row through IdRole on the proxy itself, so the result is the order a view
// of that model sees.
QList<qint64> proxyIds(const QAbstractItemModel &model) {
    QList<qint64> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.index(row, 0).data(MessageListModel::IdRole).toLongLong());
    return out;
}

// Prepending each id of the source turns the oldest-first timeline into newest first, the order
// the proxy is expected to expose.
QList<qint64> reversedIds(const MessageListModel &model) {
    QList<qint64> out;
    for (const VozuMessage &m : model.messages())
        out.prepend(m.id);
    return out;
}
} // namespace

class TestMessageSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In the first row the ids are picked newest first, yet the clipboard holds "primeira" before
    // "última", joined by one newline. So copy follows timeline order, not the order of picking,
    // and leaves out image 5. The count column counts only messages that gave text.
    void copiesTextOldestFirst_data() {
        QTest::addColumn<QList<qint64>>("selected");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("copied");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QColor>("color");
        // Expected colors are compared with what QavTheme::toastColor returns for the kind the
        // toast carries, so the test checks the kind and not only the wording.
        const QColor green(0xFF00B894u);
        const QColor red(0xFFE11D48u);
        QTest::newRow("three picked, one an image without text")
            << QList<qint64>{9, 5, 3} << QStringLiteral("primeira\núltima") << 2
            << QStringLiteral("2 mensagem(ns) copiada(s)") << green;
        QTest::newRow("text kept as typed, blank text skipped")
            << QList<qint64>{8, 7} << QStringLiteral("  com espaços  ") << 1
            << QStringLiteral("1 mensagem(ns) copiada(s)") << green;
        // Nothing is written when no selected message has text: the clipboard keeps "antes", which
        // the test puts there just before the copy.
        QTest::newRow("nothing with text") << QList<qint64>{5, 8} << QStringLiteral("antes") << 0
                                           << QStringLiteral("Nada de texto para copiar") << red;
    }
    void copiesTextOldestFirst() {
        QFETCH(QList<qint64>, selected);
        QFETCH(QString, clipboard);
        QFETCH(int, copied);
        QFETCH(QString, toast);
        QFETCH(QColor, color);
        MessageListModel model;
        model.setMessages(timeline());
        MessageSelection selection;
        selection.setModel(&model);
        // The first press enters selection mode and each later press toggles, so distinct
        // non-activity ids all end up selected.
        for (const qint64 id : selected)
            selection.press(double(id));
        QCOMPARE(selection.count(), selected.size());
        QCOMPARE(selection.title(), QStringLiteral("%1 selecionada(s)").arg(selected.size()));
        // Seeding the clipboard tells apart a copy that writes nothing from one that writes
        // something.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        // The spy starts after the presses, so it records only the copy's toast. Argument 0 is the
        // text and argument 1 a ToastKind::Kind.
        QSignalSpy toasts(&selection, &MessageSelection::toastRequested);

        QCOMPARE(selection.copy(), copied);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), toast);
        QCOMPARE(QavTheme::instance()->toastColor(toasts.at(0).at(1).value<ToastKind::Kind>()), color);
        QVERIFY(!selection.active()); // a copy always leaves selection mode
    }

    void selectionModeRules() {
        MessageListModel model;
        model.setMessages(timeline());
        MessageSelection selection;
        selection.setModel(&model);

        selection.tap(3); // a tap outside selection mode does nothing
        QVERIFY(!selection.active());
        selection.press(4); // activity lines are not selectable, even to enter
        QVERIFY(!selection.active());
        selection.press(3);
        QVERIFY(selection.active());
        selection.tap(9);
        selection.tap(4);
        QCOMPARE(selection.ids(), (QList<qint64>{3, 9}));
        selection.press(9); // a long press in selection mode toggles too
        QCOMPARE(selection.ids(), QList<qint64>{3});
        selection.tap(3); // the last one deselected leaves selection mode
        QVERIFY(!selection.active());

        // A reload that no longer holds a selected message drops it from the selection.
        selection.press(3);
        // Id 3 was pressed and 7 tapped. The reload keeps 7 and drops 3, so the model change
        // reaches the selection through the earlier setModel.
        selection.tap(7);
        QList<VozuMessage> newer;
        newer << msg(7, QStringLiteral("  com espaços  ")) << msg(9, QStringLiteral("última"));
        model.setMessages(newer);
        QCOMPARE(selection.ids(), QList<qint64>{7});
    }

    // Every change of the timeline shows in the newest-first view as its mirror image.
    void newestFirstMirrorsEveryChange() {
        MessageListModel model;
        NewestFirstModel newest;
        // The tester is parented to the proxy and checks it for consistency on every signal it
        // emits, failing the running QtTest on any breach.
        new QAbstractItemModelTester(&newest, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     &newest);
        newest.setSource(&model);
        QSignalSpy inserted(&newest, &QAbstractItemModel::rowsInserted);

        model.setMessages(timeline());
        QCOMPARE(proxyIds(newest), reversedIds(model));
        QCOMPARE(proxyIds(newest).first(), 9); // item 0 is the newest, at the bottom

        QList<VozuMessage> older;
        older << msg(1, QStringLiteral("a")) << msg(2, QStringLiteral("b"));
        inserted.clear();
        // Before this the proxy has six rows. The two older messages become its last two rows, 6
        // and 7, announced in a single rowsInserted.
        model.prepend(older);
        QCOMPARE(proxyIds(newest), reversedIds(model));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 6); // the older page lands at the top end
        QCOMPARE(inserted.at(0).at(2).toInt(), 7);

        inserted.clear();
        // Appending to the end of the timeline maps to row 0 of the newest-first view.
        model.append(msg(10, QStringLiteral("ao vivo")));
        QCOMPARE(proxyIds(newest), reversedIds(model));
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);

        QSignalSpy changed(&newest, &QAbstractItemModel::dataChanged);
        // Id 10 is the newest message, so its status change must surface as dataChanged at proxy
        // row 0.
        QVERIFY(model.replace(10, msg(10, QStringLiteral("ao vivo")).withStatus(QStringLiteral("read"))));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(newest.index(0, 0).data(MessageListModel::StatusRole).toString(), QStringLiteral("read"));

        QVERIFY(model.remove(4));
        QCOMPARE(proxyIds(newest), reversedIds(model));
        QCOMPARE(newest.count(), model.count());
    }

    void overflowMenuEntries_data() {
        QTest::addColumn<bool>("macros");
        QTest::addColumn<qint64>("assignee");
        QTest::addColumn<QStringList>("values");
        // Every expected list shares this head and tail. Macros go between labels and conv_fields,
        // and release is appended last only when the assignee id is nonzero.
        const QStringList head{QStringLiteral("contact"), QStringLiteral("labels")};
        const QStringList tail{QStringLiteral("conv_fields"), QStringLiteral("transfer"),
                               QStringLiteral("snooze"), QStringLiteral("status"), QStringLiteral("assume")};
        QTest::newRow("no macros, no assignee") << false << qint64(0) << head + tail;
        QTest::newRow("macros after the labels")
            << true << qint64(0) << head + QStringList{QStringLiteral("macros")} + tail;
        QTest::newRow("release once someone is assigned")
            << false << qint64(3) << head + tail + QStringList{QStringLiteral("release")};
    }
    void overflowMenuEntries() {
        QFETCH(bool, macros);
        QFETCH(qint64, assignee);
        QFETCH(QStringList, values);
        QStringList got;
        // Only each entry's value is compared, so the test fixes which entries appear and in what
        // order.
        for (const ConversationMenu::Entry &e : ConversationMenu::entriesFor(macros, assignee))
            got.append(e.value);
        QCOMPARE(got, values);
    }
};

// QTEST_MAIN creates the application object before the slots run; the clipboard calls above need
// it.
QTEST_MAIN(TestMessageSelection)
#include "tst_message_selection.moc"
