// A backlog drained by the real intake path: 5 000 rows of 10 items wait in Buffer.mdb,
// 5 000 patients are registered; the intake controller, its decoding worker and the storage
// take them as after an outage. Against the baseline in the same run: decoding and storing
// the same messages directly, one after another, on a database laid out the same way.
// Prints messages per second, the ratio to the baseline, and the rates of the first and of
// the last 1 000 rows (the cost per message must not grow with the day).
#include "BenchPoruka.h"
#include "DbConnection.h"
#include "ProgramFolder.h"
#include "Schema.h"
#include "UObradaPrimljenogKoda.h"
#include "day/UModeliDana.h"
#include "intake/UDekodiranje.h"
#include "intake/UKontrolerPrijema.h"
#include "intake/UObradaPrimljenogKodaThread.h"
#include "intake/UProcesPrijemnika.h"
#include "intake/USkladistenjeRezultata.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
using benchporuka::izvrsi;
using benchporuka::kanal;
constexpr int kRedova = 5000;
constexpr int kStavki = 10;
constexpr int kDeo = 1000;
const QString kBaza = QStringLiteral("Zirevor902.mdb");
const QString kBuffer = QStringLiteral("Buffer.mdb");
int citanjaListe = 0; // the day's list read as a whole during the drain
int dopunaListe = 0;  // stored headers appended to it

QByteArray poruka(int n)
{
    return benchporuka::poruka("B" + QByteArray::number(n), kStavki);
}

// A program folder with the code list, ranges and the registered patients; with `redovi`,
// the messages waiting in Buffer.mdb.
void pripremi(const QString& folder, bool redovi)
{
    QDir::setCurrent(folder);
    ProgramFolder::setPathForTesting(folder);
    for (const auto& [ime, fajl] : {std::pair{kBaza, Schema::File::Zirevor902}, std::pair{kBuffer, Schema::File::Buffer}}) {
        if (const Schema::Result r = Schema::createFile(QDir(folder).filePath(ime), fajl); !r)
            qFatal("%s", qPrintable(r.error));
    }
    QSqlQuery q(Db::connection(kBaza));
    q.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < kStavki; ++i) {
        q.prepare(QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal) VALUES (1, ?)"));
        q.bindValue(0, kanal(i));
        izvrsi(q);
        const qint64 sfk = q.lastInsertId().toLongLong();
        q.prepare(QStringLiteral("INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd, "
                                 "MAX_VldVremeStarostOd, MAX_NusStarostDo, MAX_VldVremeStarostDo, MAX_NusZeneOd, "
                                 "MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo) VALUES "
                                 "(?, 0, 'dana', 18, 'godina', 2, 8, 2, 9), (?, 18, 'godina', 120, 'godina', 3, 10, 3, 11)"));
        q.bindValue(0, sfk);
        q.bindValue(1, sfk);
        izvrsi(q);
    }
    q.prepare(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssPol, PAC_VldDatumRodjenja) VALUES (?, ?, ?)"));
    for (int n = 0; n < kRedova; ++n) {
        q.bindValue(0, QStringLiteral("B%1").arg(n));
        q.bindValue(1, QString::fromUtf8(n % 2 ? "ženski" : "muški"));
        q.bindValue(2, QDate::currentDate().addDays(-15000 + n).toString(Qt::ISODate));
        izvrsi(q);
    }
    q.exec(QStringLiteral("COMMIT"));
    q.finish();
    if (!redovi)
        return;
    QSqlQuery b(Db::connection(kBuffer));
    b.exec(QStringLiteral("BEGIN"));
    b.prepare(QStringLiteral("INSERT INTO Buffer (BUF_DssCode) VALUES (?)"));
    for (int n = 0; n < kRedova; ++n) {
        b.bindValue(0, QString::fromLatin1(poruka(n)));
        izvrsi(b);
    }
    b.exec(QStringLiteral("COMMIT"));
    b.finish();
    Db::close(kBuffer);
}

double poSekundi(const std::vector<qint64>& ns, std::size_t od, std::size_t do_)
{
    return double(do_ - od) * 1e9 / double(ns[do_ - 1] - (od == 0 ? 0 : ns[od - 1]));
}

// Decoding and storing, message after message, on the calling thread.
double osnova(const QString& folder)
{
    pripremi(folder, false);
    TObradaPrimljenogKoda reader(TObradaPrimljenogKoda::Variant::Velmar);
    int controlCount = 0;
    double rate = 0;
    {
        TSkladistenjeRezultata skladiste(Db::connection(kBaza));
        QElapsedTimer sat;
        sat.start();
        for (int n = 0; n < kRedova; ++n) {
            const auto obrada =
                skladiste.ObradiPoruku(Dekodiranje::Dekodiraj(reader, poruka(n)), 1, n + 1, controlCount);
            if (obrada.ishod != TSkladistenjeRezultata::Ishod::Rezultat)
                qFatal("baseline: message %d was not stored on the normal path", n);
        }
        rate = kRedova * 1e9 / double(sat.nsecsElapsed());
    }
    Db::close(kBaza);
    return rate;
}

// The drain through the controller; the time at which each row was committed.
std::vector<qint64> drain(const QString& folder)
{
    pripremi(folder, true);
    std::vector<qint64> ns;
    ns.reserve(kRedova);
    {
        TKontrolerPrijema k(std::make_unique<TProcesPrijemnika>(QDir(folder).filePath(QStringLiteral("nema/Zelvan"))));
        // The day's list as the main window keeps it: its refreshes are part of the cost.
        TPacijentiModel lista;
        TRezultatiModel rezultati;
        k.PostaviDisketu(1);
        k.PoveziDan(&lista, &rezultati);
        QObject::connect(&k, &TKontrolerPrijema::ListaZastarela, &k, [&] {
            lista.Otvori();
            ++citanjaListe;
        });
        QObject::connect(&k, &TKontrolerPrijema::NovaZaglavlja, &k, [&] {
            lista.Dopuni();
            ++dopunaListe;
        });
        QElapsedTimer sat;
        sat.start();
        k.Pokreni();
        if (!k.Worker())
            qFatal("no decoding worker");
        QObject::connect(k.Worker(), &TObradaPrimljenogKodaThread::MessageCommitted, &k, [&](qint64) {
            ns.push_back(sat.nsecsElapsed());
            if (ns.size() == std::size_t(kRedova))
                QCoreApplication::quit();
        });
        QTimer straza;
        straza.setSingleShot(true);
        QObject::connect(&straza, &QTimer::timeout, [] { QCoreApplication::quit(); });
        straza.start(30 * 60 * 1000);
        QCoreApplication::exec();
    }
    Db::close(kBaza);
    Db::close(kBuffer);
    return ns;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir prvi, drugi;
    const double osnovnaBrzina = osnova(prvi.path());
    const std::vector<qint64> ns = drain(drugi.path());
    if (ns.size() != std::size_t(kRedova)) {
        std::printf("the drain stored %zu of %d messages\n", ns.size(), kRedova);
        return 1;
    }
    const double brzina = poSekundi(ns, 0, ns.size());
    const double prvih = poSekundi(ns, 0, kDeo);
    const double zadnjih = poSekundi(ns, ns.size() - kDeo, ns.size());
    std::printf("the day's list during the drain: read whole %d times, appended to %d times\n", citanjaListe,
                dopunaListe);
    std::printf("decode and store, direct:  %7.1f messages/s\n", osnovnaBrzina);
    std::printf("drain through the intake:  %7.1f messages/s (goal: at least 100)\n", brzina);
    std::printf("ratio drain / decode and store: %.2f (goal: at least 0.5)\n", brzina / osnovnaBrzina);
    std::printf("first %d rows: %.1f messages/s, last %d rows: %.1f messages/s, last / first %.2f (goal: 0.8 to 1.2)\n",
                kDeo, prvih, kDeo, zadnjih, zadnjih / prvih);
    return 0;
}
