// Control results through the intake: each lands in the QC table once, in the transaction
// of the message, with its material, target and the rules it broke; patient results and
// the control's own result are untouched, also when quality control cannot record.
#include "QcFixtures.h"
#include "Schema.h"
#include "PrenosSaPitanjem.h"
#include "TestSupport.h"
#include "intake/UDekodiranje.h"
#include "intake/USkladistenjeRezultata.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"
#include "qc/UDMKontrola.h"

#include <QtTest>

#include <memory>

using namespace intake;
using namespace qc;
using Ishod = TSkladistenjeRezultata::Ishod;

// Each slot runs between init and cleanup, so every test starts with a new database holding two
// control materials, three targets and no stored results.
class TestKontrolaPrijem : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlRecordedOncePerItem();
    void materialFoundByPositionOrSampleNumber_data();
    void materialFoundByPositionOrSampleNumber();
    void patientSampleIsNotAControl();
    void rulesThroughIntakeAndAcknowledgement();
    void ruleAcrossTwoLevels();
    void controlsMeasuredTogetherAreOneRun_data();
    void controlsMeasuredTogetherAreOneRun();
    void rulesAcrossLevelsAndRunsThroughIntake_data();
    void rulesAcrossLevelsAndRunsThroughIntake();
    void acknowledgedOneRejectionAtATime();
    void existingControlsGetTheirRuns();
    void failedControlRecordLeavesTheResult();
    void rejectedMessageLeavesNoControl();
    void dayCloseKeepsTheControls();

private:
    // Plays a day at the analyser, written as events separated by blanks: "K1:5.2" level 1
    // (sample 9001) on channel 1, "K2:12.1" level 2 (9002), "U:3" a control of no material,
    // "P" a patient sample, "D" that patient's sample again (held as a duplicate), "E" a
    // sample without a number (held), "Y" everything so far moved to yesterday.
    void dan(const QString& dogadjaji);
    // Decodes the raw message, with "\x03" as the decoder's second argument, and hands it to the
    // intake under test; red is the intake buffer position, which controlRecordedOncePerItem
    // passes as 7 and reads back as 7 from PRB_CdiBufferZadnji.
    TSkladistenjeRezultata::Obrada obradi(const QByteArray& tekst, qint64 red = 0, int disketa = 1)
    {
        return s->ObradiPoruku(Dekodiranje::Dekodiraj(tekst, QByteArray("\x03")), disketa, red, controlCount);
    }

    // Owns the test folder and its database files; it is reset last in cleanup, after the
    // connection is closed.
    std::unique_ptr<TestFolder> folder;
    // Intake under test; tests that drop or damage a table build a new one before they process any
    // message.
    std::unique_ptr<TSkladistenjeRezultata> s;
    int controlCount = 0;
    // Id of the level-1 material registered under sample number 9001, used as the key of its Tacke
    // series and in expected rows.
    qint64 nivo1 = 0;
    // Id of the level-2 material registered under sample number 9002.
    qint64 nivo2 = 0;
};

void TestKontrolaPrijem::init()
{
    folder = std::make_unique<TestFolder>();
    // The database must exist before the intake is built on baza() and before any material or
    // target is written.
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    controlCount = 0;
    s = std::make_unique<TSkladistenjeRezultata>(baza());
    nivo1 = materijal("Precinorm", 1, "9001");
    nivo2 = materijal("Precipath", 2, "9002");
    // Targets as mean and SD: level 1 channel "1" is 5.0 ± 0.2, level 2 channel "1" is 12.0 ± 0.4
    // and level 1 channel "2" is 40.0 ± 2.0; channel "3" has no target.
    cilj(nivo1, 1, "1", 5.0, 0.2);
    cilj(nivo2, 1, "1", 12.0, 0.4);
    cilj(nivo1, 1, "2", 40.0, 2.0);
}

void TestKontrolaPrijem::cleanup()
{
    // Teardown runs in reverse order: the intake is released, then the connection is closed, then
    // the folder is removed.
    s.reset();
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

void TestKontrolaPrijem::controlRecordedOncePerItem()
{
    // One control message for sample 9001 at position 12 with three items, the last non-numeric,
    // stored at buffer position 7.
    const auto o = obradi(kontrola("9001", "12", {{"1", "5.1"}, {"2", "41.0"}, {"3", "----"}}), 7);
    QCOMPARE(o.ishod, Ishod::Rezultat);
    QVERIFY(o.upisana);

    QSqlQuery q(baza());
    QVERIFY(q.exec("SELECT KRE_CdiKontrolniMaterijal, KRE_CdiZaglavljeRezultataTestova, KRE_CosIdentNo, "
                   "KRE_OpiDisketa, KRE_CosKanal, KRE_CosRezultat, KRE_NusVrednost, KRE_NusSrednja, KRE_NusSD, "
                   "KRE_CosSampleNo, KRE_CosPositionNo FROM tblKontrolniRezultati ORDER BY 1, KRE_CosKanal"));
    QStringList redovi;
    while (q.next()) {
        QStringList f;
        // A NULL column becomes "-", so a missing number shows up in the joined row instead of as
        // an empty string.
        for (int i = 0; i < 11; ++i)
            f << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        redovi << f.join('|');
    }
    const QString h = QString::number(s->HeaderId);
    const QString m = QString::number(nivo1);
    // Channel 2 reads "41.0" as the number 41 against its target of 40 ± 2; channel 3 has neither
    // a target nor a numeric value, so value, mean and SD are all "-". All three rows carry the
    // same header id.
    QCOMPARE(redovi, (QStringList{m + "|" + h + "|Kontrola1|1|1|5.1|5.1|5|0.2|9001|12",
                                  m + "|" + h + "|Kontrola1|1|2|41.0|41|40|2|9001|12",
                                  m + "|" + h + "|Kontrola1|1|3|----|-|-|-|9001|12"}));
    // The control's own result is stored as ever.
    QCOMPARE(jedna("SELECT count(*) FROM tblStavkeRezultataTestova WHERE SRT_CdiZaglavljeRezultataTestova = ?",
                   {s->HeaderId}).toInt(), 3);
    // The buffer position given to obradi is recorded as the last one taken.
    QCOMPARE(jedna("SELECT PRB_CdiBufferZadnji FROM tblPrijemBuffer").toInt(), 7);
}

void TestKontrolaPrijem::materialFoundByPositionOrSampleNumber_data()
{
    QTest::addColumn<QByteArray>("sample");
    QTest::addColumn<QByteArray>("pos");
    QTest::addColumn<QString>("materijal"); // name, "-" unassigned
    // "9002" matches Precipath by sample number before position 5 is considered.
    QTest::newRow("by sample number") << QByteArray("9002") << QByteArray("5") << "Precipath";
    // "009001" still matches the material registered as "9001", so leading zeros are ignored.
    QTest::newRow("sample with leading zeros") << QByteArray("009001") << QByteArray("5") << "Precinorm";
    // Sample 77 matches no sample number, so the position is tried: "31" finds the material
    // registered at position "031".
    QTest::newRow("by position") << QByteArray("77") << QByteArray("31") << "Pozicija 31";
    // Neither matches, yet the result is still stored, with no material, which the query shows as
    // "-".
    QTest::newRow("unassigned") << QByteArray("77") << QByteArray("5") << "-";
}

void TestKontrolaPrijem::materialFoundByPositionOrSampleNumber()
{
    QFETCH(QByteArray, sample);
    QFETCH(QByteArray, pos);
    QFETCH(QString, materijal);
    // Qualified because the QFETCH local named materijal hides the fixture function of the same
    // name.
    qc::materijal("Pozicija 31", 1, {}, "031");
    QCOMPARE(obradi(kontrola(sample, pos, {{"1", "5.0"}})).ishod, Ishod::Rezultat);
    QCOMPARE(jedna("SELECT COALESCE(m.KMA_DssNaziv, '-') FROM tblKontrolniRezultati r LEFT JOIN "
                   "tblKontrolniMaterijali m ON m.KMA_CdiKontrolniMaterijal = r.KRE_CdiKontrolniMaterijal")
                 .toString(),
             materijal);
    // Exactly one QC row, whether or not a material was found.
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniRezultati").toInt(), 1);
}

void TestKontrolaPrijem::patientSampleIsNotAControl()
{
    // A patient message with ident P1 is stored as a result but adds no QC row.
    QCOMPARE(obradi(rezultati("N ", "P1", {stavka("1", "5.9")}, "  1")).ishod, Ishod::Rezultat);
    // A message with an empty ident is held as PrazanIdent, so the second patient item is not
    // stored at all.
    QCOMPARE(obradi(rezultati("A ", "", {stavka("1", "9.9")}, "  1")).ishod, Ishod::PrazanIdent);
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniRezultati").toInt(), 0);
    QCOMPARE(jedna("SELECT count(*) FROM tblStavkeRezultataTestova").toInt(), 1);
}

void TestKontrolaPrijem::rulesThroughIntakeAndAcknowledgement()
{
    // 5.5 is +2.5 SD: a warning; 5.45 next is +2.25 SD: 2-2s across runs rejects.
    obradi(kontrola("9001", "1", {{"1", "5.5"}}));
    // A lone 1-2s warning opens no rejection.
    QVERIFY(DMKontrola::OtvorenaOdbacivanja(baza()).isEmpty());
    obradi(kontrola("9001", "1", {{"1", "5.45"}}));
    // Points of the series (material, 1, channel "1") between today and today; each control of the
    // same level is its own run, so the two points are consecutive runs.
    const QList<KontrolnaTacka> t = DMKontrola::Tacke(baza(), {nivo1, 1, "1"}, QDate::currentDate(),
                                                      QDate::currentDate());
    QCOMPARE(t.size(), 2);
    QCOMPARE(t[0].pravilaTekst(), QStringLiteral("1-2s"));
    QCOMPARE(t[1].pravilaTekst(), QStringLiteral("2-2s"));

    const QList<OtvorenoOdbacivanje> otvorena = DMKontrola::OtvorenaOdbacivanja(baza());
    QCOMPARE(otvorena.size(), 1);
    QCOMPARE(otvorena[0].materijal, QStringLiteral("Precinorm"));
    QCOMPARE(otvorena[0].pravilo, QStringLiteral("2-2s"));
    QCOMPARE(otvorena[0].rezultat, QStringLiteral("5.45"));

    // A rejection that arrives after the user looked stays open.
    obradi(kontrola("9001", "1", {{"1", "6.0"}}));
    // Acknowledges only the violation in the list read before 6.0 arrived and returns 1; the
    // violations that 6.0 recorded afterwards stay open.
    QCOMPARE(DMKontrola::Potvrdi(baza(), QString::fromUtf8("Nova kalibracija, ponovljeno"), otvorena[0].krsenje, QStringLiteral("test")),
             1);
    const QList<OtvorenoOdbacivanje> ostala = DMKontrola::OtvorenaOdbacivanja(baza());
    QCOMPARE(ostala.size(), 2); // 6.0 is +5 SD: 1-3s and 2-2s
    QCOMPARE(jedna("SELECT KPO_DssTekst FROM tblKontrolnePotvrde").toString(),
             QString::fromUtf8("Nova kalibracija, ponovljeno"));
    // The acknowledgement gets a time stamp.
    QVERIFY(!jedna("SELECT KPO_VltVreme FROM tblKontrolnePotvrde").toString().isEmpty());
}

void TestKontrolaPrijem::ruleAcrossTwoLevels()
{
    // Level 1 at +2.25 SD and level 2 at +2.25 SD in the same run.
    obradi(kontrola("9001", "1", {{"1", "5.45"}}));
    // 12.9 is (12.9 - 12.0) / 0.4 = +2.25 SD at another position, yet in the same run as the
    // level-1 result.
    obradi(kontrola("9002", "2", {{"1", "12.9"}}));
    const auto t2 = DMKontrola::Tacke(baza(), {nivo2, 1, "1"}, QDate::currentDate(), QDate::currentDate());
    QCOMPARE(t2.size(), 1);
    QCOMPARE(t2[0].pravilaTekst(), QStringLiteral("2-2s"));
    const auto t1 = DMKontrola::Tacke(baza(), {nivo1, 1, "1"}, QDate::currentDate(), QDate::currentDate());
    // The level-1 point keeps the 1-2s it got on arrival, when no level-2 partner existed yet.
    QCOMPARE(t1[0].pravilaTekst(), QStringLiteral("1-2s"));

    // A patient sample between the two levels makes them two runs: no pair, however close
    // in time.
    izvrsi("DELETE FROM tblKontrolniRezultati WHERE KRE_CdiKontrolniMaterijal = ?", {nivo2});
    obradi(rezultati("N ", "P1", {stavka("1", "5.9")}, "  1"));
    obradi(kontrola("9002", "2", {{"1", "12.9"}}));
    const auto t3 = DMKontrola::Tacke(baza(), {nivo2, 1, "1"}, QDate::currentDate(), QDate::currentDate());
    QCOMPARE(t3.size(), 1);
    QCOMPARE(t3[0].pravilaTekst(), QStringLiteral("1-2s"));
}

void TestKontrolaPrijem::dan(const QString& dogadjaji)
{
    // Patient numbers: "P" takes the next number and "D" resends the latest one, which the intake
    // holds as a duplicate.
    int pacijenata = 0;
    for (const QString& d : dogadjaji.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The text after the colon; for P, D and E it is empty and unused.
        const QString vrednost = d.section(QLatin1Char(':'), 1);
        Ishod ocekivano = Ishod::Rezultat;
        TSkladistenjeRezultata::Obrada o;
        if (d.startsWith("K1") || d.startsWith("K2") || d.startsWith("U")) {
            // Every control goes to position "5"; "U" uses sample 77, which the fixture registers
            // under no sample number or position.
            const QByteArray uzorak = d.startsWith("K1") ? "9001" : d.startsWith("K2") ? "9002" : "77";
            o = obradi(kontrola(uzorak, "5", {{"1", vrednost.toLatin1()}}));
        } else if (d == "P") {
            o = obradi(rezultati("N ", "P" + QByteArray::number(++pacijenata), {stavka("1", "5.9")}, "  1"));
        } else if (d == "D") {
            o = obradi(rezultati("N ", "P" + QByteArray::number(pacijenata), {stavka("1", "6.1")}, "  1"));
            ocekivano = Ishod::Duplikat;
        } else if (d == "E") {
            o = obradi(rezultati("N ", "", {stavka("1", "6.3")}, "  1"));
            ocekivano = Ishod::PrazanIdent;
        } else if (d == "Y") {
            // Moves only the control results back one day; patient results keep their times.
            izvrsi("UPDATE tblKontrolniRezultati SET KRE_VltVreme = "
                   "strftime('%Y-%m-%d %H:%M:%f', KRE_VltVreme, '-1 day')");
            continue;
        } else {
            QFAIL(qPrintable("unknown event " + d));
        }
        // Checks each message's outcome, so a held sample really was held before its effect on
        // runs is judged.
        QCOMPARE(o.ishod, ocekivano);
    }
}

void TestKontrolaPrijem::controlsMeasuredTogetherAreOneRun_data()
{
    QTest::addColumn<QString>("dogadjaji");
    QTest::addColumn<QString>("runovi"); // the run of each control result, in order

    // Back to back, the two levels share run 1.
    QTest::newRow("two levels back to back") << "K1:5.0 K2:12.0" << "1 1";
    QTest::newRow("a patient sample between") << "K1:5.0 P K2:12.0" << "1 2";
    QTest::newRow("a held sample without a number between") << "K1:5.0 E K2:12.0" << "1 2";
    // The duplicate is held, yet it still separates the controls.
    QTest::newRow("a held duplicate between") << "P K1:5.0 D K2:12.0" << "1 2";
    // Repeating a level within a run starts a new run.
    QTest::newRow("the same level again") << "K1:5.0 K2:12.0 K1:5.1" << "1 1 2";
    // A control of no material does not break the run and is itself given run 1.
    QTest::newRow("a control of no material joins") << "K1:5.0 U:3 K2:12.0" << "1 1 1";
    QTest::newRow("the previous control was yesterday") << "K1:5.0 Y K2:12.0" << "1 2";
    // Trace: K1 and K2 are run 1; after two patients, K2 and K1 are run 2; after one more patient,
    // K1 is run 3.
    QTest::newRow("runs go on after patients") << "K1:5.0 K2:12.0 P P K2:12.1 K1:5.1 P K1:5.0" << "1 1 2 2 3";
}

// The run is decided once, when the intake records the control, and stored with it.
void TestKontrolaPrijem::controlsMeasuredTogetherAreOneRun()
{
    QFETCH(QString, dogadjaji);
    QFETCH(QString, runovi);
    dan(dogadjaji);
    QSqlQuery q(baza());
    // Ordered by id, which is the order the intake recorded the results.
    QVERIFY(q.exec("SELECT KRE_NuiRun FROM tblKontrolniRezultati ORDER BY KRE_CdiKontrolniRezultat"));
    QStringList stvarni;
    while (q.next())
        stvarni << q.value(0).toString();
    QCOMPARE(stvarni.join(' '), runovi);
}

void TestKontrolaPrijem::rulesAcrossLevelsAndRunsThroughIntake_data()
{
    // Level 1: 5.0 +- 0.2; level 2: 12.0 +- 0.4.
    QTest::addColumn<QString>("dogadjaji");
    QTest::addColumn<QString>("pravila"); // of the last control result

    // SDs from the mean: +1.2, +1.2, +1.1, +1.3, so four results over +1 SD across two runs and
    // both levels.
    QTest::newRow("4-1s over 2 runs x 2 levels") << "K1:5.24 K2:12.48 P K1:5.22 K2:12.52" << "4-1s";
    // 12.39 is +0.975 SD, inside 1 SD, which breaks the four and leaves no rule at all.
    QTest::newRow("4-1s, one level within 1 SD") << "K1:5.24 K2:12.39 P K1:5.22 K2:12.52" << "";
    // All ten values lie above their means, the last 5.1 at only +0.5 SD.
    QTest::newRow("10x over 5 runs x 2 levels")
        << "K1:5.1 K2:12.2 P K2:12.1 K1:5.06 P K1:5.1 K2:12.2 P K1:5.04 K2:12.3 P K2:12.2 K1:5.1" << "10x";
    // Level 2 at exactly 12.0 sits on the mean and breaks the sequence of ten.
    QTest::newRow("10x, one on the mean")
        << "K1:5.1 K2:12.0 P K2:12.1 K1:5.06 P K1:5.1 K2:12.2 P K1:5.04 K2:12.3 P K2:12.2 K1:5.1" << "";
    // +2.5 SD and -2.5 SD in one run span 5 SD; the last result lists only R-4s, and, as in the
    // 2-2s rows, 1-2s appears only when nothing rejects.
    QTest::newRow("R-4s within a run") << "K1:5.5 K2:11.0" << "R-4s";
    // Across runs the same -2.5 SD is only a 1-2s warning.
    QTest::newRow("R-4s not across runs") << "K1:5.5 P K1:4.5" << "1-2s";
    QTest::newRow("R-4s not across runs of two levels") << "K1:5.5 P K2:11.0" << "1-2s";
    QTest::newRow("2-2s within a run") << "K1:5.45 K2:12.9" << "2-2s";
    // 2-2s pairs levels only within a run, though the earlier test showed it pairs the same level
    // across runs.
    QTest::newRow("2-2s not across levels of two runs") << "K1:5.45 P K2:12.9" << "1-2s";
}

void TestKontrolaPrijem::rulesAcrossLevelsAndRunsThroughIntake()
{
    QFETCH(QString, dogadjaji);
    QFETCH(QString, pravila);
    dan(dogadjaji);
    // The id of the last control result recorded.
    const QString posledniji = jedna("SELECT KRE_CdiKontrolniRezultat FROM tblKontrolniRezultati "
                                     "ORDER BY KRE_CdiKontrolniRezultat DESC LIMIT 1").toString();
    // The rules of that result in the order they were recorded, joined with ", "; an empty string
    // means none.
    QCOMPARE(jedna("SELECT COALESCE(group_concat(KKR_CosPravilo, ', '), '') FROM "
                   "(SELECT KKR_CosPravilo FROM tblKontrolnaKrsenja WHERE KKR_CdiKontrolniRezultat = ? "
                   "ORDER BY KKR_CdiKontrolnoKrsenje)", {posledniji}).toString(),
             pravila);
}

// Two rejected results wait; acknowledging one leaves the other open.
void TestKontrolaPrijem::acknowledgedOneRejectionAtATime()
{
    // 5.8 is +4 SD and 4.2 is -4 SD, each 1-3s; the patient between makes them separate runs, so
    // no R-4s joins them.
    dan("K1:5.8 P K1:4.2");
    const QList<OtvorenoOdbacivanje> otvorena = DMKontrola::OtvorenaOdbacivanja(baza());
    QCOMPARE(otvorena.size(), 2);
    QVERIFY(otvorena[0].kontrolniRezultat != otvorena[1].kontrolniRezultat);
    // otvorena[1] is the 4.2 rejection, as the 5.8 left open afterwards shows.
    QCOMPARE(DMKontrola::Potvrdi(baza(), QStringLiteral("Ponovljeno"), otvorena[1].krsenje, QStringLiteral("test")), 1);
    const QList<OtvorenoOdbacivanje> ostala = DMKontrola::OtvorenaOdbacivanja(baza());
    QCOMPARE(ostala.size(), 1);
    QCOMPARE(ostala[0].rezultat, QStringLiteral("5.8"));
    // A rejection already acknowledged is not acknowledged again, and no note is kept for it.
    QCOMPARE(DMKontrola::Potvrdi(baza(), QStringLiteral("Opet"), otvorena[1].krsenje, QStringLiteral("test")), 0);
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolnePotvrde").toInt(), 1);
}

// A laboratory's database of the version before runs: its control results get the runs of
// the same definition, as far as the stored headers tell it.
void TestKontrolaPrijem::existingControlsGetTheirRuns()
{
    // Builds a database at user_version 2 by hand, then upgrades it the way a laboratory's file
    // would be.
    const QString path = folder->file(QStringLiteral("Stara.mdb"));
    {
        // A separately named connection, opened inside a block so no QSqlDatabase handle is alive
        // when removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stara"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(Schema::execScript(db, Schema::script(Schema::File::Zirevor902)).ok);
        QFile korak(QStringLiteral(":/db/Zirevor902/upgrade/2/01-kontrola-kvaliteta.sql"));
        QVERIFY(korak.open(QIODevice::ReadOnly));
        QVERIFY(Schema::execScript(db, QString::fromUtf8(korak.readAll())).ok);
        QSqlQuery q(db);
        QVERIFY(q.exec("PRAGMA user_version = 2"));
        QVERIFY(q.exec("INSERT INTO tblKontrolniMaterijali (KMA_CdiKontrolniMaterijal, KMA_DssNaziv) "
                       "VALUES (1, 'A'), (2, 'B')"));
        // Headers 10 and 11 back to back (two items each), 13 after a patient's 12, 14 the
        // same material again, 15 the next day.
        QVERIFY(q.exec("INSERT INTO tblKontrolniRezultati (KRE_CdiKontrolniMaterijal, "
                       "KRE_CdiZaglavljeRezultataTestova, KRE_OpiDisketa, KRE_CosKanal, KRE_VltVreme) VALUES "
                       "(1, 10, 1, '1', '2026-03-02 08:00:00.000'), (1, 10, 1, '2', '2026-03-02 08:00:00.000'), "
                       "(2, 11, 1, '1', '2026-03-02 08:01:00.000'), (2, 11, 1, '2', '2026-03-02 08:01:00.000'), "
                       "(1, 13, 1, '1', '2026-03-02 09:00:00.000'), (1, 14, 1, '1', '2026-03-02 09:01:00.000'), "
                       "(2, 15, 1, '1', '2026-03-03 07:00:00.000')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stara"));
    const Schema::Result r = Schema::upgradeFile(path, Schema::File::Zirevor902);
    QVERIFY2(r.ok, qPrintable(r.error));
    // Trace: headers 10 and 11 share run 1 (four rows), 13 after the gap left by 12 is run 2, 14
    // with material A again is run 3 and 15 on the next day is run 4.
    QCOMPARE(queryValue(path, "SELECT group_concat(KRE_NuiRun, ' ') FROM (SELECT KRE_NuiRun FROM "
                              "tblKontrolniRezultati ORDER BY KRE_CdiKontrolniRezultat)").toString(),
             QStringLiteral("1 1 1 1 2 3 4"));
    // The upgrade assigns runs but sets KRE_NuiUzorak on no row.
    QVERIFY(queryValue(path, "SELECT count(*) FROM tblKontrolniRezultati WHERE KRE_NuiUzorak IS NOT NULL")
                .toInt() == 0);
}

void TestKontrolaPrijem::failedControlRecordLeavesTheResult()
{
    // With the violations table gone, QC recording fails: 9.9 is +24.5 SD, so it would break
    // rules.
    izvrsi("DROP TABLE tblKontrolnaKrsenja");
    s = std::make_unique<TSkladistenjeRezultata>(baza());
    // The intake is rebuilt after the drop, then given a message with two items at buffer position
    // 3.
    const auto o = obradi(kontrola("9001", "1", {{"1", "9.9"}, {"2", "40"}}), 3);
    // The message itself is still accepted and stored.
    QCOMPARE(o.ishod, Ishod::Rezultat);
    QVERIFY(o.upisana);
    QCOMPARE(jedna("SELECT count(*) FROM tblStavkeRezultataTestova").toInt(), 2);
    QCOMPARE(jedna("SELECT PRB_CdiBufferZadnji FROM tblPrijemBuffer").toInt(), 3);
    // What quality control had written of the message is undone, and the failure is on file.
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniRezultati").toInt(), 0);
    // The failure is written to the QC error file in the test folder.
    QVERIFY(QFile::exists(folder->file(DMKontrola::DatotekaGreske())));
}

void TestKontrolaPrijem::rejectedMessageLeavesNoControl()
{
    // The message's header fails: nothing of it stays, nor in the QC table.
    kvar(QStringLiteral("tblZaglavljeRezultataTestova"), QStringLiteral("1 = 1"), QStringLiteral("disk"));
    s = std::make_unique<TSkladistenjeRezultata>(baza());
    // The header failure is reported as ZaglavljeNeuspelo.
    QCOMPARE(obradi(kontrola("9001", "1", {{"1", "5.0"}}), 4).ishod, Ishod::ZaglavljeNeuspelo);
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniRezultati").toInt(), 0);
}

// The day close empties the day tables; the QC tables keep their rows, and the backup it
// makes holds them too.
void TestKontrolaPrijem::dayCloseKeepsTheControls()
{
    // The day close and its backup on a server are the archive transfer's, not yet the server's.
    if (TestFolder::onServer())
        QSKIP("the day close runs on the SQLite files");
    // The day close moves data into this archive file, so it must exist first.
    folder->createDatabase(QStringLiteral("Arhiva.mdb"), int(Schema::File::Arhiva));
    // 5.8 is +4 SD with no earlier result, so it gives exactly one violation row.
    obradi(kontrola("9001", "1", {{"1", "5.8"}}));
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolnaKrsenja").toInt(), 1);
    // ScriptedDialogs answers the transfer's questions, and the transfer must report Prebaceno.
    ScriptedDialogs dlg;
    QString greska;
    TDMPrebacivanjeUArhivu prenos;
    QCOMPARE(prebaciSaPitanjem(prenos, {}, &greska), TDMPrebacivanjeUArhivu::Ishod::Prebaceno);
    QCOMPARE(jedna("SELECT count(*) FROM tblZaglavljeRezultataTestova").toInt(), 0);
    QCOMPARE(jedna("SELECT count(*) FROM tblStavkeRezultataTestova").toInt(), 0);
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniRezultati").toInt(), 1);
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolnaKrsenja").toInt(), 1);
    // All three targets from init remain.
    QCOMPARE(jedna("SELECT count(*) FROM tblKontrolniCiljevi").toInt(), 3);
    // The day close writes its backup copies to the Backup folder; the first .mdb copy found is
    // checked for the control value.
    const QStringList kopije = QDir(folder->file("Backup")).entryList({"*.mdb"}, QDir::Files);
    QVERIFY(!kopije.isEmpty());
    QCOMPARE(queryValue(folder->file("Backup/" + kopije.first()),
                        "SELECT KRE_CosRezultat FROM tblKontrolniRezultati").toString(),
             QStringLiteral("5.8"));
}

QTEST_GUILESS_MAIN(TestKontrolaPrijem)
#include "test_kontrola_prijem.moc"
