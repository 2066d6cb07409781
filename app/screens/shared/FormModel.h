#pragma once
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

// What a form edits: its fields as descriptions (type, label, hint, icon, required, maximum
// length, the choices of a choice or a list, an own check), the values typed so far, and the Portuguese
// sentence for each field that does not pass. The view (FormFields.qml) draws the fields from the
// descriptions and writes back through setValue; the screen validates, marks the form busy while its
// save runs, and leaves a failed save's sentence in `failure` with the typed values untouched. Every
// value is text: a date "yyyy-MM-dd", a switch "true" or "false".
class FormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's own")
    Q_PROPERTY(QString title READ title NOTIFY openedChanged)
    Q_PROPERTY(QString saveText READ saveText NOTIFY openedChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY openedChanged)
    Q_PROPERTY(QVariantList fields READ fieldList NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantMap values READ values NOTIFY valuesChanged)
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
    // The days a date field's calendar offers, "yyyy-MM-dd".
    Q_PROPERTY(QString firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QString lastDate READ lastDate CONSTANT)
public:
    // Email: one line, typed as an address. Choice: one of `choices`, the first when the form
    // begins without a value for it. Number: one line of the characters numberText keeps. Link:
    // one line. Date: picked from a calendar. List: a drop-down of `choices`, nothing chosen while
    // the value is none of them. Checkbox: a switch.
    enum class Type { Text, MultiLine, Color, Email, Choice, Number, Link, Date, List, Checkbox };
    Q_ENUM(Type)

    struct Choice {
        QString text;  // what the agent sees
        QString value; // what the form holds and the screen sends
    };

    struct Field {
        QString key;
        Type type = Type::Text;
        QString label;
        QString hint;   // an example shown in the empty field
        QString prefix; // drawn before the text, not part of it (the "/" of a short code)
        QString icon;   // an icon name (Icons.url) drawn before the label; none when empty
        bool required = false;
        int maxLength = 0; // 0: no limit
        QList<Choice> choices;
        // The field's own rule on the trimmed text: the sentence when it fails, else empty.
        std::function<QString(const QString &)> check;
    };

    explicit FormModel(QList<Field> fields, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString saveText() const { return m_saveText; }
    bool editing() const { return m_recordId != 0; }
    qint64 recordId() const { return m_recordId; }
    QVariantList fieldList() const;
    // Other fields, for a form whose fields come from the server; begin() then gives their values.
    void setFields(QList<Field> fields);
    QVariantMap values() const { return m_values; }
    QVariantMap errors() const { return m_errors; }
    bool busy() const { return m_busy; }
    QString failure() const { return m_failure; }

    // Starts a new round: these values (missing keys empty), no errors, no failure. `recordId`
    // is the record being edited, 0 for a new one.
    void begin(const QString &title, const QString &saveText, const QVariantMap &values, qint64 recordId = 0);
    // A number field keeps what numberText keeps of `typed`.
    Q_INVOKABLE void setValue(const QString &key, const QString &typed);
    QString value(const QString &key) const { return m_values.value(key).toString(); }
    QString trimmed(const QString &key) const { return value(key).trimmed(); }

    // What a number field keeps of `typed`: digits, '.', ',' and '-', in their order.
    Q_INVOKABLE static QString numberText(const QString &typed);

    QString firstDate() const { return QStringLiteral("2000-01-01"); }
    QString lastDate() const { return QStringLiteral("2100-01-01"); }
    // The day a date field's calendar opens on: the stored one when it is a day within the
    // range, else today.
    Q_INVOKABLE QString calendarStart(const QString &stored) const;

    // Checks every field; the sentences go to `errors`. Whether all passed.
    Q_INVOKABLE bool validate();
    // The sentence for `value` in `field`, empty when it passes.
    static QString problem(const Field &field, const QString &value);

    void setBusy(bool busy);
    void setFailure(const QString &failure);

Q_SIGNALS:
    void fieldsChanged();
    void openedChanged();
    void valuesChanged();
    void errorsChanged();
    void busyChanged();
    void failureChanged();

private:
    QList<Field> m_fields;
    QString m_title;
    QString m_saveText;
    qint64 m_recordId = 0;
    QVariantMap m_values;
    QVariantMap m_errors;
    bool m_busy = false;
    QString m_failure;
};
