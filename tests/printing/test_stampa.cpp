// The reports of the laboratory without a window: the settings file, the settings written
// into the result template, the result report, protocol and code list over a small day
// (golden pages and the text of their PDFs), and velmar-print.
#include "DbConnection.h"
#include "RegionalFormat.h"
#include "ReportRender.h"
#include "StampaFixture.h"
#include "TestSupport.h"
#include "Schema.h"
#include "printing/UStampa.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace StampaFixture;

namespace {
// Per patient (by surname): the mark each page of his report carries, "" for none.
using Naznake = QHash<QString, QString>;

// Joins the texts of every page in page order, one text per line, so a check finds a value
// whichever page it landed on; a report with no pages gives an empty string.
QString all(const Report::PreparedReport& r)
{
    QStringList t;
    for (int p = 0; p < r.pageCount(); ++p)
        t << r.texts(p);
    return t.join(QLatin1Char('\n'));
}

// Truncates and replaces the whole file. A file that cannot be opened stops the entire test run
// through qFatal, not just the current test.
void pisi(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(data);
}

// Gives the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to empty expected content.
QByteArray citaj(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The share of pixels that differ by more than a faint anti-aliasing shade.
double razlika(const QImage& a, const QImage& b)
{
    // Images of different sizes count as entirely different, so a page whose size changed fails
    // the 0.005 limit in goldenPages at once.
    if (a.size() != b.size())
        return 1.0;
    int razlicitih = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Takes the largest of the three channel differences. For example, pixels
            // (200,200,200) and (150,220,200) give max(50,20,0) = 50, which is not counted; a
            // difference of 65 in any one channel would be.
            const int d = qMax(qAbs(qRed(p) - qRed(q)), qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))));
            // The comparison adds 1 for a differing pixel and 0 otherwise.
            razlicitih += d > 64;
        }
    }
    // The count is divided by all pixels. For example, 40 differing pixels on a 100×100 page give
    // 0.004, which is under the 0.005 limit.
    return double(razlicitih) / (a.width() * a.height());
}

// Items of the archive (frArhiva.frf) that follow their header by identification number.
class ArhivaStavke : public Report::DataSource
{
public:
    // The column names handed to setRows. The first one must be the identification number, because
    // open compares each row's first value with the header's.
    QStringList polja;
    // Every item row for all headers, each laid out in the order of polja; open filters them again
    // on each call.
    QList<QVariantList> sve;
    // Keeps only the rows whose first value equals the master's ZRT_CosIdentNo. With no master, no
    // row is kept and the set is empty. The error argument is ignored and the method always
    // reports success.
    bool open(const Report::DataSource* master, QString*) override
    {
        QList<QVariantList> redovi;
        for (const QVariantList& r : sve)
            if (master && r[0] == master->value(QStringLiteral("ZRT_CosIdentNo")))
                redovi << r;
        // Replaces the rows from the previous call, so the items of one header never carry over to
        // the next.
        setRows(polja, redovi);
        return true;
    }
};
} // namespace

// Each slot starts from a fresh folder that holds copies of the templates, so a test may change or
// delete templates without affecting the others.
class TestStampa : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void truthValues_data();
    void truthValues();
    void settingsFile();
    void settingsOnASavedTemplate_data();
    void settingsOnASavedTemplate();
    void templateWithoutHeaderOrObjects();
    void resultReport();
    void longResultPrinted_data();
    void longResultPrinted();
    void onePatientPerSheet();
    void unvalidatedAndCorrectedReportsAreMarkedOnEveryPage_data();
    void unvalidatedAndCorrectedReportsAreMarkedOnEveryPage();
    void criticalResultsPrintTheirAcknowledgement();
    void sixtyResultsRunOverPages();
    void resultReportFailures();
    void protocolAndCodeList();
    void goldenPages_data();
    void goldenPages();
    void velmarPrint();
    void velmarPrintKeepsAnExistingPdf_data();
    void velmarPrintKeepsAnExistingPdf();
    void velmarPrintCumulative();

private:
    // Owns the working folder for one test; cleanup releases it.
    std::unique_ptr<TestFolder> folder;
};

void TestStampa::init()
{
    // A new folder per test; the templates are copied into it so that saving, removing or damaging
    // them stays local to that test.
    folder = std::make_unique<TestFolder>();
    sabloni(folder->path());
}

void TestStampa::cleanup()
{
    // Closes the connection to the day's database by its file name before the folder is released.
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

// Inputs for ProcitajLogicku with the expected outcome: 1 true, 0 false, -1 for no value.
void TestStampa::truthValues_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("expected"); // 1 true, 0 false, -1 not a truth value
    // Any nonzero number reads as true, and "True" and "false" are accepted in any letter case.
    QTest::newRow("-1") << "-1" << 1;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("other number") << "5" << 1;
    QTest::newRow("True") << "True" << 1;
    QTest::newRow("TRUE") << "TRUE" << 1;
    QTest::newRow("false") << "false" << 0;
    // A trailing CR, as left by CR LF files, must not spoil the value.
    QTest::newRow("with CR") << "-1\r" << 1;
    // Text that is neither a number nor a truth word, and an empty line, give no value rather than
    // false.
    QTest::newRow("text") << "da" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestStampa::truthValues()
{
    QFETCH(QString, line);
    QFETCH(int, expected);
    const std::optional<bool> v = Stampa::ProcitajLogicku(line);
    // An empty optional maps to -1 so all three outcomes compare as one int.
    QCOMPARE(v ? int(*v) : -1, expected);
}

void TestStampa::settingsFile()
{
    // The settings file inside the working folder; its name must contain "PodesavanjeStampe.txt",
    // as the error check below requires.
    const QString path = Stampa::PodesavanjeStampe::Datoteka(folder->path());
    // A missing file means the defaults for a print run, not a failure.
    bool postoji = true;
    // The third argument reports whether the file exists. The fresh folder has none, so defaults
    // come back and the flag is cleared.
    auto p = Stampa::PodesavanjeStampe::Procitaj(folder->path(), nullptr, &postoji);
    QVERIFY(p);
    QVERIFY(!postoji);
    QCOMPARE(*p, Stampa::PodesavanjeStampe());
    // Written as "-1"/"0", each line with CR LF.
    Stampa::PodesavanjeStampe s;
    // The written lines show the order: JedanList, Footer, Sve, GranicneVrednosti. Setting the
    // first and fourth gives "-1, 0, 0, -1", so Footer and Sve default to false.
    s.JedanList = true;
    s.GranicneVrednosti = true;
    QVERIFY(s.Snimi(folder->path()));
    QCOMPARE(citaj(path), QByteArray("-1\r\n0\r\n0\r\n-1\r\n"));
    // "True" in line 3 reads as "Štampaj sve" and goes back as "-1".
    pisi(path, "0\r\n0\r\nTrue\r\n0\r\n");
    p = Stampa::PodesavanjeStampe::Procitaj(folder->path());
    QVERIFY(p);
    QVERIFY(p->Sve && !p->JedanList && !p->Footer && !p->GranicneVrednosti);
    QVERIFY(p->Snimi(folder->path()));
    QCOMPARE(citaj(path), QByteArray("0\r\n0\r\n-1\r\n0\r\n"));
    // A line that is no truth value is an error that names the file.
    pisi(path, "0\r\nmožda\r\n0\r\n0\r\n");
    QString greska;
    QVERIFY(!Stampa::PodesavanjeStampe::Procitaj(folder->path(), &greska));
    QVERIFY2(greska.contains(QStringLiteral("PodesavanjeStampe.txt")) && greska.contains(QStringLiteral("2")),
             qPrintable(greska));
    // A file with fewer than four lines is refused too.
    pisi(path, "0\r\n");
    QVERIFY(!Stampa::PodesavanjeStampe::Procitaj(folder->path()));
}

void TestStampa::settingsOnASavedTemplate_data()
{
    // How far the footer band and the objects in it move, both up and down.
    QTest::addColumn<int>("pomak");
    QTest::newRow("footer 10 higher") << 10;
    QTest::newRow("footer 10 lower") << -10;
}

void TestStampa::settingsOnASavedTemplate()
{
    QFETCH(int, pomak);
    const QString path = folder->file(QStringLiteral("StampanjeRezultata.frf"));
    Report::Template t;
    QString greska;
    QVERIFY(Report::load(path, t, &greska));
    // A copy taken before any change, kept to compare sizes and positions after the round trip
    // through save and load.
    const Report::Template pre = t;
    // The settings are read out of the template's own objects; the stock result template carries
    // this laboratory heading.
    auto p = Stampa::ProcitajSablon(t);
    QVERIFY(p);
    QCOMPARE(p->Tekst1, QStringLiteral("BIOHEMIJSKA LABORATORIJA"));
    p->Tekst1 = QStringLiteral("Laboratorija Đurđevo");
    p->Font1 = QStringLiteral("Times New Roman");
    p->Velicina1 = 18;
    p->Tekst3 = QStringLiteral("Ulica 1\nTel. 011/123");
    p->Footer = false;
    p->GranicneVrednosti = false;
    // Grows or shrinks the footer band by pomak; the checks below require its objects to move by
    // the same amount.
    p->VisinaPodnozja += pomak;
    QVERIFY2(Stampa::PrimeniNaSablon(t, *p, &greska), qPrintable(greska));
    QVERIFY(Report::save(t, path, &greska));

    // Reloaded from disk, so the checks cover what save wrote and not only the in-memory template.
    Report::Template sacuvan;
    QVERIFY(Report::load(path, sacuvan, &greska));
    QCOMPARE(sacuvan.findObject(QStringLiteral("Zaglavlje1"))->text, QStringLiteral("Laboratorija Đurđevo"));
    QCOMPARE(sacuvan.findObject(QStringLiteral("Zaglavlje1"))->fontFamily, QStringLiteral("Times New Roman"));
    QCOMPARE(sacuvan.findObject(QStringLiteral("Zaglavlje1"))->fontSize, 18.0);
    QCOMPARE(sacuvan.findObject(QStringLiteral("Zaglavlje3"))->text, QStringLiteral("Ulica 1\nTel. 011/123"));
    // With Footer and GranicneVrednosti both off, all seven of these objects must be hidden in the
    // saved file.
    for (const char* ime : {"Laborant", "LabLinija", "Nacelnik", "NacLinija", "HeadRefVredM", "DetailRefVredM",
                            "DetailRefVredZ"})
        QVERIFY2(!sacuvan.findObject(QLatin1String(ime))->visible, ime);
    // For example, with pomak -10 the band is exactly 10 units lower than before.
    QCOMPARE(sacuvan.findBand(QStringLiteral("DetailFooter1"))->height,
             pre.findBand(QStringLiteral("DetailFooter1"))->height + pomak);
    // These eight objects shift their top by pomak, while Zaglavlje2 keeps its whole rectangle.
    for (const char* ime : {"LabLinija", "Laborant", "Line2", "Memo11", "Memo19", "NacLinija", "Nacelnik", "Memo18"})
        QCOMPARE(sacuvan.findObject(QLatin1String(ime))->rect.top(), pre.findObject(QLatin1String(ime))->rect.top() + pomak);
    // Nothing else moved.
    QCOMPARE(sacuvan.findObject(QStringLiteral("Zaglavlje2"))->rect, pre.findObject(QStringLiteral("Zaglavlje2"))->rect);

    // Switching them on again shows them.
    p->Footer = true;
    p->GranicneVrednosti = true;
    // Applied to the reloaded template: hiding is not one-way, so turning the switches back on
    // shows the objects again.
    QVERIFY(Stampa::PrimeniNaSablon(sacuvan, *p, &greska));
    QVERIFY(sacuvan.findObject(QStringLiteral("Laborant"))->visible);
    QVERIFY(sacuvan.findObject(QStringLiteral("DetailRefVredZ"))->visible);
}

void TestStampa::templateWithoutHeaderOrObjects()
{
    Report::Template t;
    QString greska;
    QVERIFY(Report::load(folder->file(QStringLiteral("Protokol.frf")), t, &greska));
    // An XML snapshot is taken so that "left as it is" can be checked byte for byte.
    const QByteArray pre = Report::toXml(t);
    Stampa::PodesavanjaSablona p;
    p.Tekst1 = QStringLiteral("X");
    // Without Zaglavlje1 the template is left as it is.
    QVERIFY(Stampa::PrimeniNaSablon(t, p, &greska));
    QCOMPARE(Report::toXml(t), pre);
    // Lacking another object it fails, naming it, and changes nothing.
    QVERIFY(Report::load(folder->file(QStringLiteral("StampanjeRezultata.frf")), t, &greska));
    // Removes only Nacelnik from its band and leaves the other objects that PrimeniNaSablon needs.
    t.bandOf(QStringLiteral("Nacelnik"))->objects.removeIf([](const Report::Object& o) { return o.name == QLatin1String("Nacelnik"); });
    const QByteArray bez = Report::toXml(t);
    // The failure must name the missing object and leave the template identical to the snapshot;
    // it must not be partly applied.
    QVERIFY(!Stampa::PrimeniNaSablon(t, p, &greska));
    QVERIFY2(greska.contains(QStringLiteral("Nacelnik")), qPrintable(greska));
    QCOMPARE(Report::toXml(t), bez);
}

void TestStampa::resultReport()
{
    maliDan();
    // false selects the template that puts patients together, as opposed to one patient per sheet
    // (compare onePatientPerSheet).
    const QString sablon = Stampa::SablonRezultata(folder->path(), false);
    // false prints only the patients marked for printing, so the small day fits on one page.
    Stampa::Priprema p = Stampa::PripremiRezultate(sablon, false);
    QVERIFY2(p.ok, qPrintable(p.greska));
    QCOMPARE(p.izvestaj.pageCount(), 1);
    const QString tekst = all(p.izvestaj);
    // The marked patients, surname first; the unmarked one and the header without patient not.
    QVERIFY(tekst.contains(QStringLiteral("Šćekić Đorđe")));
    QVERIFY(tekst.contains(QStringLiteral("Ćirić Ljubiša")));
    QVERIFY(!tekst.contains(QStringLiteral("Čolić")));
    // Results, flags, units, ranges (men / women), alarms; birth date only where it is to be printed.
    for (const char* s : {"Glukoza", "7.2", "H", "mmol/L", "4.1 - 6.4", "3.9 - 6.1", "Alarm A", "Kreatinin", "1390",
                          "µmol/L", "9.8", "Interno", "04.05.1960"})
        QVERIFY2(tekst.contains(QString::fromUtf8(s)), s);
    // Items not marked for printing, and of channels not in the code list, are left out.
    QVERIFY(!tekst.contains(QStringLiteral("4.4")));
    QVERIFY(!tekst.contains(QStringLiteral("99.9")));
    // "Štampaj sve": every patient, with the items of his own disk sets.
    p = Stampa::PripremiRezultate(sablon, true);
    QVERIFY(p.ok);
    const QString sve = all(p.izvestaj);
    QVERIFY(sve.contains(QStringLiteral("Čolić Žana")));
    QVERIFY(sve.contains(QStringLiteral("Železo")));
    QVERIFY(sve.contains(QStringLiteral("15.2")));
    // Preparing changes no print mark.
    QCOMPARE(jedna(QStringLiteral("SELECT group_concat(PAC_OplStampaj) FROM tblPacijenti")).toString(),
             QStringLiteral("1,0,1"));
    // Nobody marked: no pages, and nothing wrong.
    izvrsi(QStringLiteral("UPDATE tblPacijenti SET PAC_OplStampaj = 0"));
    // With nobody marked, ok stays true and the separate prazno flag tells the caller there is
    // nothing to print.
    p = Stampa::PripremiRezultate(sablon, false);
    QVERIFY(p.ok);
    QVERIFY(p.prazno);
}

void TestStampa::longResultPrinted_data()
{
    // The value put into the glucose result and the text expected in its cell on the page.
    QTest::addColumn<QString>("rezultat");
    QTest::addColumn<QString>("naStrani"); // what the page shows in the result's cell
    QTest::newRow("fits") << "7.2" << "7.2";
    QTest::newRow("long negative: smaller, whole") << "-1234567890.123" << "-1234567890.123";
    QTest::newRow("long text value: smaller, whole") << "<0.000000001234" << "<0.000000001234";
    // A value too long even for the smaller type is replaced by "###" and not cut off.
    QTest::newRow("far too long: marked as cut") << "-12345678901234567890123.45" << "###";
}

void TestStampa::longResultPrinted()
{
    QFETCH(QString, rezultat);
    QFETCH(QString, naStrani);
    maliDan();
    // Only the glucose row holds '7.2' in the small day, so only that result changes.
    izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosRezultat = ? WHERE SRT_CosRezultat = '7.2'"),
           {rezultat});
    const Stampa::Priprema p = Stampa::PripremiRezultate(Stampa::SablonRezultata(folder->path(), false), false);
    QVERIFY2(p.ok, qPrintable(p.greska));
    const QString pdf = folder->file(QStringLiteral("dug.pdf"));
    QString greska;
    // Writes a real PDF so that the check sees the printed text, with its font shrinking or
    // cut-off marks, and not the prepared values.
    QVERIFY2(Report::writePdf(p.izvestaj, pdf, &greska), qPrintable(greska));
    const QString tekst = pdfText(pdf);
    // The glucose row: its name, then the cell as printed, then its flag.
    const QRegularExpression red(QStringLiteral("Glukoza\\s+(\\S+)\\s+H\\s"));
    const QRegularExpressionMatch m = red.match(tekst);
    QVERIFY2(m.hasMatch(), qPrintable(tekst));
    QCOMPARE(m.captured(1), naStrani);
    // Nothing of a value that did not fit is left on the page as if it were the result.
    if (naStrani != rezultat)
        QVERIFY2(!tekst.contains(rezultat.right(6)), qPrintable(tekst));
}

// Under the patient's results: each critical result with to whom and by whom it was
// reported, or that it waits; a patient without critical results gets no such line.
void TestStampa::criticalResultsPrintTheirAcknowledgement()
{
    maliDan();
    // Glucose becomes HH with a full acknowledgement; creatinine becomes LL with none, so both the
    // acknowledged and the waiting form of the note are covered.
    izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = 'HH', SRT_DssKriticnoJavljeno ="
                          " 'dr Petrović', SRT_DssKriticnoJavio = 'Ana', SRT_VltKriticnoPotvrda ="
                          " '2026-03-02 10:15:00.000', SRT_OplKriticnoProcitano = 1 WHERE SRT_CosRezultat = '7.2'"));
    izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = 'LL' WHERE SRT_CosRezultat = '1390'"));
    const Stampa::Priprema p = Stampa::PripremiRezultate(Stampa::SablonRezultata(folder->path(), false), false);
    QVERIFY2(p.ok, qPrintable(p.greska));
    const QString pdf = folder->file(QStringLiteral("kriticni.pdf"));
    QString greska;
    QVERIFY2(Report::writePdf(p.izvestaj, pdf, &greska), qPrintable(greska));
    // In the order the page draws its texts, so that the wrapped line reads as one.
    QProcess raw;
    // -raw keeps the order in which the page draws its texts. "-" sends the text to standard
    // output, which is read below after a wait of at most 30 seconds.
    raw.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                            QStringLiteral("-")});
    QVERIFY(raw.waitForFinished(30000) && raw.exitCode() == 0);
    // simplified turns line breaks and runs of spaces into single spaces, so a note wrapped over
    // two lines matches as one.
    const QString tekst = QString::fromUtf8(raw.readAllStandardOutput()).simplified();
    QVERIFY2(tekst.contains(QStringLiteral("GLU 7.2 HH: javljeno dr Petrović, javio Ana, 2026-03-02 10:15, pročitano"
                                           " nazad")),
             qPrintable(tekst));
    QVERIFY2(tekst.contains(QStringLiteral("KREA 1390 LL: nije potvrđeno")), qPrintable(tekst));
    // One patient has critical results: the note is under his results only.
    QCOMPARE(tekst.count(QStringLiteral("kritična vrednost")), 1);
    // The layout text from pdfText must still show the HH flag in the result row itself.
    QVERIFY2(QRegularExpression(QStringLiteral("Glukoza\\s+7\\.2\\s+HH\\s")).match(pdfText(pdf)).hasMatch(),
             qPrintable(pdfText(pdf)));
}

void TestStampa::onePatientPerSheet()
{
    maliDan();
    // The one-patient-per-sheet template with every patient gives three pages, in the order of
    // patients 101, 102 and 103.
    Stampa::Priprema p = Stampa::PripremiRezultate(Stampa::SablonRezultata(folder->path(), true), true);
    QVERIFY2(p.ok, qPrintable(p.greska));
    QCOMPARE(p.izvestaj.pageCount(), 3);
    QVERIFY(p.izvestaj.texts(0).contains(QStringLiteral("Šćekić Đorđe")));
    QVERIFY(p.izvestaj.texts(1).contains(QStringLiteral("Čolić Žana")));
    QVERIFY(p.izvestaj.texts(2).contains(QStringLiteral("Ćirić Ljubiša")));
    // The last sheet's counter runs over the whole print, not restarting for each patient.
    QVERIFY(p.izvestaj.texts(2).contains(QStringLiteral("Strana 3 od 3")));
}

void TestStampa::unvalidatedAndCorrectedReportsAreMarkedOnEveryPage_data()
{
    QTest::addColumn<bool>("ukljuceno");
    QTest::addColumn<bool>("jedanList");
    // Per patient (ident): the mark every page of his must carry ("" none).
    QTest::addColumn<Naznake>("naznake");
    // 101 released with no mark, 102 and 104 not validated, and 103 corrected. The last row
    // expects no mark for anyone when the check is switched off.
    const Naznake sveNaznake{{"Šćekić", ""},
                                             {"Čolić", "Nije provereno"},
                                             {"Ćirić", "Ispravljen nalaz"},
                                             {"Đukić", "Nije provereno"}};
    QTest::newRow("on, patients together") << true << false << sveNaznake;
    QTest::newRow("on, one patient per sheet") << true << true << sveNaznake;
    QTest::newRow("off: no mark") << false << false
                                  << Naznake{{"Šćekić", ""}, {"Čolić", ""}, {"Ćirić", ""}, {"Đukić", ""}};
}

void TestStampa::unvalidatedAndCorrectedReportsAreMarkedOnEveryPage()
{
    QFETCH(bool, ukljuceno);
    QFETCH(bool, jedanList);
    QFETCH(Naznake, naznake);
    maliDan(true);
    // Switches the marking of unvalidated and corrected reports on or off for the whole day.
    izvrsi(QStringLiteral("UPDATE tblPodesavanjeProvere SET PPR_OplPosleProvere = ?"), {ukljuceno ? 1 : 0});
    // 101 released; 103 released, then a result changed (back to received, corrected) and
    // released again; 102 and 104 (whose report runs over several pages) not validated.
    izvrsi(QStringLiteral("UPDATE tblZaglavljeRezultataTestova SET ZRT_DssStanje = 'izdat'"
                          " WHERE ZRT_CosIdentNo IN ('101', '103')"));
    // The change alone must bring 103 back to received and set its corrected flag, as the next
    // check shows, before it is released again.
    izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosRezultat = '9.9' WHERE SRT_CosRezultat = '9.8'"));
    QCOMPARE(jedna(QStringLiteral("SELECT ZRT_DssStanje || ZRT_OplIspravljen FROM tblZaglavljeRezultataTestova"
                                  " WHERE ZRT_CosIdentNo = '103'")).toString(),
             QStringLiteral("primljen1"));
    izvrsi(QStringLiteral("UPDATE tblZaglavljeRezultataTestova SET ZRT_DssStanje = 'izdat' WHERE ZRT_CosIdentNo = '103'"));

    const Stampa::Priprema p = Stampa::PripremiRezultate(Stampa::SablonRezultata(folder->path(), jedanList), true);
    QVERIFY2(p.ok, qPrintable(p.greska));
    const QString pdf = folder->file(QStringLiteral("provera.pdf"));
    QString greska;
    QVERIFY2(Report::writePdf(p.izvestaj, pdf, &greska), qPrintable(greska));
    // The PDF text separates pages with form feeds. Empty trailing pieces are dropped so that the
    // count matches the report's pages.
    QStringList strane = pdfText(pdf).split(QLatin1Char('\f'));
    while (!strane.isEmpty() && strane.last().trimmed().isEmpty())
        strane.removeLast();
    QCOMPARE(strane.size(), p.izvestaj.pageCount());
    QHash<QString, int> straniPacijenta;
    for (const QString& strana : strane) {
        QStringList naStrani;
        for (auto it = naznake.cbegin(); it != naznake.cend(); ++it) {
            // A page belongs to every patient whose surname it contains.
            if (strana.contains(it.key()))
                naStrani << it.key();
        }
        // A page continuing a patient's results names him in its headings only when the
        // template repeats them; the long report (Đukić) is the only one that continues.
        if (naStrani.isEmpty())
            naStrani << QStringLiteral("Đukić");
        // With marking on, even the template that puts patients together must start a new page for
        // each patient.
        if (ukljuceno)
            QVERIFY2(naStrani.size() == 1, qPrintable(strana)); // one patient per sheet
        for (const QString& pacijent : naStrani) {
            ++straniPacijenta[pacijent];
            const QString naznaka = naznake.value(pacijent);
            // Each mark must be on the page exactly when it is that patient's mark. A page of 102
            // carries "Nije provereno" and not "Ispravljen nalaz"; a page of 101 carries neither.
            for (const QString& druga : {QStringLiteral("Nije provereno"), QStringLiteral("Ispravljen nalaz")})
                QVERIFY2(strana.contains(druga) == (druga == naznaka), qPrintable(pacijent + QLatin1Char('\n') + strana));
        }
    }
    // Patient 104's report must have run over more than one page, so the check covered
    // continuation pages.
    QVERIFY(straniPacijenta.value(QStringLiteral("Đukić")) > 1);
}

void TestStampa::sixtyResultsRunOverPages()
{
    maliDan(true);
    // The comparison gives 1 only for ident 104, so he is the only marked patient.
    izvrsi(QStringLiteral("UPDATE tblPacijenti SET PAC_OplStampaj = (PAC_CosIdentNo = '104')"));
    Stampa::Priprema p = Stampa::PripremiRezultate(Stampa::SablonRezultata(folder->path(), true), false);
    QVERIFY2(p.ok, qPrintable(p.greska));
    QVERIFY(p.izvestaj.pageCount() >= 2);
    int analiza = 0;
    for (int s = 0; s < p.izvestaj.pageCount(); ++s) {
        for (const QString& t : p.izvestaj.texts(s))
            analiza += t.startsWith(QStringLiteral("Analiza "));
        // The column headings open every page of the patient's results.
        if (s > 0)
            QVERIFY(p.izvestaj.texts(s).contains(QStringLiteral("Rezultat")));
    }
    QCOMPARE(analiza, 60);
    QVERIFY(all(p.izvestaj).contains(QStringLiteral("Analiza 60")));
}

void TestStampa::resultReportFailures()
{
    maliDan();
    // A missing template: a message that names it.
    Stampa::Priprema p = Stampa::PripremiRezultate(folder->file(QStringLiteral("Nema.frf")), false);
    QVERIFY(!p.ok);
    QVERIFY2(p.greska.contains(QStringLiteral("Nema.frf")), qPrintable(p.greska));
    // A template without Memo19 is refused.
    Report::Template t;
    QString greska;
    QVERIFY(Report::load(folder->file(QStringLiteral("StampanjeRezultata.frf")), t, &greska));
    t.bandOf(QStringLiteral("Memo19"))->objects.removeIf([](const Report::Object& o) { return o.name == QLatin1String("Memo19"); });
    // Saved under a new name, so the stock template stays whole for the rest of the test.
    QVERIFY(Report::save(t, folder->file(QStringLiteral("BezMemo19.frf")), &greska));
    p = Stampa::PripremiRezultate(folder->file(QStringLiteral("BezMemo19.frf")), false);
    QVERIFY(!p.ok);
    QVERIFY2(p.greska.contains(QStringLiteral("Memo19")), qPrintable(p.greska));
    // "Mail" is placed by Memo19: 2 units above it, at 96.
    QVERIFY(Report::load(folder->file(QStringLiteral("StampanjeRezultata.frf")), t, &greska));
    // DodajMail adds the object "Mail" relative to Memo19.
    QVERIFY(Stampa::DodajMail(t));
    // For example, if Memo19's top were 300, Mail would be at (96, 298), 200 wide and 12 high.
    QCOMPARE(t.findObject(QStringLiteral("Mail"))->rect,
             QRectF(96, t.findObject(QStringLiteral("Memo19"))->rect.top() - 2, 200, 12));
    QCOMPARE(t.findObject(QStringLiteral("Mail"))->fontSize, 7.0);
}

void TestStampa::protocolAndCodeList()
{
    maliDan();
    Stampa::Priprema p = Stampa::PripremiProtokol(folder->path());
    QVERIFY2(p.ok, qPrintable(p.greska));
    const QString protokol = all(p.izvestaj);
    // Headers with a patient, first name first; each item with the channel of its own disk set.
    for (const char* s : {"Đorđe Šćekić", "Žana Čolić", "Ljubiša Ćirić", "GLU", "ŽELJ", "15.2", "7.2"})
        QVERIFY2(protokol.contains(QString::fromUtf8(s)), s);
    QVERIFY(!protokol.contains(QStringLiteral("999")));

    p = Stampa::PripremiSifrarnik(folder->path());
    QVERIFY2(p.ok, qPrintable(p.greska));
    const QString sifrarnik = all(p.izvestaj);
    // Numbers in the code list print with thousands separators and two decimals, for example
    // 1,234.50.
    for (const char* s : {"Glukoza", "Železo", "mmol/L", "1,234.50", "1,500.00", "3.90", "150.00", "godina"})
        QVERIFY2(sifrarnik.contains(QString::fromUtf8(s)), s);

    // With its template removed, the protocol must fail and name the file.
    QFile::remove(folder->file(QStringLiteral("Protokol.frf")));
    p = Stampa::PripremiProtokol(folder->path());
    QVERIFY(!p.ok);
    QVERIFY(p.greska.contains(QStringLiteral("Protokol.frf")));
}

void TestStampa::goldenPages_data()
{
    QTest::addColumn<QString>("ime");
    // One golden row per template; each page is compared with the stored image
    // "<name>-<page>.png".
    for (const char* n : {"StampanjeRezultata", "StampanjeRezultata1", "Protokol", "SifrarnikKanala", "frArhiva"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestStampa::goldenPages()
{
    QFETCH(QString, ime);
    maliDan();
    // Fixed date and time variables, so that pages stamped with the date match the stored images
    // on any day.
    const auto datum = fiksniDatum();
    Stampa::Priprema p;
    ArhivaStavke stavke;
    Report::MemoryDataSource zaglavlja;
    // Both result templates are prepared for all patients with the fixed date.
    if (ime.startsWith(QStringLiteral("StampanjeRezultata"))) {
        p = Stampa::PripremiRezultate(folder->file(ime + QStringLiteral(".frf")), true, datum);
    } else if (ime == QStringLiteral("Protokol")) {
        p = Stampa::PripremiProtokol(folder->path(), datum);
    } else if (ime == QStringLiteral("SifrarnikKanala")) {
        p = Stampa::PripremiSifrarnik(folder->path(), datum);
    } else {
        // Two headers built in memory. Only 101 has PAC_StampajDatRodj set, so the birth date
        // should print for him alone.
        zaglavlja.setData({QStringLiteral("ZRT_CosIdentNo"), QStringLiteral("PAC_DssIme"), QStringLiteral("PAC_DssPrezime"),
                           QStringLiteral("PAC_DssPol"), QStringLiteral("PAC_VldDatumRodjenja"),
                           QStringLiteral("PAC_StampajDatRodj"), QStringLiteral("PAC_DssOdelenje"),
                           QStringLiteral("ZRT_VldDatum"), QStringLiteral("PAC_DssKomentar")},
                          {{QStringLiteral("101"), QStringLiteral("Đorđe"), QStringLiteral("Šćekić"), QStringLiteral("muški"),
                            QStringLiteral("1960-05-04"), 1, QStringLiteral("Interno"), QStringLiteral("2026-01-15"), QString()},
                           {QStringLiteral("102"), QStringLiteral("Žana"), QStringLiteral("Čolić"), QStringLiteral("ženski"),
                            QStringLiteral("1985-01-02"), 0, QStringLiteral("Hirurgija"), QStringLiteral("2026-01-15"),
                            QStringLiteral("Kontrola")}});
        stavke.polja = {QStringLiteral("ZRT_CosIdentNo"), QStringLiteral("SFK_DssNaziv"), QStringLiteral("SRT_CosRezultat"),
                        QStringLiteral("SRT_CosPatVred"), QStringLiteral("SFK_CosJedinice"), QStringLiteral("MAX_NusMuskarciOd"),
                        QStringLiteral("MAX_NusMuskarciDo"), QStringLiteral("MAX_NusZeneOd"), QStringLiteral("MAX_NusZeneDo"),
                        QStringLiteral("ARI_DssIme")};
        // Three items: ArhivaStavke gives header 101 two rows and header 102 one.
        stavke.sve = {{QStringLiteral("101"), QStringLiteral("Glukoza"), 7.2, QStringLiteral("H"), QStringLiteral("mmol/L"), 4.1, 6.4, 3.9, 6.1, QStringLiteral("Alarm A")},
                      {QStringLiteral("101"), QStringLiteral("Urea"), 5.0, QString(), QStringLiteral("mmol/L"), 2.8, 8.1, 2.5, 7.5, QString()},
                      {QStringLiteral("102"), QStringLiteral("Glukoza"), 3.1, QStringLiteral("L"), QStringLiteral("mmol/L"), 4.1, 6.4, 3.9, 6.1, QString()}};
        Report::Template t;
        QString greska;
        QVERIFY2(Report::load(folder->file(QStringLiteral("frArhiva.frf")), t, &greska), qPrintable(greska));
        Report::Data d;
        d.variables = datum;
        // The data set names must match the ones the frArhiva template refers to, or its bands
        // stay empty.
        d.add(QStringLiteral("frDBDataSet1"), &zaglavlja);
        d.add(QStringLiteral("frDBDataSet2"), &stavke);
        // The result goes into p like the other branches, so the comparison below is the same for
        // all five.
        p.ok = Report::prepare(t, d, p.izvestaj, &p.greska);
    }
    QVERIFY2(p.ok, qPrintable(p.greska));
    QVERIFY(p.izvestaj.pageCount() > 0);
    // LABHOST_GOLDEN comes from the build and names the folder with the stored images.
    const QString golden = QStringLiteral(LABHOST_GOLDEN "/");
    // With LABHOST_UPDATE_GOLDEN set to a nonzero number, the pages are written as the new stored
    // images instead of being compared.
    const bool azuriraj = qEnvironmentVariableIntValue("LABHOST_UPDATE_GOLDEN") != 0;
    for (int s = 0; s < p.izvestaj.pageCount(); ++s) {
        // Rendered at 40 and converted to RGB32, so that both images compare in the same pixel
        // format.
        const QImage slika = Report::renderPage(p.izvestaj, s, 40).convertToFormat(QImage::Format_RGB32);
        // Pages are numbered from 1, for example "Protokol-1.png".
        const QString path = golden + QStringLiteral("%1-%2.png").arg(ime).arg(s + 1);
        if (azuriraj) {
            QVERIFY(slika.save(path));
            continue;
        }
        const QImage ocekivana = QImage(path).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!ocekivana.isNull(), qPrintable(QStringLiteral("no stored page %1 (LABHOST_UPDATE_GOLDEN=1 writes it)").arg(path)));
        const double d = razlika(slika, ocekivana);
        // On a mismatch, the rendered page is also copied to the temporary folder as
        // "<name>-<page>-actual.png" for inspection, because the working folder is removed in
        // cleanup.
        if (d > 0.005) {
            slika.save(folder->file(QStringLiteral("actual.png")));
            QFile::copy(folder->file(QStringLiteral("actual.png")), QDir::tempPath() + QStringLiteral("/%1-%2-actual.png").arg(ime).arg(s + 1));
        }
        // The limit is 0.5 % of the pixels.
        QVERIFY2(d <= 0.005, qPrintable(QStringLiteral("%1: %2 % of the pixels differ").arg(path).arg(d * 100)));
    }
    // No page more than stored.
    if (!azuriraj)
        QVERIFY(!QFile::exists(golden + QStringLiteral("%1-%2.png").arg(ime).arg(p.izvestaj.pageCount() + 1)));
}

void TestStampa::velmarPrint()
{
    maliDan();
    // Closes the test's own connection before the external program works on the same database.
    Db::close(QStringLiteral("Zirevor902.mdb"));
    const QString program = binDir() + QStringLiteral("/velmar-print");
    // Runs the print program and returns its exit code: -100 if it does not finish within 60
    // seconds, -101 if it did not exit normally. When asked, it also returns standard error.
    const auto pokreni = [&](const QStringList& args, QString* izlaz = nullptr) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000))
            return -100;
        if (izlaz)
            *izlaz = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -101;
    };
    const QString pdf = folder->file(QStringLiteral("rezultati.pdf"));
    // Arguments: the data folder, the report kind, then --pdf and the output path.
    QCOMPARE(pokreni({folder->path(), QStringLiteral("results"), QStringLiteral("--pdf"), pdf}), 0);
    QString tekst = pdfText(pdf);
    for (const char* s : {"Šćekić Đorđe", "Ćirić Ljubiša", "Glukoza", "7.2", "mmol/L", "4.1 - 6.4", "3.9 - 6.1",
                          "Kreatinin", "µmol/L", "Alarm A", "Strana 1 od 1"})
        QVERIFY2(tekst.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + QStringLiteral("\n") + tekst));
    // The result, its flag and its unit must appear in that order in the row.
    QVERIFY(tekst.contains(QRegularExpression(QStringLiteral("7\\.2\\s+H\\s+mmol/L"))));
    QVERIFY(tekst.contains(QRegularExpression(QStringLiteral("9\\.8\\s+H"))));
    QVERIFY(!tekst.contains(QStringLiteral("Čolić")));
    // --all: every patient, the flag "L" of the unmarked one too; print marks untouched.
    QCOMPARE(pokreni({folder->path(), QStringLiteral("results"), QStringLiteral("--pdf"), pdf, QStringLiteral("--all"),
                      QStringLiteral("--overwrite")}),
             0);
    tekst = pdfText(pdf);
    QVERIFY(tekst.contains(QStringLiteral("Čolić Žana")));
    QVERIFY(tekst.contains(QRegularExpression(QStringLiteral("3\\.1\\s+L"))));
    QCOMPARE(jedna(QStringLiteral("SELECT group_concat(PAC_OplStampaj) FROM tblPacijenti")).toString(),
             QStringLiteral("1,0,1"));
    Db::close(QStringLiteral("Zirevor902.mdb"));
    // The settings file decides the template as in the window run: one patient per sheet.
    pisi(Stampa::PodesavanjeStampe::Datoteka(folder->path()), "-1\r\n0\r\n-1\r\n0\r\n");
    QCOMPARE(pokreni({folder->path(), QStringLiteral("results"), QStringLiteral("--pdf"), pdf, QStringLiteral("--overwrite")}), 0);
    QCOMPARE(pdfText(pdf).count(QLatin1Char('\f')), 3);

    const QString protokol = folder->file(QStringLiteral("protokol.pdf"));
    QCOMPARE(pokreni({folder->path(), QStringLiteral("protocol"), QStringLiteral("--pdf"), protokol}), 0);
    QVERIFY(pdfText(protokol).contains(QStringLiteral("Đorđe Šćekić")));
    const QString sifrarnik = folder->file(QStringLiteral("sifrarnik.pdf"));
    QCOMPARE(pokreni({folder->path(), QStringLiteral("codelist"), QStringLiteral("--pdf"), sifrarnik}), 0);
    tekst = pdfText(sifrarnik);
    QVERIFY(tekst.contains(QStringLiteral("1,234.50")));
    QVERIFY(tekst.contains(QStringLiteral("Železo")));

    // Wrong arguments: usage, exit 2; a damaged template: its name, exit 1; nobody to print: 3.
    QString poruka;
    // An unknown report kind, a run without --pdf, and --all given to the protocol all count as
    // wrong arguments.
    QCOMPARE(pokreni({folder->path(), QStringLiteral("export")}, &poruka), 2);
    QVERIFY(poruka.contains(QStringLiteral("usage")));
    QCOMPARE(pokreni({folder->path(), QStringLiteral("results")}, &poruka), 2);
    QCOMPARE(pokreni({folder->path(), QStringLiteral("protocol"), QStringLiteral("--pdf"), protokol, QStringLiteral("--all")}, &poruka), 2);
    // A template cut off in the middle of its XML must end with exit 1 and its name on standard
    // error.
    pisi(folder->file(QStringLiteral("Protokol.frf")), "<LabReport version=\"1\"><Page");
    QCOMPARE(pokreni({folder->path(), QStringLiteral("protocol"), QStringLiteral("--pdf"), protokol,
                      QStringLiteral("--overwrite")},
                     &poruka),
             1);
    QVERIFY2(poruka.contains(QStringLiteral("Protokol.frf")), qPrintable(poruka));
    // With the settings reset and nobody marked, the results report has nobody to print, which
    // gives exit 3.
    pisi(Stampa::PodesavanjeStampe::Datoteka(folder->path()), "0\r\n0\r\n0\r\n0\r\n");
    izvrsi(QStringLiteral("UPDATE tblPacijenti SET PAC_OplStampaj = 0"));
    Db::close(QStringLiteral("Zirevor902.mdb"));
    QCOMPARE(pokreni({folder->path(), QStringLiteral("results"), QStringLiteral("--pdf"), pdf, QStringLiteral("--overwrite")}), 3);
    // A data folder that does not exist gives exit 1.
    QCOMPARE(pokreni({folder->file(QStringLiteral("nema")), QStringLiteral("results"), QStringLiteral("--pdf"), pdf}), 1);
}

void TestStampa::velmarPrintKeepsAnExistingPdf_data()
{
    QTest::addColumn<QString>("izvestaj");
    QTest::addColumn<bool>("prepisi");
    QTest::addColumn<bool>("veza"); // the name is a dangling symbolic link, not a file
    QTest::addColumn<int>("kod");
    // Each report kind is run three times: against an existing file, against a dangling link
    // without --overwrite (exit 4), and with --overwrite (exit 0).
    for (const char* izvestaj : {"results", "protocol", "codelist"}) {
        QTest::addRow("%s, exists", izvestaj) << izvestaj << false << false << 4;
        QTest::addRow("%s, dangling link", izvestaj) << izvestaj << false << true << 4;
        QTest::addRow("%s, exists, --overwrite", izvestaj) << izvestaj << true << false << 0;
    }
}

void TestStampa::velmarPrintKeepsAnExistingPdf()
{
    QFETCH(QString, izvestaj);
    QFETCH(bool, prepisi);
    QFETCH(bool, veza);
    QFETCH(int, kod);
    maliDan();
    // Every patient is marked, so the results report has someone to print and cannot end with 3.
    izvrsi(QStringLiteral("UPDATE tblPacijenti SET PAC_OplStampaj = 1"));
    Db::close(QStringLiteral("Zirevor902.mdb"));
    const QString pdf = folder->file(QStringLiteral("izvestaj.pdf"));
    const QByteArray staro("stari izveštaj, ne dirati");
    // The link points into a folder "nema" that does not exist.
    if (veza)
        QVERIFY(QFile::link(folder->file(QStringLiteral("nema/cilj.pdf")), pdf));
    else
        pisi(pdf, staro);
    QStringList argumenti{folder->path(), izvestaj, QStringLiteral("--pdf"), pdf};
    if (prepisi)
        argumenti << QStringLiteral("--overwrite");
    QProcess p;
    p.start(binDir() + QStringLiteral("/velmar-print"), argumenti);
    QVERIFY(p.waitForFinished(60000));
    const QString poruka = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), kod);
    if (kod == 0) {
        // An overwritten file must begin with the PDF signature and be readable by others.
        QVERIFY(citaj(pdf).startsWith("%PDF"));
        // Readable, like the export, by whoever collects it.
        QVERIFY(QFileInfo(pdf).permissions().testFlag(QFileDevice::ReadOther));
        return;
    }
    // The refusal must say that the file exists, suggest --overwrite and name the path.
    QVERIFY2(poruka.contains(QStringLiteral("already exists")), qPrintable(poruka));
    QVERIFY2(poruka.contains(QStringLiteral("--overwrite")), qPrintable(poruka));
    QVERIFY2(poruka.contains(pdf), qPrintable(poruka));
    if (veza) {
        // The link itself must stay, and writing through it must not have created its target
        // folder.
        QVERIFY(QFileInfo(pdf).isSymLink());
        QVERIFY(!QFileInfo::exists(folder->file(QStringLiteral("nema"))));
    } else {
        QCOMPARE(citaj(pdf), staro);
    }
}

QTEST_MAIN(TestStampa)
// The cumulative report of a sample of the day from the command line: today's results with
// the patient's archived ones, found by his personal number.
void TestStampa::velmarPrintCumulative()
{
    maliDan();
    // Gives patient 101 the personal number that the archived header below also carries.
    izvrsi(QStringLiteral("UPDATE tblPacijenti SET PAC_CosJmbg = '1204961715012' WHERE PAC_CosIdentNo = '101'"));
    Db::close(QStringLiteral("Zirevor902.mdb"));
    const QString arhiva = folder->file(QStringLiteral("Arhiva.mdb"));
    // A new archive file with its tables.
    QVERIFY(Schema::createFile(arhiva, Schema::File::Arhiva));
    // Five days before today, written in ISO form, so the archived result is older than the day's.
    const QDate ranije = QDate::currentDate().addDays(-5);
    {
        const QString ime = QStringLiteral("kumulativ-arhiva");
        {
            // The connection lives in an inner block, so the database and query objects are gone
            // before removeDatabase releases the name.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
            db.setDatabaseName(arhiva);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // The archived header has another ident (S7) and the same personal number, so only a
            // search by that number can link it to 101.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO ArhivaZRT (PAC_CdiPacijenti, ZRT_CosIdentNo, PAC_DssIme, "
                                          "PAC_DssPrezime, PAC_VldDatumRodjenja, ZRT_VldDatum, PAC_CosJmbg) "
                                          "VALUES (1, 'S7', 'Đorđe', 'Šćekić', '1960-05-04', '%1', '1204961715012')")
                               .arg(ranije.toString(Qt::ISODate))));
            // An archived glucose of 5.0 on channel 1 from five days ago.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO ArhivaSRT (ZRT_CosIdentNo, SRT_VldDatum, SRT_OpiDisketa, "
                                          "SRT_CosKanal, SFK_CosSkracenica, SFK_DssNaziv, SRT_CosRezultat, "
                                          "SRT_CosRezultatTekst) VALUES ('S7', '%1', 1, '1', 'GLU', 'Glukoza', 5.0, '5.0')")
                               .arg(ranije.toString(Qt::ISODate))));
        }
        QSqlDatabase::removeDatabase(ime);
    }
    // Copies the cumulative template from the templates folder into the working folder next to the
    // day's data.
    QVERIFY(QFile::copy(QStringLiteral(LABHOST_TEMPLATES "/KumulativniIzvestaj.frf"),
                        folder->file(QStringLiteral("KumulativniIzvestaj.frf"))));
    const QString pdf = folder->file(QStringLiteral("kumulativ.pdf"));
    QProcess p;
    p.start(binDir() + QStringLiteral("/velmar-print"), {folder->path(), QStringLiteral("cumulative"),
                                                         QStringLiteral("--ident"), QStringLiteral("101"),
                                                         QStringLiteral("--pdf"), pdf});
    QVERIFY2(p.waitForFinished(60000), qPrintable(p.errorString()));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());

    const QString tekst = pdfText(pdf);
    QVERIFY2(tekst.contains(QStringLiteral("Kumulativni izveštaj")), qPrintable(tekst));
    QVERIFY(tekst.contains(QStringLiteral("Pacijent: Šćekić Đorđe, Id 101, JMBG 1204961715012")));
    QVERIFY(tekst.contains(QStringLiteral("po JMBG-u")));
    QString glukoza;
    // Keeps the last line that starts with GLU, with its spacing collapsed.
    for (const QString& linija : tekst.split(QLatin1Char('\n'))) {
        if (linija.trimmed().startsWith(QLatin1String("GLU")))
            glukoza = linija.simplified();
    }
    // Today's 7.2, then the archived 5.0 with its date in short form.
    QCOMPARE(glukoza, QStringLiteral("GLU Glukoza mmol/L 7.2 5.0 (%1)").arg(kratakDatum(ranije)));
    // Without the sample: the usage and exit 2.
    p.start(binDir() + QStringLiteral("/velmar-print"),
            {folder->path(), QStringLiteral("cumulative"), QStringLiteral("--pdf"), pdf, QStringLiteral("--overwrite")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 2);
}

#include "test_stampa.moc"
