/*
 * Turns a record's custom attribute definitions into a FormModel and back. setUp has to run first.
 * It stores the definitions and the loaded object, and it keeps in m_shown the text each field
 * starts with. isEdited compares the form's value against that text. The constructor's
 * valuesChanged handler uses this to keep `edited` current, and attributes() uses it to decide
 * which keys to overwrite.
 */
#include "CustomFields.h"

#include "models/JsonRead.h"

#include <QLocale>
#include <cmath>

namespace {
// A checkbox gets no icon (empty). Text, and any type without its own case, gets "label_outline".
QString iconOf(FormModel::Type type) {
    switch (type) {
    case FormModel::Type::Link:
        return QStringLiteral("link");
    case FormModel::Type::Date:
        return QStringLiteral("event");
    case FormModel::Type::List:
        return QStringLiteral("list");
    case FormModel::Type::Number:
        return QStringLiteral("tag");
    case FormModel::Type::Checkbox:
        return {};
    default:
        return QStringLiteral("label_outline");
    }
}
} // namespace

CustomFields::CustomFields(QObject *parent)
    : QObject(parent)
    , m_form(new FormModel({}, this)) {
    connect(m_form, &FormModel::valuesChanged, this, [this] {
        if (const bool now = edited(); now != m_edited) {
            m_edited = now;
            Q_EMIT editedChanged();
        }
    });
}

FormModel::Type CustomFields::typeOf(const QString &displayType) {
    using Type = FormModel::Type;
    static const QHash<QString, Type> types{{QStringLiteral("number"), Type::Number},
                                            {QStringLiteral("link"), Type::Link},
                                            {QStringLiteral("date"), Type::Date},
                                            {QStringLiteral("list"), Type::List},
                                            {QStringLiteral("checkbox"), Type::Checkbox}};
    // Any display type not in the table, an empty one included, falls back to Text.
    return types.value(displayType, Type::Text);
}

QString CustomFields::shownText(const CustomFieldDef &definition, const QJsonValue &value) {
    switch (typeOf(definition.displayType)) {
    case FormModel::Type::Checkbox:
        // Only the JSON value true turns the switch on. The string "true" or the number 1 show as
        // "false".
        return value == QJsonValue(true) ? QStringLiteral("true") : QStringLiteral("false");
    case FormModel::Type::List: {
        const QString text = json::text(value);
        // A value outside the options shows as "", which the drop-down draws as nothing chosen.
        return definition.values.contains(text) ? text : QString();
    }
    default:
        // The shortest text that reads back as the same number: 90.9, not 90.900000000000006.
        if (value.isDouble() && std::trunc(value.toDouble()) != value.toDouble())
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        return json::text(value);
    }
}

void CustomFields::setUp(const QList<CustomFieldDef> &definitions, const QJsonObject &values) {
    m_definitions = definitions;
    m_loaded = values;
    QList<FormModel::Field> fields;
    m_shown.clear();
    for (const CustomFieldDef &d : definitions) {
        FormModel::Field f;
        f.key = d.key;
        f.type = typeOf(d.displayType);
        f.label = d.displayName;
        f.icon = iconOf(f.type);
        if (f.type == FormModel::Type::List)
            for (const QString &v : d.values)
                f.choices.append({v, v});
        fields.append(f);
        // Because the comparison is against this starting text, a field typed back to it counts as
        // not edited.
        m_shown.insert(d.key, shownText(d, values.value(d.key)));
    }
    m_form->setFields(fields);
    // Empty title and save text, record id 0. begin also clears errors and failure, and its
    // valuesChanged already brings m_edited back to false.
    m_form->begin({}, {}, m_shown);
    m_edited = false;
    Q_EMIT changed();
    // editedChanged goes out even when `edited` was already false.
    Q_EMIT editedChanged();
}

bool CustomFields::isEdited(const QString &key) const {
    // An untouched field whose stored value could not be shown (a list value outside its options)
    // stays at "". It is therefore not edited, and attributes() returns its loaded value as it
    // was.
    return m_form->value(key) != m_shown.value(key).toString();
}

bool CustomFields::edited() const {
    return std::any_of(m_definitions.cbegin(), m_definitions.cend(),
                       [this](const CustomFieldDef &d) { return isEdited(d.key); });
}

QJsonObject CustomFields::attributes() const {
    // Starting from the loaded object keeps keys that have no definition.
    QJsonObject out = m_loaded;
    for (const CustomFieldDef &d : std::as_const(m_definitions)) {
        if (!isEdited(d.key))
            continue;
        const QString value = m_form->value(d.key);
        if (typeOf(d.displayType) == FormModel::Type::Checkbox)
            out.insert(d.key, value == QLatin1String("true"));
        else
            out.insert(d.key, value);
    }
    return out;
}
