// Attachment actions: the file-name rule and the type shown before opening, the download that
// never leaves a partial file, the toasts of saving and opening, the opener receiving the path as
// one argument, and what a saved file records as its origin.
#include "ChatwootSim.h"
#include "TestSupport.h"
#include "core/QavTheme.h"
#include "services/AppServices.h"
#include "services/AttachmentActions.h"
#include "services/PrivateFiles.h"
#include "services/platform/AttachmentOpenerWin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::await;

namespace {
// Returns the whole content, or an empty array when the file cannot be opened. A missing file and
// an empty file therefore read the same, so checks that must tell them apart use QFile::exists
// instead.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing truncates any older content. The result is true only when the open succeeded
// and the write reported every byte, so a short write also counts as failure.
bool writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A stand-in for xdg-open: records how many arguments it got and each one on its own line,
// then exits with `exitCode`.
QString recorder(const QString &dir, const QString &record, int exitCode) {
    // The exit code is part of the script's name, so a recorder exiting 0 and one exiting 3 can
    // sit in the same folder. A later call with the same code overwrites the earlier script.
    const QString path = QDir(dir).filePath(QStringLiteral("opener-%1.sh").arg(exitCode));
    QByteArray script = "#!/bin/sh\n";
    // The record's first line is the argument count "$#". An opener that received the path split
    // at spaces therefore shows a count above 1, and openedPath rejects that.
    script += "printf '%s\\n' \"$#\" > '" + record.toUtf8() + "'\n";
    // The quoted "$@" keeps each argument whole, and printf '%s\n' writes it unchanged on its own
    // line. For example, one argument "a b.pdf" gives the record "1\na b.pdf\n".
    script += "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.toUtf8() + "'; done\n";
    script += "exit " + QByteArray::number(exitCode) + "\n";
    // An empty return lets callers notice the failure, either by checking for it or by the opener
    // never running.
    if (!writeFile(path, script))
        return {};
    // Owner-only read, write and execute. Without the execute bit the services could not start the
    // script as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
} // namespace

// One simulator is shared by every test function, while init() and useOpener build fresh services
// for each test. Each AttachmentActions is created inside a test on top of the services current at
// that moment.
class TestAttachmentActions : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::IsolatedStores> m_stores;
    // Started once in initTestCase. Its /files/ route answers from m_files unless a test has
    // scripted another answer.
    std::unique_ptr<ChatwootSim> m_sim;
    // Holds the recorder scripts, their record files and download targets; it is removed together
    // with the test object.
    QTemporaryDir m_dir;
    // Maps a plain file name to the body served for it. Tests insert the plain name and request it
    // percent-encoded. The map is cleared before every test.
    QHash<QString, QByteArray> m_files;

    // Joins the base URL and the name exactly as given, so callers must percent-encode names with
    // spaces or reserved characters. For example, url("a%20b.pdf") gives "<base>/files/a%20b.pdf".
    QString url(const QString &encodedName) const {
        return m_sim->baseUrl().toString() + QStringLiteral("/files/") + encodedName;
    }

    // Uses the platform's Downloads folder, or the temporary folder when the platform reports
    // none. Tests build the paths they expect saves to land at from this.
    static QString downloads() {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        return folder.isEmpty() ? QDir::tempPath() : folder;
    }

    // Replaced on every useOpener call. AttachmentActions objects take the raw pointer, so each is
    // created after the last useOpener of its test.
    std::unique_ptr<AppServices> m_services;
    // Rebuilds the services with the given opener program and download limit. The defaulted limit
    // keeps tests that do not care about size on the class's own constant.
    void useOpener(const QString &program, qint64 maxDownloadBytes = AttachmentActions::kMaxDownloadBytes) {
        AppServices::Config config;
        config.openerProgram = program;
        config.maxDownloadBytes = maxDownloadBytes;
        // Assigning destroys the previous AppServices, so no AttachmentActions built on it may
        // still be in use at this point.
        m_services = std::make_unique<AppServices>(config);
    }

    // Files whose name starts with `prefix` in the downloads and temporary folders.
    // Files of this name prefix in Downloads, the shared temporary folder or the private one.
    static QStringList leftBehind(const QString &prefix) {
        // The private root's subfolders are added below because opening places each file in a
        // folder of its own under that root.
        QStringList folders{downloads(), QDir::tempPath()};
        const QString root = PrivateFiles::root();
        // Hidden subfolders are included. Only one level below the root is scanned, so files
        // placed deeper are not reported.
        for (const QString &sub : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            folders.append(QDir(root).filePath(sub));
        QStringList found;
        // The pattern is prefix followed by "*". Hidden and System entries are included so
        // dot-files and special entries also count. The result holds full paths and is empty when
        // nothing matches.
        for (const QString &folder : std::as_const(folders))
            for (const QString &name : QDir(folder).entryList({prefix + QLatin1Char('*')},
                                                              QDir::Files | QDir::Hidden | QDir::System))
                found.append(QDir(folder).filePath(name));
        return found;
    }

    // The one path the opener recorded, checked to be a private file of this name.
    static QString openedPath(const QString &record, const QString &name) {
        // Reads the record written by recorder: a count line, then one line per argument.
        // SkipEmptyParts drops the empty piece after the final newline.
        const QStringList lines =
            QString::fromUtf8(readAll(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Only exactly two lines with a count of "1" pass. A path split into two arguments gives a
        // count of "2" and three lines, and returns empty.
        if (lines.size() != 2 || lines.at(0) != QLatin1String("1"))
            return {};
        const QString path = lines.at(1);
        // The folder the opened file sits in; its own parent is checked below as well.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        // The file name must equal the sanitized name exactly, and PrivateFiles::owns must accept
        // the path.
        if (QFileInfo(path).fileName() != name || !PrivateFiles::owns(path))
            return {};
        // Neither the file's own folder nor the private folder lets anyone else in.
        constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // A group or other bit on either folder rejects the path. For example, a folder with mode
        // 0755 carries ReadGroup and fails, while 0700 passes.
        if ((folder.permissions() & others) || (QFileInfo(folder.absolutePath()).permissions() & others))
            return {};
        // A non-empty result means every check passed, so callers read the opened content straight
        // from it.
        return path;
    }

private Q_SLOTS:
    // Creates the shared fixtures once. A failed QVERIFY here stops the whole run, because every
    // test needs the simulator listening and the scratch folder present.
    void initTestCase() {
        m_stores = std::make_unique<TestSupport::IsolatedStores>();
        m_sim = std::make_unique<ChatwootSim>();
        QVERIFY(m_sim->start());
        QVERIFY(m_dir.isValid());
        // Serves any /files/ path by looking up its last segment in m_files. Unknown names get
        // 404, which the failure tests rely on, for example "sumiu.pdf".
        m_sim->route(QStringLiteral("GET"), QStringLiteral("/files/(.*)"),
                     [this](const SimRequest &r, const QRegularExpressionMatch &) {
                         // Only the text after the last slash counts, so "/files/a/b.pdf" looks up
                         // "b.pdf".
                         const QString name = r.path.mid(r.path.lastIndexOf(QLatin1Char('/')) + 1);
                         if (!m_files.contains(name))
                             return SimResponse::error(404, QStringLiteral("Not found"));
                         // Every served file gets the same content type, so tests differ only in
                         // name and body.
                         return SimResponse::raw(m_files.value(name), 200, "application/octet-stream");
                     });
    }
    // Runs before each test: no served files, no scripted faults, no recorded requests, and
    // services rebuilt with the default opener and limit.
    void init() {
        m_files.clear();
        m_sim->clearScripts();
        m_sim->clearRequests();
        // Tests that actually open a file switch to a recorder first, so the system opener named
        // here is never reached from them.
        useOpener(QStringLiteral("xdg-open"));
    }
    // Releases the simulator first and the stores second, the reverse of the order in
    // initTestCase.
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
        // The encoded "?" is decoded inside the path, yet the name is still cut at it, as it is
        // for a real query.
        QTest::newRow("encoded question mark") << "https://h/a/foto.jpg%3Fv%3D2"
                                               << "foto.jpg";
        QTest::newRow("accented") << "https://h/a/relat%C3%B3rio.pdf" << QString::fromUtf8("relatório.pdf");
        QTest::newRow("trailing slash") << "https://h/a/"
                                        << "";
        QTest::newRow("no path") << "https://h"
                                 << "";
        // Names that are "." or "..", whether written plainly or encoded, would name a folder
        // rather than a file, so they take the fallback.
        QTest::newRow("dot dot") << "https://h/a/.."
                                 << "";
        QTest::newRow("encoded dot dot") << "https://h/a/%2E%2E"
                                         << "";
        QTest::newRow("encoded dot") << "https://h/a/%2E"
                                     << "";
        // Encoded separators become underscores instead of splitting the path. For example,
        // "..%2F..%2F.bashrc" becomes ".._.._.bashrc", a single name inside the folder.
        QTest::newRow("encoded slash") << "https://h/a/..%2F..%2F.bashrc"
                                       << ".._.._.bashrc";
        QTest::newRow("encoded backslash") << "https://h/a/..%5C..%5Cwin.ini"
                                           << ".._.._win.ini";
        // A decoded newline, like the other control characters, becomes "_".
        QTest::newRow("control character") << "https://h/a/a%0Ab.txt"
                                           << "a_b.txt";
        // Windows drops trailing dots and spaces: "fatura.exe." would be saved and run as a program.
        QTest::newRow("trailing dot") << "https://h/a/fatura.exe."
                                      << "fatura.exe";
        // "%20.%20%20" decodes to " .  " at the end, and every trailing space and dot is stripped,
        // leaving "fatura.exe".
        QTest::newRow("trailing spaces and dots") << "https://h/a/fatura.exe%20.%20%20"
                                                  << "fatura.exe";
        // Stripping leaves nothing, so the fallback name is used.
        QTest::newRow("only dots and spaces") << "https://h/a/.%20.."
                                              << "";
        // A right-to-left override (U+202E) before "fdp.exe" shows it as "exe.pdf".
        QTest::newRow("bidi override") << "https://h/a/fatura%E2%80%AEfdp.exe"
                                       << "fatura_fdp.exe";
        // The directional isolate character is replaced just like the override.
        QTest::newRow("bidi isolate") << "https://h/a/a%E2%81%A7b.txt"
                                      << "a_b.txt";
        // ":" makes "C:qt.conf" a path of its own to Qt on Windows (relative to the process's
        // folder) and ":x" a resource path everywhere.
        QTest::newRow("drive-relative") << "https://h/a/C:qt.conf"
                                        << "C_qt.conf";
        QTest::newRow("encoded drive-relative") << "https://h/a/C%3Aversion.dll"
                                                << "C_version.dll";
        QTest::newRow("leading colon") << "https://h/a/:x"
                                       << "_x";
        QTest::newRow("inner colon") << "https://h/a/a:b"
                                     << "a_b";
        QTest::newRow("reserved characters") << "https://h/a/a%3Cb%3Ec%22d%7Ce*f.txt"
                                             << "a_b_c_d_e_f.txt";
        // The bidi character and the colon are each replaced on their own: "C" + "_" + "_" +
        // "qt.conf".
        QTest::newRow("colon behind a bidi control") << "https://h/a/C%E2%80%AE:qt.conf"
                                                     << "C__qt.conf";
        // Windows opens these as devices whatever the folder and extension.
        QTest::newRow("device with extension") << "https://h/a/CON.pdf"
                                               << "_CON.pdf";
        QTest::newRow("device in lower case") << "https://h/a/nul"
                                              << "_nul";
        QTest::newRow("numbered device") << "https://h/a/com1.tar.gz"
                                         << "_com1.tar.gz";
        QTest::newRow("printer port") << "https://h/a/LPT9"
                                      << "_LPT9";
        // The device name is recognised before the extension even with a space after it. The
        // prefix "_" is added and the space is kept.
        QTest::newRow("device before a space") << "https://h/a/aux%20.txt"
                                               << "_aux .txt";
        // Trailing ". ." is stripped first, which leaves "prn"; the device check then adds "_".
        // The order of these two steps decides the result.
        QTest::newRow("device left by trailing dots") << "https://h/a/prn.%20."
                                                      << "_prn";
        // Only exact device names count: "CONSOLE" is longer, and "COM10" has a number beyond one
        // digit.
        QTest::newRow("not a device") << "https://h/a/CONSOLE.pdf"
                                      << "CONSOLE.pdf";
        QTest::newRow("port beyond nine") << "https://h/a/COM10"
                                          << "COM10";
        QTest::newRow("encoded parent") << "https://h/a/..%2Fx"
                                        << ".._x";
        // A URL that cannot be parsed takes the fallback instead of failing.
        QTest::newRow("unparsable") << "http://[zz/x.pdf"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fileName() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        // Taken before the call so the fallback's millisecond number must be no smaller. For
        // example, before=1700 and a name "arquivo_1699" fails.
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
        // Joining the name to a folder must not leave it; the joined path's folder equals the
        // folder itself.
        QCOMPARE(QFileInfo(folder.filePath(name)).absolutePath(), folder.absolutePath());
        // filePathIn must accept every name that fileName produces, so the last check before
        // writing never refuses a sanitized name.
        QCOMPARE(AttachmentActions::filePathIn(m_dir.path(), name), folder.filePath(name));
    }

    // The last check before writing: a name that is a path of its own or climbs out is refused.
    void filePathIn_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inside");
        QTest::newRow("plain") << "boleto.pdf" << true;
        QTest::newRow("hidden") << ".bashrc" << true;
        // Refused on every platform, since a leading ":" is a resource path everywhere.
        QTest::newRow("resource path") << ":x" << false;
#ifdef Q_OS_WIN
        // These rows are Windows-only; elsewhere a colon and a backslash are ordinary characters
        // in a name.
        QTest::newRow("drive-relative") << "C:qt.conf" << false;
        QTest::newRow("backslash") << "a\\b" << false;
#endif
        QTest::newRow("parent") << "../x" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("dot") << "." << false;
        // An empty name would be the folder itself, so it is refused.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("subfolder") << "a/b" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
    }
    void filePathIn() {
        QFETCH(QString, name);
        QFETCH(bool, inside);
        // An empty string means refused. An accepted name gives exactly folder.filePath(name).
        const QString path = AttachmentActions::filePathIn(m_dir.path(), name);
        QCOMPARE(path, inside ? QDir(m_dir.path()).filePath(name) : QString());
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
        // The type comes from the last extension, so "fatura.pdf.exe" shows EXE and not PDF.
        QTest::newRow("program posing as a document") << "https://h/a/fatura.pdf.exe"
                                                      << "fatura.pdf.exe"
                                                      << "EXE";
        QTest::newRow("no extension") << "https://h/a/LEIAME"
                                      << "LEIAME"
                                      << "Sem extensão";
        // The extension is shown in upper case (".Pdf" gives "PDF"), while the name keeps its own
        // case and decoded accents.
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
        // Only the "name" and "type" entries of the returned map are checked.
        AttachmentActions actions(m_services.get());
        actions.setServerUrl(m_sim->baseUrl().toString());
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
        // The user and password are removed; scheme, host and path stay.
        QTest::newRow("user and password") << "https://ana:segredo@h/a.exe"
                                           << "https://h/a.exe";
        // The port is kept in the recorded source.
        QTest::newRow("http") << "http://h:3000/a.exe"
                              << "http://h:3000/a.exe";
        // A scheme other than http or https gives an empty source.
        QTest::newRow("local file") << "file:///tmp/a.exe"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    // Static and offline: only text goes in and out.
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
        // Every row keeps "ZoneId=3", and lines end with CRLF.
        QTest::newRow("host") << QByteArray("https://h/a.exe") << QByteArray()
                              << QByteArray("[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://h/a.exe\r\n");
        // ReferrerUrl comes before HostUrl when both are given.
        QTest::newRow("referrer and host")
            << QByteArray("https://h/a.exe") << QByteArray("https://h/app")
            << QByteArray(
                   "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://h/app\r\nHostUrl=https://h/a.exe\r\n");
        // An empty host and referrer leave their lines out altogether instead of writing empty
        // values.
        QTest::newRow("neither") << QByteArray() << QByteArray()
                                 << QByteArray("[ZoneTransfer]\r\nZoneId=3\r\n");
        // CR and LF are removed from the URL rather than escaped. The injected "ZoneId=0" stays
        // glued to HostUrl's value, so no second ZoneId line appears.
        QTest::newRow("line break in the URL")
            << QByteArray("https://h/a.exe\r\nZoneId=0") << QByteArray()
            << QByteArray("[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://h/a.exeZoneId=0\r\n");
    }
    void zoneIdentifier() {
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, referrer);
        QFETCH(QByteArray, expected);
        // Not limited to Windows: the text helper runs and is compared on every platform.
        const std::string text =
            AttachmentOpenerWin::zoneIdentifier(host.toStdString(), referrer.toStdString());
        QCOMPARE(QByteArray::fromStdString(text), expected);
    }

    // A body just over 200 KiB, ending in the marker "fim", so a cut or shifted write fails the
    // comparison.
    void downloadWritesTheBodyWithoutHeaders() {
        const QByteArray body = QByteArray(200 * 1024, 'x') + "fim";
        m_files.insert(QStringLiteral("boleto.pdf"), body);
        const QString path = m_dir.filePath(QStringLiteral("boleto.pdf"));
        // A file already sits at the target path; the byte-exact comparison below proves the
        // download replaced it.
        QVERIFY(writeFile(path, "versao antiga, mais longa que nada"));
        // On success the awaited result is the target path that was passed in.
        QCOMPARE(await(AttachmentActions::download(url(QStringLiteral("boleto.pdf")), path)), path);
        QCOMPARE(readAll(path), body);
        // Exactly one request, so a successful download makes no retries.
        const auto requests = m_sim->requestsTo(QStringLiteral("GET"), QStringLiteral("/files/.*"));
        QCOMPARE(requests.size(), 1);
        // No access token or cookie goes with a file URL.
        QVERIFY(requests.first().header("api_access_token").isEmpty());
        QVERIFY(requests.first().header("cookie").isEmpty());
    }

    void failedDownloadLeavesTheOldFile_data() {
        QTest::addColumn<SimFault>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("404") << SimFault::status(404) << "HTTP 404";
        QTest::newRow("500") << SimFault::status(500, "{}") << "HTTP 500";
        // A dropped connection has no status; its empty error text selects the generic-exception
        // branch below.
        QTest::newRow("dropped") << SimFault::drop() << "";
    }
    void failedDownloadLeavesTheOldFile() {
        QFETCH(SimFault, fault);
        QFETCH(QString, error);
        // A fresh folder for each row, so the directory listing below sees only this row's files.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("contrato.pdf"));
        QVERIFY(writeFile(path, "contrato bom"));
        m_files.insert(QStringLiteral("contrato.pdf"), "novo");
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/files/.*"), fault);
        // A failed download is reported by an exception thrown out of await.
        try {
            await(AttachmentActions::download(url(QStringLiteral("contrato.pdf")), path));
            QFAIL("the download succeeded");
        } catch (const DownloadError &e) {
            // The message has the form "HTTP <status>".
            QCOMPARE(QString::fromStdString(e.what()), error);
        } catch (const std::exception &) {
            // Any other std::exception is accepted only for the row whose expected text is empty.
            QVERIFY(error.isEmpty()); // no answer at all
        }
        // The old content survives every kind of failure.
        QCOMPARE(readAll(path), QByteArray("contrato bom"));
        // No temporary file is left beside it either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("contrato.pdf")});
    }

    void saveToDownloadsToasts() {
        AttachmentActions actions(m_services.get());
        actions.setServerUrl(m_sim->baseUrl().toString());
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        // The timestamp keeps the name unique per run, so a leftover file from an earlier run
        // cannot push this save to " (1)".
        const QString name = QStringLiteral("recibo %1.pdf").arg(QDateTime::currentMSecsSinceEpoch());
        m_files.insert(name, "recibo");
        // Same fallback as downloads(), so the expected path matches where the save lands.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (folder.isEmpty())
            folder = QDir::tempPath();
        const QString path = QDir(folder).filePath(name);

        // The URL carries the percent-encoded name, while the file is saved under the decoded one.
        await(actions.saveToDownloadsTask(url(QString::fromLatin1(QUrl::toPercentEncoding(name)))));
        QCOMPARE(toasts.size(), 1);
        // The toast's first argument is the message and the second its kind. The path is shown
        // with native separators.
        QCOMPARE(toasts.at(0).at(0).toString(),
                 QStringLiteral("Salvo em: ") + QDir::toNativeSeparators(path));
        // The kind is mapped through the theme and compared with a fixed colour value. The failure
        // toast further down compares with a different value.
        QCOMPARE(QavTheme::instance()->toastColor(toasts.at(0).at(1).value<ToastKind::Kind>()),
                 QColor::fromRgba(0xFF00B894));
        QCOMPARE(readAll(path), QByteArray("recibo"));
        // Removed right away, since Downloads is a real folder outside the test.
        QFile::remove(path);

        // The route answers 404 for this unknown name: a second toast with the failure text, and
        // no file of that name is created.
        await(actions.saveToDownloadsTask(url(QStringLiteral("sumiu.pdf"))));
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts.at(1).at(0).toString(), QStringLiteral("Falha ao salvar"));
        QCOMPARE(QavTheme::instance()->toastColor(toasts.at(1).at(1).value<ToastKind::Kind>()),
                 QColor::fromRgba(0xFFE11D48));
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("sumiu.pdf"))));
    }

    // An agent's own file is never replaced: each save of the same name takes the next free one.
    void saveKeepsFilesOfTheSameName_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("extension");
        QTest::newRow("with extension") << "contrato"
                                        << ".pdf";
        QTest::newRow("without extension") << "LEIAME"
                                           << "";
        // "%1" and "%2" must stay literal while the copies are numbered; the expected names
        // contain them unchanged.
        QTest::newRow("placeholders in the name") << "a%1 (%2)"
                                                  << ".txt";
    }
    void saveKeepsFilesOfTheSameName() {
        QFETCH(QString, stem);
        QFETCH(QString, extension);
        // The timestamp prefix keeps the name unique across runs in the real Downloads folder.
        const QString unique = QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char(' ') + stem;
        const QString name = unique + extension;
        const QDir folder(downloads());
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QString own = folder.filePath(name);
        // The agent's own file holds the plain name before any save.
        QVERIFY(writeFile(own, "do agente"));
        // The first save takes " (1)" and the second " (2)", inserted before the extension. With
        // no extension the number goes at the end, as in "… LEIAME (1)".
        const QStringList expected{folder.filePath(unique + QStringLiteral(" (1)") + extension),
                                   folder.filePath(unique + QStringLiteral(" (2)") + extension)};
        // The guard removes all three files even when a QCOMPARE returns early.
        const auto cleanup = qScopeGuard([&] {
            for (const QString &path : expected + QStringList{own})
                QFile::remove(path);
        });
        AttachmentActions actions(m_services.get());
        actions.setServerUrl(m_sim->baseUrl().toString());
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        const QString link = url(QString::fromLatin1(QUrl::toPercentEncoding(name)));
        for (int i = 0; i < 2; ++i) {
            // The body changes every round, so each numbered file is shown to hold its own
            // download.
            m_files.insert(name, "do cliente " + QByteArray::number(i + 1));
            await(actions.saveToDownloadsTask(link));
            QCOMPARE(toasts.size(), i + 1);
            QCOMPARE(toasts.at(i).at(0).toString(),
                     QStringLiteral("Salvo em: ") + QDir::toNativeSeparators(expected.at(i)));
        }
        // The agent's file still holds its original content.
        QCOMPARE(readAll(own), QByteArray("do agente"));
        QCOMPARE(readAll(expected.at(0)), QByteArray("do cliente 1"));
        QCOMPARE(readAll(expected.at(1)), QByteArray("do cliente 2"));
    }

    // Two saves of one name at the same moment: each claims its own name before downloading.
    void simultaneousSavesKeepBothFiles() {
        const QString stem = QStringLiteral("ao mesmo tempo %1").arg(QDateTime::currentMSecsSinceEpoch());
        const QString name = stem + QStringLiteral(".pdf");
        const QDir folder(downloads());
        // One save gets the plain name and the other " (1)". Which gets which is not fixed, so the
        // comparison below ignores order.
        const QStringList expected{folder.filePath(name), folder.filePath(stem + QStringLiteral(" (1).pdf"))};
        const auto cleanup = qScopeGuard([&] {
            for (const QString &path : expected)
                QFile::remove(path);
        });
        m_files.insert(name, "mesmo arquivo");
        AttachmentActions actions(m_services.get());
        actions.setServerUrl(m_sim->baseUrl().toString());
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        const QString link = url(QString::fromLatin1(QUrl::toPercentEncoding(name)));
        // The non-task calls return at once, so both saves are in flight together.
        actions.saveToDownloads(link);
        actions.saveToDownloads(link);
        // QTRY spins the event loop until both toasts arrive or the timeout passes.
        QTRY_COMPARE(toasts.size(), 2);
        QStringList shown;
        for (const auto &toast : toasts)
            shown.append(toast.at(0).toString());
        QStringList wanted;
        for (const QString &path : expected)
            wanted.append(QStringLiteral("Salvo em: ") + QDir::toNativeSeparators(path));
        // Sorting both lists removes any dependence on which save finished first.
        shown.sort();
        wanted.sort();
        QCOMPARE(shown, wanted);
        // Both files are complete, not one claimed name left empty.
        for (const QString &path : expected)
            QCOMPARE(readAll(path), QByteArray("mesmo arquivo"));
    }

    // Outside Windows the opener runs programs and scripts: those are saved and their folder shown.
    void openRefusesPrograms_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("refused");
        const QByteArray data("dados");
        // Mixed case such as "PDF.EXE" and "Jar" shows that the last extension decides and that
        // case does not matter.
        for (const char *name :
             {"fatura.jar", "setup.exe", "fatura.pdf.exe", "boleto.PDF.EXE", "atalho.desktop", "instalar.sh",
              "App.AppImage", "pacote.msi", "a.bat", "a.cmd", "a.ps1", "a.py", "a.run", "a.bin", "a.deb",
              "a.rpm", "a.vbs", "a.lnk", "a.Jar"})
            QTest::newRow(name) << QString::fromLatin1(name) << data << true;
        // No telling extension: the content gives it away.
        QTest::newRow("shell script") << "leiame" << QByteArray("#!/bin/sh\necho oi\n") << true;
        QTest::newRow("launcher") << "atalho" << QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n")
                                  << true;
        // A 64-byte zero-filled header: its first bytes and two fields are set, and everything
        // else stays zero.
        QByteArray elf(64, '\0');
        elf.replace(0, 7,
                    "\x7f"
                    "ELF\x02\x01\x01");
        elf[16] = 2; // an executable
        elf[18] = 0x3e;
        QTest::newRow("program") << "programa" << elf << true;
        QTest::newRow("photo") << "foto.jpg" << data << false;
        QTest::newRow("document") << "boleto.pdf" << QByteArray("%PDF-1.4\n") << false;
        QTest::newRow("sheet") << "planilha.xlsx" << data << false;
        QTest::newRow("plain text") << "LEIAME" << QByteArray("texto simples\n") << false;
        // An ".exe" in the middle does not count, because only the last extension decides.
        QTest::newRow("exe in the middle") << "setup.exe.txt" << data << false;
    }
    void openRefusesPrograms() {
#ifdef Q_OS_WIN
        QSKIP("the attachment services decide on Windows");
#endif
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, refused);
        // The timestamp prefix keeps this row's files apart from earlier runs, so leftBehind finds
        // only them.
        name.prepend(QStringLiteral("%1-").arg(QDateTime::currentMSecsSinceEpoch()));
        const QString record = m_dir.filePath(QStringLiteral("refused-args.txt"));
        // A stale record is removed, so its presence and content reflect this run alone.
        QFile::remove(record);
        useOpener(recorder(m_dir.path(), record, 0));
        m_files.insert(name, content);
        // Where a refused file is expected to be kept.
        const QString saved = QDir(downloads()).filePath(name);
        const auto cleanup = qScopeGuard([&] {
            for (const QString &path : leftBehind(name))
                QFile::remove(path);
        });
        AttachmentActions actions(m_services.get());
        actions.setServerUrl(m_sim->baseUrl().toString());
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        // The task variant lets await return only after the toast and any opener run.
        await(actions.openExternallyTask(url(QString::fromLatin1(QUrl::toPercentEncoding(name)))));
        if (refused) {
            QCOMPARE(toasts.size(), 1);
            QCOMPARE(toasts.at(0).at(0).toString(),
                     QString::fromUtf8("Por segurança, este tipo de arquivo não é aberto pelo QAV VOZU."));
            // The opener is given the folder, never the file, and the file is kept there.
            QCOMPARE(QString::fromUtf8(readAll(record)),
                     QStringLiteral("1\n") + QFileInfo(saved).absolutePath() + QLatin1Char('\n'));
            QCOMPARE(readAll(saved), content);
            // The file exists only in Downloads; nothing of it is left in the temporary or private
            // folders.
            QCOMPARE(leftBehind(name), QStringList{saved});
        } else {
            // An accepted file raises no toast. It is opened from a private folder and never
            // copied into Downloads.
            QCOMPARE(toasts.size(), 0);
            const QString opened = openedPath(record, name);
            QVERIFY(!opened.isEmpty());
            QCOMPARE(readAll(opened), content);
            QVERIFY(!QFile::exists(saved));
        }
    }

    // An address the app may not fetch is neither downloaded nor opened: no request, no file.
    void refusedAddresses_data() {
        QTest::addColumn<QString>("address"); // "{sim}" stands for the simulator's http address
        QTest::addColumn<QString>("server");
        QTest::newRow("network share") << "file://host/share/%1.pdf"
                                       << "https://chat.test";
        QTest::newRow("local file") << "file:///tmp/%1.pdf"
                                    << "https://chat.test";
        QTest::newRow("resource") << "qrc:/%1.pdf"
                                  << "https://chat.test";
        QTest::newRow("data") << "data:application/pdf;base64,JVBERi0=#%1.pdf"
                              << "https://chat.test";
        QTest::newRow("script") << "javascript:void(0)//%1.pdf"
                                << "https://chat.test";
        // A relative address is refused even though the server is the simulator itself.
        QTest::newRow("relative") << "files/%1.pdf"
                                  << "{sim}";
        // An http file under an https server is refused; the block at the end shows the same
        // address accepted once the server is http.
        QTest::newRow("http under an https server") << "{sim}/files/%1.pdf"
                                                    << "https://chat.test";
        // With no server set there is nothing to compare against, and plain http is refused.
        QTest::newRow("http without a server") << "{sim}/files/%1.pdf"
                                               << "";
    }
    void refusedAddresses() {
        QFETCH(QString, address);
        QFETCH(QString, server);
        const QString sim = m_sim->baseUrl().toString();
        const QString stem = QStringLiteral("recusado-%1").arg(QDateTime::currentMSecsSinceEpoch());
        // "%1" is filled with the stem, then "{sim}" is swapped for the simulator's base URL.
        address = address.arg(stem).replace(QLatin1String("{sim}"), sim);
        server.replace(QLatin1String("{sim}"), sim);
        // The file is served, so a refusal cannot come from its absence; the request count below
        // is still zero.
        m_files.insert(stem + QStringLiteral(".pdf"), "conteudo");
        const QString record = m_dir.filePath(QStringLiteral("refused-address.txt"));
        QFile::remove(record);
        useOpener(recorder(m_dir.path(), record, 0));
        const auto cleanup = qScopeGuard([&] {
            for (const QString &path : leftBehind(stem))
                QFile::remove(path);
        });
        AttachmentActions actions(m_services.get());
        actions.setServerUrl(server);
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        await(actions.saveToDownloadsTask(address));
        await(actions.openExternallyTask(address));
        // One failure toast per call: save first, then open.
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("Falha ao salvar"));
        QCOMPARE(toasts.at(1).at(0).toString(), QStringLiteral("Falha ao abrir"));
        // No request reached the simulator at all.
        QVERIFY(m_sim->requestsTo(QStringLiteral("GET"), QStringLiteral("/files/.*")).isEmpty());
        // The record file was never created.
        QVERIFY(!QFile::exists(record)); // the opener never ran
        QCOMPARE(leftBehind(stem), QStringList());

        // The same address is fetched once the server itself is plain http.
        if (address.startsWith(sim)) {
            // Same object with a new server: the http address now matches an http server and is
            // saved. The file is removed through leftBehind(stem).
            actions.setServerUrl(sim);
            await(actions.saveToDownloadsTask(address));
            QCOMPARE(toasts.size(), 3);
            QVERIFY(toasts.at(2).at(0).toString().startsWith(QStringLiteral("Salvo em: ")));
        }
    }

    // Nothing larger than the limit is written: a declared length above it is refused at the
    // headers, a body without one is cut off when it passes it. Nothing is left behind.
    void sizeLimit_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("declared above the limit") << "declared" << false;
        QTest::newRow("undeclared, past the limit") << "chunked" << false;
        QTest::newRow("declared, exactly the limit") << "exact" << true;
        QTest::newRow("undeclared, exactly the limit") << "chunked-exact" << true;
    }
    void sizeLimit() {
        QFETCH(QString, shape);
        QFETCH(bool, accepted);
        // The limit is 64 KiB, or 65536 bytes. Rows above it serve 4 × 65536 = 262144 bytes, and
        // the "exact" rows serve 65536.
        constexpr qint64 limit = 64 * 1024;
        const QString record = m_dir.filePath(QStringLiteral("limit-args.txt"));
        QFile::remove(record);
        useOpener(recorder(m_dir.path(), record, 0), limit);
        const QString name = QStringLiteral("grande-%1.pdf").arg(QDateTime::currentMSecsSinceEpoch());
        const auto cleanup = qScopeGuard([&] {
            for (const QString &path : leftBehind(name.chopped(4)))
                QFile::remove(path);
        });
        SimResponse response;
        // endsWith("exact") covers both "exact" and "chunked-exact".
        const QByteArray body(shape.endsWith(QLatin1String("exact")) ? limit : 4 * limit, 'x');
        if (shape.startsWith(QLatin1String("chunked"))) {
            QByteArray chunked;
            // Builds chunked framing by hand with 4096-byte pieces, each preceded by its size in
            // hex. 4096 is "1000", so 65536 bytes make 16 chunks.
            for (qint64 at = 0; at < body.size(); at += 4096) {
                const QByteArray piece = body.mid(at, 4096);
                chunked += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            }
            // A zero-size chunk followed by an empty line ends the body.
            chunked += "0\r\n\r\n";
            response = SimResponse::raw(chunked, 200, "application/pdf");
            // The header is appended so the client reads the body by its chunk framing.
            response.headers.append({QByteArrayLiteral("Transfer-Encoding"), QByteArrayLiteral("chunked")});
        } else {
            response = SimResponse::raw(body, 200, "application/pdf");
        }
        // The scripted answer serves every /files/ GET in this test; m_files is empty after init.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/files/.*"), SimFault::answer(response));
        AttachmentActions actions(m_services.get());
        actions.setServerUrl(m_sim->baseUrl().toString());
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        await(actions.saveToDownloadsTask(url(name)));
        await(actions.openExternallyTask(url(name)));
        // Save and open each make their own request, whatever the outcome.
        QCOMPARE(m_sim->requestsTo(QStringLiteral("GET"), QStringLiteral("/files/.*")).size(), 2);
        // When accepted, only the save raises a toast, and the open runs the opener without one.
        if (accepted) {
            QCOMPARE(toasts.size(), 1);
            QCOMPARE(toasts.at(0).at(0).toString(),
                     QStringLiteral("Salvo em: ") +
                         QDir::toNativeSeparators(QDir(downloads()).filePath(name)));
            QCOMPARE(readAll(QDir(downloads()).filePath(name)), body);
            QVERIFY(QFile::exists(record));
            return;
        }
        // Over the limit, both calls fail with their own toast, the opener never runs and nothing
        // under the stem is left anywhere.
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("Falha ao salvar"));
        QCOMPARE(toasts.at(1).at(0).toString(), QStringLiteral("Falha ao abrir"));
        QVERIFY(!QFile::exists(record));
        // chopped(4) drops ".pdf", so partial files with other suffixes still match the prefix.
        QCOMPARE(leftBehind(name.chopped(4)), QStringList());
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
        actions.setServerUrl(m_sim->baseUrl().toString());
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        await(actions.openExternallyTask(url(QString::fromLatin1(QUrl::toPercentEncoding(name)))));
        // No toast means the open went through.
        QCOMPARE(toasts.size(), 0);
        // Double quotes are no file-name characters on Windows.
        const QString path = openedPath(record, QStringLiteral("o'que _eu_ disse; $(rm x).pdf"));
        QVERIFY(!path.isEmpty());
        QCOMPARE(readAll(path), QByteArray("conteudo"));
        // Removed through PrivateFiles, so the private folder does not keep it.
        PrivateFiles::remove(path);
    }

    // A link planted in the shared temporary folder under the attachment's name is never
    // followed: the file to open goes into a fresh private folder.
    void openNeverFollowsAPlantedLink() {
        const QString name = QStringLiteral("boleto-%1.pdf").arg(QDateTime::currentMSecsSinceEpoch());
        const QString victim = m_dir.filePath(QStringLiteral("bashrc"));
        QVERIFY(writeFile(victim, "do agente"));
        // A symbolic link in the shared temporary folder, under exactly the attachment's name and
        // pointing at the victim.
        const QString planted = QDir(QDir::tempPath()).filePath(name);
        QVERIFY(QFile::link(victim, planted));
        const auto cleanup = qScopeGuard([&] {
            QFile::remove(planted);
            for (const QString &path : leftBehind(name))
                QFile::remove(path);
        });
        const QString record = m_dir.filePath(QStringLiteral("planted-args.txt"));
        QFile::remove(record);
        useOpener(recorder(m_dir.path(), record, 0));
        m_files.insert(name, "do cliente");
        AttachmentActions actions(m_services.get());
        actions.setServerUrl(m_sim->baseUrl().toString());
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        await(actions.openExternallyTask(url(name)));
        QCOMPARE(toasts.size(), 0);
        // The file the link points at is untouched.
        QCOMPARE(readAll(victim), QByteArray("do agente"));
        // The link is still there as a link; it was not replaced by a file.
        QVERIFY(QFileInfo(planted).isSymLink());
        // The opened file comes from a private folder and passes the permission checks in
        // openedPath.
        const QString opened = openedPath(record, name);
        QVERIFY(!opened.isEmpty());
        QCOMPARE(readAll(opened), QByteArray("do cliente"));
    }

    void openFailures_data() {
        QTest::addColumn<QString>("program"); // "fail": a recorder exiting with 3
        QTest::addColumn<bool>("fileServed");
        // Nothing is served, so the download gets 404 and the opener must not run.
        QTest::newRow("download fails") << "record" << false;
        // A path that does not exist, so starting the opener fails.
        QTest::newRow("opener missing") << "/nonexistent/xdg-open" << true;
        // The recorder exits with 3, and a non-zero exit counts as a failed open.
        QTest::newRow("opener fails") << "fail" << true;
    }
    void openFailures() {
        QFETCH(QString, program);
        QFETCH(bool, fileServed);
        const QString record = m_dir.filePath(QStringLiteral("fail-args.txt"));
        QFile::remove(record);
        // The markers are replaced with real script paths; any other value is used as the program
        // path.
        if (program == QLatin1String("fail"))
            program = recorder(m_dir.path(), record, 3);
        else if (program == QLatin1String("record"))
            program = recorder(m_dir.path(), record, 0);
        useOpener(program);
        if (fileServed)
            m_files.insert(QStringLiteral("planilha.xlsx"), "dados");
        AttachmentActions actions(m_services.get());
        actions.setServerUrl(m_sim->baseUrl().toString());
        QSignalSpy toasts(&actions, &AttachmentActions::toast);
        await(actions.openExternallyTask(url(QStringLiteral("planilha.xlsx"))));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("Falha ao abrir"));
        QCOMPARE(QavTheme::instance()->toastColor(toasts.at(0).at(1).value<ToastKind::Kind>()),
                 QColor::fromRgba(0xFFE11D48));
        // Only the download row checks the record; in the failing-opener row the recorder does
        // write it.
        if (!fileServed)
            QVERIFY(!QFile::exists(record)); // nothing to open, the opener never ran
    }

    void resultsAfterTheViewHasGoneAreDropped() {
        // Unique: each save takes a free name, so a fixed one would pile up copies.
        const QString name = QStringLiteral("tarde-%1.pdf").arg(QDateTime::currentMSecsSinceEpoch());
        const QString saved = QDir(downloads()).filePath(name);
        const auto cleanup = qScopeGuard([&] {
            for (const QString &path : leftBehind(name))
                QFile::remove(path);
        });
        m_files.insert(name, "tarde");
        // A 300 ms delay keeps both requests unanswered when the object is deleted.
        m_sim->script(QStringLiteral("GET"), QStringLiteral("/files/.*"), SimFault::delay(300));
        const QString record = m_dir.filePath(QStringLiteral("late.txt"));
        QFile::remove(record);
        useOpener(recorder(m_dir.path(), record, 0));
        // Allocated with new so it can be deleted while its work is in flight.
        auto *actions = new AttachmentActions(m_services.get());
        actions->setServerUrl(m_sim->baseUrl().toString());
        int toasts = 0;
        // The lambda captures a local counter; a toast emitted after deletion would have to pass
        // through a destroyed sender.
        connect(actions, &AttachmentActions::toast, this, [&toasts] { ++toasts; });
        actions->saveToDownloads(url(name));
        actions->openExternally(url(name));
        // Deleted before either answer arrives.
        delete actions;
        // Both requests still reach the simulator after the object is gone.
        QTRY_COMPARE(m_sim->requestsTo(QStringLiteral("GET"), QStringLiteral("/files/.*")).size(), 2);
        // Both finish their work without the object.
        QTRY_COMPARE(readAll(saved), QByteArray("tarde"));
        QTRY_VERIFY(QFile::exists(record));
        // Both answers went out and were taken without touching the object.
        QTRY_COMPARE(m_sim->answeredTo(QStringLiteral("GET"), QStringLiteral("/files/.*")).size(), 2);
        // No toast reached the counter after deletion.
        QCOMPARE(toasts, 0);
    }
};

// Runs under a QCoreApplication without a window system. The theme's colours are compared only as
// QColor values.
QTEST_GUILESS_MAIN(TestAttachmentActions)
#include "tst_attachmentactions.moc"
