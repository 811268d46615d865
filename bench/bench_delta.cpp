// The delta check's look into the ten-year archive (750 000 headers, 7.5 million items;
// --small: one year): the earlier results of 300 of the day's patients, each with results on
// ten channels that have a delta limit, found by names and birth date. Per patient: the
// lookup alone (median and slowest, goal: median <= 2 ms), and the whole day's check with
// its writes, against a point lookup of one archived header by its key in the same run.
//
//   bench_delta [--small] [--rounds N]
//
// The archive is the one bench_archive generates, cached in the build folder's bench-cache;
// it is read only. The working day is made fresh in a temporary folder.
#include "ArhivaGenerator.h"
#include "DbConnection.h"
#include "Schema.h"
#include "day/UPrethodniRezultati.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
using ArhivaGenerator::izvrsi;
using ArhivaGenerator::umri;

constexpr int kPacijenata = 300;
constexpr int kKanala = 10;

double medijana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double najvise(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

struct Pacijent {
    Identitet::Pacijent identitet;
    QString identNo;
};

// The patients of the newest archived day, each seen again today.
std::vector<Pacijent> pacijentiDana(QSqlDatabase arhiva)
{
    QSqlQuery q(arhiva);
    if (!q.exec(QStringLiteral("SELECT PAC_DssPrezime, PAC_DssIme, PAC_VldDatumRodjenja FROM ArhivaZRT"
                               " WHERE ZRT_VldDatum = (SELECT max(ZRT_VldDatum) FROM ArhivaZRT)"
                               " ORDER BY AZR_Cdi LIMIT %1").arg(kPacijenata)))
        umri(q.lastError().text());
    std::vector<Pacijent> p;
    while (q.next()) {
        p.push_back({{QString(), q.value(0).toString(), q.value(1).toString(),
                      QDate::fromString(q.value(2).toString(), Qt::ISODate)},
                     QStringLiteral("D%1").arg(p.size() + 1)});
    }
    if (p.size() < kPacijenata)
        umri(QStringLiteral("the archive has too few headers on its newest day"));
    return p;
}

// Today's day: the patients, ten channels with a delta limit of 10 % in 30 days (named as
// the generator names the archived ones), a result on each.
void napraviDan(QSqlDatabase dan, const std::vector<Pacijent>& pacijenti)
{
    izvrsi(dan, QStringLiteral("BEGIN"));
    for (int k = 1; k <= kKanala; ++k) {
        izvrsi(dan, QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal, SFK_CosSkracenica,"
                                   " SFK_NusDeltaGranica, SFK_CosDeltaVrsta, SFK_OpiDeltaDani) VALUES (1, ?, ?, 10, '%', 30)"),
               {QString::number(k), QStringLiteral("K%1").arg(k)});
    }
    const QString danas = QDate::currentDate().toString(Qt::ISODate);
    for (const Pacijent& p : pacijenti) {
        izvrsi(dan, QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssPrezime, PAC_DssIme,"
                                   " PAC_VldDatumRodjenja) VALUES (?, ?, ?, ?)"),
               {p.identNo, p.identitet.prezime, p.identitet.ime, p.identitet.datumRodjenja.toString(Qt::ISODate)});
        izvrsi(dan, QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo, ZRT_VldDatum) VALUES (?, ?)"),
               {p.identNo, danas});
        for (int k = 1; k <= kKanala; ++k) {
            izvrsi(dan, QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova,"
                                       " SRT_CosKanal, SRT_OpiDisketa, SRT_CosRezultat) VALUES ((SELECT max("
                                       "ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova), ?, 1, ?)"),
                   {QString::number(k), QString::number(10 + k * 7)});
        }
    }
    izvrsi(dan, QStringLiteral("COMMIT"));
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool malo = args.contains(QStringLiteral("--small"));
    int krugova = 5;
    if (const qsizetype i = args.indexOf(QStringLiteral("--rounds")); i >= 0 && i + 1 < args.size())
        krugova = std::max(1, args[i + 1].toInt());
    const qint64 zaglavlja = malo ? 300 * 250 : 300 * 250 * 10;
    const QString putanja = ArhivaGenerator::kesirana(QStringLiteral(LABHOST_BENCH_CACHE), zaglavlja, kKanala);
    QSqlDatabase arhiva = Db::readOnlyConnection(putanja);
    if (!arhiva.isOpen())
        umri(QStringLiteral("cannot open %1").arg(putanja));

    QTemporaryDir dir;
    const QString danPutanja = QDir(dir.path()).filePath(QStringLiteral("Zirevor902.mdb"));
    if (const Schema::Result r = Schema::createFile(danPutanja, Schema::File::Zirevor902); !r)
        umri(r.error);
    QSqlDatabase dan = Db::connection(danPutanja);
    const std::vector<Pacijent> pacijenti = pacijentiDana(arhiva);
    napraviDan(dan, pacijenti);

    const QDate danas = QDate::currentDate();
    std::vector<double> pretraga, kljuc, dani;
    qint64 nadjeno = 0;
    for (int krug = 0; krug < krugova; ++krug) {
        for (const Pacijent& p : pacijenti) {
            QElapsedTimer t;
            t.start();
            const Prethodni::Nalaz n = Prethodni::ZaPacijenta(dan, arhiva, p.identitet, p.identNo, danas, danas.addDays(-30));
            pretraga.push_back(t.nsecsElapsed() / 1e6);
            nadjeno += n.rezultati.size();
        }
        // The baseline: one archived header by its key, with its items, as often.
        QSqlQuery q(arhiva);
        q.prepare(QStringLiteral("SELECT z.ZRT_CosIdentNo, s.SRT_CosRezultat FROM ArhivaZRT z JOIN ArhivaSRT s"
                                 " ON s.ZRT_CosIdentNo = z.ZRT_CosIdentNo AND s.SRT_VldDatum = z.ZRT_VldDatum"
                                 " WHERE z.AZR_Cdi = ?"));
        for (int i = 0; i < kPacijenata; ++i) {
            QElapsedTimer t;
            t.start();
            q.addBindValue(zaglavlja - i * 997 % zaglavlja);
            if (!q.exec())
                umri(q.lastError().text());
            while (q.next()) {
            }
            kljuc.push_back(t.nsecsElapsed() / 1e6);
        }
        QElapsedTimer t;
        t.start();
        const Prethodni::Provereno pr = Prethodni::ProveriDan(dan, arhiva, true);
        dani.push_back(t.nsecsElapsed() / 1e6 / kPacijenata);
        if (pr.stavki != kPacijenata * kKanala)
            umri(QStringLiteral("the day's check checked %1 items").arg(pr.stavki));
    }
    std::printf("archive: %lld headers, %d items each; %d patients x %d channels, %d rounds\n", zaglavlja, kKanala,
                kPacijenata, kKanala, krugova);
    std::printf("earlier results found per patient: %.1f\n", double(nadjeno) / double(pretraga.size()));
    std::printf("lookup per patient:       median %.3f ms, slowest %.3f ms (goal: median <= 2 ms)\n",
                medijana(pretraga), najvise(pretraga));
    std::printf("day's check per patient:  median %.3f ms (lookups, the check and the writes)\n", medijana(dani));
    std::printf("point lookup by key:      median %.3f ms\n", medijana(kljuc));
    std::printf("ratio lookup / point lookup: %.1f\n", medijana(pretraga) / std::max(0.001, medijana(kljuc)));
    return 0;
}
