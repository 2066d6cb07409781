#include "AttachmentActions.h"
#include "models/RemoteUrl.h"
#include "services/AccountSession.h"
#include "services/AppServices.h"
#include "services/NetworkError.h"
#include "services/PrivateFiles.h"
#include "services/ReplyLimit.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <memory>

#ifdef Q_OS_WIN
#include "services/platform/AttachmentOpenerWin.h"
#include <QGuiApplication>
#include <QWindow>
#endif

namespace {
#ifndef Q_OS_WIN
// Resolves once the process is no longer running, however it ended. Not through
// qCoro(process, &QProcess::stateChanged): that signal carries a private tag, which QCoro hands on
// as a null reference.
QCoro::Task<> notRunning(QProcess *process) {
    if (process->state() == QProcess::NotRunning)
        co_return;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> ended = promise->future();
    const QMetaObject::Connection connection =
        QObject::connect(process, &QProcess::stateChanged, process, [promise](QProcess::ProcessState state) {
            if (state == QProcess::NotRunning)
                promise->finish();
        });
    co_await qCoro(ended).waitForFinished();
    QObject::disconnect(connection);
}
#endif

Q_LOGGING_CATEGORY(lcAttachments, "qav.services.attachments")

constexpr int kDownloadTimeoutMs = 60'000;

// Characters Windows refuses in a name, or reads as a drive (":" makes "C:qt.conf" a path relative
// to the process's folder) or as a wildcard; on Linux a leading ":" is a Qt resource path.
bool isReservedCharacter(char16_t c) {
    return c == u':' || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

// Windows opens these as devices in any folder and with any extension ("CON.pdf", "nul").
bool isDeviceName(const QString &name) {
    QString base = name.left(name.indexOf(QLatin1Char('.'))); // the whole name without a dot
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    base = base.toUpper();
    static const QStringList devices{QStringLiteral("CON"),    QStringLiteral("PRN"),
                                     QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                     QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (devices.contains(base))
        return true;
    if (base.size() != 4 || !(base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return false;
    const char16_t digit = base.at(3).unicode();
    return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
}

QString downloadsFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

// `folder`/`name` when that lies directly in `folder`; throws otherwise.
QString folderPath(const QString &folder, const QString &name) {
    const QString path = AttachmentActions::filePathIn(folder, name);
    if (path.isEmpty())
        throw DownloadError(QStringLiteral("%1 is not a name inside %2").arg(name, folder));
    return path;
}

// Creates an empty file under `name` or, when that is taken, the first free of "name (1).ext",
// "name (2).ext"..., so a save never replaces a file the agent already has. Creating it claims the
// name against a save running alongside, and never goes through an existing link.
QString claimFreePath(const QString &folder, const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name; // ".bashrc" has no extension
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 0; n < 1000; ++n) {
        const QString candidate =
            n == 0 ? name : QStringLiteral("%1 (%2)%3").arg(stem, QString::number(n), extension);
        const QString path = folderPath(folder, candidate);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        const QFileInfo taken(path);
        if (!taken.exists() && !taken.isSymLink())
            throw DownloadError(QStringLiteral("cannot create %1: %2").arg(path, file.errorString()));
    }
    throw DownloadError(QStringLiteral("no free name for %1 in %2").arg(name, folder));
}

// Marks that change the order in which text is shown, not the text.
bool isBidiControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

#ifdef Q_OS_WIN
std::wstring nativePath(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}
#endif
} // namespace

AttachmentActions::AttachmentActions(QObject *parent)
    : QObject(parent) {}

AttachmentActions::AttachmentActions(AppServices *services, QObject *parent)
    : QObject(parent)
    , m_services(services) {}

AppServices *AttachmentActions::services() {
    if (!m_services)
        m_services = AppServices::orDefault(this);
    return m_services;
}

void AttachmentActions::setSession(AccountSession *session) {
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
}

std::shared_ptr<QNetworkAccessManager> AttachmentActions::network() const {
    return m_session ? m_session->sharedNetwork() : nullptr;
}

void AttachmentActions::checkAddress(const QString &url) const {
    const QString server = m_session ? m_session->server().baseUrl() : m_serverUrl;
    if (safeRemoteUrl(url, server).isEmpty())
        throw DownloadError(QStringLiteral("address refused: %1").arg(QUrl(url).scheme()));
}

QString AttachmentActions::fileName(const QString &url) {
    const QUrl parsed(url);
    QString name;
    if (parsed.isValid()) {
        const QString path = parsed.path(QUrl::FullyEncoded);
        const QString segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        name = QUrl::fromPercentEncoding(segment.toUtf8());
        if (const qsizetype q = name.indexOf(QLatin1Char('?')); q >= 0)
            name.truncate(q);
        // Decoding can produce separators ("%2F", "%5C") and control characters; none of them may
        // lead the file out of its folder or make a name the file system refuses.
        for (QChar &c : name) {
            if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
                c.unicode() == 0x7F || isBidiControl(c.unicode()) || isReservedCharacter(c.unicode()))
                c = QLatin1Char('_');
        }
        while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        if (isDeviceName(name))
            name.prepend(QLatin1Char('_'));
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("arquivo_%1").arg(QDateTime::currentMSecsSinceEpoch());
    return name;
}

QString AttachmentActions::filePathIn(const QString &folder, const QString &name) {
    const QDir dir(folder);
    const QString path = dir.filePath(name);
    if (name.isEmpty() || QFileInfo(path).absolutePath() != dir.absolutePath() ||
        QFileInfo(path).fileName() != name)
        return {};
    return path;
}

QString AttachmentActions::fileType(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == name.size() - 1)
        return tr("Sem extensão");
    return name.mid(dot + 1).toUpper();
}

QVariantMap AttachmentActions::fileDetails(const QString &url) const {
    const QString name = fileName(url);
    return {{QStringLiteral("name"), name}, {QStringLiteral("type"), fileType(name)}};
}

QString AttachmentActions::downloadSource(const QString &url) {
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return parsed.adjusted(QUrl::RemoveUserInfo).toString(QUrl::FullyEncoded);
}

QCoro::Task<QString> AttachmentActions::download(QString url, QString path,
                                                 std::shared_ptr<QNetworkAccessManager> network,
                                                 qint64 maxBytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DownloadError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));

    if (!network)
        network = std::make_shared<QNetworkAccessManager>();
    QNetworkRequest request{QUrl(url)};
    // No credentials of any kind travel with an attachment link.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    std::unique_ptr<QNetworkReply> reply(network->get(request));
    QNetworkReply *raw = reply.get();

    bool timedOut = false;
    bool writeFailed = false;
    bool tooLarge = false;
    qint64 received = 0;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, raw, [raw, &timedOut] {
        timedOut = true;
        raw->abort();
    });
    limitReplySize(raw, maxBytes, &tooLarge);
    // Written as it arrives, so a large file never sits whole in memory; a body that runs past
    // the limit, whatever it declared, is cut off there.
    QObject::connect(raw, &QIODevice::readyRead, raw,
                     [raw, maxBytes, &file, &writeFailed, &tooLarge, &received] {
                         if (tooLarge)
                             return;
                         const QByteArray chunk = raw->readAll();
                         received += chunk.size();
                         if (received > maxBytes) {
                             tooLarge = true;
                             raw->abort();
                             return;
                         }
                         if (!writeFailed && file.write(chunk) != chunk.size())
                             writeFailed = true;
                     });
    timer.start(kDownloadTimeoutMs);
    if (!raw->isFinished())
        co_await qCoro(raw).waitForFinished();
    timer.stop();

    if (tooLarge) {
        file.cancelWriting();
        throw DownloadError(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut || !status.isValid()) {
        file.cancelWriting();
        throw NetworkError(timedOut ? QNetworkReply::TimeoutError : raw->error(),
                           timedOut ? QStringLiteral("time-out") : raw->errorString(), timedOut);
    }
    if (status.toInt() != 200) {
        file.cancelWriting();
        throw DownloadError(QStringLiteral("HTTP %1").arg(status.toInt()));
    }
    if (raw->error() != QNetworkReply::NoError) {
        // The connection broke after the headers: what arrived is not the whole file.
        file.cancelWriting();
        throw NetworkError(raw->error(), raw->errorString(), false);
    }
    const QByteArray rest = raw->readAll();
    if (received + rest.size() > maxBytes) {
        file.cancelWriting();
        throw DownloadError(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    }
    if (!writeFailed && file.write(rest) != rest.size())
        writeFailed = true;
    if (writeFailed) {
        file.cancelWriting();
        throw DownloadError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    // Renames over the old file only after the bytes are synced to disk.
    if (!file.commit())
        throw DownloadError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    co_return path;
}

void AttachmentActions::saveToDownloads(const QString &url) {
    saveToDownloadsTask(url);
}

QCoro::Task<> AttachmentActions::saveToDownloadsTask(QString url) {
    QPointer<AttachmentActions> self(this);
    const qint64 maxBytes = services()->config().maxDownloadBytes;
    QString path;
    bool ok = false;
    try {
        checkAddress(url);
        path = co_await saveTask(url, network(), maxBytes);
        ok = true;
    } catch (const std::exception &e) {
        qCInfo(lcAttachments) << "attachment not saved:" << e.what();
    }
    if (!self)
        co_return;
    if (ok)
        Q_EMIT toast(tr("Salvo em: %1").arg(QDir::toNativeSeparators(path)), ToastKind::Success);
    else
        Q_EMIT toast(tr("Falha ao salvar"), ToastKind::Failure);
}

QCoro::Task<QString> AttachmentActions::saveTask(QString url, std::shared_ptr<QNetworkAccessManager> network,
                                                 qint64 maxBytes, QString downloaded) {
    const QString folder = downloadsFolder();
    if (!QDir().mkpath(folder))
        throw DownloadError(QStringLiteral("cannot create %1").arg(folder));
    const QString path = claimFreePath(folder, fileName(url));
    bool ours = true; // `path` holds the claimed name or our file, nobody else's
    try {
        if (downloaded.isEmpty()) {
            co_await download(url, path, std::move(network), maxBytes);
        } else {
            // The claimed name is given up for a moment: a file that appears there meanwhile is
            // not replaced, the move fails instead.
            ours = false;
            QFile::remove(path);
            if (!QFile::rename(downloaded, path))
                throw DownloadError(QStringLiteral("cannot move %1 to %2").arg(downloaded, path));
            ours = true;
        }
#ifdef Q_OS_WIN
        if (AttachmentOpenerWin::save(nativePath(path), downloadSource(url).toStdString()) !=
            AttachmentOpenerWin::Outcome::Done)
            throw DownloadError(QStringLiteral("refused by the attachment services"));
#endif
    } catch (...) {
        if (ours)
            QFile::remove(path); // the claimed name, or what the services refused
        if (!downloaded.isEmpty())
            QFile::remove(downloaded);
        throw;
    }
    co_return path;
}

void AttachmentActions::openExternally(const QString &url) {
    openExternallyTask(url);
}

QCoro::Task<> AttachmentActions::openExternallyTask(QString url) {
    QPointer<AttachmentActions> self(this);
    // Read now: the file is still handed over when the view has gone meanwhile.
    const QString program = services()->config().openerProgram;
    const qint64 maxBytes = services()->config().maxDownloadBytes;
    bool ok = false;
    bool refused = false;
    QString path;
    try {
        checkAddress(url);
        const QString name = fileName(url);
        // The viewer reads it after we hand it over: it stays until a later start sweeps it.
        path = PrivateFiles::newPath(name);
        co_await download(url, path, network(), maxBytes);
#ifndef Q_OS_WIN
        // The desktop's opener runs programs and scripts, or hands them to Java or Wine: those
        // are kept where the agent keeps downloads, and only their folder is shown.
        if (isExecutableType(name, path)) {
            const QString saved = co_await saveTask(url, nullptr, maxBytes, path);
            refused = true;
            if (!co_await launch(QFileInfo(saved).absolutePath(), url, program))
                qCInfo(lcAttachments) << "folder of a refused attachment not shown";
        }
#endif
        if (!refused)
            ok = co_await launch(path, url, program);
    } catch (const std::exception &e) {
        qCInfo(lcAttachments) << "attachment not downloaded for opening:" << e.what();
    }
    if (!ok)
        PrivateFiles::remove(path); // nothing, or nothing that will be read
    if (self && refused)
        Q_EMIT toast(tr("Por segurança, este tipo de arquivo não é aberto pelo QAV VOZU."),
                     ToastKind::Failure);
    else if (self && !ok)
        Q_EMIT toast(tr("Falha ao abrir"), ToastKind::Failure);
}

bool AttachmentActions::isExecutableType(const QString &name, const QString &path) {
    // What a Linux desktop runs, or hands to Wine, Java, an interpreter or a package installer.
    static const QStringList extensions{
        QStringLiteral("appimage"),   QStringLiteral("apk"), QStringLiteral("application"),
        QStringLiteral("bash"),       QStringLiteral("bat"), QStringLiteral("bin"),
        QStringLiteral("cmd"),        QStringLiteral("com"), QStringLiteral("cpl"),
        QStringLiteral("csh"),        QStringLiteral("deb"), QStringLiteral("desktop"),
        QStringLiteral("elf"),        QStringLiteral("exe"), QStringLiteral("flatpak"),
        QStringLiteral("flatpakref"), QStringLiteral("hta"), QStringLiteral("jar"),
        QStringLiteral("jnlp"),       QStringLiteral("js"),  QStringLiteral("jse"),
        QStringLiteral("ksh"),        QStringLiteral("lnk"), QStringLiteral("msi"),
        QStringLiteral("msp"),        QStringLiteral("out"), QStringLiteral("pif"),
        QStringLiteral("pl"),         QStringLiteral("ps1"), QStringLiteral("psm1"),
        QStringLiteral("py"),         QStringLiteral("pyc"), QStringLiteral("pyw"),
        QStringLiteral("rb"),         QStringLiteral("reg"), QStringLiteral("rpm"),
        QStringLiteral("run"),        QStringLiteral("scr"), QStringLiteral("sh"),
        QStringLiteral("snap"),       QStringLiteral("so"),  QStringLiteral("vbe"),
        QStringLiteral("vbs"),        QStringLiteral("wsf"), QStringLiteral("wsh"),
        QStringLiteral("x86_64"),     QStringLiteral("zsh"),
    };
    static const QStringList types{
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/java-archive"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-iso9660-appimage"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-rpm"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/vnd.flatpak"),
        QStringLiteral("application/vnd.flatpak.ref"),
    };
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && extensions.contains(name.mid(dot + 1), Qt::CaseInsensitive))
        return true;
    const auto isExecutable = [](const QMimeType &type) {
        return std::any_of(types.begin(), types.end(),
                           [&type](const QString &t) { return type.inherits(t); });
    };
    const QMimeDatabase mimes;
    if (isExecutable(mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension)))
        return true;
    return !path.isEmpty() && isExecutable(mimes.mimeTypeForFile(path, QMimeDatabase::MatchContent));
}

QCoro::Task<bool> AttachmentActions::launch(QString path, QString url, QString program) {
#ifdef Q_OS_WIN
    Q_UNUSED(program) // the attachment services choose the program
    // The warning the services may show belongs to the window the agent is working in.
    const QWindow *window = QGuiApplication::focusWindow();
    const auto outcome = AttachmentOpenerWin::open(window ? std::uintptr_t(window->winId()) : 0,
                                                   nativePath(path), downloadSource(url).toStdString());
    if (outcome == AttachmentOpenerWin::Outcome::Failed)
        qCInfo(lcAttachments) << "attachment services refused to open the file";
    co_return outcome != AttachmentOpenerWin::Outcome::Failed;
#else
    Q_UNUSED(url) // the desktop opener takes the file alone
    // Unparented: closing the view must not kill an opener that is still running.
    auto process = std::make_unique<QProcess>();
    QStringList arguments;
    arguments.append(path);
    // Its messages go to our own log streams rather than into a pipe nobody reads.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, arguments, QIODevice::ReadOnly);
    // Until it has ended, however it ends: a program that cannot start ends at once, without
    // waiting for a start that never comes.
    co_await notRunning(process.get());
    if (process->error() == QProcess::FailedToStart) {
        qCInfo(lcAttachments) << "opener not started:" << program << process->errorString();
        co_return false;
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!ok)
        qCInfo(lcAttachments) << "opener failed:" << program << "exit" << process->exitCode();
    co_return ok;
#endif
}
