// Prepares the current home for measuring the app on a desktop: stores the simulator's server
// with the agent's token and makes its first account the last selection, so the app starts
// straight into the workspace. Uses the app's own stores (the keyring and the preferences).
//   perf_seed http://127.0.0.1:3000 [token]
#include "SeedData.h"
#include "TestSupport.h"
#include "services/ChatwootApi.h"
#include "services/Storage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // The app's own names: its preferences live under them.
    QCoreApplication::setOrganizationName(QStringLiteral("QAV"));
    QCoreApplication::setApplicationName(QStringLiteral("QAV VOZU"));
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 2) {
        err << "usage: perf_seed BASE_URL [TOKEN]\n";
        return 2;
    }
    const QString url = args.at(1);
    const QString token = args.size() > 2 ? args.at(2) : SeedData::agentToken();
    try {
        const ProfileResult profile = TestSupport::await(ChatwootApi::validate(url, token));
        ServerConfig server;
        server.id = QString::number(QDateTime::currentMSecsSinceEpoch());
        server.url = url;
        server.token = token;
        server.agentId = profile.agentId;
        server.pubsubToken = profile.pubsubToken;
        server.agentName = profile.name;
        server.agentEmail = profile.email;
        server.accounts = profile.accounts;
        TestSupport::await(Storage::upsertServer(server));
        TestSupport::await(Storage::setLast(server.id, server.accounts.first().id));
        QTextStream(stdout) << "stored " << url << " account " << server.accounts.first().id << "\n";
    } catch (const std::exception &e) {
        err << "perf_seed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
