#pragma once
#include <QString>
#include <QUrl>

// The address of a picture, avatar or file named by a server record, when the app may fetch it:
// https with a host, or http with a host when the server itself is reached over http. Anything
// else, such as file:// (a network share on Windows, which sends the agent's credentials to its
// host), qrc:, data: or a relative path, gives an empty QUrl, so that nothing is loaded,
// downloaded or opened.
QUrl safeRemoteUrl(const QString &address, const QString &serverBaseUrl);
