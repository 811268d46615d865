// velmar-folder: a program folder with the programs and fresh databases; a laboratory's
// existing database file is never replaced.
#include "Schema.h"
#include "TestSupport.h"
#include "PristupniKod.h"
#include "VelmarFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

namespace {
// A failed open is recorded by QVERIFY, which returns only from this helper, so the calling test
// goes on. The number of bytes written is not checked.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened reads as an empty array, so a missing file fails a later QCOMPARE
// against expected content instead of failing here.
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
    // The build folder holds only Zelvan. One lay-out must copy it, create the databases from the
    // schema, and produce no program that was not built.
    void laysOutProgramsAndDatabases()
    {
        TestFolder folder;
        QDir(folder.path()).mkpath(QStringLiteral("build"));
        const QString build = folder.file(QStringLiteral("build"));
        writeFile(build + QStringLiteral("/Zelvan"), "receiver program");
        // The build copy is owner-executable so that the check below can show the execute bit
        // reaches the copy in the target.
        QFile::setPermissions(build + QStringLiteral("/Zelvan"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // run/lab does not exist yet, so layOut has to create both levels of the folder.
        const QString target = folder.file(QStringLiteral("run/lab"));
        const VelmarFolder::Result r = VelmarFolder::layOut(target, build);
        // The result's own lines go into the failure message, so a failed lay-out explains itself.
        QVERIFY2(r.ok, qPrintable(r.lines.join('\n')));

        QCOMPARE(readFile(target + QStringLiteral("/Zelvan")), QByteArray("receiver program"));
        QVERIFY(QFile::permissions(target + QStringLiteral("/Zelvan")) & QFile::ExeOwner);
        QVERIFY(!QFile::exists(target + QStringLiteral("/Velmar"))); // not built: not invented
        // Two Buffer.mdb files are expected, one at the top and one under Prazne, and each must
        // have no rows in Buffer.
        for (const QString& db : {QStringLiteral("Buffer.mdb"), QStringLiteral("Prazne/Buffer.mdb")})
            QCOMPARE(queryValue(target + '/' + db, QStringLiteral("SELECT COUNT(*) FROM Buffer")).toInt(), 0);
        // The version is compared with Schema::latestVersion, so a later schema version needs no
        // edit here.
        QCOMPARE(queryValue(target + QStringLiteral("/Zirevor902.mdb"), QStringLiteral("PRAGMA user_version")).toInt(),
                 Schema::latestVersion(Schema::File::Zirevor902));
        QCOMPARE(queryValue(target + QStringLiteral("/Arhiva.mdb"), QStringLiteral("PRAGMA user_version")).toInt(),
                 Schema::latestVersion(Schema::File::Arhiva));
    }

    // Runs layOut twice on one target. Between the runs a row goes into Buffer.mdb and the build's
    // Zelvan changes, so the second run must copy the program again and leave the database as it
    // is.
    void existingDatabasesAreKeptAndProgramsRenewed()
    {
        TestFolder folder;
        QDir(folder.path()).mkpath(QStringLiteral("build"));
        const QString build = folder.file(QStringLiteral("build"));
        const QString target = folder.file(QStringLiteral("run"));
        writeFile(build + QStringLiteral("/Zelvan"), "old");
        QVERIFY(VelmarFolder::layOut(target, build).ok);
        // RETURNING 1 yields a value only when the insert ran, so a valid result shows the row
        // exists for the check after the second lay-out.
        QVERIFY(queryValue(target + QStringLiteral("/Buffer.mdb"),
                       QStringLiteral("INSERT INTO Buffer (BUF_DssCode) VALUES ('waiting message') RETURNING 1"))
                    .isValid());

        QFile::remove(build + QStringLiteral("/Zelvan"));
        writeFile(build + QStringLiteral("/Zelvan"), "new");
        // Same target and build folder as the first run; only the content of Zelvan in the build
        // differs.
        const VelmarFolder::Result again = VelmarFolder::layOut(target, build);
        QVERIFY(again.ok);
        QCOMPARE(readFile(target + QStringLiteral("/Zelvan")), QByteArray("new"));
        QCOMPARE(queryValue(target + QStringLiteral("/Buffer.mdb"), QStringLiteral("SELECT BUF_DssCode FROM Buffer")).toString(),
                 QStringLiteral("waiting message"));
        // Four databases, the units list, every report template and the access code.
        QCOMPARE(again.lines.filter(QStringLiteral("kept")).size(), 6 + int(VelmarFolder::templates().size()));
    }

    // The build folder named 'nothing' is never created. The lay-out must still succeed, with no
    // programs, and still write the templates and the access-code file.
    void templatesAndAccessCode()
    {
        TestFolder folder;
        const QString target = folder.file(QStringLiteral("run"));
        const VelmarFolder::Result fresh = VelmarFolder::layOut(target, folder.file(QStringLiteral("nothing")));
        QVERIFY(fresh.ok);
        // The person who lays out the folder is told the code once, and how to change it.
        const QStringList told = fresh.lines.filter(VelmarFolder::initialAccessCode());
        // Exactly one line may carry the initial code, so it is neither left out nor repeated.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(QStringLiteral("--access-code")), qPrintable(told[0]));
        for (const QString& name : VelmarFolder::templates())
            QVERIFY2(readFile(target + '/' + name).startsWith("<?xml"), qPrintable(name));
        // The code of a fresh folder opens the designer; only its hash is in the file.
        QVERIFY(PristupniKod::Proveri(target, VelmarFolder::initialAccessCode()));
        // The plain code must not appear as UTF-8 bytes anywhere in the file that Datoteka names.
        QVERIFY(!readFile(PristupniKod::Datoteka(target)).contains(VelmarFolder::initialAccessCode().toUtf8()));
        // The upper-cased code is refused, so matching is exact as to letter case.
        QVERIFY(!PristupniKod::Proveri(target, VelmarFolder::initialAccessCode().toUpper()));

        // A laboratory's own template and code survive a second lay-out.
        writeFile(target + QStringLiteral("/StampanjeRezultata.frf"), "own layout");
        // The new code has a non-ASCII letter, so setAccessCode and Proveri must agree on how it
        // is encoded.
        const VelmarFolder::Result code = VelmarFolder::setAccessCode(target, QStringLiteral("Šifra-2026"));
        QVERIFY2(code.ok, qPrintable(code.lines.join('\n')));
        const VelmarFolder::Result again = VelmarFolder::layOut(target, folder.file(QStringLiteral("nothing")));
        QVERIFY(again.ok);
        // A folder that has its code is not told the initial one.
        QVERIFY(again.lines.filter(VelmarFolder::initialAccessCode()).isEmpty());
        // The template overwritten before the second lay-out must come through byte for byte.
        QCOMPARE(readFile(target + QStringLiteral("/StampanjeRezultata.frf")), QByteArray("own layout"));
        QVERIFY(PristupniKod::Proveri(target, QStringLiteral("Šifra-2026")));
        QVERIFY(!PristupniKod::Proveri(target, VelmarFolder::initialAccessCode()));

        // An empty code, or a folder that is not there, changes nothing.
        QVERIFY(!VelmarFolder::setAccessCode(target, QString()).ok);
        // 'nema' is never created under the test folder, so this target does not exist.
        QVERIFY(!VelmarFolder::setAccessCode(folder.file(QStringLiteral("nema")), QStringLiteral("x")).ok);
        // Neither refused call may have touched the code set earlier.
        QVERIFY(PristupniKod::Proveri(target, QStringLiteral("Šifra-2026")));
    }

    // Each row is a stored record given straight to ProveriZapis. Only 'good' is left whole; every
    // other row edits a copy of that record so that one part of it is broken.
    void accessCodeRecords_data()
    {
        QTest::addColumn<QByteArray>("zapis");
        // 1000 rounds keep the check fast. The edits below rely on the record containing the text
        // pbkdf2-sha256 and $1000$.
        const QByteArray dobar = PristupniKod::Zapis(QStringLiteral("abc"), 1000);
        QTest::newRow("good") << dobar;
        QTest::newRow("empty") << QByteArray();
        // QByteArray::replace edits in place, so each row copies dobar first and leaves it
        // unchanged for the next row.
        QTest::newRow("other scheme") << QByteArray(dobar).replace("pbkdf2-sha256", "md5");
        QTest::newRow("no rounds") << QByteArray(dobar).replace("$1000$", "$0$");
        QTest::newRow("absurd rounds") << QByteArray(dobar).replace("$1000$", "$999999999$");
        // A genuine record, but one check would hold the window for seconds.
        QTest::newRow("rounds above the bound") << PristupniKod::Zapis(QStringLiteral("abc"), PristupniKod::kNajviseIteracija + 1);
        // Dropping the last eight characters shortens the encoded hash at the end of the record.
        QTest::newRow("short hash") << dobar.left(dobar.size() - 8);
        // A '*' after every '$' puts a character that is not base64 at the start of each field
        // that follows.
        QTest::newRow("bad base64") << QByteArray(dobar).replace('$', "$*");
    }

    void accessCodeRecords()
    {
        QFETCH(QByteArray, zapis);
        // The data tag alone decides the expected result, so any new row is expected to fail
        // unless it is tagged 'good'.
        const bool good = QTest::currentDataTag() == QByteArray("good");
        QCOMPARE(PristupniKod::ProveriZapis(zapis, QStringLiteral("abc")), good);
        // A wrong code must fail on every row, the good one included.
        QVERIFY(!PristupniKod::ProveriZapis(zapis, QStringLiteral("abd")));
    }

    // Two rows are refused for their blank content and keep the code file as it is. Two rows
    // replace the code file with a symbolic link or a named pipe and are refused for the file's
    // type.
    void accessCodeIsRefusedNotWrittenThrough_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("place");
        QTest::newRow("blanks only") << QStringLiteral("   ") << QString();
        QTest::newRow("tab and blanks") << QStringLiteral(" \t ") << QString();
        QTest::newRow("link to a file outside") << QStringLiteral("Nova-2027") << QStringLiteral("link");
        QTest::newRow("named pipe") << QStringLiteral("Nova-2027") << QStringLiteral("pipe");
    }

    void accessCodeIsRefusedNotWrittenThrough()
    {
        QFETCH(QString, code);
        QFETCH(QString, place);
        TestFolder folder;
        const QString target = folder.file(QStringLiteral("run"));
        // A fresh lay-out first, so the file that Datoteka names exists and holds the initial
        // code.
        QVERIFY(VelmarFolder::layOut(target, folder.file(QStringLiteral("nothing"))).ok);
        const QString file = PristupniKod::Datoteka(target);
        const QString outside = folder.file(QStringLiteral("passwd"));
        // A file outside the folder. Its bytes are compared after the call, so any write through
        // the link would show.
        writeFile(outside, "root:x:0:0:root:/root:/bin/bash\n");
        // A blocking open of a FIFO for writing waits for a reader, so the pipe row would also
        // hang if setAccessCode opened the file that way.
        if (!place.isEmpty()) {
            // The record is removed so that the link or the pipe can take its name.
            QVERIFY(QFile::remove(file));
            if (place == QStringLiteral("link"))
                QVERIFY(QFile::link(outside, file));
            else
                QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        }
        const VelmarFolder::Result r = VelmarFolder::setAccessCode(target, code);
        QVERIFY(!r.ok);
        if (!place.isEmpty())
            QVERIFY2(r.lines.join(u' ').contains(QStringLiteral("PristupDizajnu.txt")), qPrintable(r.lines.join(u' ')));
        QCOMPARE(readFile(outside), QByteArray("root:x:0:0:root:/root:/bin/bash\n"));
        if (place == QStringLiteral("link"))
            QVERIFY(QFileInfo(file).isSymLink());
        if (place.isEmpty()) {
            // The code in force still opens the designer; the blank one does not.
            QVERIFY(PristupniKod::Proveri(target, VelmarFolder::initialAccessCode()));
            QVERIFY(!PristupniKod::Proveri(target, code));
        } else {
            QString odbijeno;
            // The third argument receives the reason for the refusal. With a link or pipe in place
            // even the code just asked for is refused, and the reason names the file.
            QVERIFY(!PristupniKod::Proveri(target, QStringLiteral("Nova-2027"), &odbijeno));
            QVERIFY2(odbijeno.contains(QStringLiteral("PristupDizajnu.txt")), qPrintable(odbijeno));
        }
    }

    // Compared as hex, so a mismatch prints readably. 64 output bytes take two 32-byte SHA-256
    // blocks, so the block counter past the first block is exercised too.
    void pbkdf2KnownAnswer()
    {
        // RFC 7914, section 11: PBKDF2-HMAC-SHA256, P="passwd", S="salt", c=1, dkLen=64.
        QCOMPARE(PristupniKod::Pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
                 QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
    }

    // The archive is made with Schema::create before any lay-out and holds one row. layOut must
    // report exactly one 'upgraded' line, reach the latest version, and keep the row findable
    // through full-text search.
    void keptArchiveOfAnEarlierReleaseIsUpgraded()
    {
        TestFolder folder;
        const QString target = folder.file(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(target));
        const QString arhiva = target + QStringLiteral("/Arhiva.mdb");
        {
            // A named connection of the test's own, closed before layOut runs, so the test holds
            // no open handle on the file.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stara"));
            db.setDatabaseName(arhiva);
            QVERIFY(db.open());
            QVERIFY(Schema::create(db, Schema::File::Arhiva));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO ArhivaZRT (ZRT_CosIdentNo, PAC_DssPrezime) VALUES ('1', 'Đorđević')")));
            db.close();
        }
        // removeDatabase runs after the block, once the QSqlDatabase copy inside it is destroyed;
        // Qt warns if a copy is still alive.
        QSqlDatabase::removeDatabase(QStringLiteral("stara"));
        const VelmarFolder::Result r = VelmarFolder::layOut(target, folder.file(QStringLiteral("nothing-built")));
        QVERIFY2(r.ok, qPrintable(r.lines.join('\n')));
        QCOMPARE(r.lines.filter(QStringLiteral("upgraded")).size(), 1);
        QCOMPARE(queryValue(arhiva, QStringLiteral("PRAGMA user_version")).toInt(), Schema::latestVersion(Schema::File::Arhiva));
        QCOMPARE(queryValue(arhiva, QStringLiteral("SELECT PAC_DssPrezime FROM ArhivaZRT")).toString(), QStringLiteral("Đorđević"));
        // The MATCH pattern differs from the stored surname in letter case, non-ASCII letters
        // included, so the search must fold case beyond ASCII.
        QCOMPARE(queryValue(arhiva, QStringLiteral("SELECT count(*) FROM ArhivaZRTTrazenje WHERE ArhivaZRTTrazenje MATCH 'đORĐ'")).toInt(), 1);
    }

    void freshFolderGetsTheUnitsList()
    {
        TestFolder folder;
        const QString target = folder.file(QStringLiteral("run"));
        QVERIFY(VelmarFolder::layOut(target, folder.file(QStringLiteral("none"))).ok);
        // The list is split on '\n' only, so a unit followed by '\r' would not match; each sample
        // unit must sit on its own bare line.
        const QStringList units = QString::fromUtf8(readFile(target + QStringLiteral("/Jedinice.txt"))).split('\n');
        for (const char* unit : {"mmol/L", "µmol/L", "g/L", "U/L"})
            QVERIFY2(units.contains(QString::fromUtf8(unit)), unit);
    }

    void freshFolderHasOneAdministratorToldOnce()
    {
        TestFolder folder;
        const QString target = folder.file(QStringLiteral("run"));
        const VelmarFolder::Result fresh = VelmarFolder::layOut(target, folder.file(QStringLiteral("none")));
        QVERIFY2(fresh.ok, qPrintable(fresh.lines.join('\n')));
        const QStringList told = fresh.lines.filter(QStringLiteral("initial password of the user admin"));
        QCOMPARE(told.size(), 1);
        // The password is the word right after the first ': ' in that line, up to the next blank.
        const QString password = told[0].section(QStringLiteral(": "), 1).section(QLatin1Char(' '), 0, 0);
        QCOMPARE(password.size(), 10);
        const QString db = target + QStringLiteral("/Zirevor902.mdb");
        QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM tblKorisnici WHERE KOR_DssSifra = 'admin'"
                                               " AND KOR_DssUloga = 'administrator'")).toInt(), 1);
        // The raw bytes of the database must not contain the password, so it is not stored as
        // plain text.
        QVERIFY(!readFile(db).contains(password.toUtf8()));
        // A second lay-out neither adds a user nor tells a password again.
        const VelmarFolder::Result again = VelmarFolder::layOut(target, folder.file(QStringLiteral("none")));
        QVERIFY(again.ok);
        QVERIFY(again.lines.filter(QStringLiteral("password")).isEmpty());
        QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM tblKorisnici")).toInt(), 1);
        // One 'korisnik' audit row, from the first lay-out; a second row would mean the user was
        // added again.
        QCOMPARE(queryValue(db, QStringLiteral("SELECT count(*) FROM tblRevizija WHERE REV_DssVrsta = 'korisnik'")).toInt(), 1);
    }

    void userAndAuditFromTheCommandLine()
    {
        // The tool as a person runs it: the password from the standard input.
        TestFolder folder;
        const QString target = folder.file(QStringLiteral("run"));
        // qEnvironmentVariable returns an empty string when LABHOST_BIN is unset, and the path
        // then becomes /velmar-folder.
        const QString tool = qEnvironmentVariable("LABHOST_BIN") + QStringLiteral("/velmar-folder");
        QVERIFY(VelmarFolder::layOut(target, folder.file(QStringLiteral("none"))).ok);
        // Writes the input, then closes standard input so the tool sees its end, and waits up to
        // 60 s. It returns the exit code and the standard output.
        const auto run = [&](const QStringList& args, const QByteArray& input = {}) {
            QProcess p;
            p.start(tool, args);
            p.write(input);
            p.closeWriteChannel();
            p.waitForFinished(60000);
            return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
        };
        auto [kod, izlaz] = run({QStringLiteral("--user"), target, QStringLiteral("MP"), QStringLiteral("Marija Petrović"),
                                 QStringLiteral("lekar")}, "tajna-4711\n");
        QVERIFY2(kod == 0, qPrintable(izlaz));
        // The password given on standard input must not be echoed on standard output.
        QVERIFY(!izlaz.contains(QStringLiteral("tajna")));
        std::tie(kod, izlaz) = run({QStringLiteral("--user"), target, QStringLiteral("MP"), QStringLiteral("M"),
                                    QStringLiteral("sef")}, "tajna-4711\n");
        // 'sef' is not a role the tool accepts, so it exits with code 1.
        QCOMPARE(kod, 1);
        QVERIFY2(izlaz.contains(QStringLiteral("unknown role")), qPrintable(izlaz));
        std::tie(kod, izlaz) = run({QStringLiteral("--verify-audit"), target});
        // Two audit rows: one from the lay-out and one for the added user. The refused call with
        // the unknown role must not have added a third.
        QVERIFY2(kod == 0 && izlaz.contains(QStringLiteral("2 rows")), qPrintable(izlaz));

        // A row edited with the shell, its trigger dropped first.
        const QString db = target + QStringLiteral("/Zirevor902.mdb");
        // The results of queryValue are ignored here; the next verification shows whether the edit
        // took effect.
        queryValue(db, QStringLiteral("DROP TRIGGER trRevizijaBezIzmene"));
        queryValue(db, QStringLiteral("UPDATE tblRevizija SET REV_DssKorisnik = 'neko' WHERE REV_CdiRevizija = 2"));
        std::tie(kod, izlaz) = run({QStringLiteral("--verify-audit"), target});
        QCOMPARE(kod, 1);
        // Row 2 is the one edited, so verification must report the break there and exit with 1.
        QVERIFY2(izlaz.contains(QStringLiteral("broken at row 2")), qPrintable(izlaz));
    }

    void existingUnitsListIsKept()
    {
        TestFolder folder;
        const QString target = folder.file(QStringLiteral("run"));
        QDir().mkpath(target);
        const QByteArray own("mg/dL\r\n\xB5mol/L\r\n"); // a laboratory's own list, code page 1250
        writeFile(target + QStringLiteral("/Jedinice.txt"), own);
        // The bytes include CRLF endings and a lone high byte, and must come back identical, so
        // layOut neither rewrites nor re-encodes an existing list.
        const VelmarFolder::Result r = VelmarFolder::layOut(target, folder.file(QStringLiteral("none")));
        QVERIFY(r.ok);
        QCOMPARE(readFile(target + QStringLiteral("/Jedinice.txt")), own);
        // Exactly one report line names Jedinice.txt together with 'kept'.
        QCOMPARE(r.lines.filter(QStringLiteral("Jedinice.txt")).filter(QStringLiteral("kept")).size(), 1);
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestVelmarFolder)
#include "test_velmar_folder.moc"
