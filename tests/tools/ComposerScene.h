#pragma once
#include <QSize>
#include <QString>

// The composer bar alone over an empty chat, against the seeded simulator:
//   composer          private-note strip and the "/sau" canned panel
//   composer-dark     chat-dark colours with a two-line text
//   composer-sending  an upload in flight
//   composer-writing  the writing dialog
//   composer-canned   the canned-responses dialog
//   composer-attach   the attach sheet
int renderComposerScene(const QString &scene, QSize size, const QString &out);
