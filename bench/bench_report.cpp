// The result report of a day of 300 patients with 10 results each: prepared from the
// working database through the shipped template and written to PDF (what "Sačuvaj PDF"
// and velmar-print do), against writing the same number of pages of plain text with
// QPdfWriter, in the same run. Prints pages per second and the ratio (goal: under 3, and
// under 3 s for the report).
#include "DbConnection.h"
#include "ProgramFolder.h"
#include "ReportRender.h"
#include "Schema.h"
#include "printing/UStampa.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "VremenaIzvestaj.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {
constexpr int kPacijenata = 300;
constexpr int kStavki = 10;
// Created by pripremi and deleted at the end of main. Every benchmark builds its paths from it, so
// none of them may run before pripremi.
QTemporaryDir* folder = nullptr;
// Page count of the last report written by BM_IzvestajRezultata. BM_ObicanTekst draws this many
// pages and main prints it, so the report benchmark has to run first, which is why it is
// registered first. If a filter leaves it out, this stays 0 and the plain-text run draws no pages.
int strana = 0;

// Any failed insert ends the process with the driver's description, since a half-filled database
// would measure a different report.
void izvrsi(QSqlQuery& q)
{
    if (!q.exec())
        qFatal("%s", qPrintable(Db::describeFailure(q)));
}

// Builds a temporary program folder with the copied template and a fresh Zirevor902.mdb made from
// the schema, then fills it with channels, reference ranges, patients, headers and items.
void pripremi()
{
    folder = new QTemporaryDir;
    // Points both the current folder and the program folder at the temporary one before the
    // database is created and opened.
    QDir::setCurrent(folder->path());
    ProgramFolder::setPathForTesting(folder->path());
    if (!QFile::copy(QStringLiteral(LABHOST_TEMPLATES "/StampanjeRezultata.frf"),
                     folder->filePath(QStringLiteral("StampanjeRezultata.frf"))))
        qFatal("no template");
    // The schema result tests false on failure and carries the error text.
    if (const Schema::Result r = Schema::createFile(folder->filePath(QStringLiteral("Zirevor902.mdb")), Schema::File::Zirevor902); !r)
        qFatal("%s", qPrintable(r.error));
    QSqlDatabase db = Db::connection(QStringLiteral("Zirevor902.mdb"));
    QSqlQuery q(db);
    // One transaction around all the inserts. Neither BEGIN nor COMMIT is checked.
    q.exec(QStringLiteral("BEGIN"));
    const char* const nazivi[kStavki] = {"Glukoza", "Urea", "Kreatinin", "Mokraćna kiselina", "Holesterol",
                                         "Trigliceridi", "AST", "ALT", "Gvožđe", "Kalcijum"};
    // One channel per analyte, numbered 1 to 10 both as SFK_CosKanal text and as print order. Each
    // gets two reference-range rows, ages 0–18 and 18–120, with separate women's and men's bounds.
    for (int k = 0; k < kStavki; ++k) {
        q.prepare(QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal, SFK_CosSkracenica, "
                                 "SFK_DssNaziv, SFK_CosJedinice, SFK_NuiRedosledStampe) VALUES (1, ?, ?, ?, 'mmol/L', ?)"));
        q.addBindValue(QString::number(k + 1));
        q.addBindValue(QStringLiteral("K%1").arg(k + 1));
        q.addBindValue(QString::fromUtf8(nazivi[k]));
        q.addBindValue(k + 1);
        izvrsi(q);
        // The new channel's id links both of its reference-range rows.
        const qint64 sfk = q.lastInsertId().toLongLong();
        q.prepare(QStringLiteral("INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd, "
                                 "MAX_VldVremeStarostOd, MAX_NusStarostDo, MAX_VldVremeStarostDo, MAX_NusZeneOd, "
                                 "MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo) VALUES "
                                 "(?, 0, 'godina', 18, 'godina', 2, 8, 2, 9), (?, 18, 'godina', 120, 'godina', 3, 10, 3, 11)"));
        q.addBindValue(sfk);
        q.addBindValue(sfk);
        izvrsi(q);
    }
    // Each patient gets the ident "P<n>", one result header under that ident and ten items, one
    // per channel, so 300 headers and 3000 items in all.
    for (int p = 0; p < kPacijenata; ++p) {
        const QString ident = QStringLiteral("P%1").arg(p);
        q.prepare(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, "
                                 "PAC_VldDatumRodjenja, PAC_OplStampaj, PAC_StampajDatRodj, PAC_DssOdelenje) "
                                 "VALUES (?, ?, ?, ?, ?, 1, 1, 'Interno')"));
        q.addBindValue(ident);
        q.addBindValue(QStringLiteral("Đorđe%1").arg(p));
        q.addBindValue(QStringLiteral("Šćekić%1").arg(p));
        // Odd p are male and even p female, so both sets of reference bounds are used.
        q.addBindValue(p % 2 ? QStringLiteral("muški") : QStringLiteral("ženski"));
        // For p = 123 this gives year 19(50+23), month 0(1+6) and day 1(3), so "1973-07-13".
        // Months stay within 1–9 and days within 10–19.
        q.addBindValue(QStringLiteral("19%1-0%2-1%3").arg(50 + p % 50).arg(1 + p % 9).arg(p % 10));
        izvrsi(q);
        q.prepare(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES (?)"));
        q.addBindValue(ident);
        izvrsi(q);
        // The header's id links its ten items.
        const qint64 z = q.lastInsertId().toLongLong();
        for (int k = 0; k < kStavki; ++k) {
            q.prepare(QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, "
                                     "SRT_CosKanal, SRT_CosRezultat, SRT_CosPatVred, SRT_OpiDisketa) VALUES (?, ?, ?, ?, 1)"));
            q.addBindValue(z);
            q.addBindValue(QString::number(k + 1));
            // Values run from 2.0 to 10.9 in steps of 0.1. For p = 1 and k = 2, (7 + 6) % 90 = 13,
            // which gives "3.3".
            q.addBindValue(QString::number(2.0 + (p * 7 + k * 3) % 90 / 10.0, 'f', 1));
            // Items where (p + k) is divisible by 5 get the flag "H", one item in five. The rest
            // get an empty string.
            q.addBindValue((p + k) % 5 == 0 ? QStringLiteral("H") : QString(QLatin1String("")));
            izvrsi(q);
        }
    }
    q.exec(QStringLiteral("COMMIT"));
}

// Times the whole path: preparing the result report from the template and the database, then
// writing it to PDF. A failure skips the benchmark rather than timing a partial run.
void BM_IzvestajRezultata(benchmark::State& state)
{
    const QString pdf = folder->filePath(QStringLiteral("rezultati.pdf"));
    const QString sablon = folder->filePath(QStringLiteral("StampanjeRezultata.frf"));
    for (auto _ : state) {
        const Stampa::Priprema p = Stampa::PripremiRezultate(sablon, false);
        QString greska;
        if (!p.ok || !Report::writePdf(p.izvestaj, pdf, &greska)) {
            state.SkipWithError("the report was not written");
            return;
        }
        // Kept from each iteration so main can compute pages per second.
        strana = p.izvestaj.pageCount();
    }
    state.counters["pages"] = strana;
}

// Preparation alone (the database and the layout), to see where the time goes.
void BM_PripremaRezultata(benchmark::State& state)
{
    const QString sablon = folder->filePath(QStringLiteral("StampanjeRezultata.frf"));
    for (auto _ : state) {
        const Stampa::Priprema p = Stampa::PripremiRezultate(sablon, false);
        if (!p.ok)
            state.SkipWithError("not prepared");
    }
}

// Baseline: the same number of pages of plain text painted straight onto a QPdfWriter, which main
// divides into the report time.
void BM_ObicanTekst(benchmark::State& state)
{
    const QString pdf = folder->filePath(QStringLiteral("tekst.pdf"));
    // A full A4 page of 9 pt text: 64 lines of about 90 characters.
    constexpr int linija = 64;
    for (auto _ : state) {
        // The writer and the painter live inside the loop, so each iteration writes and finishes a
        // whole file, as the report does.
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        QPainter p(&writer);
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(9);
        p.setFont(f);
        for (int s = 0; s < strana; ++s) {
            if (s > 0)
                writer.newPage();
            // At 300 dpi the lines sit 50 pixels apart from y = 100. The 64th line is at 100 + 63
            // × 50 = 3250 pixels, about 27.5 cm down.
            for (int l = 0; l < linija; ++l)
                p.drawText(100, 100 + l * 50,
                           QStringLiteral("%1 Šćekić Đorđe, Interno, Glukoza 7.2 H mmol/L 3.9 - 6.1, Urea 5.0 mmol/L 2.8 - 8.1")
                               .arg(l));
        }
    }
    state.counters["pages"] = strana;
}

// Wall-clock time, so time spent outside the benchmark thread's CPU counts too. The two benchmarks
// compared in main each run at least 3 s.
BENCHMARK(BM_IzvestajRezultata)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_PripremaRezultata)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ObicanTekst)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the caller chose one, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and painting onto the PDF writer need a GUI application object.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pripremi();
    // The custom reporter collects the time of each benchmark by name for the summary below.
    VremenaIzvestaj izvestaj;
    benchmark::RunSpecifiedBenchmarks(&izvestaj);
    const auto r = izvestaj.vremena.find("BM_IzvestajRezultata");
    const auto t = izvestaj.vremena.find("BM_ObicanTekst");
    // The summary is printed only when both benchmarks ran.
    if (r != izvestaj.vremena.end() && t != izvestaj.vremena.end()) {
        std::printf("result report (%d patients, %d results each): %d pages in %.0f ms, %.0f pages/s\n", kPacijenata,
                    kStavki, strana, r->second, strana * 1000.0 / r->second);
        std::printf("plain text, same pages:                  %d pages in %.0f ms, %.0f pages/s\n", strana, t->second,
                    strana * 1000.0 / t->second);
        std::printf("ratio report / plain text: %.2f (goal: under 3; report goal: under 3000 ms)\n",
                    r->second / t->second);
    }
    // The database is closed before the folder is deleted, because deleting the folder removes the
    // file.
    Db::close(QStringLiteral("Zirevor902.mdb"));
    delete folder;
    benchmark::Shutdown();
    return 0;
}
