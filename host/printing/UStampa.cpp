/*
 * Builds the printed reports from report templates and SQL data sources, and keeps the print flags
 * file and the current result template path. PripremiRezultate takes a result template and adds
 * the Mail field and, while release after validation is on, a per-sheet validation mark. It then
 * binds the patients query as frDBDataSet1 and the items query as frDBDataSet2 and prepares the
 * pages. The protocol and channel list reports share pripremiIzDatoteke. ProcitajSablon and
 * PrimeniNaSablon read and write the header, footer and range objects of the settings dialog.
 * PodesavanjeStampe keeps four flag lines, each -1 or 0, and can record an audit entry on save.
 */
#include "printing/UStampa.h"

#include "AtomicFile.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "RevizijaOpis.h"
#include "RegularFile.h"
#include "ProgramFolder.h"
#include "database/UDataModule.h"
#include "day/UIzdavanje.h"
#include "evaluation/UProveraPatVred.h"
#include "evaluation/UReferentniOpseg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace Stampa {
namespace {
const QString kPacijenti = QStringLiteral("frDBDataSet1");

// Parameters are bound in PripremiRezultate. A patient with a null surname or first name gets a
// null full name, not a partial one.
const char* const kPacijentiZaStampu =
    "SELECT PAC_CdiPacijenti, PAC_CosIdentNo,"
    " CASE WHEN PAC_DssPrezime IS NULL OR PAC_DssIme IS NULL THEN NULL"
    " ELSE PAC_DssPrezime || ' ' || PAC_DssIme END AS \"Ime i prezime\","
    " PAC_DssPol, PAC_DssOdelenje, PAC_VldDatumRodjenja, PAC_DssKomentar, PAC_VldDatum,"
    " PAC_OplStampaj, PAC_StampajDatRodj,"
    // The patient's critical results with their acknowledgement, under his results.
    " (SELECT 'HH/LL – kritična vrednost. ' || group_concat(ifnull(s.SFK_CosSkracenica, i.SRT_CosKanal) || ' '"
    "  || i.SRT_CosRezultat || ' ' || i.SRT_CosPatVred || ': ' || CASE WHEN i.SRT_VltKriticnoPotvrda IS NULL"
    "  THEN 'nije potvrđeno' ELSE 'javljeno ' || i.SRT_DssKriticnoJavljeno || ', javio '"
    "  || i.SRT_DssKriticnoJavio || ', ' || substr(i.SRT_VltKriticnoPotvrda, 1, 16)"
    "  || CASE WHEN i.SRT_OplKriticnoProcitano THEN ', pročitano nazad' ELSE '' END END, '; ')"
    "  FROM tblStavkeRezultataTestova i"
    "  INNER JOIN tblZaglavljeRezultataTestova h"
    "   ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova"
    "  LEFT JOIN tblSifrarnikKanala s ON s.SFK_CosKanal = i.SRT_CosKanal AND s.SFK_OpiDisketa = i.SRT_OpiDisketa"
    "  WHERE i.SRT_CosPatVred IN ('HH', 'LL') AND h.ZRT_CosIdentNo = tblPacijenti.PAC_CosIdentNo) AS PotvrdeKriticnih,"
    // While results are released after validation: whether this report is not final yet,
    // or corrects one released before.
    " CASE WHEN NOT EXISTS (SELECT 1 FROM tblPodesavanjeProvere WHERE PPR_OplPosleProvere = 1) THEN ''"
    "  WHEN EXISTS (SELECT 1 FROM tblZaglavljeRezultataTestova h WHERE h.ZRT_CosIdentNo = tblPacijenti.PAC_CosIdentNo"
    "   AND h.ZRT_DssStanje <> 'izdat') THEN :NijeProvereno"
    "  WHEN EXISTS (SELECT 1 FROM tblZaglavljeRezultataTestova h WHERE h.ZRT_CosIdentNo = tblPacijenti.PAC_CosIdentNo"
    "   AND h.ZRT_OplIspravljen = 1) THEN :Ispravljen"
    "  ELSE '' END AS NaznakaProvere"
    " FROM tblPacijenti"
    " WHERE PAC_OplStampaj = :PAC_OplStampaj OR PAC_OplStampaj = :Dodatak"
    " ORDER BY PAC_CdiPacijenti";

// A patient without date of birth still gets his items (matched by number alone). The
// ranges are those his flags were judged by (RefOpseg::PoznajFunkcije).
const char* const kZaStampu =
    "SELECT q.SFK_CdiSifrarnikKanala, q.SRT_CosPatVred, q.SRT_CosKanal, q.SRT_OpiDisketa,"
    " q.ZRT_CosIdentNo, q.SFK_CosSkracenica, q.SFK_DssNaziv, q.SRT_CosRezultat, q.SRT_DssPrioritet,"
    " a.ARI_DssIme,"
    " RefOpsegKolone(q.SFK_CdiSifrarnikKanala, :PAC_DssPol, :PAC_VldDatumRodjenja, :PAC_StampajDatRodj, 'Z') AS Zene,"
    " RefOpsegKolone(q.SFK_CdiSifrarnikKanala, :PAC_DssPol, :PAC_VldDatumRodjenja, :PAC_StampajDatRodj, 'M')"
    " AS Muskarci,"
    " q.SFK_NuiRedosledStampe, q.Jedinice,"
    // The analyser, for a template that shows it (the stock templates do not).
    " (SELECT h.ZRT_OpiAnalizator FROM tblStavkeRezultataTestova i INNER JOIN tblZaglavljeRezultataTestova h"
    "   ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova"
    "  WHERE i.SRT_CdiStavkeRezulataTestova = q.SRT_CdiStavkeRezulataTestova) AS ZRT_OpiAnalizator"
    " FROM qryZaStampu q LEFT JOIN tblAlarmi a ON q.SRT_CosAlarm = a.ARI_CdsAlarm"
    " WHERE q.ZRT_CosIdentNo = :PAC_CosIdentNo"
    " AND ifnull(q.PAC_VldDatumRodjenja, '') = ifnull(:PAC_VldDatumRodjenja, '')"
    " ORDER BY q.SFK_NuiRedosledStampe, q.SRT_CdiStavkeRezulataTestova";

// Gives one row per result header with its patient's name. A header whose identity has no patient
// row is dropped by the inner join, and a null name part prints as nothing.
const char* const kZagProtokol =
    "SELECT h.ZRT_CdiZaglavljeRezultataTestova, h.ZRT_CosIdentNo, h.ZRT_CosPositionNo, h.ZRT_CosSampleNo,"
    " ifnull(p.PAC_DssIme, '') || ' ' || ifnull(p.PAC_DssPrezime, '') AS Ime, h.ZRT_OpiAnalizator"
    " FROM tblZaglavljeRezultataTestova h"
    " INNER JOIN tblPacijenti p ON p.PAC_CosIdentNo = h.ZRT_CosIdentNo"
    " ORDER BY h.ZRT_CdiZaglavljeRezultataTestova";

// Gives the items of one header, in the order they were stored. A channel matches only when both
// its code and SFK_OpiDisketa agree with the item.
const char* const kStavProtokol =
    "SELECT s.SFK_CosSkracenica, i.SRT_CosRezultat, i.SRT_CdiZaglavljeRezultataTestova"
    " FROM tblSifrarnikKanala s"
    " INNER JOIN tblStavkeRezultataTestova i ON s.SFK_CosKanal = i.SRT_CosKanal"
    " WHERE i.SRT_CdiZaglavljeRezultataTestova = :ZRT_CdiZaglavljeRezultataTestova"
    " AND s.SFK_OpiDisketa = i.SRT_OpiDisketa"
    " ORDER BY i.SRT_CdiStavkeRezulataTestova";

const char* const kSifrarnik =
    "SELECT * FROM tblSifrarnikKanala ORDER BY SFK_OpiDisketa, SFK_NuiRedosledStampe, SFK_CdiSifrarnikKanala";

// Gives the age and sex ranges of one channel in key order, with the channel's units on every row.
const char* const kMaxMinZaStampu =
    "SELECT m.MAX_CdiMaxMin, m.MAX_CdiSifrarnikKanala, m.MAX_NusStarostOd, m.MAX_VldVremeStarostOd,"
    " m.MAX_NusStarostDo, m.MAX_VldVremeStarostDo, m.MAX_NusZeneOd, m.MAX_NusZeneDo,"
    " m.MAX_NusMuskarciOd, m.MAX_NusMuskarciDo, s.SFK_CosJedinice"
    " FROM tblSifrarnikKanala s"
    " INNER JOIN tblMaxMinVrednosti m ON s.SFK_CdiSifrarnikKanala = m.MAX_CdiSifrarnikKanala"
    " WHERE m.MAX_CdiSifrarnikKanala = :SFK_CdiSifrarnikKanala"
    " ORDER BY m.MAX_CdiMaxMin";

// A function-local static that starts empty; empty means the default template (see
// PutanjaSablona).
QString& putanjaSablona()
{
    static QString path;
    return path;
}

std::unique_ptr<Report::SqlDataSource> izvor(const char* sql)
{
    // The source gets a lambda rather than a connection, so DataModule1's connection is looked up
    // each time the source calls it.
    return std::make_unique<Report::SqlDataSource>([] { return DataModule1->ADOConnection1(); },
                                                   QString::fromUtf8(sql));
}

Priprema pripremi(const Report::Template& t, const Report::Data& data)
{
    Priprema p;
    p.ok = Report::prepare(t, data, p.izvestaj, &p.greska);
    // prazno is true only when preparing succeeded yet produced no page, e.g. when no patient is
    // marked for printing.
    p.prazno = p.ok && p.izvestaj.pages.isEmpty();
    return p;
}

Priprema greska(const QString& text)
{
    Priprema p;
    p.greska = text;
    return p;
}

Priprema pripremiIzDatoteke(const QString& path, const QList<std::pair<QString, const char*>>& skupovi,
                            const Promenljive& promenljive)
{
    Report::Template t;
    QString e;
    if (!Report::load(path, t, &e))
        return greska(e);
    // izvori owns the sources until pripremi returns. data keeps only raw pointers to them, so
    // they must outlive the prepare call.
    std::vector<std::unique_ptr<Report::SqlDataSource>> izvori;
    Report::Data data;
    data.variables = promenljive;
    for (const auto& [ime, sql] : skupovi) {
        izvori.push_back(izvor(sql));
        data.add(ime, izvori.back().get());
    }
    return pripremi(t, data);
}
} // namespace

// True or False in any case are accepted, as is any number: zero is false and every other number
// true, so "-1" and "1" both read as true. Blank or other text gives no value.
std::optional<bool> ProcitajLogicku(const QString& line)
{
    const QString t = line.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d != 0;
}

QString PodesavanjeStampe::Datoteka(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("PodesavanjeStampe.txt"));
}

std::optional<PodesavanjeStampe> PodesavanjeStampe::Procitaj(const QString& folder, QString* greska, bool* postoji)
{
    const QString path = Datoteka(folder);
    const RegularFile::Contents f = RegularFile::read(path, RegularFile::kSettingsMax);
    if (postoji)
        *postoji = f.state != RegularFile::Contents::State::Missing;
    // A missing file is not an error. Defaults come back with *postoji false, so callers can tell
    // this apart from a file that holds those values.
    if (f.state == RegularFile::Contents::State::Missing)
        return PodesavanjeStampe();
    if (!f.read()) {
        if (greska)
            *greska = f.error;
        return std::nullopt;
    }
    // The CR left on each line by the CRLF that Snimi writes is removed by trimmed() in
    // ProcitajLogicku.
    const QStringList lines = QString::fromLatin1(f.bytes).split(QLatin1Char('\n'));
    bool* polja[] = {nullptr, nullptr, nullptr, nullptr};
    PodesavanjeStampe p;
    polja[0] = &p.JedanList;
    polja[1] = &p.Footer;
    polja[2] = &p.Sve;
    polja[3] = &p.GranicneVrednosti;
    for (int i = 0; i < 4; ++i) {
        const std::optional<bool> v = ProcitajLogicku(lines.value(i));
        if (!v) {
            if (greska)
                *greska = QStringLiteral("%1: red %2 nije ni \"-1\" ni \"0\".").arg(QDir::toNativeSeparators(path)).arg(i + 1);
            return std::nullopt;
        }
        *polja[i] = *v;
    }
    return p;
}

bool PodesavanjeStampe::Snimi(const QString& folder, QString* greska) const
{
    QByteArray text;
    // Each flag is written as -1 or 0 followed by CRLF, in the order Procitaj reads them.
    for (bool b : {JedanList, Footer, Sve, GranicneVrednosti})
        text += b ? "-1\r\n" : "0\r\n";
    QString razlog;
    if (!AtomicFile::write(Datoteka(folder), text, &razlog)) {
        if (greska)
            *greska = QCoreApplication::translate("Stampa", "%1 ne može da se upiše: %2").arg(QDir::toNativeSeparators(Datoteka(folder)), razlog);
        return false;
    }
    return true;
}

bool PodesavanjeStampe::Snimi(const QString& folder, const QString& ko, QString* greska) const
{
    const auto polja = [](const PodesavanjeStampe& p) {
        const auto daNe = [](bool b) { return b ? QStringLiteral("da") : QStringLiteral("ne"); };
        return Revizija::Polja{{QStringLiteral("jedan list"), daNe(p.JedanList)},
                               {QStringLiteral("footer"), daNe(p.Footer)},
                               {QStringLiteral("sve"), daNe(p.Sve)},
                               {QStringLiteral("granične vrednosti"), daNe(p.GranicneVrednosti)}};
    };
    // The file's current values are the before side of the audit diff; an unreadable file counts
    // as all defaults.
    const PodesavanjeStampe bilo = Procitaj(folder).value_or(PodesavanjeStampe{});
    const auto zapis = Revizija::Razlika(ko, QStringLiteral("podešavanja"), QStringLiteral("štampa"), polja(bilo),
                                         polja(*this));
    try {
        // The audit record and the plain Snimi, as a callback, go to Revizija::SaDatotekom, whose
        // result is returned. A database error thrown on the way becomes the same message as a
        // failed write.
        return Revizija::SaDatotekom(Db::connection(TDataModule1::fileName()), zapis,
                                     [&] { return Snimi(folder, greska); });
    } catch (const Db::Error& e) {
        if (greska)
            *greska = QCoreApplication::translate("Stampa", "%1 ne može da se upiše: %2")
                          .arg(QDir::toNativeSeparators(Datoteka(folder)), e.message());
        return false;
    }
}

QString SablonRezultata(const QString& folder, bool jedanList)
{
    return QDir(folder).filePath(jedanList ? QStringLiteral("StampanjeRezultata1.frf")
                                           : QStringLiteral("StampanjeRezultata.frf"));
}

QString PutanjaSablona()
{
    // Until PostaviPutanjuSablona sets a path, the multi-sheet template in the program folder is
    // used.
    if (putanjaSablona().isEmpty())
        return SablonRezultata(ProgramFolder::path(), false);
    return putanjaSablona();
}

void PostaviPutanjuSablona(const QString& path)
{
    putanjaSablona() = path;
}

bool DodajMail(Report::Template& t)
{
    // Mail goes on Memo19's own band at x 96, 2 units above Memo19's top, 200 wide and 12 high,
    // with empty text. Without Memo19 or its band the template is refused.
    const Report::Object* memo19 = t.findObject(QStringLiteral("Memo19"));
    Report::Band* band = t.bandOf(QStringLiteral("Memo19"));
    if (!memo19 || !band)
        return false;
    Report::Object mail;
    mail.name = QStringLiteral("Mail");
    mail.fontFamily = QStringLiteral("Arial");
    mail.fontSize = 7;
    mail.rect = QRectF(96, memo19->rect.top() - 2, 200, 12);
    mail.text = QString();
    band->objects << mail;
    return true;
}

bool DodajNaznakuProvere(Report::Template& t)
{
    // The master band is the one fed by the patients dataset, matched regardless of case.
    auto master = std::find_if(t.bands.begin(), t.bands.end(), [](const Report::Band& b) {
        return b.type == Report::BandType::MasterData && b.dataset.compare(kPacijenti, Qt::CaseInsensitive) == 0;
    });
    if (master == t.bands.end())
        return false;
    // One patient per sheet, so that the mark at the top of a sheet is that patient's.
    master->newPage = true;
    auto zaglavlje = std::find_if(t.bands.begin(), t.bands.end(),
                                  [](const Report::Band& b) { return b.type == Report::BandType::PageHeader; });
    // A template without a page header gets one, 18 high, placed first among the bands.
    if (zaglavlje == t.bands.end()) {
        Report::Band b;
        // unusedName keeps the added band and object from clashing with names already in the
        // template.
        b.name = t.unusedName(QStringLiteral("PageHeader"));
        b.type = Report::BandType::PageHeader;
        b.height = 18;
        zaglavlje = t.bands.insert(t.bands.begin(), b);
    }
    Report::Object naznaka;
    naznaka.name = t.unusedName(QStringLiteral("NaznakaProvere"));
    naznaka.fontSize = 10;
    naznaka.bold = true;
    naznaka.color = QColor(0xb0, 0, 0);
    naznaka.align = Qt::AlignRight | Qt::AlignTop;
    // The mark is right-aligned to the printable width. On a page 595 wide with margins of 20
    // each, sirina is 555 and the mark spans 355 to 555.
    const double sirina = t.pageSize.width() - t.margins.left() - t.margins.right();
    naznaka.rect = QRectF(sirina - 200, 0, 200, 16);
    // The text is a field reference to the NaznakaProvere column of the patients dataset, which
    // the patients query fills per patient.
    naznaka.text = QStringLiteral("[%1.\"NaznakaProvere\"]").arg(kPacijenti);
    zaglavlje->objects << naznaka;
    return true;
}

// The template is taken by value, so Mail and the validation mark are added to this copy only and
// never reach the template file.
Priprema PripremiRezultate(Report::Template t, bool sve, const Promenljive& promenljive)
{
    if (!DodajMail(t))
        return greska(QCoreApplication::translate("Stampa", "Šablon izveštaja nema objekat Memo19."));
    auto pacijenti = izvor(kPacijentiZaStampu);
    // PAC_OplStampaj is bound to 1 and Dodatak to 1 or 0. With sve false both are 1, so only
    // patients whose flag is 1 come. With sve true, patients whose flag is 1 or 0 come.
    pacijenti->setValue(QStringLiteral("PAC_OplStampaj"), 1);
    pacijenti->setValue(QStringLiteral("Dodatak"), sve ? 0 : 1);
    // The two marks are passed as translated parameters; the query's CASE returns one of them, or
    // '' when neither applies.
    pacijenti->setValue(QStringLiteral("NijeProvereno"), QCoreApplication::translate("Stampa", "Nije provereno"));
    pacijenti->setValue(QStringLiteral("Ispravljen"), QCoreApplication::translate("Stampa", "Ispravljen nalaz"));
    try {
        // This runs before the items source is prepared, because kZaStampu calls RefOpsegKolone. A
        // database error here or in the next check ends preparation with its message.
        RefOpseg::PoznajFunkcije(DataModule1->ADOConnection1(), QStringLiteral("ADOQZaStampu"));
        // The mark is added only while release after validation is on. A template without the
        // patients' master band then fails instead of printing without the mark.
        if (Izdavanje::Ukljuceno(DataModule1->ADOConnection1()) && !DodajNaznakuProvere(t))
            return greska(QCoreApplication::translate("Stampa", "Šablon izveštaja nema traku pacijenata (%1).")
                              .arg(kPacijenti));
    } catch (const Db::Error& e) {
        return greska(e.message());
    }
    auto stavke = izvor(kZaStampu);
    Report::Data data;
    data.variables = promenljive;
    data.add(kPacijenti, pacijenti.get());
    data.add(QStringLiteral("frDBDataSet2"), stavke.get());
    return pripremi(t, data);
}

Priprema PripremiRezultate(const QString& sablon, bool sve, const Promenljive& promenljive)
{
    Report::Template t;
    QString e;
    if (!Report::load(sablon, t, &e))
        return greska(e);
    // This is checked here as well so the message can name the template file, which the other
    // overload's message does not.
    if (!t.findObject(QStringLiteral("Memo19")))
        return greska(QCoreApplication::translate("Stampa", "Šablon izveštaja %1 nema objekat Memo19.").arg(QDir::toNativeSeparators(sablon)));
    return PripremiRezultate(t, sve, promenljive);
}

Priprema PripremiProtokol(const QString& folder, const Promenljive& promenljive)
{
    // The protocol's master and detail datasets come from Protokol.frf in the given folder, under
    // the names its bands use.
    return pripremiIzDatoteke(QDir(folder).filePath(QStringLiteral("Protokol.frf")),
                              {{QStringLiteral("frDBZagProtokol"), kZagProtokol},
                               {QStringLiteral("frDBStavProtokol"), kStavProtokol}},
                              promenljive);
}

Priprema PripremiSifrarnik(const QString& folder, const Promenljive& promenljive)
{
    return pripremiIzDatoteke(QDir(folder).filePath(QStringLiteral("SifrarnikKanala.frf")),
                              {{QStringLiteral("frDBSfk"), kSifrarnik},
                               {QStringLiteral("frMaxMinVrednosti"), kMaxMinZaStampu}},
                              promenljive);
}

std::optional<PodesavanjaSablona> ProcitajSablon(const Report::Template& t)
{
    const Report::Object* z1 = t.findObject(QStringLiteral("Zaglavlje1"));
    if (!z1)
        return std::nullopt;
    PodesavanjaSablona p;
    // Only the first line is taken from each of the first two headers, e.g. "Lab\nDept" reads as
    // "Lab"; the third header keeps all its lines.
    p.Tekst1 = z1->text.section(QLatin1Char('\n'), 0, 0);
    p.Font1 = z1->fontFamily;
    // Sizes are rounded to whole points, e.g. 10.5 gives 11.
    p.Velicina1 = qRound(z1->fontSize);
    if (const Report::Object* z2 = t.findObject(QStringLiteral("Zaglavlje2"))) {
        p.Tekst2 = z2->text.section(QLatin1Char('\n'), 0, 0);
        p.Font2 = z2->fontFamily;
        p.Velicina2 = qRound(z2->fontSize);
    }
    if (const Report::Object* z3 = t.findObject(QStringLiteral("Zaglavlje3"))) {
        p.Tekst3 = z3->text;
        p.Font3 = z3->fontFamily;
        p.Velicina3 = qRound(z3->fontSize);
    }
    // An absent object leaves the PodesavanjaSablona default in place for its setting.
    if (const Report::Object* l = t.findObject(QStringLiteral("Laborant")))
        p.Footer = l->visible;
    if (const Report::Object* h = t.findObject(QStringLiteral("HeadRefVredM")))
        p.GranicneVrednosti = h->visible;
    if (const Report::Band* f = t.findBand(QStringLiteral("DetailFooter1")))
        p.VisinaPodnozja = f->height;
    return p;
}

bool PrimeniNaSablon(Report::Template& t, const PodesavanjaSablona& p, QString* greska)
{
    // A template with no Zaglavlje1 is left untouched and reported as success.
    if (!t.findObject(QStringLiteral("Zaglavlje1")))
        return true;
    static const char* const potrebni[] = {"Zaglavlje2", "Zaglavlje3", "Laborant", "LabLinija", "Nacelnik",
                                           "NacLinija", "HeadRefVredM", "DetailRefVredM", "DetailRefVredZ",
                                           "Line2", "Memo11", "Memo19", "Memo18"};
    QStringList nedostaju;
    for (const char* ime : potrebni)
        if (!t.findObject(QLatin1String(ime)))
            nedostaju << QLatin1String(ime);
    if (!t.findBand(QStringLiteral("DetailFooter1")))
        nedostaju << QStringLiteral("DetailFooter1");
    // All missing names are collected and listed in one message, with DetailFooter1 last.
    if (!nedostaju.isEmpty()) {
        if (greska)
            *greska = QCoreApplication::translate("Stampa", "Šablonu nedostaju objekti: %1.").arg(nedostaju.join(QStringLiteral(", ")));
        return false;
    }
    // All checked first, so a template that lacks an object is not changed halfway.
    const auto zaglavlje = [&t](const char* ime, const QString& tekst, const QString& font, int velicina) {
        Report::Object* o = t.findObject(QLatin1String(ime));
        o->text = tekst;
        if (!font.isEmpty())
            o->fontFamily = font;
        // An empty font name keeps the object's font. Sizes are clamped to 1..400, so 0 becomes 1
        // and 500 becomes 400.
        o->fontSize = qBound(1, velicina, 400);
    };
    zaglavlje("Zaglavlje1", p.Tekst1, p.Font1, p.Velicina1);
    zaglavlje("Zaglavlje2", p.Tekst2, p.Font2, p.Velicina2);
    zaglavlje("Zaglavlje3", p.Tekst3, p.Font3, p.Velicina3);
    for (const char* ime : {"Laborant", "LabLinija", "Nacelnik", "NacLinija"})
        t.findObject(QLatin1String(ime))->visible = p.Footer;
    for (const char* ime : {"HeadRefVredM", "DetailRefVredM", "DetailRefVredZ"})
        t.findObject(QLatin1String(ime))->visible = p.GranicneVrednosti;
    Report::Band* podnozje = t.findBand(QStringLiteral("DetailFooter1"));
    // The footer height is clamped to 0..20000. The listed objects move by the change: raising 40
    // to 55 moves them 15 down, and lowering it moves them up.
    const double h1 = qBound(0.0, p.VisinaPodnozja, 20000.0);
    const double pomak = h1 - podnozje->height;
    podnozje->height = h1;
    for (const char* ime : {"LabLinija", "Laborant", "Line2", "Memo11", "Memo19", "NacLinija", "Nacelnik", "Memo18"})
        t.findObject(QLatin1String(ime))->rect.translate(0, pomak);
    return true;
}

} // namespace Stampa
