// The export of the working day: the HL7 and CSV files read back by independent parsers
// (python3-hl7, Python's csv module) field by field, the escaping of HL7 delimiters, the
// settings file, atomic writing that never replaces a file unasked, the export log and the
// velmar-print command.
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "ExportFixture.h"
#include "Schema.h"
#include "TestSupport.h"
#include "day/UIzdavanje.h"
#include "export/FormatiIzvoza.h"
#include "export/IzvozPodataka.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace Izvoz;
using Polja = QMap<QString, QString>;

namespace {
// The fixed "now" passed to every export. MSH-7, OBR-22, the message control IDs and the log line
// therefore compare as constants; it is three days after the day whose results are exported.
const QDateTime kSada(QDate(2026, 12, 13), QTime(14, 5, 6, 789));

// Every message of an HL7 file as python3-hl7 reads it: "SEGn.field.component" (n the
// segment's occurrence) to the unescaped text, empty values left out.
const char* const kHl7Skripta = R"(
import hl7, json, sys
text = open(sys.argv[1], 'rb').read().decode('utf-8')
if '\n' in text or not text.endswith('\r'):
    sys.exit('segments must end in CR alone')
poruke = []
for s in text[:-1].split('\r'):
    if s.startswith('MSH|'):
        poruke.append([])
    poruke[-1].append(s)
out = []
for segmenti in poruke:
    m = hl7.parse('\r'.join(segmenti))
    polja, broj = {}, {}
    for seg in m:
        ime = str(seg[0])
        broj[ime] = broj.get(ime, 0) + 1
        k = broj[ime]
        for i in range(1, len(seg)):
            if ime == 'MSH' and i <= 2:
                polja['MSH%d.%d' % (k, i)] = m['MSH.F%d' % i]
                continue
            for j in range(1, str(seg[i]).count('^') + 2):
                v = m['%s%d.F%d.R1.C%d' % (ime, k, i, j)]
                if v != '':
                    polja['%s%d.%d.%d' % (ime, k, i, j)] = v
    out.append(polja)
print(json.dumps(out, ensure_ascii=False))
)";

// Prints the file's rows as a JSON array of string arrays. newline='' lets the csv module handle
// CRLF and quoted line breaks itself, and strict=True makes malformed quoting raise, so the script
// exits nonzero and pokreniPython returns nothing.
const char* const kCsvSkripta = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    print(json.dumps(list(csv.reader(f, strict=True)), ensure_ascii=False))
)";

// A temporary program folder whose archive database is created with the schema and filled with the
// fixture day. The destructor closes the named connection so the next test can create the same
// file name again.
struct Folder {
    TestFolder folder;
    Folder()
    {
        folder.createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
        ExportFixture::napraviDan(db());
    }
    ~Folder() { Db::close(QStringLiteral("Zirevor902.mdb")); }
    // The connection createDatabase registered under the database's file name.
    QSqlDatabase db() const { return Db::connection(QStringLiteral("Zirevor902.mdb")); }
    // Builds an export request for this folder with the fixed clock. An empty `izlaz` leaves the
    // output path to the settings file, which the HL7 test relies on.
    Zahtev zahtev(Format format, const QString& izlaz = {}) const
    {
        Zahtev z;
        z.format = format;
        z.programFolder = folder.path();
        z.izlaz = izlaz;
        z.sada = kSada;
        return z;
    }
};

// An empty result when the file cannot be opened, so a missing export shows up as a failed content
// check.
QByteArray procitaj(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Repeats napraviDan's birth-date arithmetic (today minus the years, minus three days) in HL7's
// yyyyMMdd form, so PID-7 can be compared.
QString hl7Datum(int godina)
{
    return QDate::currentDate().addYears(-godina).addDays(-3).toString(QStringLiteral("yyyyMMdd"));
}

// The same birth date in ISO form, as the CSV's DatumRodjenja column carries it.
QString isoDatum(int godina)
{
    return QDate::currentDate().addYears(-godina).addDays(-3).toString(Qt::ISODate);
}

// The MSH fields expected from the read-back script. MSH1.1 and MSH1.2 are the field separator and
// the encoding characters, read whole. MSH-7 is kSada to the second. MSH-10 is kSada's digits down
// to the milliseconds, zeros, then the message's ordinal `redni`.
Polja msh(int redni)
{
    return {{QStringLiteral("MSH1.1"), QStringLiteral("|")},
            {QStringLiteral("MSH1.2"), QStringLiteral("^~\\&")},
            {QStringLiteral("MSH1.3.1"), QStringLiteral("Velmar")},
            {QStringLiteral("MSH1.4.1"), QStringLiteral("Dom zdravlja & Bolnica")},
            {QStringLiteral("MSH1.7.1"), QStringLiteral("20261213140506")},
            {QStringLiteral("MSH1.9.1"), QStringLiteral("ORU")},
            {QStringLiteral("MSH1.9.2"), QStringLiteral("R01")},
            {QStringLiteral("MSH1.9.3"), QStringLiteral("ORU_R01")},
            {QStringLiteral("MSH1.10.1"), QStringLiteral("2612131405067890000") + QString::number(redni)},
            {QStringLiteral("MSH1.11.1"), QStringLiteral("P")},
            {QStringLiteral("MSH1.12.1"), QStringLiteral("2.5")},
            {QStringLiteral("MSH1.18.1"), QStringLiteral("UNICODE UTF-8")}};
}

// The PID and OBR fields of one message, keyed as the script emits them. OBR-4 is a fixed
// instrument code and name, OBR-7 the observation time and OBR-22 kSada, and every set ID is 1
// because each message has one patient and one order.
Polja pidObr(const QString& ident, const QString& prezime, const QString& ime, const QString& rodjen,
             const QString& pol, const QString& uzorak, const QString& vremeOpservacije)
{
    Polja p = {{QStringLiteral("PID1.1.1"), QStringLiteral("1")},
               {QStringLiteral("PID1.3.1"), ident},
               {QStringLiteral("PID1.5.1"), prezime},
               {QStringLiteral("PID1.5.2"), ime},
               {QStringLiteral("PID1.7.1"), rodjen},
               {QStringLiteral("PID1.8.1"), pol},
               {QStringLiteral("OBR1.1.1"), QStringLiteral("1")},
               {QStringLiteral("OBR1.2.1"), ident},
               {QStringLiteral("OBR1.3.1"), uzorak},
               {QStringLiteral("OBR1.4.1"), QStringLiteral("H902")},
               {QStringLiteral("OBR1.4.2"), QStringLiteral("Hitachi 902")},
               {QStringLiteral("OBR1.7.1"), vremeOpservacije},
               {QStringLiteral("OBR1.22.1"), QStringLiteral("20261213140506")},
               {QStringLiteral("OBR1.25.1"), QStringLiteral("F")}};
    return p;
}

// Adds the expected fields of OBX segment n. OBX-7 and OBX-8 are left out when empty because the
// script drops empty values; an expected key with an empty value would fail uporedi as missing.
void obx(Polja& p, int n, const QString& tip, const QString& skracenica, const QString& naziv, const QString& vrednost,
         const QString& jedinica, const QString& opseg, const QString& oznaka, const QString& vreme)
{
    const QString s = QStringLiteral("OBX%1.").arg(n);
    p[s + QStringLiteral("1.1")] = QString::number(n);
    p[s + QStringLiteral("2.1")] = tip;
    p[s + QStringLiteral("3.1")] = skracenica;
    p[s + QStringLiteral("3.2")] = naziv;
    p[s + QStringLiteral("5.1")] = vrednost;
    p[s + QStringLiteral("6.1")] = jedinica;
    if (!opseg.isEmpty())
        p[s + QStringLiteral("7.1")] = opseg;
    if (!oznaka.isEmpty())
        p[s + QStringLiteral("8.1")] = oznaka;
    p[s + QStringLiteral("11.1")] = QStringLiteral("F");
    p[s + QStringLiteral("14.1")] = vreme;
}

// A two-way comparison. Every expected key must be read back with an equal value, and every key
// read back must be expected, so a stray non-empty field fails as well. A failing QVERIFY2 returns
// only from this helper, but the test is still marked failed.
void uporedi(const Polja& dobijeno, const Polja& ocekivano)
{
    for (auto it = ocekivano.cbegin(); it != ocekivano.cend(); ++it) {
        QVERIFY2(dobijeno.contains(it.key()), qPrintable(QStringLiteral("missing ") + it.key()));
        QCOMPARE(dobijeno.value(it.key()), it.value());
    }
    for (auto it = dobijeno.cbegin(); it != dobijeno.cend(); ++it)
        QVERIFY2(ocekivano.contains(it.key()), qPrintable(QStringLiteral("unexpected %1 = %2").arg(it.key(), it.value())));
}

// Saves export settings with a facility name containing "&", so the HL7 test sees that character
// escaped in MSH-4's source. `putanja` empty keeps the default Izvoz folder.
void upisiPodesavanja(const QString& folder, const QString& putanja, bool poDatumu, const QString& fiksno)
{
    PodesavanjaIzvoza p;
    p.putanja = putanja;
    p.imePoDatumu = poDatumu;
    p.fiksnoIme = fiksno;
    p.ustanovaPosiljaoca = QStringLiteral("Dom zdravlja & Bolnica");
    QVERIFY(p.Snimi(folder));
}

// A day of one patient with one result, for the cases of a single value.
DanZaIzvoz jedanRezultat(const QString& prezime, const QString& rezultat, std::optional<double> donja = {},
                         std::optional<double> gornja = {})
{
    // One GLU item on channel 10, disk set 1. The limits are unset unless the caller gives them,
    // so OBX-7 appears only in the rows that pass limits.
    StavkaIzvoza s;
    s.kanal = QStringLiteral("10");
    s.disketa = 1;
    s.skracenica = QStringLiteral("GLU");
    s.naziv = QStringLiteral("Glukoza");
    s.rezultat = rezultat;
    s.jedinica = QStringLiteral("mmol/L");
    s.donja = donja;
    s.gornja = gornja;
    // The flag is always "H", so the rows for results not obtained show the flag being suppressed
    // rather than simply absent.
    s.patVred = QStringLiteral("H");
    s.vreme = QStringLiteral("2026-12-10 08:15:30.000");
    PorukaIzvoza p;
    p.datum = QStringLiteral("2026-12-10");
    p.brojUzorka = QStringLiteral("0001");
    p.identNo = QStringLiteral("P1");
    p.ime = QStringLiteral("Marko");
    // The caller chooses the surname, so the CSV guard test can put the same text in a name column
    // and in the result.
    p.prezime = prezime;
    p.pol = QStringLiteral("muški");
    p.stavke = {s};
    DanZaIzvoz dan;
    dan.poruke = {p};
    return dan;
}

// Returns the path only when the file opened and every byte was written; otherwise it returns an
// empty string, which the caller's QVERIFY rejects.
QString upisiUFolder(const TestFolder& folder, const QString& ime, const QByteArray& sadrzaj)
{
    QFile f(folder.file(ime));
    if (!f.open(QIODevice::WriteOnly) || f.write(sadrzaj) != sadrzaj.size())
        return {};
    return f.fileName();
}
} // namespace

// Each private slot is a test that QTEST_GUILESS_MAIN runs in declaration order, and each *_data
// slot supplies the rows for the slot of the same name.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void escaping_data();
    void escaping();
    void valueType_data();
    void valueType();
    void hl7ReadBackByPythonHl7();
    void obxReadBackByPythonHl7_data();
    void obxReadBackByPythonHl7();
    void csvReadBackByPythonCsv();
    void csvFormulaGuardReadBackByPythonCsv_data();
    void csvFormulaGuardReadBackByPythonCsv();
    void settingsDefaultsAndRoundTrip();
    void settingsWrittenByHand();
    void documentName_data();
    void documentName();
    void existingFileIsNotReplacedUnasked();
    void fullDiskNamesTheTarget();
    void emptyDayWritesNothing();
    void boundsLimitTheExport();
    void onlyReleasedResultsLeaveWhileValidationIsOn_data();
    void onlyReleasedResultsLeaveWhileValidationIsOn();
    void commandLine_data();
    void commandLine();
    void analyserNamedOnlyWhenTheDayHasSeveral_data();
    void analyserNamedOnlyWhenTheDayHasSeveral();
};

void TestExport::escaping_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("hl7");
    QTest::newRow("field") << "a|b" << "a\\F\\b";
    QTest::newRow("component") << "10^9/L" << "10\\S\\9/L";
    QTest::newRow("subcomponent") << "A & B" << "A \\T\\ B";
    QTest::newRow("repetition") << "x~y" << "x\\R\\y";
    QTest::newRow("escape") << "C:\\x" << "C:\\E\\x";
    QTest::newRow("all, escape first") << "O|Brien^&~\\" << "O\\F\\Brien\\S\\\\T\\\\R\\\\E\\";
    QTest::newRow("line breaks") << "a\r\nb" << "a\\X0D\\\\X0A\\b";
    QTest::newRow("plain") << "Petrović Đorđe" << "Petrović Đorđe";
}

void TestExport::escaping()
{
    QFETCH(QString, tekst);
    QFETCH(QString, hl7);
    QCOMPARE(hl7Tekst(tekst), hl7);
}

// Rows fix what counts as numeric (NM): digits with an optional sign and a point that may lead or
// trail. A comparator, a decimal comma, an exponent, empty text and stars are not numeric.
void TestExport::valueType_data()
{
    QTest::addColumn<QString>("rezultat");
    QTest::addColumn<bool>("nm");
    QTest::newRow("decimal") << "5.1" << true;
    QTest::newRow("negative") << "-2" << true;
    QTest::newRow("leading point") << ".5" << true;
    QTest::newRow("signed, trailing point") << "+3." << true;
    QTest::newRow("less than") << "<0.1" << false;
    QTest::newRow("comma") << "1,5" << false;
    QTest::newRow("exponent") << "1e3" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("stars") << "***" << false;
}

void TestExport::valueType()
{
    QFETCH(QString, rezultat);
    QFETCH(bool, nm);
    QCOMPARE(jeNM(rezultat), nm);
}

// Skips when the machine has no python3 at all, but fails when python3 exists without the hl7
// module.
void TestExport::hl7ReadBackByPythonHl7()
{
    bool imaPython = false;
    const QString python = ExportFixture::python(QStringLiteral("hl7"), &imaPython);
    if (!imaPython)
        QSKIP("python3 is missing: the HL7 export cannot be read back by python3-hl7");
    QVERIFY2(!python.isEmpty(), "python3-hl7 is not installed (scripts/deps.sh installs it)");

    Folder f;
    // Empty path and naming by date, so the file goes to the default Izvoz folder under the date
    // name checked below.
    upisiPodesavanja(f.folder.path(), {}, true, {});
    const Ishod ishod = IzveziDan(f.zahtev(Format::HL7));
    QCOMPARE(ishod.status, Ishod::Zapisano);
    QCOMPARE(ishod.putanja, QDir(f.folder.path()).filePath(QStringLiteral("Izvoz/Rezultati_2026-12-10.hl7")));
    // Three messages, P1, P2 and P3, because X9 has no patient and Kontrola1 is a control sample.
    // The five items are P1's three plus P2's two.
    QCOMPARE(ishod.poruka, 3);
    QCOMPARE(ishod.stavki, 5);

    // The script hands back unescaped text, so the escaping is checked here on the raw bytes.
    const QByteArray sirovo = procitaj(ishod.putanja);
    // The escaped surname as it stands in the file, and the declared encoding.
    QVERIFY(sirovo.contains(QStringLiteral("PID|1||P2||O\\F\\Brien\\S\\\\T\\\\R\\\\E\\ \"Mala\", Ćirić^Ana|").toUtf8()));

    const QJsonArray poruke =
        QJsonDocument::fromJson(ExportFixture::pokreniPython(python, QString::fromUtf8(kHl7Skripta), {ishod.putanja}))
            .array();
    QCOMPARE(poruke.size(), 3);
    // Turns message i's JSON object into Polja for uporedi.
    auto polja = [&](int i) {
        Polja out;
        const QJsonObject o = poruke.at(i).toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out[it.key()] = it.value().toString();
        return out;
    };

    // The OBX order follows the channels' print order (WBC 1, GLU 2, CRP 3), not the item times.
    // P1 is 40, so GLU takes the 18 to 120 band for men, 4.0 to 6.2, written without trailing
    // zeros as "4-6.2". OBR-7 is the earliest exported item time, WBC's, cut to seconds, while
    // each OBX-14 keeps its own item's time. "muški" becomes "M".
    Polja p1 = msh(1);
    p1.insert(pidObr(QStringLiteral("P1"), QStringLiteral("Petrović"), QStringLiteral("Marko"), hl7Datum(40),
                     QStringLiteral("M"), QStringLiteral("0001"), QStringLiteral("20261210081530")));
    obx(p1, 1, QStringLiteral("NM"), QStringLiteral("WBC"), QStringLiteral("Leukociti"), QStringLiteral("7.2"),
        QStringLiteral("10^9/L"), QStringLiteral("4.5-11"), {}, QStringLiteral("20261210081530"));
    obx(p1, 2, QStringLiteral("NM"), QStringLiteral("GLU"), QStringLiteral("Glukoza"), QStringLiteral("6.5"),
        QStringLiteral("mmol/L"), QStringLiteral("4-6.2"), QStringLiteral("H"), QStringLiteral("20261210081532"));
    // "<0.1" goes out as a structured numeric (SN): the comparator in component 1 and the number
    // in component 2.
    obx(p1, 3, QStringLiteral("SN"), QStringLiteral("CRP"), QStringLiteral("C-reaktivni protein, hs"),
        QStringLiteral("<"), QStringLiteral("mg/L"), {}, {}, QStringLiteral("20261210081531"));
    p1[QStringLiteral("OBX3.5.2")] = QStringLiteral("0.1");
    uporedi(polja(0), p1);

    // Age not used: the ranges for her sex regardless of age; "p" goes out as abnormal.
    Polja p2 = msh(2);
    // P2's birth date is not used, so each range spans all her age bands. GLU takes the lowest
    // lower limit (3.0 from 0 to 18) and the highest upper (6.1 from 18 to 120), giving "3-6.1"
    // instead of the child band 3.0 to 5.0. "ženski" becomes "F" and the read-back surname equals
    // tezakPrezime() exactly.
    p2.insert(pidObr(QStringLiteral("P2"), ExportFixture::tezakPrezime(), QStringLiteral("Ana"), hl7Datum(10),
                     QStringLiteral("F"), QStringLiteral("0002"), QStringLiteral("20261210090000")));
    obx(p2, 1, QStringLiteral("NM"), QStringLiteral("WBC"), QStringLiteral("Leukociti"), QStringLiteral("12"),
        QStringLiteral("10^9/L"), QStringLiteral("4-10"), QStringLiteral("A"), QStringLiteral("20261210090001"));
    obx(p2, 2, QStringLiteral("NM"), QStringLiteral("GLU"), QStringLiteral("Glukoza"), QStringLiteral("2.9"),
        QStringLiteral("mmol/L"), QStringLiteral("3-6.1"), QStringLiteral("L"), QStringLiteral("20261210090000"));
    uporedi(polja(1), p2);

    // Nothing printable: the header still goes out, without results, dated by its day.
    Polja p3 = msh(3);
    // P3's birth date has no three-day offset, so it is computed inline. The empty sex becomes
    // "U", and with no exported items OBR-7 holds only the header's date, with no time.
    p3.insert(pidObr(QStringLiteral("P3"), QStringLiteral("Jović"), QStringLiteral("Jovan"),
                     QDate::currentDate().addYears(-50).toString(QStringLiteral("yyyyMMdd")), QStringLiteral("U"),
                     QStringLiteral("0005"), QStringLiteral("20261210")));
    uporedi(polja(2), p3);

    // The export log gets one CRLF line per written export, with tab-separated fields: kSada to
    // the second, the format, the trigger, the message count, the item count and the path.
    const QStringList dnevnik = QString::fromUtf8(procitaj(f.folder.file(QString::fromLatin1(kDnevnik))))
                                    .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(dnevnik, QStringList{QStringLiteral("2026-12-13 14:05:06\tHL7\tna zahtev\tporuka: 3\tstavki: 5\t") +
                                  ishod.putanja});
}

// Results not obtained (dashes or empty) have no type, an empty OBX-5, status X and no flag,
// although the item carries "H". A comparator splits into SN components and drops the blank after
// it. A comparator before text, a decimal comma and line breaks stay ST as written. With a
// negative limit the range uses " - ", so "-5 - 10" stays readable.
void TestExport::obxReadBackByPythonHl7_data()
{
    QTest::addColumn<QString>("rezultat");
    QTest::addColumn<double>("donja");
    QTest::addColumn<double>("gornja");
    QTest::addColumn<QString>("tip");      // OBX-2
    QTest::addColumn<QStringList>("obx5"); // OBX-5's components as read back
    QTest::addColumn<QString>("opseg");    // OBX-7
    QTest::addColumn<QString>("oznaka");   // OBX-8
    QTest::addColumn<QString>("status");   // OBX-11
    QTest::newRow("number") << "6.5" << 3.9 << 6.1 << "NM" << QStringList{"6.5"} << "3.9-6.1" << "H" << "F";
    QTest::newRow("dashes: not obtained") << "------" << 3.9 << 6.1 << "" << QStringList{} << "3.9-6.1" << "" << "X";
    QTest::newRow("empty: not obtained") << "" << 3.9 << 6.1 << "" << QStringList{} << "3.9-6.1" << "" << "X";
    QTest::newRow("less than") << "<0.1" << 3.9 << 6.1 << "SN" << QStringList{"<", "0.1"} << "3.9-6.1" << "H" << "F";
    QTest::newRow("greater than") << ">500" << 3.9 << 6.1 << "SN" << QStringList{">", "500"} << "3.9-6.1" << "H"
                                  << "F";
    QTest::newRow("at least, blank") << ">= 2.5" << 3.9 << 6.1 << "SN" << QStringList{">=", "2.5"} << "3.9-6.1"
                                     << "H" << "F";
    QTest::newRow("decimal comma: as written") << "5,1" << 3.9 << 6.1 << "ST" << QStringList{"5,1"} << "3.9-6.1"
                                               << "H" << "F";
    QTest::newRow("text") << "hemoliza" << 3.9 << 6.1 << "ST" << QStringList{"hemoliza"} << "3.9-6.1" << "H" << "F";
    QTest::newRow("text with line breaks") << "hemoliza\r\nponoviti\nuzorak" << 3.9 << 6.1 << "ST"
                                           << QStringList{"hemoliza\r\nponoviti\nuzorak"} << "3.9-6.1" << "H"
                                           << "F";
    QTest::newRow("comparator before text") << "<nizak" << 3.9 << 6.1 << "ST" << QStringList{"<nizak"} << "3.9-6.1"
                                            << "H" << "F";
    QTest::newRow("negative lower limit") << "-1.2" << -5.0 << 10.0 << "NM" << QStringList{"-1.2"} << "-5 - 10"
                                          << "H" << "F";
    QTest::newRow("both limits negative") << "-3" << -10.0 << -2.5 << "NM" << QStringList{"-3"} << "-10 - -2.5"
                                          << "H" << "F";
}

// Writes one message straight with NapisiHl7, bypassing the database; the sender is given with an
// empty facility.
void TestExport::obxReadBackByPythonHl7()
{
    QFETCH(QString, rezultat);
    QFETCH(double, donja);
    QFETCH(double, gornja);
    QFETCH(QString, tip);
    QFETCH(QStringList, obx5);
    QFETCH(QString, opseg);
    QFETCH(QString, oznaka);
    QFETCH(QString, status);
    bool imaPython = false;
    const QString python = ExportFixture::python(QStringLiteral("hl7"), &imaPython);
    if (!imaPython)
        QSKIP("python3 is missing: the HL7 export cannot be read back by python3-hl7");
    QVERIFY2(!python.isEmpty(), "python3-hl7 is not installed (scripts/deps.sh installs it)");

    TestFolder folder;
    const QString putanja = upisiUFolder(folder, QStringLiteral("jedan.hl7"),
                                         NapisiHl7(jedanRezultat(QStringLiteral("Petrović"), rezultat, donja, gornja),
                                                   {QStringLiteral("Velmar"), {}}, kSada));
    QVERIFY(!putanja.isEmpty());
    const QJsonArray poruke =
        QJsonDocument::fromJson(ExportFixture::pokreniPython(python, QString::fromUtf8(kHl7Skripta), {putanja})).array();
    QCOMPARE(poruke.size(), 1);
    const QJsonObject polja = poruke.at(0).toObject();
    QStringList dobijeno5;
    // Collects OBX-5's components up to the first absent one. Empty values are dropped, so a
    // result not obtained yields an empty list.
    for (int c = 1; polja.contains(QStringLiteral("OBX1.5.%1").arg(c)); ++c)
        dobijeno5 << polja.value(QStringLiteral("OBX1.5.%1").arg(c)).toString();
    QCOMPARE(dobijeno5, obx5);
    QCOMPARE(polja.value(QStringLiteral("OBX1.2.1")).toString(), tip);
    QCOMPARE(polja.value(QStringLiteral("OBX1.7.1")).toString(), opseg);
    QCOMPARE(polja.value(QStringLiteral("OBX1.8.1")).toString(), oznaka);
    QCOMPARE(polja.value(QStringLiteral("OBX1.11.1")).toString(), status);
    // The unit and the code travel whatever the value is.
    QCOMPARE(polja.value(QStringLiteral("OBX1.3.1")).toString(), QStringLiteral("GLU"));
    QCOMPARE(polja.value(QStringLiteral("OBX1.6.1")).toString(), QStringLiteral("mmol/L"));
}

// The output path is given in the request, so no settings file is needed.
void TestExport::csvReadBackByPythonCsv()
{
    bool imaPython = false;
    const QString python = ExportFixture::python(QStringLiteral("csv"), &imaPython);
    if (!imaPython)
        QSKIP("python3 is missing: the CSV export cannot be read back by Python's csv module");
    QVERIFY(!python.isEmpty());

    Folder f;
    const QString izlaz = f.folder.file(QStringLiteral("dan.csv"));
    const Ishod ishod = IzveziDan(f.zahtev(Format::CSV, izlaz));
    QCOMPARE(ishod.status, Ishod::Zapisano);
    const QByteArray sirovo = procitaj(izlaz);
    QVERIFY(sirovo.startsWith("IdentNo,"));
    // Six CRLFs: a header and five rows. The equal count of bare '\n' shows there is no lone LF
    // and no line break inside a field.
    QCOMPARE(sirovo.count("\r\n"), 6);
    QCOMPARE(sirovo.count('\n'), 6);

    const QJsonArray redovi =
        QJsonDocument::fromJson(ExportFixture::pokreniPython(python, QString::fromUtf8(kCsvSkripta), {izlaz})).array();
    QList<QStringList> dobijeno;
    for (const QJsonValue& red : redovi) {
        QStringList polja;
        for (const QJsonValue& v : red.toArray())
            polja << v.toString();
        dobijeno << polja;
    }
    const QString d1 = isoDatum(40);
    const QString d2 = isoDatum(10);
    const QString tezak = ExportFixture::tezakPrezime();
    // The rows follow the HL7 order. Rezultat keeps "<0.1" whole where HL7 splits it, the range
    // cells match HL7's, each time is cut to seconds, and the surname with a comma and quotes
    // comes back intact through CSV quoting.
    const QList<QStringList> ocekivano = {
        {"IdentNo", "Prezime", "Ime", "DatumRodjenja", "Pol", "BrojUzorka", "Skracenica", "Naziv", "Rezultat",
         "TipVrednosti", "Jedinica", "ReferentniOpseg", "Oznaka", "Status", "VremeOpservacije"},
        {"P1", "Petrović", "Marko", d1, "M", "0001", "WBC", "Leukociti", "7.2", "NM", "10^9/L", "4.5-11", "", "F",
         "2026-12-10 08:15:30"},
        {"P1", "Petrović", "Marko", d1, "M", "0001", "GLU", "Glukoza", "6.5", "NM", "mmol/L", "4-6.2", "H", "F",
         "2026-12-10 08:15:32"},
        {"P1", "Petrović", "Marko", d1, "M", "0001", "CRP", "C-reaktivni protein, hs", "<0.1", "SN", "mg/L", "", "", "F",
         "2026-12-10 08:15:31"},
        {"P2", tezak, "Ana", d2, "F", "0002", "WBC", "Leukociti", "12", "NM", "10^9/L", "4-10", "A", "F",
         "2026-12-10 09:00:01"},
        {"P2", tezak, "Ana", d2, "F", "0002", "GLU", "Glukoza", "2.9", "NM", "mmol/L", "3-6.1", "L", "F",
         "2026-12-10 09:00:00"},
    };
    QCOMPARE(dobijeno, ocekivano);
}

// Cells beginning with "=", "+", "@", a tab, or a minus that does not start a number gain a
// leading apostrophe, so a spreadsheet shows them as text. A signed number and a comparator stay
// as they are, dashes are guarded although their status is X, and "=" inside the text is left
// alone.
void TestExport::csvFormulaGuardReadBackByPythonCsv_data()
{
    QTest::addColumn<QString>("vrednost");
    QTest::addColumn<QString>("celija");   // the cell as a spreadsheet gets it
    QTest::addColumn<QString>("tip");      // TipVrednosti of the same text as a result
    QTest::addColumn<QString>("status");
    QTest::newRow("formula") << "=1+2" << "'=1+2" << "ST" << "F";
    QTest::newRow("call with quotes and comma") << "=HYPERLINK(\"http://x\",\"y\")"
                                                << "'=HYPERLINK(\"http://x\",\"y\")" << "ST" << "F";
    QTest::newRow("plus") << "+381 11 123" << "'+381 11 123" << "ST" << "F";
    QTest::newRow("at") << "@SUM(A1:A9)" << "'@SUM(A1:A9)" << "ST" << "F";
    QTest::newRow("minus text") << "-2+3" << "'-2+3" << "ST" << "F";
    QTest::newRow("tab") << "\t=1" << "'\t=1" << "ST" << "F";
    QTest::newRow("dashes") << "------" << "'------" << "" << "X";
    QTest::newRow("negative number stays a number") << "-1.5" << "-1.5" << "NM" << "F";
    QTest::newRow("signed number stays a number") << "+3" << "+3" << "NM" << "F";
    QTest::newRow("comparator") << "<0.1" << "<0.1" << "SN" << "F";
    QTest::newRow("plain") << "Petrović" << "Petrović" << "ST" << "F";
    QTest::newRow("equals inside") << "a=b" << "a=b" << "ST" << "F";
}

// The same text is put in the surname and in the result, showing the guard covers text columns as
// well as results.
void TestExport::csvFormulaGuardReadBackByPythonCsv()
{
    QFETCH(QString, vrednost);
    QFETCH(QString, celija);
    QFETCH(QString, tip);
    QFETCH(QString, status);
    bool imaPython = false;
    const QString python = ExportFixture::python(QStringLiteral("csv"), &imaPython);
    if (!imaPython)
        QSKIP("python3 is missing: the CSV export cannot be read back by Python's csv module");
    QVERIFY(!python.isEmpty());

    TestFolder folder;
    const QString putanja =
        upisiUFolder(folder, QStringLiteral("jedan.csv"), NapisiCsv(jedanRezultat(vrednost, vrednost)));
    QVERIFY(!putanja.isEmpty());
    const QJsonArray redovi =
        QJsonDocument::fromJson(ExportFixture::pokreniPython(python, QString::fromUtf8(kCsvSkripta), {putanja})).array();
    QCOMPARE(redovi.size(), 2);
    const QJsonArray zaglavlje = redovi.at(0).toArray();
    const QJsonArray red = redovi.at(1).toArray();
    QCOMPARE(red.size(), zaglavlje.size());
    // Finds a column by its header name. For an unknown name it returns a marker naming the
    // column, so the failing comparison shows which one is missing.
    auto kolona = [&](const char* ime) {
        for (qsizetype i = 0; i < zaglavlje.size(); ++i)
            if (zaglavlje.at(i).toString() == QLatin1String(ime))
                return red.at(i).toString();
        return QStringLiteral("<no column %1>").arg(QLatin1String(ime));
    };
    QCOMPARE(kolona("Prezime"), celija);
    QCOMPARE(kolona("Rezultat"), celija);
    QCOMPARE(kolona("TipVrednosti"), tip);
    QCOMPARE(kolona("Status"), status);
    QCOMPARE(kolona("Ime"), QStringLiteral("Marko"));
}

// A folder without a settings file loads as default-constructed settings: the Izvoz folder inside
// the program folder, HL7, and no export when the day closes.
void TestExport::settingsDefaultsAndRoundTrip()
{
    TestFolder folder;
    const PodesavanjaIzvoza podrazumevana = PodesavanjaIzvoza::Ucitaj(folder.path());
    QCOMPARE(podrazumevana, PodesavanjaIzvoza());
    QCOMPARE(podrazumevana.folderIzvoza(folder.path()), folder.file(QStringLiteral("Izvoz")));
    QCOMPARE(podrazumevana.format, Format::HL7);
    QVERIFY(!podrazumevana.izvozPriZatvaranjuDana);

    PodesavanjaIzvoza p;
    p.putanja = QStringLiteral("/tmp/Izvoz za bolnicu/Čitač=1");
    p.imePoDatumu = false;
    p.fiksnoIme = QStringLiteral("rezultati dana");
    p.format = Format::CSV;
    p.izvozPriZatvaranjuDana = true;
    p.aplikacijaPosiljaoca = QStringLiteral("Velmar 902");
    p.ustanovaPosiljaoca = QStringLiteral("Opšta bolnica\r\nNiš");
    QVERIFY(p.Snimi(folder.path()));
    // The settings file is line-based, so each CR and LF in the facility name is saved as a space.
    // "\r\n" comes back as two spaces, and every other field round-trips unchanged.
    PodesavanjaIzvoza ocekivano = p;
    ocekivano.ustanovaPosiljaoca = QStringLiteral("Opšta bolnica  Niš");
    QCOMPARE(PodesavanjaIzvoza::Ucitaj(folder.path()), ocekivano);
}

void TestExport::settingsWrittenByHand()
{
    TestFolder folder;
    QFile f(folder.file(QStringLiteral("DatotekaZaIzvoz.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Comments after "#", blank lines, an unknown key and a line without "=" are ignored. Key and
    // format names match regardless of case, the path value is trimmed, "fiksno" turns naming by
    // date off and "DA" means true. The application name, absent from the file, keeps its default.
    f.write("# napomena\r\n\r\nputanja = izvoz\\hl7 \r\nIMEDOKUMENTA=fiksno\r\nFiksnoIme=lab\r\nformat=csv\r\n"
            "IzvozPriZatvaranjuDana=DA\r\nnepoznat=1\r\nbez znaka jednakosti\r\n");
    f.close();
    const PodesavanjaIzvoza p = PodesavanjaIzvoza::Ucitaj(folder.path());
    QCOMPARE(p.putanja, QStringLiteral("izvoz\\hl7"));
    QVERIFY(!p.imePoDatumu);
    QCOMPARE(p.fiksnoIme, QStringLiteral("lab"));
    QCOMPARE(p.format, Format::CSV);
    QVERIFY(p.izvozPriZatvaranjuDana);
    QCOMPARE(p.aplikacijaPosiljaoca, QStringLiteral("Velmar"));
}

// By date, the name is "Rezultati_", the ISO day and the format's extension. A fixed name gets the
// extension unless it has one. A blank name, or one of only dots, falls back to the date name.
// Folder parts with either slash are stripped, so the file stays in the export folder.
void TestExport::documentName_data()
{
    QTest::addColumn<bool>("poDatumu");
    QTest::addColumn<QString>("fiksno");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("ime");
    QTest::newRow("by date, HL7") << true << "lab" << int(Format::HL7) << "Rezultati_2026-12-10.hl7";
    QTest::newRow("by date, CSV") << true << "" << int(Format::CSV) << "Rezultati_2026-12-10.csv";
    QTest::newRow("fixed") << false << "lab" << int(Format::HL7) << "lab.hl7";
    QTest::newRow("fixed with extension") << false << "lab.txt" << int(Format::CSV) << "lab.txt";
    QTest::newRow("fixed, empty") << false << "  " << int(Format::CSV) << "Rezultati_2026-12-10.csv";
    QTest::newRow("fixed, parent folders") << false << "../../etc/lab" << int(Format::HL7) << "lab.hl7";
    QTest::newRow("fixed, Windows path") << false << "C:\\temp\\lab" << int(Format::CSV) << "lab.csv";
    QTest::newRow("fixed, only dots") << false << ".." << int(Format::HL7) << "Rezultati_2026-12-10.hl7";
}

void TestExport::documentName()
{
    QFETCH(bool, poDatumu);
    QFETCH(QString, fiksno);
    QFETCH(int, format);
    QFETCH(QString, ime);
    PodesavanjaIzvoza p;
    p.imePoDatumu = poDatumu;
    p.fiksnoIme = fiksno;
    QCOMPARE(ImeDokumenta(p, Format(format), QDate(2026, 12, 10)), ime);
}

// The settings point to "bolnica" inside the program folder with the fixed name "dan", and the
// format adds ".csv".
void TestExport::existingFileIsNotReplacedUnasked()
{
    Folder f;
    upisiPodesavanja(f.folder.path(), QStringLiteral("bolnica"), false, QStringLiteral("dan"));
    const QString putanja = f.folder.file(QStringLiteral("bolnica/dan.csv"));
    QVERIFY(QDir().mkpath(f.folder.file(QStringLiteral("bolnica"))));
    {
        QFile stara(putanja);
        QVERIFY(stara.open(QIODevice::WriteOnly));
        stara.write("stari izvoz\r\n");
    }
    Ishod ishod = IzveziDan(f.zahtev(Format::CSV));
    // Without prepisi the export reports Postoji and the path, leaves the old bytes untouched and
    // logs nothing.
    QCOMPARE(ishod.status, Ishod::Postoji);
    QCOMPARE(ishod.putanja, putanja);
    QCOMPARE(procitaj(putanja), QByteArray("stari izvoz\r\n"));
    QVERIFY(!QFile::exists(f.folder.file(QString::fromLatin1(kDnevnik))));

    Zahtev zamena = f.zahtev(Format::CSV);
    zamena.prepisi = true;
    ishod = IzveziDan(zamena);
    QCOMPARE(ishod.status, Ishod::Zapisano);
    QVERIFY(procitaj(putanja).startsWith("IdentNo,"));
    // The replaced file is readable by others, and the refused attempt left no line, so the log
    // has exactly one line.
    QVERIFY(QFileInfo(putanja).permissions().testFlag(QFileDevice::ReadOther));
    // No temporary file is left beside the export.
    QCOMPARE(QDir(f.folder.file(QStringLiteral("bolnica"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("dan.csv")});
    QCOMPARE(QString::fromUtf8(procitaj(f.folder.file(QString::fromLatin1(kDnevnik)))).count(QStringLiteral("\r\n")), 1);
}

void TestExport::fullDiskNamesTheTarget()
{
    // velmar-print, a program of its own, finds the server through the folder's Baza.ini,
    // which the test folder does not have yet.
    if (TestFolder::onServer())
        QSKIP("velmar-print reads the SQLite files");
    // unshare -rm gives a user and mount namespace, letting an ordinary user mount a tmpfs that
    // disappears with the process.
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        QSKIP("unshare is missing: no small filesystem to fill");
    Folder f;
    TestFolder disk;
    // In a mount namespace of its own a 32 KB filesystem is mounted over `disk`, filled, and
    // the export pointed at it; the listing afterwards shows what the export left there.
    const QString skripta = QStringLiteral(
        "mount -t tmpfs -o size=32k tmpfs \"$1\" || exit 97\n"
        "head -c 1000000 /dev/zero > \"$1/ispuna\" 2>/dev/null\n"
        "\"$2\" \"$3\" export csv --out \"$1/dan.csv\"\n"
        "echo \"kod=$?\"\n"
        "ls -A \"$1\"\n");
    QProcess p;
    // The "sh" after the script becomes $0, so $1 is the disk folder, $2 the program and $3 the
    // program folder. head fails once 32 KB are full, and "kod=" records the program's exit code
    // before the listing.
    p.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), skripta, QStringLiteral("sh"),
                      disk.path(), QFileInfo(QDir(binDir()).filePath(QStringLiteral("velmar-print"))).absoluteFilePath(),
                      f.folder.path()});
    QVERIFY(p.waitForFinished(60000));
    const QString izlaz = QString::fromUtf8(p.readAllStandardOutput());
    const QString greska = QString::fromUtf8(p.readAllStandardError());
    // The script ends with ls, so a nonzero exit means the mount failed (code 97) and the test
    // skips instead of failing.
    if (p.exitCode() != 0)
        QSKIP(qPrintable(QStringLiteral("no tmpfs in a namespace of our own here: %1").arg(greska.trimmed())));
    const QString cilj = disk.file(QStringLiteral("dan.csv"));
    // Exit code 1 and an error in the program's own wording that names the target path. No generic
    // "Unknown error", and no name of the hidden temporary file (".dan.csv." followed by a
    // suffix).
    QVERIFY2(izlaz.contains(QStringLiteral("kod=1\n")), qPrintable(izlaz + greska));
    QVERIFY2(greska.contains(QStringLiteral("disk je pun")), qPrintable(greska));
    QVERIFY2(greska.contains(cilj), qPrintable(greska));
    QVERIFY2(!greska.contains(QStringLiteral("Unknown error"), Qt::CaseInsensitive), qPrintable(greska));
    QVERIFY2(!greska.contains(QStringLiteral(".dan.csv.")), qPrintable(greska));
    // Neither the export nor its temporary file is left on the full disk.
    QCOMPARE(izlaz.section(QStringLiteral("kod=1\n"), 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList{QStringLiteral("ispuna")});
    QVERIFY(!QFile::exists(f.folder.file(QString::fromLatin1(kDnevnik))));
}

// A request with only the program folder: no format and no output.
void TestExport::emptyDayWritesNothing()
{
    TestFolder folder;
    folder.createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    // A header without patient is not exported.
    ExportFixture::zaglavlje(Db::connection(QStringLiteral("Zirevor902.mdb")), QStringLiteral("X9"), QStringLiteral("1"));
    Zahtev z;
    z.programFolder = folder.path();
    const Ishod ishod = IzveziDan(z);
    // The only header has no patient, so the day is empty: Prazno, with neither the Izvoz folder
    // nor the log created.
    QCOMPARE(ishod.status, Ishod::Prazno);
    QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("Izvoz"))));
    QVERIFY(!QFileInfo::exists(folder.file(QString::fromLatin1(kDnevnik))));
    Db::close(QStringLiteral("Zirevor902.mdb"));
}

// With release control off, all three exportable headers leave and none are counted as held. With
// it on, only headers in state "izdat" leave. A "~" before an ident sets "proveren" instead, which
// still counts as unreleased. neizdatih counts the held-back exportable headers out of P1, P2 and
// P3.
void TestExport::onlyReleasedResultsLeaveWhileValidationIsOn_data()
{
    QTest::addColumn<bool>("ukljuceno");
    QTest::addColumn<QStringList>("izdati");
    QTest::addColumn<QStringList>("izvezeni");
    QTest::addColumn<int>("neizdatih");
    QTest::newRow("off: all, as always") << false << QStringList() << QStringList{"P1", "P2", "P3"} << 0;
    QTest::newRow("on, nothing released") << true << QStringList() << QStringList() << 3;
    QTest::newRow("on, P2 released") << true << QStringList{"P2"} << QStringList{"P2"} << 2;
    QTest::newRow("on, validated but not released") << true << QStringList{"~P1"} << QStringList() << 3;
}

void TestExport::onlyReleasedResultsLeaveWhileValidationIsOn()
{
    QFETCH(bool, ukljuceno);
    QFETCH(QStringList, izdati);
    QFETCH(QStringList, izvezeni);
    Folder f;
    // Turns release control on or off for this database; the user name is passed through as it
    // stands.
    Izdavanje::Postavi(f.db(), ukljuceno, QStringLiteral("admin"));
    for (const QString& broj : izdati) {
        const bool samoProveren = broj.startsWith(QLatin1Char('~'));
        Db::run(f.db(), QStringLiteral("test"),
                QStringLiteral("UPDATE tblZaglavljeRezultataTestova SET ZRT_DssStanje = ? WHERE ZRT_CosIdentNo = ?"),
                {samoProveren ? QStringLiteral("proveren") : QStringLiteral("izdat"), broj.mid(samoProveren ? 1 : 0)});
    }
    // ProcitajDan and IzveziDan must report the same held-back count. IzveziDan's status is Prazno
    // when nothing is left to write.
    const DanZaIzvoz dan = ProcitajDan(f.db());
    QStringList brojevi;
    for (const PorukaIzvoza& p : dan.poruke)
        brojevi << p.identNo;
    QCOMPARE(brojevi, izvezeni);
    QTEST(dan.neizdatih, "neizdatih");
    // What the window and the command line report.
    const Ishod ishod = IzveziDan(f.zahtev(Format::CSV, f.folder.file(QStringLiteral("izvoz.csv"))));
    QCOMPARE(ishod.status, izvezeni.isEmpty() ? Ishod::Prazno : Ishod::Zapisano);
    QTEST(ishod.neizdatih, "neizdatih");
}

void TestExport::boundsLimitTheExport()
{
    Folder f;
    // The keys as of the first header and its first three items.
    Zahtev z = f.zahtev(Format::CSV, f.folder.file(QStringLiteral("deo.csv")));
    z.granice = {1, 1, 3};
    const Ishod ishod = IzveziDan(z);
    QCOMPARE(ishod.status, Ishod::Zapisano);
    QCOMPARE(ishod.poruka, 1);
    QCOMPARE(ishod.stavki, 3);
    z.granice = {1, 2, 100};
    // A new output file, so the first export's file does not make this run end in Postoji.
    z.izlaz = f.folder.file(QStringLiteral("bez.csv"));
    // The second header's patient has a higher key than the bound: not in this day.
    QCOMPARE(IzveziDan(z).poruka, 1);
}

// An argument beginning with "@" becomes a path under the test's output folder. Exit codes: 0 for
// written, 3 for an existing file without --overwrite, 2 for a usage error. The format name
// matches regardless of case, and without --out the settings' folder and name are used.
void TestExport::commandLine_data()
{
    QTest::addColumn<QStringList>("argumenti");
    QTest::addColumn<bool>("postoji");
    QTest::addColumn<int>("kod");
    QTest::addColumn<QByteArray>("pocetak");
    QTest::newRow("hl7") << QStringList{"export", "hl7", "--out", "@/izlaz.hl7"} << false << 0 << QByteArray("MSH|");
    QTest::newRow("csv") << QStringList{"export", "CSV", "--out", "@/izlaz.csv"} << false << 0 << QByteArray("IdentNo,");
    QTest::newRow("exists") << QStringList{"export", "csv", "--out", "@/izlaz.csv"} << true << 3 << QByteArray("staro");
    QTest::newRow("exists, overwrite") << QStringList{"export", "csv", "--out", "@/izlaz.csv", "--overwrite"} << true
                                       << 0 << QByteArray("IdentNo,");
    QTest::newRow("settings' folder") << QStringList{"export", "hl7"} << false << 0 << QByteArray();
    QTest::newRow("unknown format") << QStringList{"export", "xml", "--out", "@/izlaz.xml"} << false << 2 << QByteArray();
    QTest::newRow("--out without file") << QStringList{"export", "hl7", "--out"} << false << 2 << QByteArray();
}

void TestExport::commandLine()
{
    // velmar-print, a program of its own, finds the server through the folder's Baza.ini,
    // which the test folder does not have yet.
    if (TestFolder::onServer())
        QSKIP("velmar-print reads the SQLite files");
    QFETCH(QStringList, argumenti);
    QFETCH(bool, postoji);
    QFETCH(int, kod);
    QFETCH(QByteArray, pocetak);
    Folder f;
    const QString izlaz = f.folder.file(QStringLiteral("izlaz"));
    QString datoteka;
    for (QString& a : argumenti) {
        if (a.startsWith(QLatin1Char('@'))) {
            a = izlaz + a.mid(1);
            datoteka = a;
        }
    }
    if (postoji) {
        QVERIFY(QDir().mkpath(izlaz));
        QFile stara(datoteka);
        QVERIFY(stara.open(QIODevice::WriteOnly));
        stara.write("staro");
    }
    QProcess p;
    // The program folder comes first, then the export arguments.
    p.start(QDir(binDir()).filePath(QStringLiteral("velmar-print")), QStringList{f.folder.path()} + argumenti);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), kod);
    // Only the "settings' folder" row has two arguments.
    if (argumenti.size() == 2) // no --out: the folder and name of the settings
        datoteka = f.folder.file(QStringLiteral("Izvoz/Rezultati_2026-12-10.hl7"));
    // A usage error prints the usage text and must create no file.
    if (kod == 2) {
        QVERIFY(p.readAllStandardError().contains("usage: velmar-print FOLDER export"));
        QVERIFY(datoteka.isEmpty() || !QFileInfo::exists(datoteka));
        return;
    }
    // For "exists" the old "staro" bytes must still be there. The log must exist exactly when the
    // export wrote, with exit code 0.
    QVERIFY(procitaj(datoteka).startsWith(pocetak.isEmpty() ? QByteArray("MSH|") : pocetak));
    QCOMPARE(QFileInfo::exists(f.folder.file(QString::fromLatin1(kDnevnik))), kod == 0);
}

// Each row gives the analyser of the day's two messages. The {2, 2} row shows the field is also
// written when the day's only analyser is not the first; only an all-1 day keeps the older layout.
void TestExport::analyserNamedOnlyWhenTheDayHasSeveral_data()
{
    QTest::addColumn<QList<int>>("analysers"); // of the day's two messages
    QTest::addColumn<QStringList>("obx18");    // empty: the field is not written at all
    QTest::addColumn<QString>("csvHeaderEnd");
    QTest::addColumn<QStringList>("csvLast");
    QTest::newRow("one analyser: the files of before") << QList<int>{1, 1} << QStringList{} << "VremeOpservacije"
                                                       << QStringList{"2026-12-10 08:15:30", "2026-12-10 08:15:30"};
    QTest::newRow("two analysers") << QList<int>{1, 2} << QStringList{"1", "2"} << "Analizator"
                                   << QStringList{"1", "2"};
    QTest::newRow("only the second analyser") << QList<int>{2, 2} << QStringList{"2", "2"} << "Analizator"
                                              << QStringList{"2", "2"};
}

// HL7 OBX-18 (equipment instance) and the CSV's last column name the analyser once the day
// has results of more than one; a laboratory of one analyser gets its files byte for byte.
void TestExport::analyserNamedOnlyWhenTheDayHasSeveral()
{
    QFETCH(QList<int>, analysers);
    QFETCH(QStringList, obx18);
    QFETCH(QString, csvHeaderEnd);
    QFETCH(QStringList, csvLast);
    // The one message is duplicated, so the day has two, and each then gets its analyser.
    DanZaIzvoz dan = jedanRezultat(QStringLiteral("Petrović"), QStringLiteral("6.5"));
    dan.poruke << dan.poruke.first();
    for (int i = 0; i < analysers.size(); ++i)
        dan.poruke[i].analizator = analysers[i];

    QStringList dobijeno18;
    bool ima18 = false;
    // Splitting on "|" puts the segment name at index 0, so index 18 is OBX-18. More than 18 parts
    // means the field exists; value(18) is empty when it does not.
    for (const QString& segment : QString::fromUtf8(NapisiHl7(dan, {QStringLiteral("Velmar"), {}}, kSada)).split(u'\r')) {
        if (!segment.startsWith(QLatin1String("OBX|")))
            continue;
        const QStringList polja = segment.split(u'|');
        ima18 = ima18 || polja.size() > 18;
        dobijeno18 << polja.value(18);
    }
    QCOMPARE(ima18, !obx18.isEmpty());
    if (!obx18.isEmpty())
        QCOMPARE(dobijeno18, obx18);

    // A plain comma split is enough here because none of jedanRezultat's fields contain commas or
    // quotes. The size check keeps each row as wide as the header.
    const QStringList redovi = QString::fromUtf8(NapisiCsv(dan)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(redovi.size(), 3);
    QCOMPARE(redovi[0].split(u',').last(), csvHeaderEnd);
    QCOMPARE(redovi[1].split(u',').last(), csvLast[0]);
    QCOMPARE(redovi[2].split(u',').last(), csvLast[1]);
    QCOMPARE(redovi[1].split(u',').size(), redovi[0].split(u',').size());
}

// Builds a QCoreApplication without a GUI and runs every private slot of TestExport.
QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"
