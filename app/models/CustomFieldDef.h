#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

// One custom attribute definition of the account.
struct CustomFieldDef {
    QString key;
    QString displayName;
    QString model;
    QString displayType;
    QStringList values;

    // Defaults: key and model empty; display name falls back to the key; display type "text";
    // values absent or null give an empty list, each element taken in its text form.
    static CustomFieldDef fromJson(const QJsonObject &obj);

    // Plain substring tests: a model naming both counts for both.
    bool isContact() const { return model.contains(QLatin1String("contact")); }
    bool isConversation() const { return model.contains(QLatin1String("conversation")); }
};
