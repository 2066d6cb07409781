/*
 * Keeps the application's configuration and makes, on first request, the platform services it
 * leaves null. install stores this object on a QML engine as a dynamic property, of() finds it
 * from any object through its engine or its ancestors, and orDefault falls back to a private
 * instance. takeSuggestedServer moves the suggested server from the environment into a config.
 */
#include "AppServices.h"
#include "services/Notifications.h"
#include "services/platform/Biometric.h"

#include <QPointer>
#include <QQmlEngine>

// Declared here, defined once per OS.
std::unique_ptr<BiometricBackend> makePlatformBiometric(); // one definition per OS

namespace {
constexpr const char *kEngineProperty = "_qavServices";
}

AppServices::AppServices(QObject *parent)
    : AppServices(Config(), parent) {}

AppServices::AppServices(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config)) {}

AppServices::~AppServices() = default;

void AppServices::takeSuggestedServer(Config &config) {
    config.suggestedServerUrl = qEnvironmentVariable(kSuggestedUrlVariable).trimmed();
    config.suggestedServerToken = qEnvironmentVariable(kSuggestedTokenVariable).trimmed();
    // Both variables are removed before the check, so even half a suggestion, e.g. a URL without a
    // token, leaves the environment and is then cleared.
    qunsetenv(kSuggestedUrlVariable);
    qunsetenv(kSuggestedTokenVariable);
    // Half a suggestion would only prefill a form that cannot be validated.
    if (config.suggestedServerUrl.isEmpty() || config.suggestedServerToken.isEmpty()) {
        config.suggestedServerUrl.clear();
        config.suggestedServerToken.clear();
    }
}

Notifications *AppServices::notifications() {
    if (!m_notifications)
        m_notifications = new Notifications(m_config.notifier, this);
    return m_notifications;
}

std::shared_ptr<BiometricBackend> AppServices::biometric() {
    if (!m_config.biometric)
        m_config.biometric = makePlatformBiometric();
    return m_config.biometric;
}

void AppServices::install(QQmlEngine *engine) {
    engine->setProperty(kEngineProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

AppServices *AppServices::of(const QObject *object) {
    // At each object, its creating engine is tried first, then whether the object is itself an
    // engine; the nearest match wins.
    for (const QObject *o = object; o; o = o->parent()) {
        if (const QQmlEngine *engine = qmlEngine(o)) {
            if (auto *services =
                    qobject_cast<AppServices *>(engine->property(kEngineProperty).value<QObject *>()))
                return services;
        }
        if (auto *engine = qobject_cast<const QQmlEngine *>(o)) {
            if (auto *services =
                    qobject_cast<AppServices *>(engine->property(kEngineProperty).value<QObject *>()))
                return services;
        }
    }
    return nullptr;
}

AppServices *AppServices::orDefault(QObject *object) {
    if (AppServices *services = of(object))
        return services;
    // A default made by an earlier call is reused, so repeated calls on the same object make one
    // instance; `object` must not be null.
    if (auto *own = object->findChild<AppServices *>(QString(), Qt::FindDirectChildrenOnly))
        return own;
    return new AppServices(object);
}
