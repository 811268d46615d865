// The command line of the programs and where they find the laboratory's folder: --folder
// wins, a folder beside the executables comes next, the user's setting after that; the
// programs Velmar starts are found in the folder, beside it, or on PATH, and are told the
// folder only when they would not find it themselves.
#include "CommandLine.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
bool napraviProgram(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("#!/bin/sh\n");
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The user's settings of this test only.
        QVERIFY(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QFile::remove(config.filePath(QStringLiteral("velmar/velmar.ini")));
        ProgramFolder::setPathForTesting(QString());
    }
    void cleanup() { ProgramFolder::setPathForTesting(QString()); }

    void parse_data()
    {
        QTest::addColumn<QStringList>("argumenti");
        QTest::addColumn<int>("kod"); // -1: the program goes on
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("poruka");
        QTest::newRow("nothing") << QStringList{} << -1 << QString() << QString();
        QTest::newRow("--folder DIR") << QStringList{"--folder", "/srv/lab"} << -1 << "/srv/lab" << QString();
        QTest::newRow("--folder=DIR") << QStringList{"--folder=/srv/lab 2"} << -1 << "/srv/lab 2" << QString();
        QTest::newRow("--help") << QStringList{"--help"} << 0 << QString() << QString();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QString() << QString();
        QTest::newRow("unknown option") << QStringList{"--fodler", "x"} << 2 << QString() << "fodler";
        QTest::newRow("--folder without DIR") << QStringList{"--folder"} << 2 << QString() << "folder";
        QTest::newRow("stray argument") << QStringList{"lab"} << 2 << QString() << "Nepoznat argument: lab";
    }
    void parse()
    {
        QFETCH(QStringList, argumenti);
        QFETCH(int, kod);
        QFETCH(QString, folder);
        QFETCH(QString, poruka);
        const CommandLine::Outcome o =
            CommandLine::parse(QStringList{QStringLiteral("Velmar")} + argumenti, QStringLiteral("test"));
        QCOMPARE(o.exitCode.value_or(-1), kod);
        QCOMPARE(o.options.folder, folder);
        QVERIFY2(poruka.isEmpty() ? o.message.isEmpty() : o.message.contains(poruka), qPrintable(o.message));
    }

    // A build's executables are not installed: their folder is the program folder, as the
    // tests and a copied folder always had it, unless --folder names another.
    void folderOfABuild()
    {
        QVERIFY(!ProgramFolder::installed());
        QCOMPARE(ProgramFolder::find(QString()), QCoreApplication::applicationDirPath());
        QTemporaryDir elsewhere;
        QCOMPARE(ProgramFolder::find(elsewhere.path()), elsewhere.path());
        QCOMPARE(ProgramFolder::find(QStringLiteral("relative/lab")), QDir::current().absoluteFilePath("relative/lab"));
        // A recorded folder does not move a folder that has its executables.
        QVERIFY(ProgramFolder::remember(elsewhere.path(), nullptr));
        QCOMPARE(ProgramFolder::find(QString()), QCoreApplication::applicationDirPath());
    }

    void rememberedFolder()
    {
        QCOMPARE(ProgramFolder::setting(), QString());
        QTemporaryDir lab;
        QString greska;
        QVERIFY2(ProgramFolder::remember(lab.path(), &greska), qPrintable(greska));
        QCOMPARE(ProgramFolder::setting(), lab.path());
        QVERIFY(QFile::exists(config.filePath(QStringLiteral("velmar/velmar.ini"))));
    }

    void defaultFolderIsTheUsersDataFolder()
    {
        QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        QCOMPARE(ProgramFolder::defaultFolder(), data.filePath(QStringLiteral("velmar")));
        qunsetenv("XDG_DATA_HOME");
    }

    // Zelvan and Arhiva: from the program folder, else beside Velmar, else from PATH; told
    // the folder only when they lie elsewhere.
    void programsVelmarStarts()
    {
        QTemporaryDir lab;
        QTemporaryDir path;
        ProgramFolder::use(lab.path());
        const QString name = QStringLiteral("labhost-test-program");
        QVERIFY(napraviProgram(QDir(path.path()).filePath(name)));
        const QByteArray staraPutanja = qgetenv("PATH");
        qputenv("PATH", path.path().toLocal8Bit() + ':' + staraPutanja);
        const QString naPutanji = ProgramFolder::executable(name);
        QCOMPARE(naPutanji, QDir(path.path()).filePath(name));
        QCOMPARE(ProgramFolder::arguments(naPutanji), (QStringList{QStringLiteral("--folder"), lab.path()}));

        QVERIFY(napraviProgram(QDir(lab.path()).filePath(name)));
        const QString uFolderu = ProgramFolder::executable(name);
        QCOMPARE(uFolderu, QDir(lab.path()).filePath(name));
        QCOMPARE(ProgramFolder::arguments(uFolderu), QStringList());
        qputenv("PATH", staraPutanja);

        // Nowhere: the name in the folder, so the failure to start names it.
        QCOMPARE(ProgramFolder::executable(QStringLiteral("no-such-program")),
                 QDir(lab.path()).filePath(QStringLiteral("no-such-program")));
    }

private:
    QTemporaryDir config;
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
