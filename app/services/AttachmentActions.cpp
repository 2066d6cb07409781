#include "AttachmentActions.h"
#include "services/AccountSession.h"
#include "services/AppServices.h"
#include "services/NetworkError.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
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

QString folderPath(const QString &folder, const QString &name) {
    return QDir(folder).filePath(name);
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
                c.unicode() == 0x7F || isBidiControl(c.unicode()))
                c = QLatin1Char('_');
        }
        while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
            name.chop(1);
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("arquivo_%1").arg(QDateTime::currentMSecsSinceEpoch());
    return name;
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
                                                 std::shared_ptr<QNetworkAccessManager> network) {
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
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, raw, [raw, &timedOut] {
        timedOut = true;
        raw->abort();
    });
    // Written as it arrives, so a large file never sits whole in memory.
    QObject::connect(raw, &QIODevice::readyRead, raw, [raw, &file, &writeFailed] {
        const QByteArray chunk = raw->readAll();
        if (!writeFailed && file.write(chunk) != chunk.size())
            writeFailed = true;
    });
    timer.start(kDownloadTimeoutMs);
    if (!raw->isFinished())
        co_await qCoro(raw).waitForFinished();
    timer.stop();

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
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString path = folderPath(folder, fileName(url));
    bool ok = false;
    try {
        if (!QDir().mkpath(folder))
            throw DownloadError(QStringLiteral("cannot create %1").arg(folder));
        co_await download(url, path, network());
#ifdef Q_OS_WIN
        if (AttachmentOpenerWin::save(nativePath(path), downloadSource(url).toStdString()) !=
            AttachmentOpenerWin::Outcome::Done)
            throw DownloadError(QStringLiteral("refused by the attachment services"));
#endif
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

void AttachmentActions::openExternally(const QString &url) {
    openExternallyTask(url);
}

QCoro::Task<> AttachmentActions::openExternallyTask(QString url) {
    QPointer<AttachmentActions> self(this);
    const QString path = folderPath(QDir::tempPath(), fileName(url));
    // Read now: the file is still handed over when the view has gone meanwhile.
    const QString program = services()->config().openerProgram;
    bool ok = false;
    try {
        co_await download(url, path, network());
        ok = co_await launch(path, url, program);
    } catch (const std::exception &e) {
        qCInfo(lcAttachments) << "attachment not downloaded for opening:" << e.what();
    }
    if (self && !ok)
        Q_EMIT toast(tr("Falha ao abrir"), ToastKind::Failure);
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
