// velmar-folder: a program folder with the programs and fresh databases; a laboratory's
// existing database file is never replaced.
#include "Schema.h"
#include "TestSupport.h"
#include "VelmarFolder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestVelmarFolder : public QObject
{
    Q_OBJECT
private slots:
    void laysOutProgramsAndDatabases()
    {
        TestFolder folder;
        QDir(folder.path()).mkpath(QStringLiteral("build"));
        const QString build = folder.file(QStringLiteral("build"));
        writeFile(build + QStringLiteral("/Zelvan"), "receiver program");
        QFile::setPermissions(build + QStringLiteral("/Zelvan"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QString target = folder.file(QStringLiteral("run/lab"));
        const VelmarFolder::Result r = VelmarFolder::layOut(target, build);
        QVERIFY2(r.ok, qPrintable(r.lines.join('\n')));

        QCOMPARE(readFile(target + QStringLiteral("/Zelvan")), QByteArray("receiver program"));
        QVERIFY(QFile::permissions(target + QStringLiteral("/Zelvan")) & QFile::ExeOwner);
        QVERIFY(!QFile::exists(target + QStringLiteral("/Velmar"))); // not built: not invented
        for (const QString& db : {QStringLiteral("Buffer.mdb"), QStringLiteral("Prazne/Buffer.mdb")})
            QCOMPARE(queryValue(target + '/' + db, QStringLiteral("SELECT COUNT(*) FROM Buffer")).toInt(), 0);
        QCOMPARE(queryValue(target + QStringLiteral("/Zirevor902.mdb"), QStringLiteral("PRAGMA user_version")).toInt(),
                 Schema::version(Schema::File::Zirevor902));
        QCOMPARE(queryValue(target + QStringLiteral("/Arhiva.mdb"), QStringLiteral("PRAGMA user_version")).toInt(),
                 Schema::version(Schema::File::Arhiva));
    }

    void existingDatabasesAreKeptAndProgramsRenewed()
    {
        TestFolder folder;
        QDir(folder.path()).mkpath(QStringLiteral("build"));
        const QString build = folder.file(QStringLiteral("build"));
        const QString target = folder.file(QStringLiteral("run"));
        writeFile(build + QStringLiteral("/Zelvan"), "old");
        QVERIFY(VelmarFolder::layOut(target, build).ok);
        QVERIFY(queryValue(target + QStringLiteral("/Buffer.mdb"),
                       QStringLiteral("INSERT INTO Buffer (BUF_DssCode) VALUES ('waiting message') RETURNING 1"))
                    .isValid());

        QFile::remove(build + QStringLiteral("/Zelvan"));
        writeFile(build + QStringLiteral("/Zelvan"), "new");
        const VelmarFolder::Result again = VelmarFolder::layOut(target, build);
        QVERIFY(again.ok);
        QCOMPARE(readFile(target + QStringLiteral("/Zelvan")), QByteArray("new"));
        QCOMPARE(queryValue(target + QStringLiteral("/Buffer.mdb"), QStringLiteral("SELECT BUF_DssCode FROM Buffer")).toString(),
                 QStringLiteral("waiting message"));
        QCOMPARE(again.lines.filter(QStringLiteral("kept")).size(), 4);
    }
};

QTEST_MAIN(TestVelmarFolder)
#include "test_velmar_folder.moc"
