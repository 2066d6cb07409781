#pragma once
#include <QtGlobal>

class QNetworkReply;

// Aborts `reply` once its declared length, or what has arrived without one, passes `maxBytes`,
// and sets `*tooLarge`: a broken or hostile server cannot make the app hold or write without end.
// `*tooLarge` must outlive the reply's signals.
void limitReplySize(QNetworkReply *reply, qint64 maxBytes, bool *tooLarge);
