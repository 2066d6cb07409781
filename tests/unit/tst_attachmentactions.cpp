// Attachment actions: the file-name rule and the type shown before opening, the download that
// never leaves a partial file, the toasts of saving and opening, the opener receiving the path as
// one argument, and what a saved file records as its origin.
#include "ChatwootSim.h"
#include "TestSupport.h"
#include "core/QavTheme.h"
#include "services/AppServices.h"
#include "services/AttachmentActions.h"
#include "services/platform/AttachmentOpenerWin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::await;

namespace {
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A stand-in for xdg-open: records how many arguments it got and each one on its own line,
// then exits with `exitCode`.
QString recorder(const QString &dir, const QString &record, int exitCode) {
    const QString path = QDir(dir).filePath(QStringLiteral("opener-%1.sh").arg(exitCode));
    QByteArray script = "#!/bin/sh\n";
    script += "printf '%s\\n' \"$#\" > '" + record.toUtf8() + "'\n";
    script += "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.toUtf8() + "'; done\n";
    script += "exit " + QByteArray::number(exitCode) + "\n";
    if (!writeFile(path, script))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
} // namespace

class TestAttachmentActions : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    std::unique_ptr<ChatwootSim> m_sim;
    QTemporaryDir m_dir;
    QHash<QString, QByteArray> m_files;

    QString url(const QString &encodedName) const {
        return m_sim->baseUrl().toString() + QStringLiteral("/files/") + encodedName;
    }

    std::unique_ptr<AppServices> m_services;
    void useOpener(const QString &program) {
        AppServices::Config config;
        config.openerProgram = program;
        m_services = std::make_unique<AppServices>(config);
    }

private Q_SLOTS:
    void initTestCase() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        m_sim = std::make_unique<ChatwootSim>();
        QVERIFY(m_sim->start());
        QVERIFY(m_dir.isValid());
        m_sim->route(QStringLiteral("GET"), QStringLiteral("/files/(.*)"),
                     [this](const SimRequest &r, const QRegularExpressionMatch &) {
                         const QString name = r.path.mid(r.path.lastIndexOf(QLatin1Char('/')) + 1);
                         if (!m_files.contains(name))
                             return SimResponse::error(404, QStringLiteral("Not found"));
                         return SimResponse::raw(m_files.value(name), 200, "application/octet-stream");
                     });
    }
    void init() {
        m_files.clear();
        m_sim->clearScripts();
        m_sim->clearRequests();
        useOpener(QStringLiteral("xdg-open"));
    }
    void cleanupTestCase() {
        m_sim.reset();
        m_stores.reset();
    }

    void fileName_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // empty: the "arquivo_<ms>" fallback
        QTest::newRow("plain") << "https://chat.qav.com.br/rails/active_storage/blobs/redirect/7/boleto.pdf"
                               << "boleto.pdf";
        QTest::newRow("encoded space") << "https://h/a/nota%20fiscal.pdf"
                                       << "nota fiscal.pdf";
        QTest::newRow("query") << "https://h/a/foto.jpg?width=200&v=2"
                               << "foto.jpg";
        QTest::newRow("encoded question mark") << "https://h/a/foto.jpg%3Fv%3D2"
                                               << "foto.jpg";
        QTest::newRow("accented") << "https://h/a/relat%C3%B3rio.pdf" << QString::fromUtf8("relatório.pdf");
        QTest::newRow("trailing slash") << "https://h/a/"
                                        << "";
        QTest::newRow("no path") << "https://h"
                                 << "";
        QTest::newRow("dot dot") << "https://h/a/.."
                                 << "";
        QTest::newRow("encoded dot dot") << "https://h/a/%2E%2E"
                                         << "";
        QTest::newRow("encoded dot") << "https://h/a/%2E"
                                     << "";
        QTest::newRow("encoded slash") << "https://h/a/..%2F..%2F.bashrc"
                                       << ".._.._.bashrc";
        QTest::newRow("encoded backslash") << "https://h/a/..%5C..%5Cwin.ini"
                                           << ".._.._win.ini";
        QTest::newRow("control character") << "https://h/a/a%0Ab.txt"
                                           << "a_b.txt";
        // Windows drops trailing dots and spaces: "fatura.exe." would be saved and run as a program.
        QTest::newRow("trailing dot") << "https://h/a/fatura.exe."
                                      << "fatura.exe";
        QTest::newRow("trailing spaces and dots") << "https://h/a/fatura.exe%20.%20%20"
                                                  << "fatura.exe";
        QTest::newRow("only dots and spaces") << "https://h/a/.%20.."
                                              << "";
        // A right-to-left override (U+202E) before "fdp.exe" shows it as "exe.pdf".
        QTest::newRow("bidi override") << "https://h/a/fatura%E2%80%AEfdp.exe"
                                       << "fatura_fdp.exe";
        QTest::newRow("bidi isolate") << "https://h/a/a%E2%81%A7b.txt"
                                      << "a_b.txt";
        QTest::newRow("unparsable") << "http://[zz/x.pdf"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fileName() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString name = AttachmentActions::fileName(url);
        if (!expected.isEmpty()) {
            QCOMPARE(name, expected);
        } else {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^arquivo_(\\d+)$")).match(name);
            QVERIFY2(m.hasMatch(), qPrintable(name));
            QVERIFY(m.captured(1).toLongLong() >= before);
        }
        // Whatever the URL, the name stays inside the folder it is saved to.
        const QDir folder(m_dir.path());
        QCOMPARE(QFileInfo(folder.filePath(name)).absolutePath(), folder.absolutePath());
    }

    // The sheet shows the name the file is saved under and the extension the system opens it by.
    void fileDetails_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("pdf") << "https://h/rails/active_storage/blobs/redirect/7/boleto.pdf"
                             << "boleto.pdf"
                             << "PDF";
        QTest::newRow("exe") << "https://h/a/setup.exe"
                             << "setup.exe"
                             << "EXE";
        QTest::newRow("program posing as a document") << "https://h/a/fatura.pdf.exe"
                                                      << "fatura.pdf.exe"
                                                      << "EXE";
        QTest::newRow("no extension") << "https://h/a/LEIAME"
                                      << "LEIAME"
                                      << "Sem extensão";
        QTest::newRow("percent-encoded") << "https://h/a/nota%20fiscal%20mar%C3%A7o.Pdf"
                                         << QString::fromUtf8("nota fiscal março.Pdf") << "PDF";
        QTest::newRow("query") << "https://h/a/foto.jpeg?width=200"
                               << "foto.jpeg"
                               << "JPEG";
        QTest::newRow("trailing dot") << "https://h/a/fatura.exe."
                                      << "fatura.exe"
                                      << "EXE";
        QTest::newRow("bidi override") << "https://h/a/fatura%E2%80%AEfdp.exe"
                                       << "fatura_fdp.exe"
                                       << "EXE";
    }
    void fileDetails() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, type);
        AttachmentActions actions(m_services.get());
        const QVariantMap details = actions.fileDetails(url);
        QCOMPARE(details.value(QStringLiteral("name")).toString(), name);
        QCOMPARE(details.value(QStringLiteral("type")).toString(), type);
    }

    // Recorded with a saved file as where it came from; a password in the URL stays out of it.
    void downloadSource_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("https")
            << "https://chat.qav.com.br/rails/active_storage/blobs/redirect/7/a%20b.pdf?x=1"
            << "https://chat.qav.com.br/rails/active_storage/blobs/redirect/7/a%20b.pdf?x=1";
        QTest::newRow("user and password") << "https://ana:segredo@h/a.exe"
                                           << "https://h/a.exe";
        QTest::newRow("http") << "http://h:3000/a.exe"
                              << "http://h:3000/a.exe";
        QTest::newRow("local file") << "file:///tmp/a.exe"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void downloadSource() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(AttachmentActions::downloadSource(url), expected);
    }

    // The mark of the web exactly as Windows reads it; a URL cannot slip in a line of its own.
    void zoneIdentifier_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("referrer");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("host") << QByteArray("https://h/a.exe") << QByteArray()
                              << QByteArray("[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://h/a.exe\r\n");
        QTest::newRow("referrer and host")
            << QByteArray("https://h/a.exe") << QByteArray("https://h/app")
            << QByteArray(
                   "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://h/app\r\nHostUrl=https://h/a.exe\r\n");
        QTest::newRow("neither") << QByteArray() << QByteArray()
                                 << QByteArray("[ZoneTransfer]\r\nZoneId=3\r\n");
        QTest::newRow("line break in the URL")
            << QByteArray("https://h/a.exe\r\nZoneId=0") << QByteArray()
            << QByteArray("[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://h/a.exeZoneId=0\r\n");
    }
    void zoneIdentifier() {
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, referrer);
        QFETCH(QByteArray, expected);
        const std::string text =
            AttachmentOpenerWin::zoneIdentifier(host.toStdString(), referrer.toStdString());
        QCOMPARE(QByteArray::fromStdString(text), expected);
    }

    void downloadWritesTheBodyWithoutHeaders() {
        const QByteArray body = QByteArray(200 * 1024, 'x') + "fim";
        m_files.insert(QStringLiteral("boleto.pdf"), body);
        const QString path = m_dir.filePath(QStringLiteral("boleto.pdf"));
        QVERIFY(writeFile(path, "versao antiga, mais longa que nada"));
        QCOMPARE(await(AttachmentActions::download(url(QStringLiteral("boleto.pdf")), path)), path);
        QCOMPARE(readAll(path), body);
        const auto requests = m_sim->requestsTo(QStringLiteral("GET"), QStringLiteral("/files/.*"));
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests.first().header("api_access_token").isEmpty());
        QVERIFY(requests.first().header("cookie").isEmpty());
    }

    void failedDownloadLeavesTheOldFile_data() {
        QTest::addColumn<SimFault>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("404") << SimFault::status(404) << "HTTP 404";
        QTest::newRow("500") << SimFault::status(500, "{}") << "HTTP 500";
        QTest::newRow("dropped") << SimFault::drop() << "";
    }
    void failedDownloadLeavesTheOldFile() {
        QFETCH(SimFault, fault);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("contrato.pdf"));
        QVERIFY(writeFile(path, "contrato bom"));
        m_files.insert(QStringLiteral("contrato.pdf"), "novo");
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/files/.*"), fault);
        try {
            await(AttachmentActions::download(url(QStringLiteral("contrato.pdf")), path));
            QFAIL("the download succeeded");
        } catch (const DownloadError &e) {
            QCOMPARE(QString::fromStdString(e.what()), error);
        } catch (const std::exception &) {
            QVERIFY(error.isEmpty()); // no answer at all
        }
        QCOMPARE(readAll(path), QByteArray("contrato bom"));
        // No temporary file is left beside it either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("contrato.pdf")});
    }

    void saveToDownloadsToasts() {
        AttachmentActions actions(m_services.get());
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        const QString name = QStringLiteral("recibo %1.pdf").arg(QDateTime::currentMSecsSinceEpoch());
        m_files.insert(name, "recibo");
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (folder.isEmpty())
            folder = QDir::tempPath();
        const QString path = QDir(folder).filePath(name);

        await(actions.saveToDownloadsTask(url(QString::fromLatin1(QUrl::toPercentEncoding(name)))));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(),
                 QStringLiteral("Salvo em: ") + QDir::toNativeSeparators(path));
        QCOMPARE(QavTheme::instance()->toastColor(toasts.at(0).at(1).value<ToastKind::Kind>()),
                 QColor::fromRgba(0xFF00B894));
        QCOMPARE(readAll(path), QByteArray("recibo"));
        QFile::remove(path);

        await(actions.saveToDownloadsTask(url(QStringLiteral("sumiu.pdf"))));
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts.at(1).at(0).toString(), QStringLiteral("Falha ao salvar"));
        QCOMPARE(QavTheme::instance()->toastColor(toasts.at(1).at(1).value<ToastKind::Kind>()),
                 QColor::fromRgba(0xFFE11D48));
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("sumiu.pdf"))));
    }

    void openerGetsThePathAsOneArgument() {
        const QString record = m_dir.filePath(QStringLiteral("args.txt"));
        const QString opener = recorder(m_dir.path(), record, 0);
        QVERIFY(!opener.isEmpty());
        useOpener(opener);
        // Spaces, quotes, a semicolon and a dollar sign: a shell would split or expand them.
        const QString name = QStringLiteral("o'que \"eu\" disse; $(rm x).pdf");
        m_files.insert(name, "conteudo");
        AttachmentActions actions(m_services.get());
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        await(actions.openExternallyTask(url(QString::fromLatin1(QUrl::toPercentEncoding(name)))));
        QCOMPARE(toasts.size(), 0);
        const QString path = QDir(QDir::tempPath()).filePath(name);
        QCOMPARE(QString::fromUtf8(readAll(record)), QStringLiteral("1\n") + path + QLatin1Char('\n'));
        QCOMPARE(readAll(path), QByteArray("conteudo"));
        QFile::remove(path);
    }

    void openFailures_data() {
        QTest::addColumn<QString>("program"); // "fail": a recorder exiting with 3
        QTest::addColumn<bool>("fileServed");
        QTest::newRow("download fails") << "record" << false;
        QTest::newRow("opener missing") << "/nonexistent/xdg-open" << true;
        QTest::newRow("opener fails") << "fail" << true;
    }
    void openFailures() {
        QFETCH(QString, program);
        QFETCH(bool, fileServed);
        const QString record = m_dir.filePath(QStringLiteral("fail-args.txt"));
        QFile::remove(record);
        if (program == QLatin1String("fail"))
            program = recorder(m_dir.path(), record, 3);
        else if (program == QLatin1String("record"))
            program = recorder(m_dir.path(), record, 0);
        useOpener(program);
        if (fileServed)
            m_files.insert(QStringLiteral("planilha.xlsx"), "dados");
        AttachmentActions actions(m_services.get());
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        await(actions.openExternallyTask(url(QStringLiteral("planilha.xlsx"))));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("Falha ao abrir"));
        QCOMPARE(QavTheme::instance()->toastColor(toasts.at(0).at(1).value<ToastKind::Kind>()),
                 QColor::fromRgba(0xFFE11D48));
        if (!fileServed)
            QVERIFY(!QFile::exists(record)); // nothing to open, the opener never ran
    }

    void resultsAfterTheViewHasGoneAreDropped() {
        m_files.insert(QStringLiteral("tarde.pdf"), "tarde");
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/files/.*"), SimFault::delay(300));
        useOpener(recorder(m_dir.path(), m_dir.filePath(QStringLiteral("late.txt")), 0));
        auto *actions = new AttachmentActions(m_services.get());
        int toasts = 0;
        connect(actions, &AttachmentActions::toast, this, [&toasts] { ++toasts; });
        actions->saveToDownloads(url(QStringLiteral("tarde.pdf")));
        actions->openExternally(url(QStringLiteral("tarde.pdf")));
        delete actions;
        QTRY_COMPARE(m_sim->requestsTo(QStringLiteral("GET"), QStringLiteral("/files/.*")).size(), 2);
        QTest::qWait(500); // both answers arrive and are dropped without touching the object
        QCOMPARE(toasts, 0);
    }
};

QTEST_GUILESS_MAIN(TestAttachmentActions)
#include "tst_attachmentactions.moc"
