// Storage of decoded messages in a real Zirevor902.mdb: the three paths, control samples,
// the intake watermark and what happens when a step fails.
#include "IntakeFixtures.h"
#include "DbTransaction.h"
#include "Schema.h"
#include "TestSupport.h"
#include "intake/UDekodiranje.h"
#include "intake/UGlobal.h"
#include "evaluation/UProveraPatVred.h"
#include "intake/UPrijemIzBuffera.h"
#include "intake/USkladistenjeRezultata.h"

#include <QtTest>

#include <memory>

using namespace intake;
using Ishod = TSkladistenjeRezultata::Ishod;
// Registers Ishod with Qt's meta-type system so values of it can be held in a QVariant.
Q_DECLARE_METATYPE(TSkladistenjeRezultata::Ishod)

namespace {
QString danas()
{
    // Date columns are compared as text, so the expected side uses the same ISO form, e.g.
    // "2024-03-01" rather than a locale form.
    return QDate::currentDate().toString(Qt::ISODate);
}

// Items of a header as "kanal|rezultat|alarm|flag|disketa|prioritet"; a NULL result reads "<null>".
QStringList stavke(const QString& tabela, const QString& p, const QString& kljuc, qint64 zaglavlje)
{
    // In the order stored: by each table's own key.
    static const QHash<QString, QString> redosled{
        {QStringLiteral("tblStavkeRezultataTestova"), QStringLiteral("SRT_CdiStavkeRezulataTestova")},
        {QStringLiteral("tblDupliraniIdentNoStavke"), QStringLiteral("DIS_CdiDupliraniIdentNoStavke")},
        {QStringLiteral("tblPrazanIdentNoStavke"), QStringLiteral("PIS_CdiPrazanIdentNoStavke")}};
    // Reads through the same connection the storage object writes on, so it sees every committed
    // row of the test.
    QSqlQuery q(baza());
    // %1 is the column prefix, %2 the table, %3 the key column that links items to their header
    // and %4 the table's own key taken from redosled; with prefix "SRT" the first column becomes
    // SRT_CosKanal.
    q.prepare(QStringLiteral("SELECT %1_CosKanal, %1_CosRezultat, %1_CosAlarm, %1_CosPatVred, %1_OpiDisketa, "
                             "%1_DssPrioritet FROM %2 WHERE %3 = ? ORDER BY %4")
                  .arg(p, tabela, kljuc, redosled.value(tabela)));
    // The header key fills the single placeholder in the WHERE clause.
    q.bindValue(0, zaglavlje);
    // A failing query stops the whole run with the driver's message, rather than returning an
    // empty list that a comparison could read as a header without items.
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    QStringList out;
    while (q.next()) {
        QStringList f;
        // Six columns per item; a NULL becomes "<null>" so it differs from an empty value, which
        // leaves nothing between two bars, as in "201|15|||3|Normalan".
        for (int i = 0; i < 6; ++i)
            f << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << f.join('|');
    }
    return out;
}
// A taken message of one result, as any protocol's decoding gives it.
DekodiranaPoruka jedanRezultat(const QString& ident, int analizator, const QString& kanal, const QString& rezultat)
{
    // Marked as taken, so storage handles it like any decoded message; the fixed function
    // character, sample number and count of "1" match the single result below.
    DekodiranaPoruka p;
    p.ishod = DekodiranaPoruka::Ishod::Preuzeta;
    p.FunctionChr = QStringLiteral("N");
    p.SampleNo = QStringLiteral("5");
    p.IdentNo = ident;
    p.ResultCount = QStringLiteral("1");
    p.Analizator = analizator;
    // One result on the given channel or test code; its third field stays empty.
    p.Rezultati = {TResult{kanal, rezultat, QString()}};
    return p;
}
} // namespace

// Each test gets a fresh Zirevor902.mdb from init and loses it in cleanup, so no test sees
// another's rows, files or watermark.
class TestSkladistenje : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void normalPathFlagsAWomansResults();
    void identWithoutPatientIsJudgedByBothSexesOverAllBands();
    void duplicateIdentIgnoresLetterCase();
    void emptyIdentGoesToTheHeldSet();
    void controlNumbersGoOnAcrossARestart();
    void controlNumberTakenInCapitalsIsSkipped();
    void failedHeaderKeepsNothingOfTheMessage_data();
    void failedHeaderKeepsNothingOfTheMessage();
    void failedItemIsLoggedAndTheOthersStored();
    void watermarkIsCommittedWithTheMessage();
    void failedCommitKeepsNothingAndTheNextMessageIsStored();
    void failedRangeLookupRollsTheMessageBack();
    void transactionLeftOpenDoesNotBlockLaterMessages();
    void ageInDaysFromTheBirthDate_data();
    void ageInDaysFromTheBirthDate();
    void testCodesMappedPerAnalyser_data();
    void testCodesMappedPerAnalyser();
    void heldSetsRecordTheAnalyser_data();
    void heldSetsRecordTheAnalyser();
    void eachWorkstationKeepsItsOwnWatermark_data();
    void eachWorkstationKeepsItsOwnWatermark();

private:
    // Decodes a raw protocol text and stores it on the given disk set and buffer row, with the
    // shared control counter.
    TSkladistenjeRezultata::Obrada store(const QByteArray& tekst, int disketa, qint64 red);

    // Owns the test folder that holds the database and the error files the storage writes.
    std::unique_ptr<TestFolder> folder;
    // The storage object under test, rebuilt for each test over the connection returned by baza().
    std::unique_ptr<TSkladistenjeRezultata> s;
    // Passed to every ObradiPoruku call; the control tests show it is advanced there, once for
    // each control message.
    int controlCount = 0;
};

void TestSkladistenje::init()
{
    // The database must exist before the storage object is built over its connection.
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    controlCount = 0;
    // The storage object is created only after the control counter is reset, so each test starts
    // counting from 0.
    s = std::make_unique<TSkladistenjeRezultata>(baza());
    // Both switches are globals that outlive a test, so they are put back to false here rather
    // than trusted from the last test.
    StoringDuplicates = false;
    StoringEmptyIdents = false;

    // The same channels in the code list of every disk set.
    Db::Transaction transakcija(baza());
    QVERIFY(transakcija.active());
    // Messages in these tests use disk sets 1 to 4, so each set gets the same three channels.
    for (int disketa = 1; disketa <= 4; ++disketa) {
        // Channel 201: women 1-2 / men 1-2 up to 40 years, women 10-20 / men 100-200 above.
        const int k201 = kanal(disketa, "201");
        // Arguments are channel, lower age and unit, upper age and unit, then women's low and
        // high, then men's low and high.
        opseg(k201, 0, "dana", 40, "godina", 1, 2, 1, 2);
        opseg(k201, 40, "godina", 100, "godina", 10, 20, 100, 200);
        // Channel 202: men 1-2 up to 120 years, men 10-20 from 120 to 200 years; women 0-1.
        const int k202 = kanal(disketa, "202");
        opseg(k202, 0, "dana", 120, "godina", 0, 1, 1, 2);
        opseg(k202, 120, "godina", 200, "godina", 0, 1, 10, 20);
        // Channel 203: men 1-2 in the first year, 10-20 from 1 to 5 years.
        const int k203 = kanal(disketa, "203");
        opseg(k203, 0, "dana", 1, "godina", 1, 2, 1, 2);
        opseg(k203, 1, "godina", 5, "godina", 1, 2, 10, 20);
    }
    // Without this commit the ranges would not be visible to the storage object's own
    // transactions.
    QVERIFY(transakcija.commit());
}

void TestSkladistenje::cleanup()
{
    // The storage object goes first, then the connection is closed, and the folder is removed
    // last, once nothing holds its files open.
    s.reset();
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

TSkladistenjeRezultata::Obrada TestSkladistenje::store(const QByteArray& tekst, int disketa, qint64 red)
{
    // Decoding is given the byte 0x03 as its terminator; the result goes straight into storage
    // together with the disk set, the row and the control counter.
    return s->ObradiPoruku(Dekodiranje::Dekodiraj(tekst, QByteArray("\x03")), disketa, red, controlCount);
}

void TestSkladistenje::normalPathFlagsAWomansResults()
{
    // 15 000 days is about 41 years (15000 / 365.25), just past the 40-year boundary, so the
    // women's 10-20 range of channel 201 applies.
    pacijent("P1", QString::fromUtf8("ženski"), QDate::currentDate().addDays(-15000));
    // Four items on channel 201: 25 with alarm A, 15 within range, a dash string and an empty
    // result.
    const auto o = store(rezultati("N ", "P1",
                                    {stavka("201", "25", "A"), stavka("201", "15"), stavka("201", "------"),
                                     stavka("201", "")},
                                    " 5 "),
                          3, 11);
    // Rezultat marks the normal path: the header and items go to the main result tables.
    QCOMPARE(o.ishod, Ishod::Rezultat);
    QVERIFY(o.upisana);
    QCOMPARE(broj("SELECT count(*) FROM tblZaglavljeRezultataTestova"), 1);

    QSqlQuery h(baza());
    QVERIFY(h.exec("SELECT ZRT_CdiZaglavljeRezultataTestova, ZRT_CosFrame, ZRT_CosFunctionChr, ZRT_CosSampleNo, "
                   "ZRT_CosPositionNo, ZRT_CosIdentNo, ZRT_CosResultCount, ZRT_VldDatum "
                   "FROM tblZaglavljeRezultataTestova"));
    QVERIFY(h.next());
    // The key kept on the storage object after storing is the one the header row received.
    QCOMPARE(h.value(0).toLongLong(), s->HeaderId);
    QCOMPARE(h.value(1).toString(), QStringLiteral(":"));
    QCOMPARE(h.value(2).toString(), QStringLiteral("N"));
    // The sample number and frame come from the test message that rezultati builds, not from the
    // ident.
    QCOMPARE(h.value(3).toString(), QStringLiteral("123"));
    QCOMPARE(h.value(4).toString(), QStringLiteral(" 5 "));
    QCOMPARE(h.value(5).toString(), QStringLiteral("P1"));
    // The stored result count is 4, one for each item of the message.
    QCOMPARE(h.value(6).toString(), QStringLiteral("4"));
    QCOMPARE(h.value(7).toString(), danas());

    // Women's ranges at 15 000 days (10-20): 25 is H, the next item starts unflagged,
    // dashes go to the women's evaluation (not a number: its error file), empty is NULL.
    QCOMPARE(stavke("tblStavkeRezultataTestova", "SRT", "SRT_CdiZaglavljeRezultataTestova", s->HeaderId),
             (QStringList{"201|25|A|H|3|Normalan", "201|15|||3|Normalan", "201|------|||3|Normalan",
                          "201|<null>|||3|Normalan"}));
    // The dash result was sent to the women's evaluation, which writes only its own error file,
    // GreskaRegOp7.txt.
    QVERIFY(QFile::exists(folder->file("GreskaRegOp7.txt")));
    // The men's error file must not appear, since the patient is a woman.
    QVERIFY(!QFile::exists(folder->file("GreskaRegOp3.txt")));
    // All four items are marked for printing and carry a time that starts with today's date.
    QCOMPARE(broj("SELECT count(*) FROM tblStavkeRezultataTestova WHERE SRT_OplZaStampu = 1 "
                  "AND SRT_VltVreme LIKE ? || '%'", {danas()}),
             4);
    // The buffer row number, 11, becomes the workstation's watermark in the same commit.
    QCOMPARE(watermark(), 11);
}

// The ident NOPAT has no patient row, so no sex or age is known.
void TestSkladistenje::identWithoutPatientIsJudgedByBothSexesOverAllBands()
{
    // No patient: neither sex nor age is known, so the range that holds for both sexes
    // over all bands applies (0-20); a result that is not a number is stored without flag
    // and without an error file.
    const auto o = store(rezultati("A ", "NOPAT", {stavka("202", "5"), stavka("202", "21"), stavka("202", "---")}),
                         1, 0);
    // An unknown ident still takes the normal path; only an empty or duplicate ident is held
    // apart.
    QCOMPARE(o.ishod, Ishod::Rezultat);
    // The combined range of channel 202 over both sexes and all bands is 0-20, so 5 is unflagged
    // and 21 is H.
    QCOMPARE(stavke("tblStavkeRezultataTestova", "SRT", "SRT_CdiZaglavljeRezultataTestova", s->HeaderId),
             (QStringList{"202|5|||1|Normalan", "202|21||H|1|Normalan", "202|---|||1|Normalan"}));
    QVERIFY(!QFile::exists(folder->file("GreskaRegOp3.txt")));
    // The ident is stored as received, since no control replaces it.
    QCOMPARE(s->IdentNo, QStringLiteral("NOPAT"));
}

void TestSkladistenje::duplicateIdentIgnoresLetterCase()
{
    // The patient is stored in lower case, and the duplicate below arrives in capitals.
    pacijent("abc1", QString::fromUtf8("muški"), QDate::currentDate().addDays(-15000));
    QCOMPARE(store(rezultati("A ", "abc1", {stavka("201", "150")}), 1, 1).ishod, Ishod::Rezultat);
    // Kept so the check below can prove no item was added to any other main header.
    const qint64 prvo = s->HeaderId;

    // "ABC1" matches the stored "abc1" despite the letter case, so this message takes the
    // duplicate path with function "d".
    const auto o = store(rezultati("d ", "ABC1", {stavka("201", "250"), stavka("201", "x")}), 2, 2);
    QCOMPARE(o.ishod, Ishod::Duplikat);
    QVERIFY(o.upisana);
    // Taking the duplicate path does not leave the global switch set.
    QVERIFY(!StoringDuplicates);
    // Still only the first message's header among the main results.
    QCOMPARE(broj("SELECT count(*) FROM tblZaglavljeRezultataTestova"), 1);
    QCOMPARE(broj("SELECT count(*) FROM tblStavkeRezultataTestova WHERE SRT_CdiZaglavljeRezultataTestova <> ?",
                  {prvo}),
             0);
    // The held header keeps the ident exactly as received in this message, in capitals.
    QCOMPARE(jedna("SELECT DIZ_CosIdentNo FROM tblDupliraniIdentNoZaglavlje WHERE DIZ_CdiDupliraniIdentNoZaglavlje = ?",
                   {s->DupHeaderId})
                 .toString(),
             QStringLiteral("ABC1"));
    QCOMPARE(jedna("SELECT DIZ_VldDatum FROM tblDupliraniIdentNoZaglavlje").toString(), danas());
    QCOMPARE(jedna("SELECT DIZ_CosFunctionChr FROM tblDupliraniIdentNoZaglavlje").toString(), QStringLiteral("d"));
    // The patient "abc1" is found for "ABC1": men's ranges at 15 000 days (100-200).
    QCOMPARE(stavke("tblDupliraniIdentNoStavke", "DIS", "DIS_CdiDupliraniIdentNoZaglavlje", s->DupHeaderId),
             (QStringList{"201|250||H|2|Hitan", "201|x|||2|Hitan"}));
    // A held duplicate still moves the watermark to its row.
    QCOMPARE(watermark(), 2);
}

void TestSkladistenje::emptyIdentGoesToTheHeldSet()
{
    // An empty ident sends the message to the empty-ident tables; function "Q" gives priority
    // Hitan.
    const auto o = store(rezultati("Q ", "", {stavka("202", "0.5"), stavka("202", "-0.5"), stavka("202", "------"),
                                              stavka("202", "")}),
                          4, 9);
    QCOMPARE(o.ishod, Ishod::PrazanIdent);
    QVERIFY(o.upisana);
    // The global switch is back to false after the message is stored.
    QVERIFY(!StoringEmptyIdents);
    // Nothing reaches the main result tables.
    QCOMPARE(broj("SELECT count(*) FROM tblZaglavljeRezultataTestova"), 0);
    // The held header stores the empty ident as an empty string.
    QCOMPARE(jedna("SELECT PIZ_CosIdentNo FROM tblPrazanIdentNoZaglavlje").toString(), QString(""));
    QCOMPARE(jedna("SELECT PIZ_VldDatum FROM tblPrazanIdentNoZaglavlje").toString(), danas());
    // No patient: both sexes over all bands (0-20); the dashes write the men's error file.
    QCOMPARE(stavke("tblPrazanIdentNoStavke", "PIS", "PIS_CdiZaglavljeRezultataTestova", s->EmptyHeaderId),
             (QStringList{"202|0.5|||4|Hitan", "202|-0.5||L|4|Hitan", "202|------|||4|Hitan",
                          "202|<null>|||4|Hitan"}));
    // The error file holds a single line, written once for the dash result by the men's
    // evaluation.
    QCOMPARE(sadrzaj(folder->file("GreskaRegOp3.txt")),
             logBajtovi({TProveraPatVred::PorukaGreske(TProveraPatVred::Operacija::ZaMuskarceLiHThread)}));
    QCOMPARE(watermark(), 9);
}

void TestSkladistenje::controlNumbersGoOnAcrossARestart()
{
    // Function "F" makes a control message; the ident in the text is replaced by a generated
    // control ident.
    const QByteArray f = rezultati("F ", "IGNORED", {stavka("203", "5")});
    QCOMPARE(store(f, 1, 1).ishod, Ishod::Rezultat);
    QCOMPARE(store(f, 1, 2).ishod, Ishod::Rezultat);
    // Two controls advanced the counter from 0 to 2.
    QCOMPARE(controlCount, 2);

    // A new run starts counting at 0 again.
    s = std::make_unique<TSkladistenjeRezultata>(baza());
    controlCount = 0;
    // The numbering continues at 3, so it is taken from the controls already in the database and
    // not from the counter alone.
    QCOMPARE(store(f, 1, 3).ishod, Ishod::Rezultat);
    QCOMPARE(controlCount, 3);

    QSqlQuery q(baza());
    // ORDER BY 1 sorts by the ident text, which puts Kontrola1 to Kontrola3 in order.
    QVERIFY(q.exec("SELECT ZRT_CosIdentNo FROM tblZaglavljeRezultataTestova ORDER BY 1"));
    QStringList idents;
    while (q.next())
        idents << q.value(0).toString();
    QCOMPARE(idents, (QStringList{"Kontrola1", "Kontrola2", "Kontrola3"}));

    // Each control gets its own patient row; this reads the one made for the third control.
    QVERIFY(q.exec("SELECT PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, PAC_VldDatumRodjenja, "
                   "PAC_DssOdelenje, PAC_DssKomentar, PAC_StampajDatRodj, PAC_VldDatum FROM tblPacijenti "
                   "WHERE PAC_CosIdentNo = 'Kontrola3'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Kontrola3"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("Kontrola3"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("Kontrola3"));
    // A control patient is a man with a birth date 600 days back, in the ward "Kontrola".
    QCOMPARE(q.value(3).toString(), QString::fromUtf8("muški"));
    QCOMPARE(q.value(4).toString(), QDate::currentDate().addDays(-600).toString(Qt::ISODate));
    QCOMPARE(q.value(5).toString(), QStringLiteral("Kontrola"));
    // The comment is stored as an empty string, not as NULL.
    QVERIFY(!q.value(6).isNull());
    QCOMPARE(q.value(6).toString(), QString(""));
    // The birth date is marked not to be printed.
    QCOMPARE(q.value(7).toInt(), 0);
    QCOMPARE(q.value(8).toString(), danas());
    QVERIFY(!q.next());

    // The control's birth date is not to be used: the men's range over all bands (1-20),
    // where 5 lies. Priority of F: "Nepoznat".
    QCOMPARE(stavke("tblStavkeRezultataTestova", "SRT", "SRT_CdiZaglavljeRezultataTestova", s->HeaderId),
             (QStringList{"203|5|||1|Nepoznat"}));
    // One patient per control, and none for the ident "IGNORED".
    QCOMPARE(broj("SELECT count(*) FROM tblPacijenti"), 3);
}

void TestSkladistenje::controlNumberTakenInCapitalsIsSkipped()
{
    // A header whose ident is "KONTROLA1" in capitals already exists, so number 1 counts as taken.
    izvrsi("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES ('KONTROLA1')");
    // Lower-case "f" also marks a control, and so does a control with an empty ident.
    QCOMPARE(store(rezultati("f ", "", {stavka("203", "15")}), 1, 0).ishod, Ishod::Rezultat);
    // The counter reaches 2 because number 1 was skipped.
    QCOMPARE(controlCount, 2);
    QCOMPARE(s->IdentNo, QStringLiteral("Kontrola2"));
    // The header keeps the function character as received, in lower case.
    QCOMPARE(jedna("SELECT ZRT_CosFunctionChr FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = 'Kontrola2'")
                 .toString(),
             QStringLiteral("f"));
}

void TestSkladistenje::failedHeaderKeepsNothingOfTheMessage_data()
{
    // Each row names the table whose header insert is made to fail, the condition for it, the
    // message to store, the log file expected and its single line.
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("uslov");
    QTest::addColumn<QByteArray>("tekst");
    QTest::addColumn<QString>("datoteka");
    QTest::addColumn<QString>("linija");

    // Only the header of ident KVAR fails; earlier headers in the same table are untouched.
    QTest::newRow("normal") << "tblZaglavljeRezultataTestova" << "NEW.ZRT_CosIdentNo = 'KVAR'"
                            << rezultati("A ", "KVAR", {stavka("201", "1"), stavka("201", "2")}) << "Greska13.txt"
                            << "procedure TObradaPrimljenogKodaThread.AdoQAppendZRTExecSql;";
    // STARI is already stored by the test itself, so this message is a duplicate, and every
    // duplicate header insert fails.
    QTest::newRow("duplicate") << "tblDupliraniIdentNoZaglavlje" << "1 = 1"
                               << rezultati("A ", "STARI", {stavka("201", "1")}) << "Greska14.txt"
                               << "procedure TObradaPrimljenogKodaThread.AdoQAppendDIZExecSql;";
    // The empty ident sends this message to the empty-ident header, where every insert fails.
    QTest::newRow("empty ident") << "tblPrazanIdentNoZaglavlje" << "1 = 1"
                                 << rezultati("A ", "", {stavka("201", "1")}) << "Greska14.txt"
                                 << "procedure TObradaPrimljenogKodaThread.AdoQAppendPIZExecSql;";
    // The control's generated ident starts with "Kontrola", which is what the condition matches.
    QTest::newRow("control") << "tblZaglavljeRezultataTestova" << "NEW.ZRT_CosIdentNo LIKE 'Kontrola%'"
                             << rezultati("F ", "", {stavka("203", "1")}) << "Greska13.txt"
                             << "procedure TObradaPrimljenogKodaThread.AdoQAppendZRTExecSql;";
}

void TestSkladistenje::failedHeaderKeepsNothingOfTheMessage()
{
    QFETCH(QString, tabela);
    QFETCH(QString, uslov);
    QFETCH(QByteArray, tekst);
    QFETCH(QString, datoteka);
    QFETCH(QString, linija);

    // Earlier headers on every path, whose items must stay as they are.
    QCOMPARE(store(rezultati("A ", "STARI", {stavka("201", "1")}), 1, 1).ishod, Ishod::Rezultat);
    QCOMPARE(store(rezultati("A ", "STARI", {stavka("201", "1")}), 1, 2).ishod, Ishod::Duplikat);
    QCOMPARE(store(rezultati("A ", "", {stavka("201", "1")}), 1, 3).ishod, Ishod::PrazanIdent);
    const int stavkiPre = broj("SELECT count(*) FROM tblStavkeRezultataTestova") +
                          broj("SELECT count(*) FROM tblDupliraniIdentNoStavke") +
                          broj("SELECT count(*) FROM tblPrazanIdentNoStavke");

    // From here on, inserts of a header that meets the row's condition fail.
    kvar(tabela, uslov);
    const auto o = store(tekst, 1, 4);
    // A failed header is reported as its own outcome and still counts as stored: the message is
    // not retried.
    QCOMPARE(o.ishod, Ishod::ZaglavljeNeuspelo);
    QVERIFY(o.upisana);
    QCOMPARE(broj("SELECT count(*) FROM tblStavkeRezultataTestova") +
                 broj("SELECT count(*) FROM tblDupliraniIdentNoStavke") +
                 broj("SELECT count(*) FROM tblPrazanIdentNoStavke"),
             stavkiPre);
    // Nothing of the message stays, not even the control patient.
    QCOMPARE(broj("SELECT count(*) FROM tblPacijenti"), 0);
    // The log file holds exactly one line naming the step that failed.
    QCOMPARE(sadrzaj(folder->file(datoteka)), logBajtovi({linija}));
    // Its Buffer.mdb row is marked as taken all the same.
    QCOMPARE(watermark(), 4);
    // The global switches are back to false after the failure as well.
    QVERIFY(!StoringDuplicates);
    QVERIFY(!StoringEmptyIdents);

    // The connection is not left inside a transaction.
    bezKvara(tabela);
    QCOMPARE(store(rezultati("A ", "NOVI", {stavka("201", "1")}), 1, 5).ishod, Ishod::Rezultat);
    QCOMPARE(watermark(), 5);
}

void TestSkladistenje::failedItemIsLoggedAndTheOthersStored()
{
    // Only the item on channel 999 fails to insert.
    kvar(QStringLiteral("tblStavkeRezultataTestova"), QStringLiteral("NEW.SRT_CosKanal = '999'"));
    // The failing item sits between two good ones, so storing must go on past it.
    const auto o = store(rezultati("A ", "P7", {stavka("201", "1"), stavka("999", "2"), stavka("201", "3")}), 1, 6);
    QCOMPARE(o.ishod, Ishod::Rezultat);
    QVERIFY(o.upisana);
    // The header keeps the two good items in their original order.
    QCOMPARE(stavke("tblStavkeRezultataTestova", "SRT", "SRT_CdiZaglavljeRezultataTestova", s->HeaderId),
             (QStringList{"201|1|||1|Normalan", "201|3|||1|Normalan"}));
    // Each failed item writes the item step's line to Greska12.txt.
    QCOMPARE(sadrzaj(folder->file("Greska12.txt")),
             logBajtovi({"procedure TObradaPrimljenogKodaThread.AdoQAppendSRTExecSql;"}));
    QCOMPARE(watermark(), 6);
}

void TestSkladistenje::watermarkIsCommittedWithTheMessage()
{
    QCOMPARE(store(rezultati("A ", "P1", {stavka("201", "1")}), 1, 7).ishod, Ishod::Rezultat);
    QCOMPARE(watermark(), 7);
    // A skipped message marks its row as taken too, and stores nothing.
    const auto o = store(poruka(zaglavlje("A ", "1", "  1", "P2", "  0", ';')), 1, 8);
    QCOMPARE(o.ishod, Ishod::Preskocena);
    QVERIFY(o.upisana);
    QCOMPARE(watermark(), 8);
    // Without a row number nothing is written.
    QCOMPARE(store(rezultati("A ", "P3", {stavka("201", "1")}), 1, 0).ishod, Ishod::Rezultat);
    QCOMPARE(watermark(), 8);
    // The headers of P1 and P3; the skipped message added none.
    QCOMPARE(broj("SELECT count(*) FROM tblZaglavljeRezultataTestova"), 2);
}

void TestSkladistenje::failedCommitKeepsNothingAndTheNextMessageIsStored()
{
    QCOMPARE(store(rezultati("A ", "P1", {stavka("201", "1")}), 1, 20).ishod, Ishod::Rezultat);
    // A deferred foreign key is checked at the commit, which then fails.
    if (!TestFolder::onServer())
        izvrsi("PRAGMA foreign_keys = ON");
    // The deferred reference is checked only at commit, so every earlier step of the message
    // succeeds.
    izvrsi("CREATE TABLE tKvar (ref INTEGER REFERENCES tblPacijenti (PAC_CdiPacijenti) DEFERRABLE INITIALLY DEFERRED)");
    // Only the header of PADKOMITA inserts the reference to a patient key of -1, so only its
    // commit fails.
    okidac(QStringLiteral("AFTER INSERT ON tblZaglavljeRezultataTestova"), QStringLiteral("NEW.ZRT_CosIdentNo = 'PADKOMITA'"),
           QStringLiteral("INSERT INTO tKvar (ref) VALUES (-1);"));

    const auto o = store(rezultati("A ", "PADKOMITA", {stavka("201", "1"), stavka("201", "2")}), 1, 21);
    // A failed commit means nothing was stored: the outcome is NijeUpisana and the failed step is
    // named "Commit".
    QCOMPARE(o.ishod, Ishod::NijeUpisana);
    QVERIFY(!o.upisana);
    QCOMPARE(o.neuspeliKorak, QStringLiteral("Commit"));
    // The watermark stays at 20, so row 21 is left to be taken again.
    QCOMPARE(watermark(), 20);
    QCOMPARE(broj("SELECT count(*) FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = 'PADKOMITA'"), 0);
    // The single item is the one from the first message; both items of the failed one were rolled
    // back.
    QCOMPARE(broj("SELECT count(*) FROM tblStavkeRezultataTestova"), 1);
    // The failed step is logged to the file the storage class names for message processing.
    QCOMPARE(sadrzaj(folder->file(TSkladistenjeRezultata::DatotekaObrade())),
             logBajtovi({"procedure TObradaPrimljenogKodaThread.Commit;"}));

    // Rolled back: the next message is stored in a transaction of its own.
    QCOMPARE(store(rezultati("A ", "P2", {stavka("201", "1")}), 1, 22).ishod, Ishod::Rezultat);
    QCOMPARE(watermark(), 22);
    if (!TestFolder::onServer())
        izvrsi("PRAGMA foreign_keys = OFF");
}

void TestSkladistenje::failedRangeLookupRollsTheMessageBack()
{
    // A view that fails for one channel: its lookup raises, the message is rolled back
    // and the row stays to be taken again.
    QCOMPARE(kanal(1, "ERR") > 0, true);
    // A range row for ERR spanning 0-1 days, with no limits set, so a lookup for ERR finds a band
    // to read.
    izvrsi("INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd, MAX_VldVremeStarostOd, "
           "MAX_NusStarostDo, MAX_VldVremeStarostDo) SELECT SFK_CdiSifrarnikKanala, 0, 'dana', 1, 'dana' "
           "FROM tblSifrarnikKanala WHERE SFK_CosKanal = 'ERR'");
    // From here on, reading a range for ERR fails.
    kvarOpsegaZaKanal("ERR");
    // The first item is evaluated normally; the failure comes on the second.
    const auto o = store(rezultati("A ", "P9", {stavka("201", "1"), stavka("ERR", "2")}), 1, 30);
    QCOMPARE(o.ishod, Ishod::NijeUpisana);
    // With no patient, evaluation runs the men's step, and that step is reported as the one that
    // failed.
    QCOMPARE(o.neuspeliKorak, QStringLiteral("ProveraPatVredZaMuskarceLiHThread"));
    QCOMPARE(broj("SELECT count(*) FROM tblZaglavljeRezultataTestova"), 0);
    QCOMPARE(broj("SELECT count(*) FROM tblStavkeRezultataTestova"), 0);
    // The watermark is rolled back with everything else and stays 0.
    QCOMPARE(watermark(), 0);
    QCOMPARE(sadrzaj(folder->file(TSkladistenjeRezultata::DatotekaObrade())),
             logBajtovi({"procedure TObradaPrimljenogKodaThread.ProveraPatVredZaMuskarceLiHThread;"}));

    // The failure was tied to the ERR item only; the same ident stores normally without it.
    QCOMPARE(store(rezultati("A ", "P9", {stavka("201", "1")}), 1, 31).ishod, Ishod::Rezultat);
    QCOMPARE(watermark(), 31);
}

void TestSkladistenje::transactionLeftOpenDoesNotBlockLaterMessages()
{
    // A transaction left open on the connection (a rollback that failed) does not make
    // every later message fail.
    izvrsi("BEGIN");
    izvrsi("INSERT INTO tblPacijenti (PAC_CosIdentNo) VALUES ('ZAOSTALO')");
    // Storing still works while the stray transaction is open, and row 40 is committed.
    QCOMPARE(store(rezultati("A ", "P1", {stavka("201", "1")}), 1, 40).ishod, Ishod::Rezultat);
    QCOMPARE(watermark(), 40);
    // The stray patient row is gone, so the open transaction was rolled back, not committed with
    // the message.
    QCOMPARE(broj("SELECT count(*) FROM tblPacijenti"), 0);
    QCOMPARE(store(rezultati("A ", "P2", {stavka("201", "1")}), 1, 41).ishod, Ishod::Rezultat);
    // A second message stores as usual after the first.
    QCOMPARE(broj("SELECT count(*) FROM tblZaglavljeRezultataTestova"), 2);
}

void TestSkladistenje::ageInDaysFromTheBirthDate_data()
{
    // The birth date is passed as a QVariant, so the missing and text cases go through the same
    // call.
    QTest::addColumn<QVariant>("rodjen");
    QTest::addColumn<int>("dana");
    // The reference day used for the expected values; it must equal the one given to StarostDana
    // below.
    const QDate danas(2024, 3, 1);
    // A month back in a leap February gives 29 days.
    QTest::newRow("ISO date") << QVariant("2024-02-01") << 29;
    // The time of day is ignored: two calendar days give 2.
    QTest::newRow("ISO date and time") << QVariant("2024-02-28 13:45:00") << 2;
    // A birth date after the reference day gives a positive count, 10, not a negative one.
    QTest::newRow("in the future") << QVariant("2024-03-11") << 10;
    // A missing date counts from the day given to this QDate up to the reference day.
    QTest::newRow("none") << QVariant() << int(QDate(1899, 12, 30).daysTo(danas));
    // A text that does not parse as an ISO date counts the same as a missing one.
    QTest::newRow("unreadable") << QVariant("1.2.2024") << int(QDate(1899, 12, 30).daysTo(danas));
}

void TestSkladistenje::ageInDaysFromTheBirthDate()
{
    QFETCH(QVariant, rodjen);
    QFETCH(int, dana);
    // Compares against the fixed reference day, so the results do not depend on when the test
    // runs.
    QCOMPARE(TSkladistenjeRezultata::StarostDana(rodjen, QDate(2024, 3, 1)), dana);
}

void TestSkladistenje::testCodesMappedPerAnalyser_data()
{
    // Each row gives the analyser, the code it sends, the channel expected to be stored and the
    // flag expected for a result of 50.
    QTest::addColumn<int>("analyser");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("flag");
    // Without a patient a result is judged against every band of both sexes: 50 is high
    // on 202 and 203 (up to 20), within 201 (up to 200).
    QTest::newRow("a code of analyser 2 mapped") << 2 << "GLU" << "201" << "";
    QTest::newRow("letter case of the code ignored") << 2 << "Ca" << "202" << "H";
    QTest::newRow("blanks around the code ignored") << 2 << " ca " << "202" << "H";
    QTest::newRow("an unmapped code is the channel number") << 2 << "203" << "203" << "H";
    // Analyser 1 maps its code 999 to channel 203, where 50 is above 20.
    QTest::newRow("analyser 1 keeps its own mapping") << 1 << "999" << "203" << "H";
    // GLU is mapped only for analyser 2, so for analyser 1 it stays "GLU", a channel with no
    // range, and gets no flag.
    QTest::newRow("another analyser's mapping does not apply") << 1 << "GLU" << "GLU" << "";
    QTest::newRow("an analyser without mapping: today's rule") << 3 << "202" << "202" << "H";
}

// The code list knows channels; an analyser's own test codes reach them through its
// mapping, and the flag is judged on the channel they reach.
void TestSkladistenje::testCodesMappedPerAnalyser()
{
    QFETCH(int, analyser);
    QFETCH(QString, code);
    QFETCH(QString, channel);
    QFETCH(QString, flag);
    // Three mappings, one per row: GLU to 201 and ca to 202 for analyser 2, and 999 to 203 for
    // analyser 1.
    izvrsi(QStringLiteral("INSERT INTO tblMapiranjeTestova (MTE_OpiAnalizator, MTE_CosTestKod, MTE_CosKanal) "
                          "VALUES (2, 'GLU', '201'), (2, 'ca', '202'), (1, '999', '203')"));
    // The ident M1 has no patient, so the combined range of both sexes over all bands decides the
    // flag.
    const DekodiranaPoruka p = jedanRezultat(QStringLiteral("M1"), analyser, code, QStringLiteral("50"));
    // Called without decoding, with row 0, so no watermark is written.
    QCOMPARE(s->ObradiPoruku(p, 1, 0, controlCount).ishod, Ishod::Rezultat);
    // The header records which analyser the message came from.
    QCOMPARE(jedna("SELECT ZRT_OpiAnalizator FROM tblZaglavljeRezultataTestova").toInt(), analyser);
    // The stored channel is the mapped one, not the code as sent.
    QCOMPARE(stavke("tblStavkeRezultataTestova", "SRT", "SRT_CdiZaglavljeRezultataTestova", s->HeaderId),
             QStringList{QStringLiteral("%1|50||%2|1|Normalan").arg(channel, flag)});
}

void TestSkladistenje::heldSetsRecordTheAnalyser_data()
{
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // D1 is first stored normally, so the second copy becomes a held duplicate.
    QTest::newRow("duplicate ident") << "D1" << "tblDupliraniIdentNoZaglavlje" << "DIZ_OpiAnalizator";
    // An empty ident is held at once, with no first copy.
    QTest::newRow("empty ident") << "" << "tblPrazanIdentNoZaglavlje" << "PIZ_OpiAnalizator";
}

// A set held for the user keeps the analyser it came from.
void TestSkladistenje::heldSetsRecordTheAnalyser()
{
    QFETCH(QString, ident);
    QFETCH(QString, table);
    QFETCH(QString, column);
    DekodiranaPoruka p = jedanRezultat(ident, 1, QStringLiteral("201"), QStringLiteral("1"));
    // The first copy of a duplicate comes from analyser 1, the held one from analyser 2.
    if (!ident.isEmpty())
        QCOMPARE(s->ObradiPoruku(p, 1, 0, controlCount).ishod, Ishod::Rezultat);
    // The held message is the same one, now from analyser 2.
    p.Analizator = 2;
    QVERIFY(s->ObradiPoruku(p, 1, 0, controlCount).upisana);
    // Exactly one held header exists in the expected table.
    QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM %1").arg(table)), 1);
    // The single held header records analyser 2.
    QCOMPARE(broj(QStringLiteral("SELECT %1 FROM %2").arg(column, table)), 2);
}

void TestSkladistenje::eachWorkstationKeepsItsOwnWatermark_data()
{
    // Which workstation takes its next buffer row, turn by turn; each buffer holds rows
    // 1..4, numbered from 1 on every workstation.
    QTest::addColumn<QList<int>>("redosled");
    QTest::newRow("alternating") << QList<int>{1, 2, 1, 2, 1, 2, 1, 2};
    QTest::newRow("first all of one") << QList<int>{1, 1, 1, 1, 2, 2, 2, 2};
    QTest::newRow("second first") << QList<int>{2, 2, 2, 1, 1, 2, 1, 1};
    QTest::newRow("a higher number") << QList<int>{7, 1, 7, 7, 1, 1, 7, 1};
}

void TestSkladistenje::eachWorkstationKeepsItsOwnWatermark()
{
    QFETCH(QList<int>, redosled);
    // Set only on a server database; on SQLite files the optional is empty.
    const std::optional<Baza::Podesavanja> server = Db::server();
    // On the SQLite files there is one workstation, and its row stays row 1.
    QSet<int> mesta;
    for (int mesto : redosled) {
        if (server)
            mesta << mesto;
    }
    if (!server)
        mesta << 1;

    // Switches the connection settings to the given workstation; on SQLite there is nothing to
    // switch.
    const auto naMestu = [&](int mesto) {
        if (!server)
            return;
        Baza::Podesavanja p = *server;
        p.radnoMesto = mesto;
        Db::useServer(p);
    };
    // The test run's own server again, also when a check fails on the way.
    struct Vrati {
        std::optional<Baza::Podesavanja> server;
        ~Vrati() { Db::useServer(server); }
    } vrati{server};
    for (int mesto : redosled) {
        // On SQLite only workstation 1 exists, so the other turns are skipped.
        if (!server && mesto != 1)
            continue;
        naMestu(mesto);
        // Each workstation reads its own watermark, so the next row follows from where that
        // workstation stopped.
        const std::optional<qint64> zapisan = TPrijemIzBuffera::ZapisaniWatermark();
        QVERIFY(zapisan);
        const qint64 red = *zapisan + 1;
        // Each buffer holds rows 1 to 4; a fifth turn for one workstation would point past them.
        QVERIFY2(red <= 4, qPrintable(QStringLiteral("workstation %1 at row %2").arg(mesto).arg(red)));
        // An ident such as W2-3 for workstation 2, row 3, so the check below can find each stored
        // row.
        const QByteArray ident = "W" + QByteArray::number(mesto) + "-" + QByteArray::number(red);
        QCOMPARE(store(rezultati("N ", ident, {stavka("201", "1")}), 1, red).ishod, Ishod::Rezultat);
    }

    // For "a higher number", workstations 7 and 1 each take four turns, so W7-1 to W7-4 and W1-1
    // to W1-4 must all exist.
    for (int mesto : mesta) {
        for (int red = 1; red <= 4; ++red) {
            const QString ident = QStringLiteral("W%1-%2").arg(mesto).arg(red);
            // A workstation that had n turns stored rows 1 to n and none above.
            QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = ?"),
                          {ident}),
                     red <= redosled.count(mesto) ? 1 : 0);
        }
        // Each workstation's watermark equals the number of turns it had.
        QCOMPARE(broj(QStringLiteral("SELECT PRB_CdiBufferZadnji FROM tblPrijemBuffer WHERE PRB_Cdi = ?"), {mesto}),
                 int(redosled.count(mesto)));
    }
    // On a server every turn stores a header; on SQLite only the turns of workstation 1 do.
    QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM tblZaglavljeRezultataTestova")),
             server ? int(redosled.size()) : int(redosled.count(1)));
    // One watermark row per workstation that took part.
    QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM tblPrijemBuffer")), int(mesta.size()));
    if (!server)
        QCOMPARE(broj(QStringLiteral("SELECT PRB_Cdi FROM tblPrijemBuffer")), 1);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSkladistenje)
#include "test_skladistenje.moc"
