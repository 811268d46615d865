// Every kind of change of the laboratory's data writes exactly one row of the audit trail,
// in the same transaction as the change: driven through the data units the windows call,
// on real database files. A change whose audit row cannot be written leaves nothing behind;
// the day close keeps the trail, in the working file and in its backup.
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "Revizija.h"
#include "Schema.h"
#include "TestSupport.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"
#include "day/UKriticniRezultati.h"
#include "day/UModeliDana.h"
#include "evaluation/UProvera.h"
#include "intake/UDekodiranje.h"
#include "intake/USkladistenjeRezultata.h"
#include "patients/UDrzaniSkupovi.h"
#include "patients/UPacijenti.h"
#include "qc/UDMKontrola.h"
#include "ProgramFolder.h"
#include "printing/UStampa.h"
#include "reference/UAnalizePodaci.h"
#include "reference/UDMSifrarnik.h"
#include "export/PodesavanjaIzvoza.h"
#include "settings/USnimanjePodesavanja.h"
#include "users/USesija.h"

#include <QDate>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
const QString kKo = QStringLiteral("ana");
const QString kNull = QStringLiteral("<null>");

// Every helper and case goes through this one connection to the working file, so changes and the
// reads that check them see the same database.
QSqlDatabase baza()
{
    return Db::connection(QStringLiteral("Zirevor902.mdb"));
}

// Expected subjects carry the day a sample was stored in ISO form, e.g. "uzorak P1 " + danas()
// gives "uzorak P1 yyyy-MM-dd" for the current date.
QString danas()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// The returned key is what Dan keeps to reach a created row again; for an UPDATE the caller
// ignores it.
qint64 izvrsi(const QString& sql, const QVariantList& v = {})
{
    return ArchiveFixture::insert(baza(), sql, v);
}

QVariant jedna(const QString& sql)
{
    return ArchiveFixture::scalar(QStringLiteral("Zirevor902.mdb"), sql);
}

// The five text columns of one audit row, in the order poslednji selects them.
struct Red {
    QString korisnik, vrsta, predmet, staro, novo;
};

// Reads the newest audit row by the highest REV_CdiRevizija, so it is the row the last change
// wrote.
Red poslednji()
{
    QSqlQuery q(baza());
    q.exec(QStringLiteral("SELECT REV_DssKorisnik, REV_DssVrsta, REV_DssPredmet, REV_DssStaro, REV_DssNovo"
                          " FROM tblRevizija ORDER BY REV_CdiRevizija DESC LIMIT 1"));
    // With an empty trail every field stays an empty string, not kNull, so no expected value can
    // match by accident.
    if (!q.next())
        return {};
    // A NULL column becomes kNull, so "no old value" is told apart from an old value that is an
    // empty string.
    const auto t = [&](int i) { return q.value(i).isNull() ? kNull : q.value(i).toString(); };
    return {t(0), t(1), t(2), t(3), t(4)};
}

// Cases compare this count before and after a change to prove exactly one row was added.
int redova()
{
    return jedna(QStringLiteral("SELECT count(*) FROM tblRevizija")).toInt();
}

// One result message as the analyser sends it: the 43-character header and 10-character
// items (channel 3, result 6 right-aligned, alarm 1), between STX and ETX.
QByteArray poruka(const QByteArray& ident, const QList<QPair<QByteArray, QByteArray>>& stavke)
{
    // Cuts or pads a field to width w: polje("N", 2) gives "N " and a 15-character ident is cut to
    // 13.
    const auto polje = [](const QByteArray& v, int w) { return v.left(w) + QByteArray(w - qMin(w, int(v.size())), ' '); };
    // 1 + 2 + 6 + 3 + 13 + 15 + 3 makes the 43 characters; two items give the count "  2", and the
    // sample number 123 is what the intake rows show as "uzorak analizatora: 123".
    QByteArray p = ":" + polje("N", 2) + polje("   123", 6) + polje("  1", 3) + polje(ident, 13) + QByteArray(15, ' ') +
                   QByteArray::number(stavke.size()).rightJustified(3, ' ');
    // Each item is 3 + 6 + 1 characters, e.g. "10 " + "   5.5" + " ": the trailing space is the
    // empty alarm.
    for (const auto& [kanal, rezultat] : stavke)
        p += polje(kanal, 3) + rezultat.rightJustified(6, ' ') + ' ';
    // The cases pass "\x03" as the end code to Dekodiraj, matching this closing byte.
    return "\x02" + p + "\x03";
}

// The day every case starts from. GLU (disk 1, channel 10): 0-120 years W 3.9-6.1,
// M 4.0-6.2; UREA (disk 1, channel 11): 0-120 years W 2.5-7.5, M 2.8-8.0. Patient P1, a
// man of 40, marked for print, with GLU 5.5 and UREA 9.9 (stored without its flag); a
// held rerun of P1 (GLU 6.0) and a held set without number (UREA 4.4, of 2026-01-03);
// a control material with a rejected result.
struct Dan {
    // Keys of the rows the day creates, so each case reaches the same rows, e.g. stavkaGlu for the
    // hand entry edit and krsenje for the QC acknowledgement.
    qint64 glu = 0, pacijent = 0, zaglavlje = 0, stavkaGlu = 0, stavkaUrea = 0;
    qint64 duplikat = 0, prazan = 0, materijal = 0, krsenje = 0;

    // Runs from init before every case and data row, in dependency order: channels, then the
    // patient, his header and items, then the held sets whose items need their headers' keys, then
    // the control material, result and violation.
    Dan()
    {
        // glu keeps the channel key; "kanal izmenjen" checks it is the first channel of disk 1,
        // and ranges are looked up by it. The men's band prints as "4 - 6.2" in the audit row.
        glu = ArchiveFixture::kanal(baza(), 1, QStringLiteral("10"), QStringLiteral("GLU"), 1,
                                    {{0, 120, 3.9, 6.1, 4.0, 6.2}});
        ArchiveFixture::kanal(baza(), 1, QStringLiteral("11"), QStringLiteral("UREA"), 2, {{0, 120, 2.5, 7.5, 2.8, 8.0}});
        // A birth date counted back from today keeps him 40 whichever day the test runs, inside
        // the 0-120 band.
        pacijent = ArchiveFixture::pacijent(baza(), QStringLiteral("P1"), QStringLiteral("Petrović"),
                                            QStringLiteral("muški"), QDate::currentDate().addYears(-40), true);
        // P1 is the only patient, so "oznake skinute" expects "označenih pacijenata: 1" and the
        // patient mark expects "da" before it.
        izvrsi(QStringLiteral("UPDATE tblPacijenti SET PAC_OplStampaj = 1"));
        zaglavlje = ArchiveFixture::zaglavlje(baza(), QStringLiteral("P1"));
        // 5.5 lies inside the men's 4.0-6.2, so re-evaluation leaves GLU alone.
        stavkaGlu = ArchiveFixture::stavka(baza(), zaglavlje, QStringLiteral("10"), QStringLiteral("5.5"));
        // 9.9 is above the men's 8.0 but carries no flag, so re-evaluation changes exactly this
        // one: "promenjenih zastava: 1 od 2".
        stavkaUrea = ArchiveFixture::stavka(baza(), zaglavlje, QStringLiteral("11"), QStringLiteral("9.9"));
        // A rerun of P1 held under today's date with one result; joining it writes "kanal 10/1:
        // 6.0" under P1's subject.
        duplikat = izvrsi(QStringLiteral("INSERT INTO tblDupliraniIdentNoZaglavlje (DIZ_VldDatum, DIZ_CosFrame,"
                                         " DIZ_CosFunctionChr, DIZ_CosSampleNo, DIZ_CosPositionNo, DIZ_CosIdentNo,"
                                         " DIZ_CosResultCount) VALUES (?, ':', 'N', '0042', '07', 'P1', '1')"),
                          {danas()});
        izvrsi(QStringLiteral("INSERT INTO tblDupliraniIdentNoStavke (DIS_CdiDupliraniIdentNoZaglavlje, DIS_CosKanal,"
                              " DIS_CosRezultat, DIS_CosAlarm, DIS_CosPatVred, DIS_OpiDisketa, DIS_DssPrioritet)"
                              " VALUES (?, '10', '6.0', '', '', 1, 'Normalan')"),
               {duplikat});
        // The set without number is dated 2026-01-03, which is why assigning N7 names "uzorak N7
        // 2026-01-03" and not today.
        prazan = izvrsi(QStringLiteral("INSERT INTO tblPrazanIdentNoZaglavlje (PIZ_VldDatum, PIZ_CosFrame,"
                                       " PIZ_CosFunctionChr, PIZ_CosSampleNo, PIZ_CosPositionNo, PIZ_CosIdentNo,"
                                       " PIZ_CosResultCount) VALUES ('2026-01-03', ':', 'N', '0099', '11', '', '1')"));
        izvrsi(QStringLiteral("INSERT INTO tblPrazanIdentNoStavke (PIS_CdiZaglavljeRezultataTestova, PIS_CosKanal,"
                              " PIS_CosRezultat, PIS_CosAlarm, PIS_CosPatVred, PIS_OpiDisketa, PIS_DssPrioritet,"
                              " PIS_OplZaStampu) VALUES (?, '11', '4.4', '', '', 1, 'Hitan', 1)"),
               {prazan});
        // The QC cases name this material as "materijal Lyphochek nivo 1".
        materijal = izvrsi(QStringLiteral("INSERT INTO tblKontrolniMaterijali (KMA_DssNaziv, KMA_OpiNivo, KMA_CosLot,"
                                          " KMA_CosSampleNo, KMA_OplAktivan) VALUES ('Lyphochek', 1, 'L1', 'K1', 1)"));
        const qint64 rezultat =
            izvrsi(QStringLiteral("INSERT INTO tblKontrolniRezultati (KRE_CdiKontrolniMaterijal, KRE_OpiDisketa,"
                                  " KRE_CosKanal, KRE_CosRezultat) VALUES (?, 1, '10', '9.1')"),
                   {materijal});
        // A rejecting 1-3s violation on the 9.1 result, read back as "rezultat 9.1: odbačen,
        // nepotvrđen" before acknowledgement.
        krsenje = izvrsi(QStringLiteral("INSERT INTO tblKontrolnaKrsenja (KKR_CdiKontrolniRezultat, KKR_CosPravilo,"
                                        " KKR_OplOdbacivanje) VALUES (?, '1-3s', 1)"),
                         {rezultat});
    }
};

using Promena = std::function<void(const Dan&)>;

// Each kind of change, as the window that makes it calls its data unit. A unit that
// refuses throws or says so in its outcome; the cases only make the change.
QMap<QString, Promena> promene()
{
    QMap<QString, Promena> p;
    p["pacijent dodat"] = [](const Dan&) {
        TPacijent n;
        n.prezime = QStringLiteral("Novak");
        n.ime = QStringLiteral("Ana");
        n.identNo = QStringLiteral("N1");
        n.pol = QStringLiteral("ženski");
        n.datumRodjenja = QDate(1990, 2, 3);
        // The new patient's fields show up as the row's new value, with an empty jmbg.
        Pacijenti::Dodaj(n, kKo);
    };
    p["pacijent izmenjen"] = [](const Dan& d) {
        // P1 is the only patient, so the first of Svi() must be his key; the check guards against
        // editing some other row.
        TPacijent n = Pacijenti::Svi().value(0);
        QCOMPARE(n.kljuc, d.pacijent);
        // Only the comment changes, so the row must list only that field.
        n.komentar = QStringLiteral("hitno");
        Pacijenti::Izmeni(n, kKo);
    };
    p["pacijent obrisan"] = [](const Dan& d) { Pacijenti::Obrisi(d.pacijent, kKo); };
    p["rucni unos dodat"] = [](const Dan& d) {
        // 7.5 is above the men's upper 6.2, so the stored value carries H.
        AnalizePodaci::Dodaj(d.pacijent, {QStringLiteral("10"), 1, {}}, QStringLiteral("7.5"), kKo);
    };
    p["rucni unos izmenjen"] = [](const Dan& d) {
        // 3.1 is below the men's lower 4.0, so the old "5.5" becomes "3.1 L".
        AnalizePodaci::Izmeni(d.pacijent, d.stavkaGlu, {QStringLiteral("10"), 1, {}}, QStringLiteral("3.1"), kKo);
    };
    p["rezultat obrisan"] = [](const Dan& d) { AnalizePodaci::Obrisi(d.pacijent, d.stavkaGlu, kKo); };
    p["oznaka stavke"] = [](const Dan& d) {
        TRezultatiModel m;
        QVERIFY(m.Otvori(QStringLiteral("P1")));
        // Toggles the GLU item's print mark, from "da" to "ne" in the expected row.
        m.PromeniOznakuZaStampu(m.RedStavke(d.stavkaGlu), kKo);
    };
    p["oznaka pacijenta"] = [](const Dan& d) {
        TPacijentiModel m;
        QVERIFY(m.Otvori());
        m.PromeniOznakuZaStampu(m.RedZaglavlja(d.zaglavlje), kKo);
    };
    // Clears the marks of all patients with one row for "svi pacijenti".
    p["oznake skinute"] = [](const Dan&) { TPacijentiModel::OdstiklirajSve(kKo); };
    p["spajanje"] = [](const Dan& d) { DrzaniSkupovi::Pridruzi(d.duplikat, kKo); };
    // Joining under P2 moves the subject to P2 and records the old number P1.
    p["spajanje pod drugim brojem"] = [](const Dan& d) { DrzaniSkupovi::Promeni(d.duplikat, QStringLiteral("P2"), kKo); };
    p["dodela"] = [](const Dan& d) { DrzaniSkupovi::DodeliBroj(d.prazan, QStringLiteral("N7"), kKo); };
    p["kanal izmenjen"] = [](const Dan& d) {
        // The first channel of disk 1 must be GLU, so the edit hits channel 10.
        DMSifrarnik::Kanal k = DMSifrarnik::ADOQSifKanFilPoDis(1).value(0);
        QCOMPARE(k.sfk, d.glu);
        k.naziv = QStringLiteral("Glukoza");
        // The range is passed back unchanged, so only the name differs in the row.
        DMSifrarnik::IzmeniKanal(kKo, k, DMSifrarnik::ADOQMaxMinVrednosti(d.glu).value(0));
    };
    p["kanal obrisan"] = [](const Dan& d) { DMSifrarnik::BrisiKanal(kKo, d.glu); };
    p["opseg izmenjen"] = [](const Dan& d) {
        DMSifrarnik::Opseg o = DMSifrarnik::ADOQMaxMinVrednosti(d.glu).value(0);
        // The men's upper 6.2 becomes 5.0, read back as "4 - 5".
        o.muskarciDo = QStringLiteral("5.0");
        DMSifrarnik::IzmeniOpseg(kKo, o);
    };
    p["opseg dodat"] = [](const Dan& d) {
        DMSifrarnik::Opseg o = DMSifrarnik::ADOQMaxMinVrednosti(d.glu).value(0);
        // With maxCdi zeroed the copy is added as a new range; the expected subject names range 3,
        // after the two ranges the day holds.
        o.maxCdi = 0;
        o.kriticnoMuskarciDo = QStringLiteral("20");
        DMSifrarnik::DodajOpseg(kKo, o);
    };
    p["mapiranje testova"] = [](const Dan&) { DMSifrarnik::SnimiMapiranje(kKo, {{2, QStringLiteral("GLU"), QStringLiteral("10")}}); };
    p["ponovna provera"] = [](const Dan&) { Provera::PonovnaProvera(kKo); };
    p["kontrolni materijal"] = [](const Dan&) {
        // Key 0 makes a new material; its name, level and lot form the row's new value.
        DMKontrola::SacuvajMaterijal(baza(),
                                     KontrolniMaterijal{0, QStringLiteral("Precinorm"), 2, QStringLiteral("P7"), {}, {},
                                                        QStringLiteral("K2"), true},
                                     kKo);
    };
    p["kontrolni cilj"] = [](const Dan& d) {
        DMKontrola::SacuvajCilj(baza(), KontrolniCilj{0, d.materijal, 1, QStringLiteral("10"), 5.5, 0.25, QDate(2026, 1, 1)},
                                kKo);
    };
    p["potvrda kontrole"] = [](const Dan& d) {
        DMKontrola::Potvrdi(baza(), QStringLiteral("Nova bočica"), d.krsenje, kKo);
    };
    p["kriticni"] = [](const Dan& d) {
        // The flag HH is set before acknowledging; failedRowLeavesNoChange sets the same value
        // before its snapshot, so this repeat writes nothing that would differ.
        izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = 'HH'"
                              " WHERE SRT_CdiStavkeRezulataTestova = ?"),
               {d.stavkaUrea});
        Kriticni::Potvrdi(baza(), d.stavkaUrea,
                          {QStringLiteral("dr Jović"), QStringLiteral("Ana"), true, QDateTime(QDate(2026, 1, 2), QTime(9, 30))},
                          kKo);
    };
    p["prijem"] = [](const Dan&) {
        // Intake rows are signed with Revizija::kAnalizator rather than kKo.
        TSkladistenjeRezultata s(baza());
        int kontrole = 0;
        s.ObradiPoruku(Dekodiranje::Dekodiraj(poruka("P5", {{"10", "5.5"}, {"11", "9.0"}}), QByteArray("\x03")), 1, 0,
                       kontrole);
    };
    p["prijem duplikata"] = [](const Dan&) {
        TSkladistenjeRezultata s(baza());
        int kontrole = 0;
        // P1 already has results stored today, so this message is held as a duplicate ("put:
        // zadržan: duplikat"), its 6.6 flagged H above 6.2.
        s.ObradiPoruku(Dekodiranje::Dekodiraj(poruka("P1", {{"10", "6.6"}}), QByteArray("\x03")), 1, 0, kontrole);
    };
    p["podesavanja komunikacije"] = [](const Dan&) {
        SnimanjePodesavanja::Izbor izbor;
        izbor.port = QStringLiteral("/dev/ttyS0");
        izbor.tekstovi = ZelvanSettings::textsOf(ZelvanSettings::Port{});
        izbor.endCode = "[ETX]";
        izbor.vremeOdziva = QStringLiteral("250");
        // The row names only the response time file's new value, "VremeOdziva.txt: 250".
        SnimanjePodesavanja::Upisi(izbor, {}, kKo);
    };
    p["podesavanje stampe"] = [](const Dan&) {
        Stampa::PodesavanjeStampe s;
        s.Sve = true;
        QString greska;
        // The error text is not read; the audit row and the files in the folder tell the outcome.
        s.Snimi(ProgramFolder::path(), kKo, &greska);
    };
    p["podesavanja izvoza"] = [](const Dan&) {
        Izvoz::PodesavanjaIzvoza s;
        s.format = Izvoz::Format::CSV;
        QString greska;
        s.Snimi(ProgramFolder::path(), kKo, &greska);
    };
    // Signed by whoever is signed in when the day closes.
    p["zatvaranje dana"] = [](const Dan&) {
        // The close is signed by the signed-in user, here kKo; cleanup signs out too, so a failed
        // check leaves no session for the next case.
        TSesija::Trenutna().Prijavi({1, kKo, QStringLiteral("Ana"), Korisnici::Uloga::Tehnicar, true});
        TDMPrebacivanjeUArhivu dm;
        dm.PrebaciUArhivu({}, TDMPrebacivanjeUArhivu::Potvrda::Data);
        TSesija::Trenutna().Odjavi();
    };
    return p;
}

// What the day close changes in the working file. A close whose row cannot be written
// leaves its announcement, and the archive its copy, for the next start to finish.
const QStringList kDan{QStringLiteral("tblPacijenti"), QStringLiteral("tblZaglavljeRezultataTestova"),
                       QStringLiteral("tblStavkeRezultataTestova"), QStringLiteral("tblRevizija")};

// The settings files the cases write, as they are in the program folder.
QStringList datoteke()
{
    // Lists which of the settings files exist; a failed audit row must leave this empty.
    return QDir(ProgramFolder::path())
        .entryList({QStringLiteral("VremeOdziva.txt"), QStringLiteral("EndOfDataCode.txt"),
                    QStringLiteral("ComPodesavanja.Ini"), QStringLiteral("PodesavanjeStampe.txt"),
                    QString::fromLatin1(Izvoz::PodesavanjaIzvoza::kDatoteka)},
                   QDir::Files);
}
} // namespace

class TestRevizijaPromena : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyChangeWritesOneRow_data();
    void everyChangeWritesOneRow();
    void failedRowLeavesNoChange_data();
    void failedRowLeavesNoChange();
    void failedChangeLeavesNoRow_data();
    void failedChangeLeavesNoRow();
    void saveWithoutChangeWritesNoRow();
    void dayCloseKeepsTheTrail();
    void wholeDayKeepsTheChain();

private:
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<Dan> dan;
};

// Runs before each data row, so every case starts from fresh files and a fresh day.
void TestRevizijaPromena::init()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    // The archive file receives what the day close moves.
    folder->createDatabase(QStringLiteral("Arhiva.mdb"), int(Schema::File::Arhiva));
    dialogs = std::make_unique<ScriptedDialogs>();
    // Dan comes last: it writes through the working file's connection, which needs the file
    // created first.
    dan = std::make_unique<Dan>();
}

void TestRevizijaPromena::cleanup()
{
    // Sign-out first, then the day and dialogs; the connection is closed before the folder goes so
    // no file is still held open.
    TSesija::Trenutna().Odjavi();
    dan.reset();
    dialogs.reset();
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

void TestRevizijaPromena::everyChangeWritesOneRow_data()
{
    QTest::addColumn<QString>("promena");
    QTest::addColumn<QString>("vrsta");
    QTest::addColumn<QString>("predmet");
    QTest::addColumn<QString>("staro");
    QTest::addColumn<QString>("novo"); // what the new value holds
    // The subject most rows share: P1's sample of today.
    const QString p1 = QStringLiteral("uzorak P1 ") + danas();
    const QString glu = QStringLiteral("kanal 10/1");
    QTest::newRow("patient added") << "pacijent dodat" << "pacijent" << "uzorak N1 " + danas() << kNull
                                   << "prezime: Novak; ime: Ana; broj: N1; jmbg: ; datum rođenja: 1990-02-03";
    QTest::newRow("patient changed: only the field changed")
        << "pacijent izmenjen" << "pacijent" << p1 << "komentar: " << "komentar: hitno";
    QTest::newRow("patient deleted") << "pacijent obrisan" << "brisanje" << p1
                                     << "pacijent; prezime: Petrović;" << kNull;
    QTest::newRow("hand entry added, flagged") << "rucni unos dodat" << "rucni unos" << p1 << kNull
                                               << glu + ": 7.5 H";
    QTest::newRow("hand entry changes value and flag")
        << "rucni unos izmenjen" << "rucni unos" << p1 << glu + ": 5.5" << glu + ": 3.1 L";
    QTest::newRow("result deleted") << "rezultat obrisan" << "brisanje" << p1 << "rezultat; " + glu + ": 5.5" << kNull;
    QTest::newRow("item print mark") << "oznaka stavke" << "stampa" << p1 << glu + " (5.5) za štampu: da"
                                     << glu + " (5.5) za štampu: ne";
    QTest::newRow("patient print mark (F9)") << "oznaka pacijenta" << "stampa" << p1 << "pacijent za štampu: da"
                                             << "pacijent za štampu: ne";
    QTest::newRow("marks cleared after printing") << "oznake skinute" << "stampa" << "svi pacijenti" << "označenih pacijenata: 1"
                                                  << "označenih pacijenata: 0";
    QTest::newRow("rerun joined") << "spajanje" << "spajanje" << p1 << kNull << "kanal 10/1: 6.0";
    QTest::newRow("rerun joined under another number")
        << "spajanje pod drugim brojem" << "spajanje" << "uzorak P2 " + danas() << "broj: P1" << "kanal 10/1: 6.0";
    QTest::newRow("empty number assigned") << "dodela" << "dodela" << "uzorak N7 2026-01-03" << kNull
                                           << "kanal 11/1: 4.4";
    QTest::newRow("channel changed") << "kanal izmenjen" << "sifrarnik" << glu << "naziv: " << "naziv: Glukoza";
    QTest::newRow("channel deleted") << "kanal obrisan" << "sifrarnik" << glu
                                     << "disketa: 1; kanal: 10; skraćenica: GLU" << kNull;
    // The stored 4.0 prints as 4 and the new upper 5.0 as 5.
    QTest::newRow("range changed") << "opseg izmenjen" << "opseg" << glu + ", opseg 1" << "muškarci: 4 - 6.2"
                                   << "muškarci: 4 - 5";
    QTest::newRow("range added") << "opseg dodat" << "opseg" << glu + ", opseg 3" << kNull
                                 << "kritično muškarci:  - 20";
    QTest::newRow("test-code mapping") << "mapiranje testova" << "sifrarnik" << "mapiranje testova" << kNull
                                       << "2/GLU -> 10";
    // Two items are checked and one flag changes, UREA 9.9 gaining its flag; the whole run writes
    // one row.
    QTest::newRow("re-evaluation: one row with the count")
        << "ponovna provera" << "opseg" << "ponovna provera" << kNull << "promenjenih zastava: 1 od 2";
    QTest::newRow("control material added") << "kontrolni materijal" << "kontrola" << "materijal Precinorm nivo 2"
                                             << kNull << "naziv: Precinorm; nivo: 2; lot: P7";
    QTest::newRow("control target added") << "kontrolni cilj" << "kontrola" << "materijal Lyphochek nivo 1" << kNull
                                          << "kanal: 10/1; srednja: 5.5; SD: 0.25; od: 2026-01-01";
    QTest::newRow("QC rejection acknowledged")
        << "potvrda kontrole" << "kontrola" << "materijal Lyphochek nivo 1, kanal 10/1"
        << "rezultat 9.1: odbačen, nepotvrđen" << "potvrđeno (1 odbacivanja): Nova bočica";
    QTest::newRow("critical result acknowledged")
        << "kriticni" << "kriticni" << p1 << "nepotvrđen"
        << "kanal 11/1: 9.9 HH; javljeno: dr Jović; javio: Ana; vreme: 2026-01-02 09:30";
    QTest::newRow("communication settings") << "podesavanja komunikacije" << "podešavanja"
                                            << "komunikacija, analizator 1" << kNull << "VremeOdziva.txt: 250";
    QTest::newRow("print settings") << "podesavanje stampe" << "podešavanja" << "štampa" << "sve: ne" << "sve: da";
    QTest::newRow("export settings") << "podesavanja izvoza" << "podešavanja" << "izvoz podataka" << kNull
                                     << "DatotekaZaIzvoz.txt Format: CSV";
    // The close moves P1's one header and his two items.
    QTest::newRow("day closed") << "zatvaranje dana" << "zatvaranje dana" << "dan " + danas() << kNull
                                << "u arhivu: zaglavlja 1; rezultata 2";
    QTest::newRow("intake stores a message") << "prijem" << "prijem" << "uzorak P5 " + danas() << kNull
                                             << "uzorak analizatora: 123; kanal 10/1: 5.5; kanal 11/1: 9.0";
    QTest::newRow("intake holds a rerun") << "prijem duplikata" << "prijem" << p1 << kNull
                                          << "put: zadržan: duplikat; uzorak analizatora: 123; kanal 10/1: 6.6 H";
}

void TestRevizijaPromena::everyChangeWritesOneRow()
{
    QFETCH(QString, promena);
    QFETCH(QString, vrsta);
    QFETCH(QString, predmet);
    QFETCH(QString, staro);
    QFETCH(QString, novo);
    const int pre = redova();

    // Runs the named change on the day init built.
    promene().value(promena)(*dan);

    // Exactly one row: zero would mean the change was not audited, two that it was audited twice.
    QCOMPARE(redova(), pre + 1);
    const Red r = poslednji();
    // Every case whose name starts with "prijem" is an intake case, signed by the analyser.
    const QString korisnik = promena.startsWith(QLatin1String("prijem")) ? QString::fromLatin1(Revizija::kAnalizator) : kKo;
    QCOMPARE(r.korisnik, korisnik);
    QCOMPARE(r.vrsta, vrsta);
    QCOMPARE(r.predmet, predmet);
    // A missing value must be exactly NULL; a present old value only has to start with the
    // expected text, e.g. the deleted patient's "pacijent; prezime: Petrović;".
    if (staro == kNull)
        QCOMPARE(r.staro, staro);
    else
        QVERIFY2(r.staro.startsWith(staro), qPrintable(r.staro));
    if (novo == kNull)
        QCOMPARE(r.novo, novo);
    else
        QVERIFY2(r.novo.contains(novo), qPrintable(r.novo));
    // No first bad row means the whole trail still checks out after the change.
    QCOMPARE(Revizija::Proveri(baza()).prviLos, std::optional<qint64>());
}

void TestRevizijaPromena::failedRowLeavesNoChange_data()
{
    QTest::addColumn<QString>("promena");
    // One row per kind of change, taken from the same map, so every change in promene() is also
    // run against a failing audit insert.
    for (const QString& p : promene().keys())
        QTest::newRow(qPrintable(p)) << p;
}

void TestRevizijaPromena::failedRowLeavesNoChange()
{
    QFETCH(QString, promena);
    // The row that cannot be written: the change must not stay without it.
    ArchiveFixture::exec(folder->file(QStringLiteral("Zirevor902.mdb")),
                         QStringLiteral("CREATE TRIGGER kvar BEFORE INSERT ON tblRevizija"
                                        " BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    // The critical case sets its flag first: that is the day it starts from.
    if (promena == QLatin1String("kriticni"))
        izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = 'HH'"
                              " WHERE SRT_CdiStavkeRezulataTestova = ?"),
               {dan->stavkaUrea});
    // The day close is compared on the tables it changes, kDan; every other case passes an empty
    // table list to the dump.
    const QStringList tabele = promena == QLatin1String("zatvaranje dana") ? kDan : QStringList();
    const QStringList pre = ArchiveFixture::dump(QStringLiteral("Zirevor902.mdb"), tabele);

    // A unit may refuse by throwing or by its outcome; only the files' content afterwards is
    // checked.
    try {
        promene().value(promena)(*dan);
    } catch (const std::exception&) {
        // refused: what counts is what stayed
    }

    QCOMPARE(ArchiveFixture::dump(QStringLiteral("Zirevor902.mdb"), tabele), pre);
    // The trigger aborts every audit insert, so the trail must stay empty.
    QCOMPARE(redova(), 0);
    // Nor does a settings file change without its row.
    QCOMPARE(datoteke(), QStringList());
}

void TestRevizijaPromena::failedChangeLeavesNoRow_data()
{
    QTest::addColumn<QString>("promena");
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("dogadjaj");
    // Each row names the table and event the change writes, so the trigger makes the change itself
    // fail.
    QTest::newRow("patient edit") << "pacijent izmenjen" << "tblPacijenti" << "UPDATE";
    QTest::newRow("hand entry") << "rucni unos izmenjen" << "tblStavkeRezultataTestova" << "UPDATE";
    QTest::newRow("join") << "spajanje" << "tblDupliraniIdentNoZaglavlje" << "DELETE";
    QTest::newRow("range") << "opseg izmenjen" << "tblMaxMinVrednosti" << "UPDATE";
    QTest::newRow("QC acknowledgement") << "potvrda kontrole" << "tblKontrolnaKrsenja" << "UPDATE";
    QTest::newRow("intake") << "prijem" << "tblZaglavljeRezultataTestova" << "INSERT";
    QTest::newRow("day close") << "zatvaranje dana" << "tblStavkeRezultataTestova" << "DELETE";
}

void TestRevizijaPromena::failedChangeLeavesNoRow()
{
    QFETCH(QString, promena);
    QFETCH(QString, tabela);
    QFETCH(QString, dogadjaj);
    // E.g. the patient edit row makes "BEFORE UPDATE ON tblPacijenti" abort.
    ArchiveFixture::exec(folder->file(QStringLiteral("Zirevor902.mdb")),
                         QStringLiteral("CREATE TRIGGER kvar BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                             .arg(dogadjaj, tabela));
    const QStringList tabele = promena == QLatin1String("zatvaranje dana") ? kDan : QStringList();
    const QStringList pre = ArchiveFixture::dump(QStringLiteral("Zirevor902.mdb"), tabele);

    try {
        promene().value(promena)(*dan);
    } catch (const std::exception&) {
    }

    // The change failed, so no audit row may remain for it.
    QCOMPARE(redova(), 0);
    QCOMPARE(ArchiveFixture::dump(QStringLiteral("Zirevor902.mdb"), tabele), pre);
}

void TestRevizijaPromena::saveWithoutChangeWritesNoRow()
{
    // Saving an unchanged patient, channel and range must still report success yet write no row.
    TPacijent p = Pacijenti::Svi().value(0);
    QCOMPARE(Pacijenti::Izmeni(p, kKo), Pacijenti::Upis::Upisan);
    DMSifrarnik::Kanal k = DMSifrarnik::ADOQSifKanFilPoDis(1).value(0);
    QCOMPARE(DMSifrarnik::IzmeniKanal(kKo, k, DMSifrarnik::ADOQMaxMinVrednosti(k.sfk).value(0)),
             DMSifrarnik::Ishod::Upisano);
    QCOMPARE(DMSifrarnik::IzmeniOpseg(kKo, DMSifrarnik::ADOQMaxMinVrednosti(k.sfk).value(0)),
             DMSifrarnik::Ishod::Upisano);
    QCOMPARE(redova(), 0);
}

void TestRevizijaPromena::dayCloseKeepsTheTrail()
{
    // Three changes give three rows, the trail the close must keep.
    for (const QString& p : {QStringLiteral("pacijent izmenjen"), QStringLiteral("rucni unos dodat"),
                             QStringLiteral("prijem")})
        promene().value(p)(*dan);
    QCOMPARE(redova(), 3);
    const QStringList trag = ArchiveFixture::dump(QStringLiteral("Zirevor902.mdb"), {QStringLiteral("tblRevizija")});

    TDMPrebacivanjeUArhivu dm;
    const TDMPrebacivanjeUArhivu::Rezultat r = dm.PrebaciUArhivu({}, TDMPrebacivanjeUArhivu::Potvrda::Data);
    // The check fails with the close's own error message when there is one.
    QVERIFY2(!r.greska, r.greska ? qPrintable(r.greska->message()) : "");
    QCOMPARE(r, TDMPrebacivanjeUArhivu::Ishod::Prebaceno);

    QCOMPARE(ArchiveFixture::count(QStringLiteral("Zirevor902.mdb"), QStringLiteral("tblZaglavljeRezultataTestova")), 0);
    // The rows before stay as they were; the close adds its own.
    const QStringList posle = ArchiveFixture::dump(QStringLiteral("Zirevor902.mdb"), {QStringLiteral("tblRevizija")});
    // The close adds exactly its own row.
    QCOMPARE(posle.size(), trag.size() + 1);
    // The earlier rows keep their place and content.
    QCOMPARE(posle.mid(0, trag.size()), trag);
    QCOMPARE(poslednji().vrsta, QStringLiteral("zatvaranje dana"));
    QCOMPARE(Revizija::Proveri(baza()).prviLos, std::optional<qint64>());
    // The backup holds the trail as it was before the close, without the close's own row.
    const QString bekap = folder->file(QStringLiteral("Backup/Zirevor9021.mdb"));
    QVERIFY(QFile::exists(bekap));
    QCOMPARE(ArchiveFixture::dump(bekap, {QStringLiteral("tblRevizija")}), trag);
}

void TestRevizijaPromena::wholeDayKeepsTheChain()
{
    // A day in the order a laboratory lives it: results arrive, patients are entered, held
    // sets resolved, results corrected and marked, the code list edited and the day
    // re-evaluated, QC acknowledged; then the day closes and the next one starts.
    const QStringList dan1 = {"prijem", "prijem duplikata", "pacijent dodat", "pacijent izmenjen", "spajanje",
                              "dodela", "rucni unos dodat", "rucni unos izmenjen", "oznaka stavke", "oznake skinute", "oznaka pacijenta",
                              "kanal izmenjen", "opseg izmenjen", "ponovna provera", "kontrolni materijal",
                              "kontrolni cilj", "potvrda kontrole", "kriticni", "podesavanje stampe",
                              "podesavanja komunikacije", "podesavanja izvoza", "rezultat obrisan",
                              "pacijent obrisan"};
    const QMap<QString, Promena> p = promene();
    // Each step must add exactly one row; the failing step's name is reported.
    for (const QString& ime : dan1) {
        const int pre = redova();
        p.value(ime)(*dan);
        QVERIFY2(redova() == pre + 1, qPrintable(ime));
    }
    TDMPrebacivanjeUArhivu dm;
    QCOMPARE(dm.PrebaciUArhivu({}, TDMPrebacivanjeUArhivu::Potvrda::Data),
             TDMPrebacivanjeUArhivu::Ishod::Prebaceno);
    // The first result of the next day, written after the close.
    p.value("prijem")(*dan);

    const Revizija::Provera provera = Revizija::Proveri(baza());
    // The day's changes, the close, and the next day's first result.
    QCOMPARE(provera.redova, qint64(dan1.size() + 2));
    QCOMPARE(provera.prviLos, std::optional<qint64>());
}

QTEST_MAIN(TestRevizijaPromena)
#include "test_revizija_promena.moc"
