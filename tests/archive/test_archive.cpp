// The transfer of the working day into the archive, on real database files: what is
// archived with which limits and in which order, what is only deleted, the question about
// headers without patient, and that a failure or an interruption never leaves the day
// half moved.
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "ProgramFolder.h"
#include "Schema.h"
#include "PrenosSaPitanjem.h"
#include "TestSupport.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"
#include "reference/UDMSifrarnik.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using Ishod = TDMPrebacivanjeUArhivu::Ishod;
using Tacka = TDMPrebacivanjeUArhivu::Tacka;
using namespace ArchiveFixture;

// Registers the transfer's stop points as a metatype, which the data table of
// interruptedTransferIsFinishedOrDropped needs for its Tacka column and QFETCH.
Q_DECLARE_METATYPE(TDMPrebacivanjeUArhivu::Tacka)

namespace {
// The one question the transfer asks when some headers have no patient. Dialog texts are compared
// character for character, including the \r line break, so any change of wording has to match this
// text exactly.
const QString kPitanje = QStringLiteral(
    "Postoje rezultati uzoraka za čiji broj nije unet pacijent. Ti rezultati biće arhivirani pod "
    "brojem uzorka, kao \"bez pacijenta\".\r"
    "Da li želite da nastavite arhiviranje?");
// The three tables that make up the working day. brojDana indexes them as kDan[0..2], dump(...,
// kDan) compares only them, and dayAndArchiveAfterTheTransfer adds the transfer record to this
// list.
const QStringList kDan = {QStringLiteral("tblPacijenti"), QStringLiteral("tblZaglavljeRezultataTestova"),
                          QStringLiteral("tblStavkeRezultataTestova")};

// A trigger that makes every `dogadjaj` (INSERT, UPDATE or DELETE) on `tabela` fail, in the
// words of the engine the test runs on.
QStringList kvar(const QString& dogadjaj, const QString& tabela)
{
    // On SQLite one statement is enough, because RAISE(ABORT) inside the trigger body aborts the
    // whole statement. Triggers fire per row on both engines, so a statement that touches no row
    // of `tabela` still succeeds.
    if (!TestFolder::onServer())
        return {QStringLiteral("CREATE TRIGGER kvar BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'kvar'); END")
                    .arg(dogadjaj, tabela)};
    // PostgreSQL needs the function before the trigger. CREATE OR REPLACE lets several tests, or
    // several calls in one test, create it again without failing.
    return {QStringLiteral("CREATE OR REPLACE FUNCTION public.kvar() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN RAISE EXCEPTION 'kvar'; END $$"),
            QStringLiteral("CREATE TRIGGER kvar BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION public.kvar()")
                .arg(dogadjaj, tabela)};
}

// SQLite names triggers across the whole database, so the name alone drops it. PostgreSQL names
// them per table and needs ON. The server's function stays behind and is replaced on the next kvar
// call.
QString bezKvara(const QString& tabela)
{
    return TestFolder::onServer() ? QStringLiteral("DROP TRIGGER kvar ON %1").arg(tabela)
                                  : QStringLiteral("DROP TRIGGER kvar");
}

// A birth date `godina` years back and 40 more days. The birthday is then never today or tomorrow,
// so the age in whole years is `godina` on any day the test runs, and the age bands in the code
// list above get a clear side.
QDate starost(int godina)
{
    return QDate::currentDate().addYears(-godina).addDays(-40);
}

// A program folder with both databases and the channels of the tests:
//   GLU (disk 1, channel 10, print order 3): 0-18 years W 3.0-5.0 M 3.1-5.1, 18-120 years W 3.9-6.1 M 4.0-6.2
//   UREA (disk 1, channel 11, print order 1): 0-120 years W 2.5-7.5 M 2.8-8.0
//   CREA (disk 1, channel 12, print order 2): no range
struct Folder {
    // The temporary program folder. It holds both database files and the Backup folder that the
    // transfer writes.
    TestFolder folder;
    // Answers the transfer's dialogs from a queue filled by answer() and records each request in
    // `shown`, so tests can check text, kind and buttons.
    ScriptedDialogs dialogs;
    // Declared after folder and dialogs, so it is built after them and destroyed before them.
    TDMPrebacivanjeUArhivu dm;

    Folder()
    {
        // Both files are created from the current schema. Tests that need other archive contents
        // replace or fill the archive file afterwards.
        folder.createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
        folder.createDatabase(QStringLiteral("Arhiva.mdb"), int(Schema::File::Arhiva));
        // Arguments are disk, channel, abbreviation, print order and age bands. Each band gives
        // age from and to, then the women's low and high limits, then the men's.
        kanal(db(), 1, QStringLiteral("10"), QStringLiteral("GLU"), 3,
              {{0, 18, 3.0, 5.0, 3.1, 5.1}, {18, 120, 3.9, 6.1, 4.0, 6.2}});
        kanal(db(), 1, QStringLiteral("11"), QStringLiteral("UREA"), 1, {{0, 120, 2.5, 7.5, 2.8, 8.0}});
        // A channel with no reference range at all. Its results reach the archive without limits.
        kanal(db(), 1, QStringLiteral("12"), QStringLiteral("CREA"), 2, {});
        // The alarm code '#' used by the first item of triZaglavljaDvaPacijenta, so that item's
        // alarm has a name in the code list.
        Db::exec(db(), QStringLiteral("INSERT INTO tblAlarmi (ARI_CdsAlarm, ARI_DssIme) VALUES ('#', 'Hemoliza')"));
    }
    // The body runs before the members are destroyed, so the working database's connection is
    // closed while the folder still exists.
    ~Folder()
    {
        Db::close(QStringLiteral("Zirevor902.mdb"));
    }
    QSqlDatabase db() const { return Db::connection(QStringLiteral("Zirevor902.mdb")); }
    QString radna() const { return folder.file(QStringLiteral("Zirevor902.mdb")); }
    QString arhiva() const { return folder.file(QStringLiteral("Arhiva.mdb")); }
    // The test rows of two patients with results and one header without patient: seven
    // items, each of them archived.
    void triZaglavljaDvaPacijenta()
    {
        // One adult man and one ten-year-old girl. With two ages, GLU's two bands are both reached
        // during the transfer.
        pacijent(db(), QStringLiteral("P1"), QStringLiteral("Petrović"), QStringLiteral("muški"), starost(40), true);
        pacijent(db(), QStringLiteral("P2"), QStringLiteral("Jovanović"), QStringLiteral("ženski"), starost(10), false);
        const qint64 h1 = zaglavlje(db(), QStringLiteral("P1"));
        const qint64 h2 = zaglavlje(db(), QStringLiteral("P2"));
        // No patient row carries X9, so this is the header without patient. Its presence makes the
        // transfer ask kPitanje.
        const qint64 h3 = zaglavlje(db(), QStringLiteral("X9"));
        // The only item with an alarm. Counting down: three items for P1, two for P2 and two for
        // X9 give the seven items and three headers that later tests count in the archive.
        stavka(db(), h1, QStringLiteral("10"), QStringLiteral("5.5"), 1, QStringLiteral("#"));
        stavka(db(), h1, QStringLiteral("11"), QStringLiteral("4.0"));
        stavka(db(), h1, QStringLiteral("12"), QStringLiteral("90"));
        stavka(db(), h2, QStringLiteral("10"), QStringLiteral("4.2"));
        stavka(db(), h2, QStringLiteral("11"), QStringLiteral("6.1"));
        stavka(db(), h3, QStringLiteral("10"), QStringLiteral("7.0"));
        stavka(db(), h3, QStringLiteral("11"), QStringLiteral("3.3"));
    }
    // Selected rows of the working day, and of the archive as "pregled", one text line each.
    QStringList redovi(const QString& sql) const
    {
        QStringList out;
        // The archive is attached as "pregled" only while this call runs. This lets the queries
        // join the working day with pregled.Arhiva* tables through one connection.
        const Db::Attachment pregled(db(), QStringLiteral("pregled"), arhiva(), QStringLiteral("pregled"));
        QSqlQuery q(db());
        // A failing query only warns. The caller then gets an empty list, and the failure shows up
        // in its QCOMPARE.
        if (!q.exec(Db::sqlFor(db(), sql)))
            qWarning() << Db::describeFailure(q);
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        q.finish();
        return out;
    }
    bool arhivaPrikacena() const
    {
        if (TestFolder::onServer())
            return Db::detail::schemaAliases(db()).contains(QStringLiteral("arh"));
        QSqlQuery q(db());
        q.exec(QStringLiteral("PRAGMA database_list"));
        while (q.next())
            if (q.value(1).toString() == QLatin1String("arh"))
                return true;
        return false;
    }
    // Zero means all three day tables are empty, which means the whole day left the working
    // database.
    qint64 brojDana() const
    {
        return count(radna(), kDan[0]) + count(radna(), kDan[1]) + count(radna(), kDan[2]);
    }
};

// A case folder under tests/fixtures/archive: day.sql, the working day on top of Folder's
// code list; archive-before.sql (optional), what the archive holds already; dialogs.txt
// (optional), the texts of the dialogs shown, one a line, CR as \r; working-after.txt and
// archive-after.txt, the dumps of the transfer's tables afterwards. {today} stands for
// today's date and {today-Ny} for the date N years earlier.
QString caseFile(const QString& folder, const QString& name)
{
    // A missing file gives an empty string, which is how the optional case files are told apart.
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    const QDate today = QDate::currentDate();
    text.replace(QStringLiteral("{today}"), today.toString(Qt::ISODate));
    static const QRegularExpression yearsEarlier(QStringLiteral("\\{today-(\\d+)y\\}"));
    // After each replacement the match starts again from the beginning, because the text and its
    // offsets have changed. The loop ends because an ISO date contains no braces. For example
    // {today-18y} becomes today's date less 18 years, in ISO form.
    for (QRegularExpressionMatch m = yearsEarlier.match(text); m.hasMatch(); m = yearsEarlier.match(text))
        text.replace(m.capturedStart(), m.capturedLength(),
                     today.addYears(-m.captured(1).toInt()).toString(Qt::ISODate));
    return text;
}

QStringList caseLines(const QString& folder, const QString& name)
{
    // Splitting an empty text gives one empty line, and the loop below removes it. A missing
    // dialogs.txt therefore expects no dialogs, and a final newline in any file adds no expected
    // line.
    QStringList lines = caseFile(folder, name).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A dump with what differs from run to run replaced: each transfer id by {idN}, numbered in
// the order met over all dumps given the same `ids` (so that both files must name the same
// transfer), and each moment by {time}.
QStringList withoutRunValues(QStringList dump, QHash<QString, QString>& ids)
{
    // A transfer id in its lowercase, hyphenated 8-4-4-4-12 hex form.
    static const QRegularExpression id(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    static const QRegularExpression moment(QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}"));
    for (QString& line : dump) {
        for (QRegularExpressionMatch m = id.match(line); m.hasMatch(); m = id.match(line)) {
            // Numbers come from the size of the shared hash. The first id met anywhere becomes
            // {id1}, the next new one {id2}. The same id in the working dump and the archive dump
            // gets the same number, so both files must agree on which transfer they record.
            if (!ids.contains(m.captured()))
                ids.insert(m.captured(), QStringLiteral("{id%1}").arg(ids.size() + 1));
            // The replacement text cannot match the hex pattern, so the re-match ends once every
            // id on the line is replaced.
            line.replace(m.capturedStart(), m.capturedLength(), ids.value(m.captured()));
        }
        // Only timestamps with milliseconds are replaced. Plain dates, such as the archived day,
        // stay visible in the dumps.
        line.replace(moment, QStringLiteral("{time}"));
    }
    return dump;
}

// The hooks of a test: records each call and whether a transaction was open at that moment.
struct Zapis {
    QStringList pozivi;
    bool uTransakciji = false;
    QSqlDatabase db;
    void zabelezi(const QString& poziv)
    {
        // A probe for an open transaction. BEGIN fails while one is already open on this
        // connection, and if it succeeds it is rolled back at once, leaving nothing open. Once
        // set, uTransakciji stays true for the rest of the run.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN")))
            uTransakciji = true;
        else
            q.exec(QStringLiteral("ROLLBACK"));
        pozivi << poziv;
    }
    // The hooks capture `this`, so the Zapis must outlive the transfer it is passed to. The
    // connection is kept for the probe.
    PrenosHooks hooks(QSqlDatabase connection)
    {
        db = connection;
        PrenosHooks h;
        h.pocetakKopiranja = [this] { zabelezi(QStringLiteral("pocetak")); };
        // Progress is recorded as its number, which gives lists such as "pocetak", "10", "50",
        // ..., "kraj".
        h.napredak = [this](int p) { zabelezi(QString::number(p)); };
        h.kraj = [this] { zabelezi(QStringLiteral("kraj")); };
        return h;
    }
};
} // namespace

class TestArchive : public QObject
{
    Q_OBJECT
private slots:
    void questionWhenHeadersOutnumberPatients_data();
    void questionWhenHeadersOutnumberPatients();
    void dayAndArchiveAfterTheTransfer_data();
    void dayAndArchiveAfterTheTransfer();
    void failedCopyLeavesBothFilesAsTheyWere_data();
    void failedCopyLeavesBothFilesAsTheyWere();
    void failedDeletionIsFinishedLaterWithoutDuplicates_data();
    void failedDeletionIsFinishedLaterWithoutDuplicates();
    void interruptedTransferIsFinishedOrDropped_data();
    void interruptedTransferIsFinishedOrDropped();
    void nothingPendingTouchesNothing();
    void pendingTransferWithoutArchiveIsNotDecided();
    void rowsArrivingDuringTheTransferStayForTheNextDay();
    void headersAndItemsGetOneDate();
    void eachHeaderKeepsItsAnalyserInTheArchive();
    void secondTransferDuringTheFirstIsRefused();
    void transferUsesTheIndexesAndNeverScansTheArchive();
    void archiveOfAnEarlierReleaseIsUpgradedFirst_data();
    void archiveOfAnEarlierReleaseIsUpgradedFirst();
    void channelDeletedDuringTheDayKeepsItsResults();
    void acknowledgementAndPersonalNumberTravelIntoTheArchive();
    void deltaMarkTravelsIntoTheArchive();
};

void TestArchive::questionWhenHeadersOutnumberPatients_data()
{
    QTest::addColumn<int>("odgovor");
    QTest::newRow("Yes") << int(mrYes);
    QTest::newRow("No") << int(mrNo);
}

// One fresh folder per answer. With Yes, the run checks the question, the backup, the order of the
// hooks and that the day is empty. With No, it checks that nothing at all changed.
void TestArchive::questionWhenHeadersOutnumberPatients()
{
    QFETCH(int, odgovor);
    Folder f;
    f.triZaglavljaDvaPacijenta();
    const QStringList radnaPre = dump(f.radna());
    const QStringList arhivaPre = dump(f.arhiva());
    f.dialogs.answer(odgovor);
    Zapis zapis;
    QString greska;

    // The hooks record each call, and the probe runs against the working connection.
    const Ishod ishod = prebaciSaPitanjem(f.dm, zapis.hooks(f.db()), &greska).ishod;

    // Exactly one dialog, whatever the answer: an information box with Yes and No buttons.
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown[0].text, kPitanje);
    QCOMPARE(f.dialogs.shown[0].kind, mtInformation);
    QCOMPARE(int(f.dialogs.shown[0].buttons), int(mbYes | mbNo));
    QVERIFY(!f.arhivaPrikacena());
    const QString backup = f.folder.file(QStringLiteral("Backup/Zirevor9021.mdb"));
    // The server's backups are its own (pg_dump), not a copy of a file.
    const bool fajlovi = !TestFolder::onServer();
    // A No stops the transfer before any work begins. There is no backup, no BrBekapa.txt and no
    // hook call.
    if (odgovor == mrNo) {
        QCOMPARE(ishod, Ishod::Odbijeno);
        QCOMPARE(dump(f.radna()), radnaPre);
        QCOMPARE(dump(f.arhiva()), arhivaPre);
        QVERIFY(!QFile::exists(backup));
        QVERIFY(!QFile::exists(f.folder.file(QStringLiteral("BrBekapa.txt"))));
        QVERIFY(zapis.pozivi.isEmpty());
        return;
    }
    QCOMPARE(ishod, Ishod::Prebaceno);
    QVERIFY2(greska.isEmpty(), qPrintable(greska));
    if (fajlovi) {
        QVERIFY(QFile::exists(backup));
        // The backup is taken before the deletion, so it still holds all three headers of the day.
        QCOMPARE(count(backup, QStringLiteral("tblZaglavljeRezultataTestova")), 3);
    }
    // The progress steps come in a fixed order, between exactly one start and one end.
    QCOMPARE(zapis.pozivi, QStringList({"pocetak", "10", "50", "60", "70", "80", "kraj"}));
    // No hook was called while a transaction stood open on the working connection.
    QVERIFY(!zapis.uTransakciji);
    QCOMPARE(f.brojDana(), 0);
    // What the archive then holds is the case three-headers-two-patients of
    // dayAndArchiveAfterTheTransfer.
}

void TestArchive::dayAndArchiveAfterTheTransfer_data()
{
    QTest::addColumn<QString>("folder");
    // Every folder is a case: adding one adds a case.
    const QDir cases(fixturesDir() + QStringLiteral("/archive"));
    // Case folders are sorted by name, so the order of the rows stays the same from run to run.
    const QStringList names = cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // An empty list means the fixtures directory was not found. The failure message prints the
    // path that was searched.
    QVERIFY2(!names.isEmpty(), qPrintable(cases.path()));
    for (const QString& name : names) {
        // What an archive of earlier releases holds (text in its number column) is SQLite's.
        if (TestFolder::onServer() && QFile::exists(cases.filePath(name + QStringLiteral("/archive-before.sql"))))
            continue;
        QTest::newRow(qPrintable(name)) << cases.filePath(name);
    }
}

// Each case prepares a day and, if it has one, an archive state. It runs one transfer answered Yes
// and compares the dialogs and both dumps with the case's files after the run values are taken
// out.
void TestArchive::dayAndArchiveAfterTheTransfer()
{
    QFETCH(QString, folder);
    const QString day = caseFile(folder, QStringLiteral("day.sql"));
    QVERIFY2(!day.isEmpty(), qPrintable(folder));
    Folder f;
    script(f.radna(), day);
    if (QFile::exists(QDir(folder).filePath(QStringLiteral("archive-before.sql"))))
        script(f.arhiva(), caseFile(folder, QStringLiteral("archive-before.sql")));
    // Headers without patient are archived without him.
    f.dialogs.answer(mrYes);
    QString greska;

    QCOMPARE(prebaciSaPitanjem(f.dm, {}, &greska), Ishod::Prebaceno);

    QVERIFY2(greska.isEmpty(), qPrintable(greska));
    QStringList asked;
    // A \r inside a dialog text is written as the two characters \r, so a multi-line text stays
    // one line of dialogs.txt.
    for (const YUDlg::Request& r : f.dialogs.shown)
        asked << QString(r.text).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    QCOMPARE(asked, caseLines(folder, QStringLiteral("dialogs.txt")));
    QHash<QString, QString> ids;
    // The working side also dumps tblPrenosUArhivu, so the record of the transfer is compared
    // together with the emptied day.
    const QStringList radna = withoutRunValues(dump(f.radna(), kDan + QStringList{"tblPrenosUArhivu"}), ids);
    const QStringList arhiva =
        withoutRunValues(dump(f.arhiva(), {QStringLiteral("ArhivaZRT"), QStringLiteral("ArhivaSRT"),
                                           QStringLiteral("ArhivaPrenos")}),
                         ids);
    for (const auto& [name, actual] : {std::pair{QStringLiteral("working-after.txt"), radna},
                                       std::pair{QStringLiteral("archive-after.txt"), arhiva}}) {
        const QStringList expected = caseLines(folder, name);
        // On a mismatch the whole actual dump is printed before QCOMPARE fails, so the log shows
        // what the transfer left.
        if (actual != expected)
            qInfo().noquote() << name << "differs; the transfer left:\n" + actual.join(QLatin1Char('\n'));
        QCOMPARE(actual, expected);
    }
}

void TestArchive::archiveOfAnEarlierReleaseIsUpgradedFirst_data()
{
    QTest::addColumn<int>("verzija");
    QTest::addColumn<bool>("prebaceno");
    QTest::newRow("version 1: upgraded, then the day is copied") << 1 << true;
    QTest::newRow("a newer version: refused, the day stays") << 99 << false;
}

// The archive file is replaced by one marked with an older or a newer user_version. Version 1 must
// be upgraded to the latest version before the day is copied. Version 99 must refuse the transfer
// and leave the day in the working database.
void TestArchive::archiveOfAnEarlierReleaseIsUpgradedFirst()
{
    QFETCH(int, verzija);
    QFETCH(bool, prebaceno);
    if (TestFolder::onServer())
        QSKIP("a file of an earlier release: the server's schema is upgraded by Schema::preparePostgres (test_postgres)");
    Folder f;
    // The archive created by Folder is removed. The inner block rebuilds it through a separate
    // connection named "stara".
    QVERIFY(QFile::remove(f.arhiva()));
    {
        QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stara"));
        a.setDatabaseName(f.arhiva());
        QVERIFY(a.open());
        QVERIFY(Schema::create(a, Schema::File::Arhiva));
        QSqlQuery(a).exec(QStringLiteral("PRAGMA user_version = %1").arg(verzija));
        a.close();
    }
    // removeDatabase comes after the block so that no QSqlDatabase object still refers to the
    // connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("stara"));
    pacijent(f.db(), QStringLiteral("P1"), QStringLiteral("Čedić"), QStringLiteral("muški"), starost(40), false);
    // One header with one item for patient P1, on channel 11.
    stavka(f.db(), zaglavlje(f.db(), QStringLiteral("P1")), QStringLiteral("11"), QStringLiteral("5"));

    QString greska;
    QCOMPARE(prebaciSaPitanjem(f.dm, {}, &greska) == Ishod::Prebaceno, prebaceno);
    if (prebaceno) {
        QCOMPARE(scalar(f.arhiva(), QStringLiteral("PRAGMA user_version")).toInt(),
                 Schema::latestVersion(Schema::File::Arhiva));
        // The one copied header is found by its surname through ArhivaZRTTrazenje. This shows the
        // upgraded archive has that table and that the transfer fills it.
        QCOMPARE(scalar(f.arhiva(), QStringLiteral("SELECT count(*) FROM ArhivaZRTTrazenje "
                                                   "WHERE ArhivaZRTTrazenje MATCH 'PAC_DssPrezime : \"ČED\"'"))
                     .toInt(),
                 1);
    } else {
        // The error text names the newer program, and both files keep the states they had before
        // the call.
        QVERIFY2(greska.contains(QLatin1String("noviji program")), qPrintable(greska));
        QCOMPARE(count(f.radna(), QStringLiteral("tblZaglavljeRezultataTestova")), 1);
        QCOMPARE(count(f.arhiva(), QStringLiteral("ArhivaZRT")), 0);
    }
}

void TestArchive::failedCopyLeavesBothFilesAsTheyWere_data()
{
    QTest::addColumn<QString>("kvar");
    // The statement that fails, or what is wrong with the archive's file.
    QTest::newRow("header insert fails") << "INSERT ArhivaZRT";
    QTest::newRow("item insert fails") << "INSERT ArhivaSRT";
    // On PostgreSQL the items are numbers as they are copied: nothing is converted after.
    if (!TestFolder::onServer())
        QTest::newRow("conversion fails") << "UPDATE ArhivaSRT";
    QTest::newRow("record of the transfer fails") << "INSERT ArhivaPrenos";
    if (TestFolder::onServer()) {
        // One transaction: the copy goes with it (the files keep the copy, below).
        QTest::newRow("the day's deletion fails") << "DELETE tblStavkeRezultataTestova";
    } else {
        // Both file cases exist only where the archive is a file.
        QTest::newRow("Arhiva.mdb missing") << "";
        QTest::newRow("Arhiva.mdb is not a database") << "garbage";
    }
}

// Whichever step fails, the call returns Greska with a message. The working dump stays as it was,
// and the archive stays as it was down to its bytes or stays absent. No attachment is left, the
// start and end hooks still come as a pair, and nothing remains pending afterwards.
void TestArchive::failedCopyLeavesBothFilesAsTheyWere()
{
    QFETCH(QString, kvar);
    Folder f;
    f.triZaglavljaDvaPacijenta();
    // A non-numeric result, so that the conversion has a row to change.
    stavka(f.db(), 1, QStringLiteral("11"), QStringLiteral("<0.1"));
    if (kvar.isEmpty() || kvar == QLatin1String("garbage")) {
        QVERIFY(QFile::remove(f.arhiva()));
        if (!kvar.isEmpty()) {
            QFile file(f.arhiva());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'x'));
        }
    } else {
        const QStringList naredba = kvar.split(QLatin1Char(' '));
        // Triggers on tables named tbl… go into the working database, and all others into the
        // archive.
        for (const QString& sql : ::kvar(naredba[0], naredba[1]))
            exec(naredba[1].startsWith(QLatin1String("tbl")) ? f.radna() : f.arhiva(), sql);
    }
    const QStringList radnaPre = dump(f.radna());
    const bool imaArhivu = kvar != QLatin1String("");
    // A file of 'x' bytes cannot be dumped, so that case is compared by raw bytes instead. The
    // short-circuit also means nothing is opened when the file was removed.
    const QStringList arhivaPre = imaArhivu && kvar != QLatin1String("garbage") ? dump(f.arhiva()) : QStringList();
    QFile sirovo(f.arhiva());
    const QByteArray arhivaBajtovi = imaArhivu && sirovo.open(QIODevice::ReadOnly) ? sirovo.readAll() : QByteArray();
    sirovo.close();
    f.dialogs.answer(mrYes);
    Zapis zapis;
    QString greska;

    QCOMPARE(prebaciSaPitanjem(f.dm, zapis.hooks(f.db()), &greska), Ishod::Greska);

    QVERIFY(!greska.isEmpty());
    QCOMPARE(dump(f.radna()), radnaPre);
    if (!imaArhivu) {
        // A failed transfer must not create the archive file as a side effect of opening or
        // attaching it.
        QVERIFY2(!QFile::exists(f.arhiva()), "a missing archive must not be created");
    } else if (kvar == QLatin1String("garbage")) {
        QVERIFY(sirovo.open(QIODevice::ReadOnly));
        QCOMPARE(sirovo.readAll(), arhivaBajtovi);
    } else {
        QCOMPARE(dump(f.arhiva()), arhivaPre);
    }
    QVERIFY(!f.arhivaPrikacena());
    QCOMPARE(zapis.pozivi.first(), QStringLiteral("pocetak"));
    QCOMPARE(zapis.pozivi.last(), QStringLiteral("kraj"));
    // Nothing is pending: a later start has nothing to finish.
    QVERIFY(zavrsiPrekinuti(f.dm, greska));
    QCOMPARE(dump(f.radna()), radnaPre);
}

void TestArchive::failedDeletionIsFinishedLaterWithoutDuplicates_data()
{
    QTest::addColumn<bool>("sledecimPrenosom");
    QTest::newRow("finished at the next start") << false;
    QTest::newRow("finished by the next transfer") << true;
}

// On files, copy and deletion are separate steps. A deletion failed by the trigger keeps the day
// in the working database while the archive already has it. Finishing later, either at the next
// start or by the next transfer, must delete the day without copying it twice.
void TestArchive::failedDeletionIsFinishedLaterWithoutDuplicates()
{
    QFETCH(bool, sledecimPrenosom);
    if (TestFolder::onServer())
        QSKIP("one transaction on the server: a failed deletion takes the copy back (failedCopyLeavesBothFilesAsTheyWere)");
    Folder f;
    f.triZaglavljaDvaPacijenta();
    const QStringList danPre = dump(f.radna(), kDan);
    // Deleting items now fails. Since the items go with the rest of the day in one transaction,
    // the patients and headers stay as well.
    for (const QString& sql : kvar(QStringLiteral("DELETE"), QStringLiteral("tblStavkeRezultataTestova")))
        QVERIFY(Db::exec(f.db(), sql));
    f.dialogs.answer(mrYes);
    QString greska;

    QCOMPARE(prebaciSaPitanjem(f.dm, {}, &greska), Ishod::Greska);

    QVERIFY(greska.contains(QLatin1String("the day is in the archive")));
    QCOMPARE(dump(f.radna(), kDan), danPre); // the deletion was one transaction
    QCOMPARE(count(f.arhiva(), QStringLiteral("ArhivaZRT")), 3);

    QVERIFY(Db::exec(f.db(), bezKvara(QStringLiteral("tblStavkeRezultataTestova"))));
    // The next transfer first finishes the pending one. It adds no copy, and it shows no second
    // question, because the emptied day has no header left.
    if (sledecimPrenosom)
        QCOMPARE(prebaciSaPitanjem(f.dm, {}, &greska), Ishod::Prebaceno);
    else
        QVERIFY2(zavrsiPrekinuti(f.dm, greska), qPrintable(greska));

    QCOMPARE(f.brojDana(), 0);
    QCOMPARE(count(f.arhiva(), QStringLiteral("ArhivaZRT")), 3);
    QCOMPARE(count(f.arhiva(), QStringLiteral("ArhivaSRT")), 7);
    // Every record of a transfer in the working database is marked finished.
    QCOMPARE(f.redovi(QStringLiteral("SELECT count(*) FROM tblPrenosUArhivu WHERE PUA_OplZavrsen = 0")),
             QStringList{"0"});
    QCOMPARE(f.dialogs.shown.size(), 1); // the finished day is not counted again
}

void TestArchive::interruptedTransferIsFinishedOrDropped_data()
{
    // Each row stops the transfer at one point. `arhivirano` says whether finishing afterwards
    // completes the transfer or drops it.
    QTest::addColumn<Tacka>("tacka");
    QTest::addColumn<bool>("arhivirano");
    // The server's day close is one transaction: stopped anywhere, it leaves the old day.
    const bool fajlovi = !TestFolder::onServer();
    QTest::newRow("after the announcement") << Tacka::PosleNajave << false;
    QTest::newRow("inside the copy") << Tacka::PosleZaglavlja << false;
    QTest::newRow("after the copy") << Tacka::PosleKopije << fajlovi;
    QTest::newRow("inside the deletion") << Tacka::PosleBrisanjaPacijenata << fajlovi;
}

void TestArchive::interruptedTransferIsFinishedOrDropped()
{
    QFETCH(Tacka, tacka);
    QFETCH(bool, arhivirano);
    Folder f;
    f.triZaglavljaDvaPacijenta();
    const QStringList radnaPre = dump(f.radna());
    const QStringList arhivaPre = dump(f.arhiva());
    const QStringList danPre = dump(f.radna(), kDan);
    f.dialogs.answer(mrYes);
    // Returning false at the chosen point makes the transfer stop there with Greska. The
    // subprocess used for the crash test kills itself at the same points instead.
    f.dm.tackaZaTest = [tacka](Tacka t) { return t != tacka; };

    QCOMPARE(prebaciSaPitanjem(f.dm, {}), Ishod::Greska);

    // As a crash there would leave it: the day still in the working database.
    QCOMPARE(dump(f.radna(), kDan), danPre);
    QCOMPARE(count(f.arhiva(), QStringLiteral("ArhivaZRT")), arhivirano ? 3 : 0);
    // On files the record of the stopped transfer stays in tblPrenosUArhivu for zavrsiPrekinuti to
    // decide on. On the server the rolled-back transaction takes the record with it.
    QCOMPARE(count(f.radna(), QStringLiteral("tblPrenosUArhivu")), TestFolder::onServer() ? 0 : 1);

    // Cleared so that finishing the transfer runs without stops.
    f.dm.tackaZaTest = {};
    QString greska;
    QVERIFY2(zavrsiPrekinuti(f.dm, greska), qPrintable(greska));

    // A completed copy is finished: the day is deleted, nothing is duplicated and the record is
    // marked done. Otherwise both files return to their exact state before the transfer.
    if (arhivirano) {
        QCOMPARE(f.brojDana(), 0);
        QCOMPARE(count(f.arhiva(), QStringLiteral("ArhivaZRT")), 3);
        QCOMPARE(count(f.arhiva(), QStringLiteral("ArhivaSRT")), 7);
        QCOMPARE(f.redovi(QStringLiteral("SELECT PUA_OplZavrsen FROM tblPrenosUArhivu")), QStringList{"1"});
    } else {
        QCOMPARE(dump(f.radna()), radnaPre);
        QCOMPARE(dump(f.arhiva()), arhivaPre);
    }
    QVERIFY(!f.arhivaPrikacena());

    // Idempotent: a second call finds nothing to do.
    const QStringList radnaPosle = dump(f.radna());
    const QStringList arhivaPosle = dump(f.arhiva());
    QVERIFY2(zavrsiPrekinuti(f.dm, greska), qPrintable(greska));
    QCOMPARE(dump(f.radna()), radnaPosle);
    QCOMPARE(dump(f.arhiva()), arhivaPosle);
}

void TestArchive::nothingPendingTouchesNothing()
{
    if (TestFolder::onServer())
        QSKIP("the archive's file taken away: SQLite's own case");
    Folder f;
    f.triZaglavljaDvaPacijenta();
    const QStringList radnaPre = dump(f.radna());
    // With no transfer pending, zavrsiPrekinuti does not need the archive at all. It must not
    // create the archive file, nor leave it attached.
    QVERIFY(QFile::remove(f.arhiva()));
    QString greska;

    QVERIFY2(zavrsiPrekinuti(f.dm, greska), qPrintable(greska));

    QCOMPARE(dump(f.radna()), radnaPre);
    QVERIFY(!QFile::exists(f.arhiva()));
    QVERIFY(!f.arhivaPrikacena());
}

void TestArchive::pendingTransferWithoutArchiveIsNotDecided()
{
    if (TestFolder::onServer())
        QSKIP("the archive's file taken away: SQLite's own case");
    Folder f;
    f.triZaglavljaDvaPacijenta();
    f.dialogs.answer(mrYes);
    // The copy is done and the day not yet deleted. This leaves a pending record that needs the
    // archive to be decided.
    f.dm.tackaZaTest = [](Tacka t) { return t != Tacka::PosleKopije; };
    QCOMPARE(prebaciSaPitanjem(f.dm, {}), Ishod::Greska);
    f.dm.tackaZaTest = {};
    const QStringList radnaPre = dump(f.radna());
    QVERIFY(QFile::rename(f.arhiva(), f.folder.file(QStringLiteral("Arhiva.bak"))));
    QString greska;

    // Without the archive the pending transfer cannot be judged. The call fails with a message and
    // leaves the working database as it was.
    QVERIFY(!zavrsiPrekinuti(f.dm, greska));

    QVERIFY(!greska.isEmpty());
    QCOMPARE(dump(f.radna()), radnaPre); // the announcement waits for the archive
    QVERIFY(!QFile::exists(f.arhiva()));
    // While a transfer is pending and undecided, a new transfer is refused.
    QCOMPARE(prebaciSaPitanjem(f.dm, {}), Ishod::Greska); // and no new transfer starts meanwhile
    QCOMPARE(dump(f.radna()), radnaPre);

    // Once the archive is back, finishing completes the transfer: the day leaves and the three
    // headers are in the archive.
    QVERIFY(QFile::rename(f.folder.file(QStringLiteral("Arhiva.bak")), f.arhiva()));
    QVERIFY2(zavrsiPrekinuti(f.dm, greska), qPrintable(greska));
    QCOMPARE(f.brojDana(), 0);
    QCOMPARE(count(f.arhiva(), QStringLiteral("ArhivaZRT")), 3);
}

void TestArchive::rowsArrivingDuringTheTransferStayForTheNextDay()
{
    Folder f;
    f.triZaglavljaDvaPacijenta();
    f.dialogs.answer(mrYes);
    // Rows added right after the announcement stand for work that goes on during the copy. The
    // transfer must archive and delete only what existed at the announcement.
    f.dm.tackaZaTest = [&f](Tacka t) {
        if (t == Tacka::PosleNajave) {
            // Intake and patient entry go on while the day is copied.
            pacijent(f.db(), QStringLiteral("N1"), QStringLiteral("Novi"), QStringLiteral("muški"), starost(30), false);
            stavka(f.db(), zaglavlje(f.db(), QStringLiteral("N1")), QStringLiteral("11"), QStringLiteral("5"));
            stavka(f.db(), 1, QStringLiteral("11"), QStringLiteral("9")); // a late item of an old header
            // The patient of the header without patient, entered too late for this day.
            pacijent(f.db(), QStringLiteral("X9"), QStringLiteral("Kasni"), QStringLiteral("muški"), starost(30), false);
        }
        return true;
    };

    QCOMPARE(prebaciSaPitanjem(f.dm, {}), Ishod::Prebaceno);

    // P1 and P2 left with the day. X9 arrived after the announcement, so it stays for the next day
    // even though its header was archived.
    QCOMPARE(f.redovi(QStringLiteral("SELECT PAC_CosIdentNo FROM tblPacijenti ORDER BY 1")), QStringList({"N1", "X9"}));
    // The archive shows the day as it was when the transfer began.
    QCOMPARE(f.redovi(QStringLiteral("SELECT ZRT_CosIdentNo, PAC_DssPrezime FROM pregled.ArhivaZRT ORDER BY AZR_Cdi")),
             QStringList({"P1|Petrović", "P2|Jovanović", "X9|NULL"}));
    // Only the new header stays. The late item of header 1 stays too, at 674, although its header
    // has left.
    QCOMPARE(f.redovi(QStringLiteral("SELECT ZRT_CosIdentNo FROM tblZaglavljeRezultataTestova")), QStringList{"N1"});
    QCOMPARE(f.redovi(QStringLiteral("SELECT SRT_CosRezultat FROM tblStavkeRezultataTestova ORDER BY 1")),
             QStringList({"5", "9"}));
    QCOMPARE(f.redovi(QStringLiteral("SELECT count(*) FROM pregled.ArhivaZRT WHERE ZRT_CosIdentNo = 'N1'")),
             QStringList{"0"});
    QCOMPARE(count(f.arhiva(), QStringLiteral("ArhivaSRT")), 7);
}

void TestArchive::headersAndItemsGetOneDate()
{
    Folder f;
    f.triZaglavljaDvaPacijenta();
    f.dialogs.answer(mrYes);
    // The date is taken once, so the statements cannot fall on both sides of midnight.
    f.dm.danasZaTest = [] { return QDate(2001, 2, 3); };

    QCOMPARE(prebaciSaPitanjem(f.dm, {}), Ishod::Prebaceno);

    QCOMPARE(f.redovi(QStringLiteral("SELECT DISTINCT ZRT_VldDatum FROM pregled.ArhivaZRT")), QStringList{"2001-02-03"});
    QCOMPARE(f.redovi(QStringLiteral("SELECT DISTINCT SRT_VldDatum FROM pregled.ArhivaSRT")), QStringList{"2001-02-03"});
}

void TestArchive::eachHeaderKeepsItsAnalyserInTheArchive()
{
    Folder f;
    f.triZaglavljaDvaPacijenta();
    QSqlQuery q(f.db());
    // Only P2's header gets analyser 2. The expected list shows that the other headers carry 1
    // into the archive.
    QVERIFY(q.exec(QStringLiteral("UPDATE tblZaglavljeRezultataTestova SET ZRT_OpiAnalizator = 2 "
                                  "WHERE ZRT_CosIdentNo = 'P2'")));
    q.finish();
    f.dialogs.answer(mrYes);

    QCOMPARE(prebaciSaPitanjem(f.dm, {}), Ishod::Prebaceno);

    QCOMPARE(f.redovi(QStringLiteral("SELECT ZRT_CosIdentNo || '/' || ZRT_OpiAnalizator FROM pregled.ArhivaZRT "
                                     "ORDER BY AZR_Cdi")),
             (QStringList{"P1/1", "P2/2", "X9/1"}));
}

void TestArchive::secondTransferDuringTheFirstIsRefused()
{
    Folder f;
    f.triZaglavljaDvaPacijenta();
    // Two answers are queued but only one question is shown, at 734. A nested call would use the
    // second answer if it reached the question.
    f.dialogs.answer(mrYes);
    f.dialogs.answer(mrYes);
    QList<Ishod> drugi;
    QList<bool> zavrsi;
    PrenosHooks hooks;
    // A press of the button delivered while the progress window paints.
    hooks.napredak = [&](int) {
        drugi << prebaciSaPitanjem(f.dm, {}).ishod;
        zavrsi << bool(f.dm.ZavrsiPrekinutiPrenos());
    };

    QCOMPARE(prebaciSaPitanjem(f.dm, hooks), Ishod::Prebaceno);

    QCOMPARE(drugi, QList<Ishod>(5, Ishod::Greska));
    QCOMPARE(zavrsi, QList<bool>(5, false));
    QCOMPARE(f.brojDana(), 0);
    QCOMPARE(count(f.arhiva(), QStringLiteral("ArhivaZRT")), 3);
    // Only one record of a transfer in the archive: the nested calls left none.
    QCOMPARE(count(f.arhiva(), QStringLiteral("ArhivaPrenos")), 1);
    QCOMPARE(f.dialogs.shown.size(), 1);
}

void TestArchive::transferUsesTheIndexesAndNeverScansTheArchive()
{
    if (TestFolder::onServer())
        QSKIP("SQLite's query plan");
    Folder f;
    f.triZaglavljaDvaPacijenta();
    QSqlDatabase db = f.db();
    QSqlQuery q(db);
    // The archive is attached as "arh" by hand, as the transfer attaches it, so the transfer's
    // statements can be planned on their own.
    q.prepare(QStringLiteral("ATTACH DATABASE ? AS arh"));
    q.addBindValue(f.arhiva());
    QVERIFY(Db::exec(q));
    for (const QString& sql : {TDMPrebacivanjeUArhivu::sqlAppendArhivaZaglavljeRezTest(),
                               TDMPrebacivanjeUArhivu::sqlAppendStavkeRezTest(),
                               TDMPrebacivanjeUArhivu::sqlBrojeviKaoBroj()}) {
        QSqlQuery plan(db);
        QVERIFY(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
        // Each named parameter found in a statement is bound to 1 so the plan can be run.
        for (const char* name : {":pac", ":zrt", ":srt", ":prije", ":datum"})
            if (sql.contains(QLatin1String(name)))
                plan.bindValue(QLatin1String(name), 1);
        QVERIFY(Db::exec(plan));
        QStringList detail;
        while (plan.next())
            detail << plan.value(3).toString();
        for (const QString& line : detail) {
            // No plan line may scan any table whose name contains Arhiva.
            QVERIFY2(!(line.startsWith(QLatin1String("SCAN")) && line.contains(QLatin1String("Arhiva"))),
                     qPrintable(detail.join(QLatin1Char('\n'))));
            // The day tables are entered by their keys, not read whole.
            for (const char* dayTable : {"SCAN h", "SCAN i", "SCAN tblStavke", "SCAN tblZaglavlje"})
                QVERIFY2(!line.startsWith(QLatin1String(dayTable)), qPrintable(detail.join(QLatin1Char('\n'))));
        }
    }
    q.finish();
    // The manual attachment is removed again, so arhivaPrikacena-style checks and the Folder's
    // later use see the connection as it was before.
    QVERIFY(Db::exec(db, QStringLiteral("DETACH DATABASE arh")));
}

void TestArchive::channelDeletedDuringTheDayKeepsItsResults()
{
    // Twelve results on three channels; GLU leaves the code list with three of them.
    Folder f;
    // The code-list id of GLU, which BrojRezultata and BrisiKanal take.
    const qint64 glu = scalar(f.radna(), QStringLiteral("SELECT SFK_CdiSifrarnikKanala FROM tblSifrarnikKanala "
                                                        "WHERE SFK_CosSkracenica = 'GLU'"))
                           .toLongLong();
    pacijent(f.db(), QStringLiteral("P1"), QStringLiteral("Prvi"), QStringLiteral("ženski"), starost(40), false);
    pacijent(f.db(), QStringLiteral("P2"), QStringLiteral("Drugi"), QStringLiteral("muški"), starost(30), true);
    QStringList napisano;
    int n = 0;
    // Three headers with four items each, on channels 10, 11, 12 and 11 again. That makes twelve
    // items, three of them on GLU's channel 10. P3 has no patient.
    for (const QString& ident : {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}) {
        const qint64 h = zaglavlje(f.db(), ident);
        for (const QString& kanal : {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                                     QStringLiteral("11")}) {
            // Results such as "10.1", "11.2" and so on up to "11.12" are unique, so each archived
            // row can be matched to the one that was written.
            const QString rezultat = QStringLiteral("%1.%2").arg(kanal).arg(++n);
            stavka(f.db(), h, kanal, rezultat);
            napisano << ident + QLatin1Char('|') + kanal + QLatin1Char('|') + rezultat;
        }
    }
    QCOMPARE(DMSifrarnik::BrojRezultata(glu), qint64(3));
    DMSifrarnik::BrisiKanal(QStringLiteral("test"), glu);
    // After the deletion the channel counts no results, yet all twelve items stay in the day and
    // are archived.
    QCOMPARE(DMSifrarnik::BrojRezultata(glu), qint64(0)); // the channel is gone, its results are not
    QCOMPARE(count(f.radna(), QStringLiteral("tblStavkeRezultataTestova")), qint64(12));
    f.dialogs.answer(mrYes); // P3 has no patient
    QString greska;

    QCOMPARE(prebaciSaPitanjem(f.dm, {}, &greska), Ishod::Prebaceno);

    QVERIFY2(greska.isEmpty(), qPrintable(greska));
    QCOMPARE(f.brojDana(), 0);
    QStringList arhivirano = f.redovi(QStringLiteral("SELECT ZRT_CosIdentNo, SRT_CosKanal, SRT_CosRezultatTekst "
                                                     "FROM pregled.ArhivaSRT"));
    arhivirano.sort();
    napisano.sort();
    QCOMPARE(arhivirano, napisano);
    // The gone channel's results carry its number and no name, range or unit of another.
    QCOMPARE(f.redovi(QStringLiteral("SELECT DISTINCT ifnull(SFK_CosSkracenica, 'NULL'), MAX_NusZeneOd, "
                                     "SFK_CosJedinice FROM pregled.ArhivaSRT WHERE SRT_CosKanal = '10'")),
             QStringList{QStringLiteral("NULL|NULL|NULL")});
}

void TestArchive::acknowledgementAndPersonalNumberTravelIntoTheArchive()
{
    // A patient's critical result acknowledged, another waiting; a sample without patient.
    Folder f;
    const qint64 p = pacijent(f.db(), QStringLiteral("P1"), QStringLiteral("Prvi"), QStringLiteral("ženski"), starost(40),
                              true);
    exec(f.radna(), QStringLiteral("UPDATE tblPacijenti SET PAC_CosJmbg = '0101990710008' WHERE PAC_CdiPacijenti = %1")
                        .arg(p));
    const qint64 h = zaglavlje(f.db(), QStringLiteral("P1"));
    // hh gets a critical result with an acknowledgement; ll only gets its pathology mark.
    const qint64 hh = stavka(f.db(), h, QStringLiteral("10"), QStringLiteral("30.1"));
    const qint64 ll = stavka(f.db(), h, QStringLiteral("11"), QStringLiteral("0.1"));
    exec(f.radna(), QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = 'HH', SRT_DssKriticnoJavljeno ="
                                   " 'dr Petrović', SRT_DssKriticnoJavio = 'Ana', SRT_VltKriticnoPotvrda ="
                                   " '2026-03-02 10:15:00.000', SRT_OplKriticnoProcitano = 1"
                                   " WHERE SRT_CdiStavkeRezulataTestova = %1")
                        .arg(hh));
    exec(f.radna(), QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = 'LL'"
                                   " WHERE SRT_CdiStavkeRezulataTestova = %1")
                        .arg(ll));
    stavka(f.db(), zaglavlje(f.db(), QStringLiteral("P9")), QStringLiteral("12"), QStringLiteral("1.0"));
    f.dialogs.answer(mrYes); // P9 has no patient
    QString greska;

    QCOMPARE(prebaciSaPitanjem(f.dm, {}, &greska), Ishod::Prebaceno);

    QVERIFY2(greska.isEmpty(), qPrintable(greska));
    // ifnull marks a missing value with '-' (or empty for the pathology mark), so NULL and an
    // empty string read differently in the expected rows.
    QStringList arhivirano = f.redovi(QStringLiteral(
        "SELECT SRT_CosRezultatTekst, ifnull(SRT_CosPatVred, ''), ifnull(SRT_DssKriticnoJavljeno, '-'),"
        " ifnull(SRT_DssKriticnoJavio, '-'), ifnull(SRT_VltKriticnoPotvrda, '-'),"
        " ifnull(CAST(SRT_OplKriticnoProcitano AS TEXT), '-')"
        " FROM pregled.ArhivaSRT"));
    arhivirano.sort();
    QCOMPARE(arhivirano, (QStringList{QStringLiteral("0.1|LL|-|-|-|-"),
                                      QStringLiteral("1.0||-|-|-|-"),
                                      QStringLiteral("30.1|HH|dr Petrović|Ana|2026-03-02 10:15:00.000|1")}));
    // The personal number travels with P1's archived header. P9 has no patient, so it gets none.
    QStringList jmbg = f.redovi(QStringLiteral("SELECT ZRT_CosIdentNo, ifnull(PAC_CosJmbg, '-') FROM pregled.ArhivaZRT"));
    jmbg.sort();
    QCOMPARE(jmbg, (QStringList{QStringLiteral("P1|0101990710008"), QStringLiteral("P9|-")}));
}

void TestArchive::deltaMarkTravelsIntoTheArchive()
{
    // A marked result, one within its limit, one not checked; and an item of a sample
    // without patient, which the transfer takes by its second path.
    Folder f;
    pacijent(f.db(), QStringLiteral("P1"), QStringLiteral("Prvi"), QStringLiteral("ženski"), starost(40), true);
    const qint64 h = zaglavlje(f.db(), QStringLiteral("P1"));
    // d gets a delta mark with the previous value, u only a previous value, and bez, the item of
    // sample P9, only a match text. The item on channel 12 is left unchecked.
    const qint64 d = stavka(f.db(), h, QStringLiteral("10"), QStringLiteral("400"));
    const qint64 u = stavka(f.db(), h, QStringLiteral("11"), QStringLiteral("5.1"));
    stavka(f.db(), h, QStringLiteral("12"), QStringLiteral("1.0"));
    const qint64 bez = stavka(f.db(), zaglavlje(f.db(), QStringLiteral("P9")), QStringLiteral("10"), QStringLiteral("90"));
    // The first .arg fills %1 to %4. The following .arg then fills %5, which by then is the lowest
    // placeholder left.
    const QString oznaci = QStringLiteral(
        "UPDATE tblStavkeRezultataTestova SET SRT_CosDelta = '%1', SRT_CosDeltaPrethodni = '%2',"
        " SRT_VldDeltaPrethodni = '%3', SRT_DssDeltaPodudaranje = '%4' WHERE SRT_CdiStavkeRezulataTestova = %5");
    exec(f.radna(), oznaci.arg(QStringLiteral("D"), QStringLiteral("80"), QStringLiteral("2026-03-01"),
                               QStringLiteral("jmbg")).arg(d));
    exec(f.radna(), oznaci.arg(QString(), QStringLiteral("5.0"), QStringLiteral("2026-02-27"), QStringLiteral("ime"))
                        .arg(u));
    // Empty strings, not NULLs, are written into the marks the first .arg leaves empty. The
    // expected "90||||nema" shows they arrive as empty strings.
    exec(f.radna(), oznaci.arg(QString(), QString(), QString(), QStringLiteral("nema")).arg(bez));
    f.dialogs.answer(mrYes); // P9 has no patient
    QString greska;

    QCOMPARE(prebaciSaPitanjem(f.dm, {}, &greska), Ishod::Prebaceno);

    QVERIFY2(greska.isEmpty(), qPrintable(greska));
    QStringList arhivirano = f.redovi(QStringLiteral(
        "SELECT SRT_CosRezultatTekst, ifnull(SRT_CosDelta, '-'), ifnull(SRT_CosDeltaPrethodni, '-'),"
        " ifnull(SRT_VldDeltaPrethodni, '-'), ifnull(SRT_DssDeltaPodudaranje, '-') FROM pregled.ArhivaSRT"));
    arhivirano.sort();
    // Only the unchecked item reads as NULL in every column. The empty marks of u and bez come
    // through as empty strings.
    QCOMPARE(arhivirano, (QStringList{QStringLiteral("1.0|-|-|-|-"),
                                      QStringLiteral("400|D|80|2026-03-01|jmbg"),
                                      QStringLiteral("5.1||5.0|2026-02-27|ime"),
                                      QStringLiteral("90||||nema")}));
}

// A main with a QCoreApplication only, without widgets, which runs every private slot of
// TestArchive.
QTEST_GUILESS_MAIN(TestArchive)
#include "test_archive.moc"
