// The sentence the agent sees for each operation and each way a request can fail.
#include "models/JsonRead.h"
#include "services/FailureText.h"
#include "services/NetworkError.h"
#include "services/StoreError.h"

#include <QtTest>

namespace {
using Kind = RequestError::Kind;

// Decodes UTF-8 literals so the accented Portuguese sentences compare correctly.
QString s(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// Every failure carries the same English detail, which neverTheDetail searches for. The status
// defaults to 0 and the client message to empty.
RequestError failure(Kind kind, int status = 0, const QString &message = {}) {
    return RequestError(kind, QStringLiteral("english detail"), status, message);
}

// Network loss and time-out give this one sentence for most operations.
const QString kConnection = s("Falha de conexão com o servidor.");
} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(RequestError::Kind)
Q_DECLARE_METATYPE(std::exception_ptr)

class TestFailureText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // the client's sentence the failure carries
        QTest::addColumn<QString>("text");

        // A refusal that carries the client's sentence with its status shows that sentence
        // unchanged.
        const QString messages500 = s("Erro ao carregar mensagens (500).");
        QTest::newRow("messages refused")
            << Operation::LoadMessages << Kind::Refused << 500 << messages500 << messages500;
        QTest::newRow("messages network")
            << Operation::LoadMessages << Kind::Network << 0 << QString() << kConnection;
        QTest::newRow("messages time-out")
            << Operation::LoadMessages << Kind::TimedOut << 0 << QString() << kConnection;
        // A bad answer gives the operation's own sentence without a status, even though the HTTP
        // status was 200.
        QTest::newRow("messages bad answer") << Operation::LoadMessages << Kind::BadAnswer << 200 << QString()
                                             << s("Erro ao carregar mensagens.");
        QTest::newRow("older page bad answer") << Operation::LoadOlderMessages << Kind::BadAnswer << 200
                                               << QString() << s("Erro ao carregar mensagens.");

        // Sending text or an attachment gives one fixed sentence for each of the five kinds,
        // ignoring the status and the client's message. The kind's number keeps each row name
        // unique.
        for (Kind k : {Kind::Network, Kind::TimedOut, Kind::Refused, Kind::BadAnswer, Kind::File}) {
            const QByteArray kind = QByteArray::number(int(k));
            QTest::newRow(QByteArray("send text, kind " + kind).constData())
                << Operation::SendText << k << 422 << s("Falha ao enviar (422).")
                << s("Falha ao enviar mensagem");
            QTest::newRow(QByteArray("send attachment, kind " + kind).constData())
                << Operation::SendAttachment << k << 413 << s("Falha ao enviar anexo (413).")
                << s("Falha ao enviar anexo");
        }

        // For validation, 401 and 403 both mean a bad token, while any other refused status gives
        // the server-error sentence with the code.
        QTest::newRow("validate 401") << Operation::ValidateServer << Kind::Refused << 401 << QString()
                                      << s("Token inválido ou sem permissão.");
        QTest::newRow("validate 403") << Operation::ValidateServer << Kind::Refused << 403 << QString()
                                      << s("Token inválido ou sem permissão.");
        QTest::newRow("validate 500")
            << Operation::ValidateServer << Kind::Refused << 500 << QString() << s("Erro do servidor (500).");
        QTest::newRow("validate network")
            << Operation::ValidateServer << Kind::Network << 0 << QString() << kConnection;
        QTest::newRow("validate time-out")
            << Operation::ValidateServer << Kind::TimedOut << 0 << QString() << kConnection;
        QTest::newRow("validate not JSON") << Operation::ValidateServer << Kind::BadAnswer << 200 << QString()
                                           << s("Erro inesperado ao validar.");

        // Reading saved servers gives one sentence whether the store failed or a record was
        // damaged.
        const QString unreadable = s("Não foi possível ler os servidores salvos neste computador.");
        QTest::newRow("open workspace store")
            << Operation::OpenWorkspace << Kind::Store << 0 << QString() << unreadable;
        QTest::newRow("open workspace damaged record")
            << Operation::OpenWorkspace << Kind::BadAnswer << 0 << QString() << unreadable;
        QTest::newRow("load servers store")
            << Operation::LoadServers << Kind::Store << 0 << QString() << unreadable;
        // Saving a server has its own store sentence, separate from the reading one.
        QTest::newRow("save server store") << Operation::SaveServer << Kind::Store << 0 << QString()
                                           << s("Não foi possível salvar o servidor neste computador.");

        // A refused tab load shows the client's sentence, status included.
        QTest::newRow("tab refused") << Operation::LoadTab << Kind::Refused << 502
                                     << s("Erro ao listar conversas (502).")
                                     << s("Erro ao listar conversas (502).");
        QTest::newRow("tab bad answer")
            << Operation::LoadTab << Kind::BadAnswer << 200 << QString() << s("Erro ao listar conversas.");
        QTest::newRow("teams time-out")
            << Operation::LoadTeams << Kind::TimedOut << 0 << QString() << kConnection;
        QTest::newRow("availability refused")
            << Operation::SetAvailability << Kind::Refused << 422 << s("Falha ao mudar status (422).")
            << s("Falha ao mudar status (422).");
        // Unlike a refusal, a bad answer drops the status and the final period.
        QTest::newRow("availability bad answer") << Operation::SetAvailability << Kind::BadAnswer << 200
                                                 << QString() << s("Falha ao mudar status");
        QTest::newRow("canned network")
            << Operation::LoadCanned << Kind::Network << 0 << QString() << kConnection;
        QTest::newRow("macros bad answer")
            << Operation::LoadMacros << Kind::BadAnswer << 200 << QString() << s("Erro ao carregar macros.");
        // The conversation's actions say which action failed, even when the client has a sentence
        // of its own or the connection was lost.
        QTest::newRow("reopen network")
            << Operation::Reopen << Kind::Network << 0 << QString() << s("Falha ao reabrir");
        // The client's sentence with 401 is ignored in favour of the action's name.
        QTest::newRow("transfer refused")
            << Operation::Transfer << Kind::Refused << 401 << s("Falha ao transferir p/ fila (401).")
            << s("Falha ao transferir");
        QTest::newRow("labels refused")
            << Operation::SaveLabels << Kind::Refused << 500 << s("Falha ao salvar marcadores (500).")
            << s("Falha ao salvar marcadores");
        QTest::newRow("macro time-out")
            << Operation::RunMacro << Kind::TimedOut << 0 << QString() << s("Falha ao executar o macro");
        // A contact's note: the client's sentence with the status, else the note's own.
        QTest::newRow("note refused") << Operation::AddNote << Kind::Refused << 422
                                      << s("Falha ao salvar nota (422).") << s("Falha ao salvar nota (422).");
        // Without a client sentence, the note falls back to its own, with no status.
        QTest::newRow("note bad answer")
            << Operation::AddNote << Kind::BadAnswer << 200 << QString() << s("Falha ao salvar nota.");
    }
    void text() {
        QFETCH(Operation, operation);
        QFETCH(Kind, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(failureText(operation, failure(kind, status, message)), text);
    }

    // Every operation has a sentence for every kind, and none of them is the English detail.
    void neverTheDetail() {
        // Covers every operation whose value lies from ValidateServer to AutoAssign, crossed with
        // all six kinds, including Store and File.
        for (int op = int(Operation::ValidateServer); op <= int(Operation::AutoAssign); ++op)
            for (Kind k :
                 {Kind::Network, Kind::TimedOut, Kind::Refused, Kind::BadAnswer, Kind::Store, Kind::File}) {
                // Status 500 with no client message, so any text must come from failureText
                // itself.
                const QString t = failureText(Operation(op), failure(k, 500));
                QVERIFY2(!t.isEmpty(),
                         qPrintable(QStringLiteral("operation %1 kind %2").arg(op).arg(int(k))));
                // "english" appears only in the detail set by failure(), so finding it would mean
                // the detail leaked through.
                QVERIFY(!t.contains(QLatin1String("english")));
            }
    }

    // The failures thrown elsewhere arrive with their kind; anything else reads as a bad answer.
    void exceptionsKeepTheirKind_data() {
        QTest::addColumn<std::exception_ptr>("thrown");
        QTest::addColumn<QString>("text");
        // A NetworkError for a time-out keeps its kind, giving the connection sentence rather than
        // the bad-answer one.
        QTest::newRow("time-out") << std::make_exception_ptr(NetworkError(QNetworkReply::TimeoutError,
                                                                          QStringLiteral("time-out"), true))
                                  << kConnection;
        // A JSON shape error, a StoreError and a plain runtime_error all give the message-loading
        // sentence without a status.
        QTest::newRow("shape") << std::make_exception_ptr(JsonFormatError("payload is not an array"))
                               << s("Erro ao carregar mensagens.");
        QTest::newRow("store") << std::make_exception_ptr(StoreError(QStringLiteral("read refused")))
                               << s("Erro ao carregar mensagens.");
        QTest::newRow("other") << std::make_exception_ptr(std::runtime_error("answer is not JSON"))
                               << s("Erro ao carregar mensagens.");
    }
    void exceptionsKeepTheirKind() {
        QFETCH(std::exception_ptr, thrown);
        QFETCH(QString, text);
        // This overload takes a thrown exception instead of a RequestError and must map it to the
        // same sentences.
        QCOMPARE(failureText(Operation::LoadMessages, thrown), text);
    }
};

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestFailureText)
#include "tst_failuretext.moc"
