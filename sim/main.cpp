// chatwoot-sim: the simulator on 127.0.0.1 for running the app without a real server.
#include "ChatwootSim.h"
#include "SeedData.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// The simulator is seeded before start() is called, so its state is already filled when it begins
// listening; it then runs until the event loop quits.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("chatwoot-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Chatwoot simulator on 127.0.0.1"));
    parser.addHelpOption();
    // The default "0" asks for any free port, which is why the real address is printed only after
    // start() below.
    QCommandLineOption portOption(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.process(app);

    ChatwootSim sim;
    SeedData::seed(sim.state());
    // toUInt() gives 0 for text that is not a number, so a bad --port value also means any free
    // port; the quint16 cast keeps only the low 16 bits, so 65537 becomes 1.
    if (!sim.start(quint16(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "chatwoot-sim: cannot listen on 127.0.0.1:" << parser.value(portOption)
                            << '\n';
        return 1;
    }
    QTextStream out(stdout);
    // baseUrl() is read after start(), so with port 0 it shows the port that was actually bound.
    out << "Chatwoot simulator at " << sim.baseUrl().toString() << '\n';
    out << "token: " << SeedData::agentToken() << '\n';
    out << "accounts: " << SeedData::kAdminAccountId << " (administrator), " << SeedData::kAgentAccountId
        << " (agent)\n";
    out.flush();
    return QCoreApplication::exec();
}
