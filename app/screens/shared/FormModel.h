#pragma once
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

// What a form dialog edits: its fields as descriptions (type, label, hint, required, maximum
// length, the choices of a choice, an own check), the values typed so far, and the Portuguese sentence for
// each field that does not pass. The dialog draws the fields from the descriptions and writes back through
// setValue; the screen validates, marks the form busy while its save runs, and leaves a failed
// save's sentence in `failure` with the typed values untouched.
class FormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's own")
    Q_PROPERTY(QString title READ title NOTIFY openedChanged)
    Q_PROPERTY(QString saveText READ saveText NOTIFY openedChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY openedChanged)
    Q_PROPERTY(QVariantList fields READ fieldList CONSTANT)
    Q_PROPERTY(QVariantMap values READ values NOTIFY valuesChanged)
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
public:
    // Email: one line, typed as an address. Choice: one of `choices`, the first when the form
    // begins without a value for it.
    enum class Type { Text, MultiLine, Color, Email, Choice };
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
    QVariantMap values() const { return m_values; }
    QVariantMap errors() const { return m_errors; }
    bool busy() const { return m_busy; }
    QString failure() const { return m_failure; }

    // Starts a new round: these values (missing keys empty), no errors, no failure. `recordId`
    // is the record being edited, 0 for a new one.
    void begin(const QString &title, const QString &saveText, const QVariantMap &values, qint64 recordId = 0);
    Q_INVOKABLE void setValue(const QString &key, const QString &value);
    QString value(const QString &key) const { return m_values.value(key).toString(); }
    QString trimmed(const QString &key) const { return value(key).trimmed(); }

    // Checks every field; the sentences go to `errors`. Whether all passed.
    Q_INVOKABLE bool validate();
    // The sentence for `value` in `field`, empty when it passes.
    static QString problem(const Field &field, const QString &value);

    void setBusy(bool busy);
    void setFailure(const QString &failure);

Q_SIGNALS:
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
