#pragma once
#include "models/ToastKind.h"
#include "services/AccountSession.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <stdexcept>

class AppServices;
class QNetworkAccessManager;

// A download that ended without the file: an HTTP status other than 200 ("HTTP 404"), no
// answer, or a disk that refused the bytes. The text is for logs; screens show their own.
class DownloadError : public std::runtime_error {
public:
    explicit DownloadError(const QString &what)
        : std::runtime_error(what.toStdString()) {}
};

// What a conversation view offers on an attachment: saving it to the downloads folder and
// opening it with the desktop's opener. One per view, as its child: results that arrive after
// the view has gone change nothing.
class AttachmentActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Downloads go through the session's network manager; without one, through their own.
    Q_PROPERTY(AccountSession *session READ session WRITE setSession NOTIFY sessionChanged)
public:
    explicit AttachmentActions(QObject *parent = nullptr); // made by QML: the engine's services
    explicit AttachmentActions(AppServices *services, QObject *parent = nullptr);

    AccountSession *session() const { return m_session; }
    void setSession(AccountSession *session);
    // The server whose attachments these are, while there is no session: its scheme decides
    // whether http addresses are fetched (see safeRemoteUrl). The session's server wins.
    void setServerUrl(const QString &baseUrl) { m_serverUrl = baseUrl; }

    // Downloads into the downloads folder (the temporary folder when there is none), under a free
    // name ("contrato (1).pdf" beside "contrato.pdf"); then "Salvo em: {path}" or the red
    // "Falha ao salvar".
    Q_INVOKABLE void saveToDownloads(const QString &url);
    QCoro::Task<> saveToDownloadsTask(QString url);
    // Downloads into the temporary folder and hands the file to the desktop's opener; the red
    // "Falha ao abrir" when either step fails. Outside Windows, a program or script is not opened:
    // it is saved as above, the opener shows its folder, and a toast says why.
    Q_INVOKABLE void openExternally(const QString &url);
    QCoro::Task<> openExternallyTask(QString url);

    // The name the attachment is saved under: the URL's last path segment, percent-decoded and
    // cut at the first "?". Path separators and the characters Windows reserves (: < > " | ? *)
    // become "_", a device name gets a leading "_" ("CON.pdf" -> "_CON.pdf"), and an empty name,
    // "." or ".." become "arquivo_" with the current time in milliseconds, so the file always lies
    // directly in the folder it is saved to, whatever the URL holds. Trailing dots and spaces go
    // (Windows drops them, which would turn "fatura.exe." into a program), and so do the
    // bidirectional controls that can make "exe.pdf" out of "fdp.exe" on screen.
    static QString fileName(const QString &url);
    // `name` joined to `folder` when the result lies directly in `folder`; empty otherwise (a
    // name that is a path of its own, such as ":x" or "C:x" to Qt, or one that climbs out).
    static QString filePathIn(const QString &folder, const QString &name);
    // Whether the desktop's opener would run the file instead of showing it: a program, script,
    // installer or launcher, by the name's extension or by the type of the content at `path`.
    static bool isExecutableType(const QString &name, const QString &path = {});
    static QString fileName(const QUrl &url) { return fileName(url.toString(QUrl::FullyEncoded)); }
    // The type shown beside that name: the extension the system opens the file by, in capitals
    // ("PDF", "EXE"), or "Sem extensão".
    static QString fileType(const QString &name);
    // What the file sheet shows before anything is opened: "name" and "type" as above.
    Q_INVOKABLE QVariantMap fileDetails(const QString &url) const;
    // Where a saved file is recorded to have come from: the URL without user name or password;
    // empty for anything but http and https.
    static QString downloadSource(const QString &url);

    // GET without extra headers, 60 s for the whole transfer, only 200 accepted, at most
    // `maxBytes` (a larger declared Content-Length is refused at the headers, a longer body is cut
    // off when it passes the limit). The body goes to a temporary file beside `path` that replaces
    // it only when complete and on disk, so a failed download never leaves a partial file where a
    // good one was. Returns `path`; throws DownloadError or NetworkError. Over `network` when
    // given, else over a manager of its own.
    static QCoro::Task<QString> download(QString url, QString path,
                                         std::shared_ptr<QNetworkAccessManager> network = nullptr,
                                         qint64 maxBytes = kMaxDownloadBytes);
    static constexpr qint64 kMaxDownloadBytes = QAV_MAX_DOWNLOAD_BYTES;

Q_SIGNALS:
    void toast(const QString &text, ToastKind::Kind kind);
    void sessionChanged();

private:
    // Hands `path` to the desktop opener as a single argument, never through a shell. On Windows
    // the attachment services open it, with the system's warning; a refusal there is no failure.
    static QCoro::Task<bool> launch(QString path, QString url, QString program);
    // Saves into the downloads folder under a free name: downloads `url`, or moves the file
    // already `downloaded` there. Returns the path; leaves nothing behind when it throws.
    static QCoro::Task<QString> saveTask(QString url, std::shared_ptr<QNetworkAccessManager> network,
                                         qint64 maxBytes, QString downloaded = {});
    // Throws DownloadError unless safeRemoteUrl accepts `url` for this view's server.
    void checkAddress(const QString &url) const;
    AppServices *services();
    std::shared_ptr<QNetworkAccessManager> network() const;

    QPointer<AppServices> m_services;
    QPointer<AccountSession> m_session;
    QString m_serverUrl;
};
