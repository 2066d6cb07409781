/*
 * Places short-lived files in an owner-only folder in the cache location, with a new, randomly
 * named f- folder for each file. root refuses a link, anything that is not a folder, and a folder
 * whose permissions cannot be set. owns and remove recognise a path only when its parent is an f-
 * folder directly under the root. sweep deletes such folders by age.
 */
#include "PrivateFiles.h"
#include "base/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <stdexcept>

namespace {
constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString cleanRoot() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : QDir::cleanPath(base + QStringLiteral("/files"));
}
} // namespace

QString PrivateFiles::root() {
    const QString path = cleanRoot();
    // mkpath also succeeds when the folder already exists, so the checks below run on every call.
    if (path.isEmpty() || !QDir().mkpath(path))
        return {};
    const QFileInfo info(path);
    // A link in its place would send the files wherever it points.
    if (info.isSymLink() || !info.isDir())
        return {};
    if (!QFile::setPermissions(path, kOwnerOnly))
        return {};
    return path;
}

QString PrivateFiles::newPath(const QString &name) {
    const QString base = root();
    if (base.isEmpty())
        throw std::runtime_error("no private folder");
    // Made owner-only under a name nobody can guess or take first.
    QTemporaryDir dir(base + QStringLiteral("/f-XXXXXX"));
    if (!dir.isValid())
        throw std::runtime_error("no private folder for the file");
    // Without this the folder would be deleted when dir goes out of scope, before the caller
    // writes the file.
    dir.setAutoRemove(false);
    const QString path = QDir::cleanPath(dir.filePath(name));
    // The cleaned path must sit directly in the new folder: "a/b" has the subfolder a as its
    // parent, and "../x" cleans to a path directly under the root, so both are refused and the
    // folder just made is removed.
    if (name.isEmpty() || QFileInfo(path).absolutePath() != QDir::cleanPath(dir.path())) {
        QDir(dir.path()).removeRecursively();
        throw std::runtime_error("name leaves its folder");
    }
    return path;
}

bool PrivateFiles::owns(const QString &path) {
    const QString base = cleanRoot();
    if (base.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo folder(QFileInfo(QDir::cleanPath(path)).absolutePath());
    return folder.absolutePath() == base && folder.fileName().startsWith(QLatin1String("f-"));
}

void PrivateFiles::remove(const QString &path) {
    if (!owns(path))
        return;
    QDir(QFileInfo(QDir::cleanPath(path)).absolutePath()).removeRecursively();
}

void PrivateFiles::sweep(std::chrono::hours age) {
    const QString base = cleanRoot();
    if (base.isEmpty() || !QFileInfo(base).isDir())
        return;
    // With age 24 h the cut-off is 86400 s before now; only folders last modified before it are
    // removed.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-age.count() * 3600);
    const QFileInfoList folders =
        QDir(base).entryInfoList({QStringLiteral("f-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &folder : folders) {
        if (folder.isSymLink() || folder.lastModified().toUTC() >= before)
            continue;
        if (!QDir(folder.absoluteFilePath()).removeRecursively())
            qCInfo(lcApp) << "left behind:" << folder.fileName();
    }
}
