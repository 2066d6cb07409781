#pragma once
#include "FormModel.h"
#include "models/CustomFieldDef.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

// The custom attributes of one record (a contact, a conversation) as a form: one field per
// definition, by its display type, and the object to send back. What goes back is the object as
// loaded with only the edited keys changed: the conversation's endpoint replaces the whole object,
// so keys the form does not show (a bot's) and values it could not show as they are (an unknown
// type's number, a list value outside its options) must return untouched.
class CustomFields : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's own")
    Q_PROPERTY(FormModel *form READ form CONSTANT)
    // The definitions shown.
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool edited READ edited NOTIFY editedChanged)
public:
    explicit CustomFields(QObject *parent = nullptr);

    FormModel *form() const { return m_form; }
    int count() const { return int(m_definitions.size()); }

    // The fields of these definitions, in order (the caller keeps those of its model), filled
    // from `values`: a switch on only for the JSON value true, a list's value only when it is one
    // of its options, anything else as its text.
    void setUp(const QList<CustomFieldDef> &definitions, const QJsonObject &values);
    // The loaded object with each edited key replaced: a switch as a JSON bool, anything else as
    // the text. A key never edited keeps its loaded value, or stays absent.
    QJsonObject attributes() const;
    bool edited() const;

    // The form's type for a definition's display type; Text for one it does not know.
    static FormModel::Type typeOf(const QString &displayType);
    // What a field shows of a stored value.
    static QString shownText(const CustomFieldDef &definition, const QJsonValue &value);

Q_SIGNALS:
    void changed();
    void editedChanged();

private:
    bool isEdited(const QString &key) const;

    FormModel *m_form;
    QList<CustomFieldDef> m_definitions;
    QJsonObject m_loaded;
    QVariantMap m_shown; // what each field showed when set up
    bool m_edited = false;
};
