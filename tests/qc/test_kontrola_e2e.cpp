// End to end: analyser-sim sends control samples to the real Zelvan and Velmar while
// Velmar is killed with SIGKILL now and then; every answered control result is in the QC
// table exactly once, with the value of its stored result, and nothing else is.
#include "Laboratorija.h"
#include "TestSupport.h"
#include "DbConnection.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/prctl.h>

using namespace e2e;

namespace {
constexpr int kCekanjeMs = 120000; // only a guard against a hang
constexpr int kKontrola = 24;      // the values of the simulator's controls repeat after 24

bool sigurnoOdgovoren(const Analizator& sim, int n)
{
    return sim.odgovori.value(n) == QLatin1String("ok") &&
           (n == 1 || sim.odgovori.value(n - 1) == QLatin1String("ok"));
}
} // namespace

class TestKontrolaE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void controlsRecordedOnceAcrossKills();
};

void TestKontrolaE2e::initTestCase()
{
    // Zelvan outlives a killed Velmar; as its subreaper this test can end and reap it.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void TestKontrolaE2e::controlsRecordedOnceAcrossKills()
{
    QTemporaryDir dir;
    Laboratorija lab(dir.path(), binDir(), 10);
    QVERIFY2(lab.ok(), qPrintable(lab.greska));
    {
        QSqlQuery q(Db::connection(lab.fajl(QStringLiteral("Zirevor902.mdb"))));
        QVERIFY(q.exec("INSERT INTO tblKontrolniMaterijali (KMA_DssNaziv, KMA_OpiNivo, KMA_CosSampleNo) "
                       "VALUES ('N', 1, '9001'), ('P', 2, '9002')"));
        QVERIFY(q.exec("INSERT INTO tblKontrolniCiljevi (KCI_CdiKontrolniMaterijal, KCI_OpiDisketa, KCI_CosKanal, "
                       "KCI_NusSrednja, KCI_NusSD, KCI_VldOd) SELECT KMA_CdiKontrolniMaterijal, 1, '1', "
                       "10.0 * KMA_OpiNivo, 0.2 * KMA_OpiNivo, date('now', '-1 day') FROM tblKontrolniMaterijali"));
    }
    lab.ZatvoriVeze();

    Analizator sim(binDir() + QStringLiteral("/analyser-sim"));
    QVERIFY(sim.Pokreni({"--count", "0", "--controls", QString::number(kKontrola), "--items", "2", "--print-sent",
                         "--interval-ms", "100", "--answer-timeout-ms", "3000", "--open-timeout-ms", "60000"}));
    const QByteArray pty = sim.Pty();
    QVERIFY(!pty.isEmpty());
    QVERIFY(lab.PostaviPort(pty));
    QVERIFY(lab.PokreniVelmar());

    int ubijanja = 0;
    while (!sim.Zavrsen() && ubijanja < 3) {
        QTest::qWait(1200);
        if (sim.Zavrsen())
            break;
        lab.UbijVelmar();
        ++ubijanja;
        QVERIFY(lab.PokreniVelmar());
    }
    QVERIFY(sim.Cekaj(kCekanjeMs));
    QVERIFY(ubijanja >= 1);
    QCOMPARE(sim.poslato.size(), kKontrola);

    // Everything Zelvan took in has reached the working database.
    QElapsedTimer sat;
    sat.start();
    while (lab.RedovaUBufferu() != 0 && sat.elapsed() < kCekanjeMs)
        QTest::qWait(200);
    QCOMPARE(lab.RedovaUBufferu(), 0);
    lab.UbijVelmar();
    lab.UbijZelvane();
    lab.ZatvoriVeze();

    const QString baza = QStringLiteral("Zirevor902.mdb");
    // QC rows and stored control results pair one to one, with equal values.
    QCOMPARE(lab.Vrednost(baza, "SELECT count(*) FROM tblKontrolniRezultati").toInt(),
             lab.Vrednost(baza, "SELECT count(*) FROM tblStavkeRezultataTestova s JOIN tblZaglavljeRezultataTestova z "
                                "ON z.ZRT_CdiZaglavljeRezultataTestova = s.SRT_CdiZaglavljeRezultataTestova "
                                "WHERE z.ZRT_CosFunctionChr = 'F'").toInt());
    QCOMPARE(lab.Vrednost(baza, "SELECT count(*) FROM tblKontrolniRezultati r JOIN tblStavkeRezultataTestova s "
                                "ON s.SRT_CdiZaglavljeRezultataTestova = r.KRE_CdiZaglavljeRezultataTestova "
                                "AND s.SRT_CosKanal = r.KRE_CosKanal AND s.SRT_CosRezultat = r.KRE_CosRezultat").toInt(),
             lab.Vrednost(baza, "SELECT count(*) FROM tblKontrolniRezultati").toInt());
    QCOMPARE(lab.Vrednost(baza, "SELECT count(*) FROM tblKontrolniRezultati WHERE KRE_CdiKontrolniMaterijal IS NULL "
                                "OR KRE_NusSrednja IS NULL AND KRE_CosKanal = '1'").toInt(),
             0);

    // Each answered control once, an unanswered one at most once.
    int odgovoreno = 0;
    for (const Poslato& p : sim.poslato) {
        const bool odgovoren = sigurnoOdgovoren(sim, p.n);
        odgovoreno += odgovoren;
        for (const Stavka& s : p.stavke) {
            QSqlQuery q(Db::connection(lab.fajl(baza)));
            q.prepare("SELECT count(*) FROM tblKontrolniRezultati WHERE KRE_CosSampleNo = ? AND KRE_CosKanal = ? "
                      "AND KRE_CosRezultat = ?");
            q.addBindValue(p.sample);
            q.addBindValue(s.kanal);
            q.addBindValue(s.rezultat);
            QVERIFY(q.exec() && q.next());
            const int puta = q.value(0).toInt();
            if (odgovoren)
                QVERIFY2(puta == 1, qPrintable(QStringLiteral("control %1 channel %2 recorded %3 times")
                                                   .arg(p.n).arg(s.kanal).arg(puta)));
            else
                QVERIFY2(puta <= 1, qPrintable(QStringLiteral("unanswered control %1 recorded %2 times").arg(p.n).arg(puta)));
        }
    }
    qInfo("killed %d times; %d of %d controls answered", ubijanja, odgovoreno, kKontrola);
    QVERIFY(odgovoreno > 0);
    // The third run lies beyond 3 SD: when both its levels were answered, each has its 1-3s.
    if (sigurnoOdgovoren(sim, 5) && sigurnoOdgovoren(sim, 6))
        QCOMPARE(lab.Vrednost(baza, "SELECT count(DISTINCT r.KRE_CdiKontrolniMaterijal) FROM tblKontrolnaKrsenja k "
                                    "JOIN tblKontrolniRezultati r "
                                    "ON r.KRE_CdiKontrolniRezultat = k.KKR_CdiKontrolniRezultat "
                                    "WHERE k.KKR_CosPravilo = '1-3s' AND r.KRE_CosKanal = '1'").toInt(),
                 2);
}

QTEST_GUILESS_MAIN(TestKontrolaE2e)
#include "test_kontrola_e2e.moc"
