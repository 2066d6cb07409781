#pragma once
#include <QString>
#include <chrono>

// Files the app writes for a moment on the agent's behalf (an attachment handed to the desktop's
// opener, a pasted image on its way to the server): in a folder of the app's that only the agent
// can enter, each in a fresh folder of its own, so no other user can read them or plant a link
// under the name they will get.
namespace PrivateFiles {
// The app's private folder (owner-only), made when missing; empty when it cannot be made safe.
QString root();

// A path for `name` inside a new owner-only folder under root(); nothing exists there yet.
// Throws std::runtime_error when no such folder can be made or `name` would leave it.
QString newPath(const QString &name);

// Whether `path` is a file newPath() gave.
bool owns(const QString &path);

// Removes `path` and its folder when owns(path); a path outside is left alone.
void remove(const QString &path);

// Removes what earlier runs left behind (an opened attachment cannot be removed while its viewer
// may still read it) once it is older than `age`.
void sweep(std::chrono::hours age);
} // namespace PrivateFiles
