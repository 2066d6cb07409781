/*
 * Builds an icon's SVG resource address from its bare name.
 */
#include "Icons.h"

QUrl Icons::url(const QString &name) {
    if (name.isEmpty())
        return {};
    return QUrl(QLatin1String("qrc:/qt/qml/QavVozu/assets/icons/") + name + QLatin1String(".svg"));
}
