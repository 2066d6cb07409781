// Live latency: from the simulator broadcasting a "message.created" to the event reaching a
// listener of ChatwootCable over loopback. Prints the median, the 90th percentile and the worst.
#include "ChatwootSim.h"
#include "services/ChatwootCable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {
double percentile(QList<double> v, double p) {
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[qsizetype(p * double(v.size() - 1))];
}

// Checks done before each wait, so a condition already true returns at once. Each pass blocks at
// most 10 ms for events, so a timeout is noticed about 10 ms after it passes and reported as
// false.
bool spinUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// A message as the real server sends it for an incoming text.
QJsonObject incomingMessage(int id) {
    const QJsonObject sender{{QStringLiteral("id"), 31},
                             {QStringLiteral("name"), QStringLiteral("Maria Lopez")},
                             {QStringLiteral("email"), QStringLiteral("maria@example.org")},
                             {QStringLiteral("phone_number"), QStringLiteral("+5511999990000")},
                             {QStringLiteral("thumbnail"), QString()},
                             {QStringLiteral("blocked"), false},
                             {QStringLiteral("type"), QStringLiteral("contact")}};
    const QJsonObject conversation{{QStringLiteral("assignee_id"), 7},
                                   {QStringLiteral("unread_count"), 2},
                                   {QStringLiteral("last_activity_at"), 1735726200},
                                   {QStringLiteral("contact_inbox"),
                                    QJsonObject{{QStringLiteral("source_id"), QStringLiteral("c0f1d7e2")}}}};
    // Only the id changes between calls; the listener reads it back to tell which broadcast
    // arrived.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("content"),
             QStringLiteral("Olá, preciso de ajuda com a minha fatura <urgente> & obrigado")},
            {QStringLiteral("account_id"), 1},
            {QStringLiteral("inbox_id"), 3},
            {QStringLiteral("conversation_id"), 42},
            {QStringLiteral("message_type"), 0},
            {QStringLiteral("created_at"), 1735726200},
            {QStringLiteral("updated_at"), QStringLiteral("2025-01-01T10:10:00.000Z")},
            {QStringLiteral("private"), false},
            {QStringLiteral("status"), QStringLiteral("sent")},
            {QStringLiteral("content_type"), QStringLiteral("text")},
            {QStringLiteral("content_attributes"), QJsonObject()},
            {QStringLiteral("sender_type"), QStringLiteral("Contact")},
            {QStringLiteral("sender_id"), 31},
            {QStringLiteral("conversation"), conversation},
            {QStringLiteral("sender"), sender}};
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // Turns off the cable category's info messages so nothing is printed to the console while
    // events are timed.
    QLoggingCategory::setFilterRules(QStringLiteral("qav.cable.info=false"));
    QTextStream out(stdout);

    ChatwootSim sim;
    if (!sim.start())
        return 1;
    const QString token = QStringLiteral("bench-token");
    // The token here must be the one passed to broadcast below, or the listener never receives the
    // events.
    ChatwootCable cable(sim.cableUrl().toString(), token, 1, 7);
    QElapsedTimer clock;
    clock.start();
    // -1 means nothing has arrived yet; the handler fills it from the same clock as sentAt, so the
    // two can be subtracted.
    qint64 arrivedAt = -1;
    int arrivedId = -1;
    // Events other than "message.created" are ignored, so they cannot end a round's wait.
    QObject::connect(&cable, &ChatwootCable::eventArrived, &cable, [&](const CableEvent &e) {
        if (e.event == QLatin1String("message.created")) {
            arrivedAt = clock.nsecsElapsed();
            arrivedId = e.data.value(QLatin1String("id")).toInt();
        }
    });
    cable.connect();
    if (!spinUntil([&] { return cable.isConnected(); }, 5000)) {
        out << "the channel did not connect\n";
        return 1;
    }

    const int warmup = 50;
    const int runs = 1000;
    QList<double> ms;
    // The first 50 rounds run the full path but are left out of the figures. Each round's id is
    // 10000+i, so a late event from an earlier round cannot satisfy this round's wait.
    for (int i = 0; i < warmup + runs; ++i) {
        const QJsonObject data = incomingMessage(10000 + i);
        // Cleared before the broadcast, so the wait below cannot end on the previous round's
        // arrival.
        arrivedAt = -1;
        const qint64 sentAt = clock.nsecsElapsed();
        sim.cable().broadcast(token, QStringLiteral("message.created"), data);
        if (!spinUntil([&] { return arrivedAt >= 0 && arrivedId == 10000 + i; }, 5000)) {
            out << "event " << i << " never arrived\n";
            return 1;
        }
        if (i >= warmup)
            ms.append(double(arrivedAt - sentAt) / 1e6);
    }
    // The 1.0 percentile is the sorted list's last entry, so "max" is the slowest kept run.
    out << "cable latency, broadcast to listener over loopback (" << runs << " events): median "
        << percentile(ms, 0.5) << " ms, p90 " << percentile(ms, 0.9) << " ms, max " << percentile(ms, 1.0)
        << " ms (goal: median under 2 ms)\n";
    return 0;
}
