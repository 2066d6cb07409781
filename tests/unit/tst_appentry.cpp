// The application's entry as the host calls it, in a process of its own: a root view that does
// not load ends the process with exit code 1 instead of leaving it running with no window, and a
// started window carries the product icon.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Generous for a loaded machine; a start that hangs never ends at all.
constexpr int kDeadlineMs = 30'000;

struct Run {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QString output;
};
} // namespace

class TestAppEntry : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString writeView(const QString &name, const QByteArray &qml) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(qml) != qml.size())
            return {};
        return path;
    }

    // The probe with its preferences in the test's own folder, never the user's.
    Run start(const QString &rootUrl) {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        probe.setProcessEnvironment(env);
        probe.setProcessChannelMode(QProcess::SeparateChannels);
        probe.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qav-start-probe")),
                    {rootUrl});
        Run run;
        if (!probe.waitForStarted(kDeadlineMs))
            return run;
        run.finished = probe.waitForFinished(kDeadlineMs);
        if (!run.finished) {
            probe.kill();
            probe.waitForFinished(5000);
            return run;
        }
        run.status = probe.exitStatus();
        run.code = probe.exitCode();
        run.output = QString::fromUtf8(probe.readAllStandardOutput());
        return run;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void failingRootEndsWithCodeOne_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("qml"); // empty: no file at all
        QTest::newRow("missing") << "missing.qml" << QByteArray();
        QTest::newRow("syntax error") << "broken.qml" << QByteArray("import QtQuick\nItem { width: }\n");
        QTest::newRow("not a visual item") << "object.qml" << QByteArray("import QtQml\nQtObject {}\n");
        QTest::newRow("required property unset")
            << "required.qml" << QByteArray("import QtQuick\nItem { required property int count }\n");
    }
    void failingRootEndsWithCodeOne() {
        QFETCH(QString, file);
        QFETCH(QByteArray, qml);
        const QString path = qml.isEmpty() ? m_dir.filePath(file) : writeView(file, qml);
        QVERIFY(!path.isEmpty());
        const Run run = start(QUrl::fromLocalFile(path).toString());
        QVERIFY2(run.finished, "the process did not end");
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, 1);
        QVERIFY(!run.output.contains(QLatin1String("ready")));
    }

    void startedWindowCarriesTheProductIcon() {
        const QString path = writeView(QStringLiteral("root.qml"), "import QtQuick\nItem {}\n");
        QVERIFY(!path.isEmpty());
        const Run run = start(QUrl::fromLocalFile(path).toString());
        QVERIFY2(run.finished, "the process did not end");
        QCOMPARE(run.code, 0);
        const QStringList lines = run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.contains(QLatin1String("ready")), qPrintable(run.output));
#ifndef Q_OS_WIN // Windows draws it from the program's icon resource
        QVERIFY2(lines.contains(QLatin1String("icon 32x32")), qPrintable(run.output));
#endif
        QVERIFY2(lines.contains(QLatin1String("desktop-file br.com.qav.vozu")), qPrintable(run.output));
    }
};

QTEST_GUILESS_MAIN(TestAppEntry)
#include "tst_appentry.moc"
