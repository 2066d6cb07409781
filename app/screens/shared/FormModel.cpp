/*
 * Holds a form's field descriptions, the values typed, an error sentence per failing field, and
 * the busy and failure states. begin opens a round and creates one value per field key. setValue
 * only changes keys that begin created: it filters number fields and clears that key's error.
 * validate runs problem over every field and replaces the error map. fieldList hands the
 * descriptions to QML as maps.
 */
#include "FormModel.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>

FormModel::FormModel(QList<Field> fields, QObject *parent)
    : QObject(parent)
    , m_fields(std::move(fields)) {}

// Each field becomes a map with its type as the enum's int. `check` is not carried over, so the
// view never sees the field's own rule.
QVariantList FormModel::fieldList() const {
    QVariantList out;
    for (const Field &f : m_fields) {
        QVariantList choices;
        for (const Choice &c : f.choices)
            choices.append(QVariantMap{{QStringLiteral("text"), c.text}, {QStringLiteral("value"), c.value}});
        out.append(QVariantMap{{QStringLiteral("key"), f.key},
                               {QStringLiteral("type"), int(f.type)},
                               {QStringLiteral("label"), f.label},
                               {QStringLiteral("hint"), f.hint},
                               {QStringLiteral("prefix"), f.prefix},
                               {QStringLiteral("icon"), f.icon},
                               {QStringLiteral("required"), f.required},
                               {QStringLiteral("maxLength"), f.maxLength},
                               {QStringLiteral("choices"), choices}});
    }
    return out;
}

void FormModel::setFields(QList<Field> fields) {
    m_fields = std::move(fields);
    Q_EMIT fieldsChanged();
}

QString FormModel::numberText(const QString &typed) {
    QString out;
    out.reserve(typed.size());
    // For example, "R$ 1.234,5" keeps "1.234,5". Nothing checks that the result reads as a number.
    for (const QChar c : typed)
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-')
            out.append(c);
    return out;
}

QString FormModel::calendarStart(const QString &stored) const {
    // Text that is not an ISO day, such as "" or "31/12/2020", gives an invalid date, and the
    // calendar opens on today.
    const QDate day = QDate::fromString(stored, Qt::ISODate);
    // Both bounds are inclusive, so "2100-01-01" itself opens on that day.
    const bool inRange = day.isValid() && day >= QDate::fromString(firstDate(), Qt::ISODate) &&
                         day <= QDate::fromString(lastDate(), Qt::ISODate);
    return (inRange ? day : QDate::currentDate()).toString(Qt::ISODate);
}

void FormModel::begin(const QString &title, const QString &saveText, const QVariantMap &values,
                      qint64 recordId) {
    m_title = title;
    m_saveText = saveText;
    m_recordId = recordId;
    m_values.clear();
    for (const Field &f : std::as_const(m_fields)) {
        // A key missing from `values` starts as "".
        QString v = values.value(f.key).toString();
        // Only a Choice falls back to its first option. A List keeps "" and shows nothing chosen.
        if (f.type == Type::Choice && v.isEmpty() && !f.choices.isEmpty())
            v = f.choices.first().value;
        m_values.insert(f.key, v);
    }
    m_errors.clear();
    m_failure.clear();
    m_busy = false;
    // All five signals fire even when nothing changed, so the view refreshes the whole form on
    // every round.
    Q_EMIT openedChanged();
    Q_EMIT valuesChanged();
    Q_EMIT errorsChanged();
    Q_EMIT failureChanged();
    Q_EMIT busyChanged();
}

void FormModel::setValue(const QString &key, const QString &typed) {
    const auto field =
        std::find_if(m_fields.cbegin(), m_fields.cend(), [&](const Field &f) { return f.key == key; });
    const QString value = field != m_fields.cend() && field->type == Type::Number ? numberText(typed) : typed;
    // Keys that begin did not create are ignored, and so is every key before the first begin. An
    // unchanged value returns early and keeps its error.
    if (!m_values.contains(key) || m_values.value(key).toString() == value)
        return;
    m_values.insert(key, value);
    Q_EMIT valuesChanged();
    // What the agent corrects stops being wrong until the next try.
    if (m_errors.remove(key) > 0)
        Q_EMIT errorsChanged();
}

QString FormModel::problem(const Field &field, const QString &value) {
    // Text of only spaces counts as empty.
    const QString text = value.trimmed();
    if (text.isEmpty())
        return field.required ? QCoreApplication::translate("FormModel", "Preencha este campo.") : QString();
    // Length is counted after trimming, in UTF-16 units. For example, maxLength 3 and " abcd "
    // gives 4 > 3.
    if (field.maxLength > 0 && text.size() > field.maxLength)
        return QCoreApplication::translate("FormModel", "Use no máximo %n caracteres.", nullptr,
                                           field.maxLength);
    // The trimmed text must equal a choice's value, not its shown text.
    if (field.type == Type::Choice && std::none_of(field.choices.begin(), field.choices.end(),
                                                   [&](const Choice &c) { return c.value == text; }))
        return QCoreApplication::translate("FormModel", "Escolha uma das opções.");
    // The field's own check runs last, and only on non-empty text within the length.
    return field.check ? field.check(text) : QString();
}

bool FormModel::validate() {
    QVariantMap errors;
    for (const Field &f : std::as_const(m_fields))
        if (const QString p = problem(f, value(f.key)); !p.isEmpty())
            errors.insert(f.key, p);
    // A second try with the same failures does not emit errorsChanged again.
    if (errors != m_errors) {
        m_errors = errors;
        Q_EMIT errorsChanged();
    }
    return errors.isEmpty();
}

void FormModel::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void FormModel::setFailure(const QString &failure) {
    if (m_failure == failure)
        return;
    m_failure = failure;
    Q_EMIT failureChanged();
}
