/*
 * Copies the logo out of the Qt resources into app data, so notification services can open it as
 * an ordinary file.
 */
#include "Notifier.h"
#include "base/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString notificationIconFile() {
    static const QString kResource = QStringLiteral(":/qt/qml/QavVozu/assets/images/qav_logo.png");
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty() || !QFileInfo::exists(kResource))
        return {};
    const QString path = dir + QStringLiteral("/notification-icon.png");
    const QFileInfo existing(path);
    // An existing copy of the same size is taken as current and reused.
    if (existing.exists() && existing.size() == QFileInfo(kResource).size())
        return path;
    QDir().mkpath(dir);
    // QFile::copy does not overwrite an existing file, so the old one is removed first.
    QFile::remove(path);
    if (!QFile::copy(kResource, path)) {
        qCWarning(lcApp) << "notification icon could not be written";
        return {};
    }
    // A copied resource is read-only; a later update must be able to replace it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
    return path;
}
