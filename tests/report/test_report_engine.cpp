// The report engine: template files (reading, writing, damaged files), display formats,
// preparation into pages (page breaks inside a detail, one master per sheet, page
// numbers, visibility), and drawing into images and PDF.
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "ReportRender.h"
#include "ReportTemplate.h"
#include "TestSupport.h"

#include "RegionalFormat.h"

#include <QApplication>
#include <QBuffer>
#include <QScopeGuard>
#include <QFile>
#include <QLabel>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QTimer>
#include <QToolButton>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace Report;

namespace {
// Full path of a shipped template; LABHOST_TEMPLATES is a string literal joined to "/" at compile
// time.
QString shipped(const QString& name)
{
    return QStringLiteral(LABHOST_TEMPLATES "/") + name;
}

// A file that cannot be opened gives an empty array, so callers that need content check for
// emptiness.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A text object 300 units wide at the left edge of its band, with the given top and height; all
// other fields keep their defaults.
Object text(const QString& name, const QString& content, double top = 0, double height = 16)
{
    Object o;
    o.name = name;
    o.text = content;
    o.rect = QRectF(0, top, 300, height);
    return o;
}

Band band(const QString& name, BandType type, double height, const QString& dataset = QString())
{
    Band b;
    b.name = name;
    b.type = type;
    b.height = height;
    b.dataset = dataset;
    return b;
}

// A master/detail template: a page header, a master row, a detail heading, detail rows, a
// footer after each master's details and a page footer with the page numbers.
Template masterDetail(bool newPage)
{
    // A page of 400 by 300 with margins of 10 leaves 280 units in height; band heights are 20, 20,
    // 16, 16, 20 and 16. The texts use bracketed field names, a dataset-qualified field in the
    // detail footer, and [PAGE#] and [TOTALPAGES] for page numbers.
    Template t;
    t.pageSize = QSizeF(400, 300);
    t.margins = QMarginsF(10, 10, 10, 10);
    Band ph = band(QStringLiteral("PageHeader1"), BandType::PageHeader, 20);
    ph.objects << text(QStringLiteral("Naslov"), QStringLiteral("Laboratorija"));
    Band m = band(QStringLiteral("MasterData1"), BandType::MasterData, 20, QStringLiteral("Pacijenti"));
    m.newPage = newPage;
    m.objects << text(QStringLiteral("Ime"), QStringLiteral("Pacijent [Ime]"));
    Band dh = band(QStringLiteral("DetailHeader1"), BandType::DetailHeader, 16);
    dh.objects << text(QStringLiteral("Kolone"), QStringLiteral("Analiza"));
    Band d = band(QStringLiteral("DetailData1"), BandType::DetailData, 16, QStringLiteral("Stavke"));
    d.objects << text(QStringLiteral("Stavka"), QStringLiteral("[Ime]: [Naziv] [Rezultat]"));
    Band df = band(QStringLiteral("DetailFooter1"), BandType::DetailFooter, 20);
    df.objects << text(QStringLiteral("Memo19"), QStringLiteral("Kraj [Pacijenti.Ime]"));
    Band pf = band(QStringLiteral("PageFooter1"), BandType::PageFooter, 16);
    pf.objects << text(QStringLiteral("Strana"), QStringLiteral("Strana [PAGE#] od [TOTALPAGES]"));
    t.bands << ph << m << dh << d << df << pf;
    return t;
}

// Details that follow their master: the rows whose Ime is the master's.
class DetailOf : public DataSource
{
public:
    // Every row holds Ime, Naziv and Rezultat in that order; open keeps only those whose first
    // value equals the master's current Ime. With no master no rows are kept, and each call
    // replaces the previous rows.
    QList<QVariantList> all;
    bool open(const DataSource* master, QString*) override
    {
        QList<QVariantList> rows;
        for (const QVariantList& r : all)
            if (master && r[0] == master->value(QStringLiteral("Ime")))
                rows << r;
        setRows({QStringLiteral("Ime"), QStringLiteral("Naziv"), QStringLiteral("Rezultat")}, rows);
        return true;
    }
};

// Number of prepared texts on all pages that start with prefix; the boolean from startsWith counts
// as 0 or 1.
int count(const PreparedReport& r, const QString& prefix)
{
    int n = 0;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const QString& t : r.texts(p))
            n += t.startsWith(prefix);
    return n;
}

// Share of pixels that differ noticeably between two images of the same size.
double darkShare(const QImage& image)
{
    // Counts pixels whose grey level is below 128 and divides by the pixel count; for example 25
    // dark pixels in a 100 by 50 image give 0.005.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return double(dark) / (image.width() * image.height());
}
} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    void formatNumber_data();
    void formatNumber();
    void displayValue_data();
    void displayValue();
    void shippedTemplatesRoundTrip_data();
    void shippedTemplatesRoundTrip();
    void badFile_data();
    void badFile();
    void mutatedFilesNeverCrash();
    void findsByNameWithoutCase();
    void pageBreaksInsideTheDetail();
    void oneMasterPerSheet();
    void visibility();
    void missingDatasetAndEmptyMaster();
    void bandTallerThanThePage();
    void fontsAndDiacriticsInPdf();
    void pictureFromTheData_data();
    void pictureFromTheData();
    void textThatDoesNotFit_data();
    void textThatDoesNotFit();
    void preparationIsBounded_data();
    void preparationIsBounded();
    void picturesUpToTheirLimit_data();
    void picturesUpToTheirLimit();
    void previewOfTheArchiveTemplate();
};

// A format holds up to three sections separated by ";", for positive, negative and zero values,
// and "," asks for thousands grouping. As the rows show, 0.125 rounds up to 0.13, −0.004 rounds to
// 0.00 without a minus, "#" digits drop trailing and leading zeros, and a negative section such as
// "(0)" is given the value without its sign.
void TestReportEngine::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    const QString f = QStringLiteral(",0.00;-,0.00");
    QTest::newRow("thousands") << 1234.5 << f << QStringLiteral("1,234.50");
    QTest::newRow("millions") << 1234567.891 << f << QStringLiteral("1,234,567.89");
    QTest::newRow("negative section") << -5.0 << f << QStringLiteral("-5.00");
    QTest::newRow("negative thousands") << -12345.678 << f << QStringLiteral("-12,345.68");
    QTest::newRow("zero") << 0.0 << f << QStringLiteral("0.00");
    QTest::newRow("small") << 0.125 << f << QStringLiteral("0.13");
    QTest::newRow("rounds to zero: no sign") << -0.004 << QStringLiteral("0.00") << QStringLiteral("0.00");
    QTest::newRow("optional digits") << 3.5 << QStringLiteral("#.##") << QStringLiteral("3.5");
    QTest::newRow("no leading zero") << 0.5 << QStringLiteral("#.##") << QStringLiteral(".5");
    QTest::newRow("literal suffix") << 7.0 << QStringLiteral("0.0 mmol/L") << QStringLiteral("7.0 mmol/L");
    QTest::newRow("brackets for negatives") << -3.0 << QStringLiteral("0;(0)") << QStringLiteral("(3)");
    QTest::newRow("zero section") << 0.0 << QStringLiteral("0;-0;nula") << QStringLiteral("nula");
    QTest::newRow("no negative section") << -2.5 << QStringLiteral("0.0") << QStringLiteral("-2.5");
}

void TestReportEngine::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(Report::formatNumber(value, format), expected);
}

// Text that does not read as a number passes through a number format unchanged, while numeric text
// is formatted; a null value gives an empty string.
void TestReportEngine::displayValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text stays under a number format") << QVariant(QStringLiteral("dana")) << QStringLiteral(",0.00")
                                                      << QStringLiteral("dana");
    QTest::newRow("numeric text is formatted") << QVariant(QStringLiteral("1500")) << QStringLiteral(",0.00")
                                               << QStringLiteral("1,500.00");
    QTest::newRow("whole double") << QVariant(5.0) << QString() << QStringLiteral("5");
    QTest::newRow("null") << QVariant() << QStringLiteral(",0.00") << QString();
    // The expected date is built with the system locale and kratkiFormatDatuma(), so the row holds
    // on any machine's regional settings.
    QTest::newRow("ISO date") << QVariant(QStringLiteral("1965-03-07")) << QStringLiteral("date")
                              << QLocale::system().toString(QDate(1965, 3, 7), kratkiFormatDatuma());
}

void TestReportEngine::displayValue()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(Report::displayValue(value, format), expected);
}

void TestReportEngine::shippedTemplatesRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    for (const char* n : {"StampanjeRezultata.frf", "StampanjeRezultata1.frf", "Protokol.frf", "SifrarnikKanala.frf",
                          "frArhiva.frf", "KontrolaKvaliteta.frf", "KumulativniIzvestaj.frf"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

// Each shipped template is loaded, saved to a temporary folder and loaded again; comparing the two
// toXml serialisations checks that nothing is lost or changed by the round trip.
void TestReportEngine::shippedTemplatesRoundTrip()
{
    QFETCH(QString, name);
    Template t;
    QString error;
    QVERIFY2(load(shipped(name), t, &error), qPrintable(error));
    QVERIFY(!t.bands.isEmpty());
    TestFolder folder;
    QVERIFY2(save(t, folder.file(name), &error), qPrintable(error));
    Template again;
    QVERIFY2(load(folder.file(name), again, &error), qPrintable(error));
    QCOMPARE(toXml(again), toXml(t));
    // Texts with diacritics and line breaks survive the trip.
    const QString z3 = t.findObject(QStringLiteral("Zaglavlje3")) ? t.findObject(QStringLiteral("Zaglavlje3"))->text
                                                                   : QString();
    // Only templates that have a Zaglavlje3 with text get the extra check.
    if (!z3.isEmpty())
        QCOMPARE(again.findObject(QStringLiteral("Zaglavlje3"))->text, z3);
}

// create says whether the file is written at all; reason is a piece of text the error message must
// contain.
void TestReportEngine::badFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("reason");
    const QByteArray good = readAll(shipped(QStringLiteral("StampanjeRezultata.frf")));
    QTest::newRow("missing") << QByteArray() << false << QStringLiteral("ne postoji");
    QTest::newRow("empty") << QByteArray() << true << QStringLiteral("prazan");
    // Half of a valid template, cut in the middle of its XML.
    QTest::newRow("truncated") << good.left(good.size() / 2) << true << QStringLiteral("prekinuta");
    QTest::newRow("foreign XML") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>") << true
                                 << QStringLiteral("nije šablon");
    // The array holds an embedded NUL byte; building the QByteArray with sizeof − 1 keeps every
    // byte up to, but not including, the terminating NUL.
    static const char binary[] = "\x00\x01\x02\xff\xfe garbage";
    QTest::newRow("binary") << QByteArray(binary, sizeof binary - 1) << true << QString();
    QTest::newRow("bad number") << QByteArray(good).replace("height=\"112\"", "height=\"abc\"") << true
                                << QStringLiteral("height");
    QTest::newRow("unknown band") << QByteArray(good).replace("type=\"PageHeader\"", "type=\"Zaglavlje\"") << true
                                  << QStringLiteral("Zaglavlje");
    QTest::newRow("no page") << QByteArray("<LabReport version=\"1\"></LabReport>") << true
                             << QStringLiteral("Page");
    QTest::newRow("newer version") << QByteArray("<LabReport version=\"9\"><Page/></LabReport>") << true
                                   << QStringLiteral("novija");
}

void TestReportEngine::badFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QFETCH(QString, reason);
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("StampanjeRezultata.frf"));
    if (create) {
        // The QFile is scoped to this block, so it is closed and its bytes are on disk before load
        // reads the file.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Template t;
    // A title set before loading shows whether a failed load left the target template untouched.
    t.title = QStringLiteral("ranije učitan");
    QString error;
    QVERIFY(!load(path, t, &error));
    // The message names the file; the layout loaded before stays as it was.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(t.title, QStringLiteral("ranije učitan"));
}

// Three hundred damaged copies of a valid template are fed to the loader; those that load are also
// prepared and drawn, and a refused file must come with a non-empty message.
void TestReportEngine::mutatedFilesNeverCrash()
{
    const QByteArray good = readAll(shipped(QStringLiteral("StampanjeRezultata.frf")));
    QVERIFY(!good.isEmpty());
    // A fixed seed makes every run produce the same mutated files, so a failure can be repeated.
    QRandomGenerator rng(902);
    int loaded = 0;
    for (int i = 0; i < 300; ++i) {
        QByteArray bad = good;
        // One to four edits per copy: overwrite a byte with a random value, remove 0 to 39 bytes,
        // or insert up to 30 bytes copied from elsewhere in the file.
        const int edits = 1 + int(rng.bounded(4));
        for (int e = 0; e < edits; ++e) {
            const int at = int(rng.bounded(bad.size()));
            switch (rng.bounded(3)) {
            case 0: bad[at] = char(rng.bounded(256)); break;
            case 1: bad.remove(at, int(rng.bounded(40))); break;
            default: bad.insert(at, bad.mid(int(rng.bounded(bad.size())), 30)); break;
            }
        }
        Template t;
        QString error;
        if (!loadFromData(bad, QStringLiteral("x.frf"), t, &error)) {
            QVERIFY(!error.isEmpty());
            continue;
        }
        ++loaded;
        // One-row datasets under the names frDBDataSet1 and frDBDataSet2; the result of prepare is
        // not checked, only that preparing and drawing the first page at 12 dpi return.
        MemoryDataSource p({QStringLiteral("PAC_CosIdentNo")}, {{QStringLiteral("1")}});
        MemoryDataSource s({QStringLiteral("SFK_DssNaziv")}, {{QStringLiteral("Glukoza")}});
        Data d;
        d.add(QStringLiteral("frDBDataSet1"), &p);
        d.add(QStringLiteral("frDBDataSet2"), &s);
        PreparedReport r;
        prepare(t, d, r, &error);
        if (r.pageCount() > 0)
            renderPage(r, 0, 12);
    }
    QVERIFY(loaded > 0); // some mutations only touch text, and those files still work
}

// Objects and bands are looked up by name without regard to case, and two spellings must give the
// same pointer; unusedName must give a name that starts with the prefix and is not yet used.
void TestReportEngine::findsByNameWithoutCase()
{
    Template t;
    QString error;
    QVERIFY2(load(shipped(QStringLiteral("StampanjeRezultata.frf")), t, &error), qPrintable(error));
    QVERIFY(t.findObject(QStringLiteral("memo19")));
    QCOMPARE(t.findObject(QStringLiteral("memo19")), t.findObject(QStringLiteral("Memo19")));
    QVERIFY(t.findObject(QStringLiteral("ZAGLAVLJE1")));
    QVERIFY(t.findBand(QStringLiteral("detailfooter1")));
    QCOMPARE(t.bandOf(QStringLiteral("LABORANT")), t.findBand(QStringLiteral("DetailFooter1")));
    QVERIFY(!t.findObject(QStringLiteral("Memo1")));
    QCOMPARE(t.unusedName(QStringLiteral("Memo")).left(4), QStringLiteral("Memo"));
    QVERIFY(!t.findObject(t.unusedName(QStringLiteral("Memo"))));
}

// Sixty detail rows of 16 units each take 960 units, while a page has 280 units less 20 for the
// page header, 16 for the page footer and 16 for the detail heading, room for at most 14 rows.
// That makes at least five pages.
void TestReportEngine::pageBreaksInsideTheDetail()
{
    const Template t = masterDetail(false);
    MemoryDataSource pacijenti({QStringLiteral("Ime")}, {{QStringLiteral("Đurić")}, {QStringLiteral("Šarić")}});
    DetailOf stavke;
    for (int i = 1; i <= 60; ++i)
        stavke.all << QVariantList{QStringLiteral("Đurić"), QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')), i};
    stavke.all << QVariantList{QStringLiteral("Šarić"), QStringLiteral("GLU"), 5.5};
    Data d;
    d.add(QStringLiteral("Pacijenti"), &pacijenti);
    d.add(QStringLiteral("stavke"), &stavke); // dataset names compare without case
    PreparedReport r;
    QString error;
    QVERIFY2(prepare(t, d, r, &error), qPrintable(error));
    QVERIFY2(r.pageCount() >= 5, qPrintable(QString::number(r.pageCount())));
    // Every detail row exactly once, in order, and nothing below the page footer's top.
    QStringList rows;
    for (int p = 0; p < r.pageCount(); ++p) {
        for (const PreparedItem& i : r.pages[p].items) {
            if (i.text.startsWith(QStringLiteral("Đurić: ")))
                rows << i.text;
            // Page footer texts start with "Strana" and sit below the limit; everything else must
            // end above 300 − 10 − 16 = 274, allowing 0.01 for rounding.
            if (!i.text.startsWith(QStringLiteral("Strana")))
                QVERIFY(i.rect.bottom() <= t.pageSize.height() - 10 - 16 + 0.01);
        }
        // The heading of the detail comes again on every page the detail runs over.
        if (p > 0 && r.texts(p).contains(QStringLiteral("Đurić: A60 60")))
            QVERIFY(r.texts(p).contains(QStringLiteral("Analiza")));
        // Each page must show its own number and the final page count, which is known only after
        // all pages have been laid out.
        QVERIFY(r.texts(p).contains(QStringLiteral("Strana %1 od %2").arg(p + 1).arg(r.pageCount())));
        QVERIFY(r.texts(p).contains(QStringLiteral("Laboratorija")));
    }
    QCOMPARE(rows.size(), 60);
    QCOMPARE(rows.first(), QStringLiteral("Đurić: A01 1"));
    QCOMPARE(rows.last(), QStringLiteral("Đurić: A60 60"));
    // The detail footer appears once, after the last of Đurić's details, and resolves the
    // dataset-qualified field to the master's Ime.
    QCOMPARE(count(r, QStringLiteral("Kraj Đurić")), 1);
    QCOMPARE(count(r, QStringLiteral("Šarić: GLU 5.5")), 1);
}

// Three masters with one detail each need 20 + 3 × (20 + 16 + 16 + 20) + 16 = 252 units, which
// fits one 280-unit page; with newPage set on the master band each master starts a sheet of its
// own.
void TestReportEngine::oneMasterPerSheet()
{
    MemoryDataSource pacijenti({QStringLiteral("Ime")},
                               {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}});
    DetailOf stavke;
    for (const char* ime : {"A", "B", "C"})
        stavke.all << QVariantList{QString::fromLatin1(ime), QStringLiteral("GLU"), 1};
    Data d;
    d.add(QStringLiteral("Pacijenti"), &pacijenti);
    d.add(QStringLiteral("Stavke"), &stavke);
    PreparedReport many, one;
    QVERIFY(prepare(masterDetail(false), d, many, nullptr));
    QVERIFY(prepare(masterDetail(true), d, one, nullptr));
    QCOMPARE(many.pageCount(), 1);
    QCOMPARE(one.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        // QChar('A' + p) gives A, B and C for pages 0 to 2, the order of the master rows.
        const QString ime = QString(QChar('A' + p));
        QVERIFY(one.texts(p).contains(QStringLiteral("Pacijent ") + ime));
        QCOMPARE(count(one, QStringLiteral("Pacijent ")), 3);
    }
}

// A hidden object, a hidden band and an object shown only while the Stampaj field is non-zero: row
// A has 1 and shows its birth year, row B has 0 and does not.
void TestReportEngine::visibility()
{
    Template t = masterDetail(false);
    t.findObject(QStringLiteral("Naslov"))->visible = false;
    t.findBand(QStringLiteral("DetailHeader1"))->visible = false;
    Object uslovni = text(QStringLiteral("DatRodj"), QStringLiteral("Rođen [Rodjen]"), 0);
    uslovni.showWhen = QStringLiteral("Stampaj");
    t.findBand(QStringLiteral("MasterData1"))->objects << uslovni;
    MemoryDataSource pacijenti({QStringLiteral("Ime"), QStringLiteral("Rodjen"), QStringLiteral("Stampaj")},
                               {{QStringLiteral("A"), QStringLiteral("1960"), 1},
                                {QStringLiteral("B"), QStringLiteral("1970"), 0}});
    DetailOf stavke;
    stavke.all << QVariantList{QStringLiteral("A"), QStringLiteral("GLU"), 1};
    Data d;
    d.add(QStringLiteral("Pacijenti"), &pacijenti);
    d.add(QStringLiteral("Stavke"), &stavke);
    PreparedReport r;
    QVERIFY(prepare(t, d, r, nullptr));
    const QStringList texts = r.texts(0);
    QVERIFY(!texts.contains(QStringLiteral("Laboratorija")));
    QVERIFY(!texts.contains(QStringLiteral("Analiza")));
    QVERIFY(texts.contains(QStringLiteral("Rođen 1960")));
    QVERIFY(!texts.contains(QStringLiteral("Rođen 1970")));
}

// Preparing with a dataset the template names but the data lacks must fail and name that dataset;
// once it is added, an empty master gives success with no pages.
void TestReportEngine::missingDatasetAndEmptyMaster()
{
    MemoryDataSource pacijenti({QStringLiteral("Ime")}, {});
    DetailOf stavke;
    Data d;
    d.add(QStringLiteral("Pacijenti"), &pacijenti);
    PreparedReport r;
    QString error;
    QVERIFY(!prepare(masterDetail(false), d, r, &error));
    QVERIFY2(error.contains(QStringLiteral("Stavke")), qPrintable(error));
    d.add(QStringLiteral("Stavke"), &stavke);
    QVERIFY(prepare(masterDetail(false), d, r, &error));
    QCOMPARE(r.pageCount(), 0);
}

// Detail rows 5000 units high can never fit in the 280-unit page.
void TestReportEngine::bandTallerThanThePage()
{
    Template t = masterDetail(false);
    t.findBand(QStringLiteral("DetailData1"))->height = 5000;
    MemoryDataSource pacijenti({QStringLiteral("Ime")}, {{QStringLiteral("A")}});
    DetailOf stavke;
    for (int i = 0; i < 3; ++i)
        stavke.all << QVariantList{QStringLiteral("A"), QStringLiteral("X%1").arg(i), i};
    Data d;
    d.add(QStringLiteral("Pacijenti"), &pacijenti);
    d.add(QStringLiteral("Stavke"), &stavke);
    PreparedReport r;
    QVERIFY(prepare(t, d, r, nullptr));
    // Each oversized row goes on a page of its own instead of looping for ever.
    QCOMPARE(count(r, QStringLiteral("A: X")), 3);
    // Three rows on pages of their own, plus the page that starts the report, stay well under
    // seven pages.
    QVERIFY(r.pageCount() <= 7);
    for (int p = 0; p < r.pageCount(); ++p)
        QVERIFY(r.texts(p).count(QStringLiteral("Analiza")) <= 1); // the heading at most once a page
}

// Four fonts, the last of them not installed, alternating bold and regular, each drawing the same
// letters with diacritics 30 units apart.
void TestReportEngine::fontsAndDiacriticsInPdf()
{
    const QString slova = QStringLiteral("čćđšž ČĆĐŠŽ");
    Template t;
    t.pageSize = QSizeF(600, 400);
    Band b = band(QStringLiteral("ReportTitle1"), BandType::ReportTitle, 300);
    const QStringList fonts = {QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New"),
                               QStringLiteral("Nepostojeći Font 123")};
    for (int i = 0; i < fonts.size(); ++i) {
        Object o = text(QStringLiteral("Memo%1").arg(i), QStringLiteral("%1 %2").arg(i).arg(slova), i * 30, 24);
        o.fontFamily = fonts[i];
        o.fontSize = 12;
        o.bold = i % 2;
        b.objects << o;
    }
    t.bands << b;
    PreparedReport r;
    QVERIFY(prepare(t, Data(), r, nullptr));
    QCOMPARE(r.pageCount(), 1);
    // A font that is not installed falls back to another one: the text is still drawn.
    const QImage image = renderPage(r, 0, 48);
    // More than 0.1% of the pixels at 48 dpi must be dark, which is only true when the texts are
    // drawn.
    QVERIFY(darkShare(image) > 0.001);
    TestFolder folder;
    const QString pdf = folder.file(QStringLiteral("slova.pdf"));
    QString error;
    QVERIFY2(writePdf(r, pdf, &error), qPrintable(error));
    QProcess p;
    // pdftotext writes the text of the PDF as UTF-8 to standard output, given here as "-"; a
    // program that does not start makes waitForFinished return false.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QVERIFY2(p.waitForFinished(30000), "pdftotext (poppler-utils) is needed");
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (int i = 0; i < fonts.size(); ++i)
        QVERIFY2(out.contains(QStringLiteral("%1 %2").arg(i).arg(slova)), qPrintable(out));
    // A PDF that cannot be written says so and names the file.
    QVERIFY(!writePdf(r, folder.file(QStringLiteral("nema/fascikle/x.pdf")), &error));
    QVERIFY(error.contains(QStringLiteral("x.pdf")));
}

namespace {
// Solid images told apart by their colour.
QImage solid(const QColor& color, QSize size = QSize(40, 20))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// PNG bytes of the image, written into memory through a QBuffer instead of a file.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// Per row the source names a picture handed to the data, a field with PNG bytes, a field with a
// QImage, an empty field or an unknown name; ownBytes says whether the object carries its own
// yellow picture. The rows expect the object's own picture when the source yields nothing, and no
// picture when there are no own bytes either.
void TestReportEngine::pictureFromTheData_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("ownBytes");
    // Per row: the colour drawn, or invalid for no picture.
    QTest::addColumn<QList<QColor>>("expected");
    const QColor handed(Qt::red), own(Qt::yellow), rowA(Qt::green), rowB(Qt::blue);
    // GRAFIKON is registered in capitals and asked for in lower case, so the name must match
    // without regard to case.
    QTest::newRow("handed over, other letter case") << QStringLiteral("grafikon") << true << QList<QColor>{handed, handed};
    QTest::newRow("field with PNG bytes") << QStringLiteral("Slika") << false << QList<QColor>{rowA, rowB};
    QTest::newRow("field with an image") << QStringLiteral("SlikaQ") << true << QList<QColor>{rowA, rowB};
    QTest::newRow("empty field, own bytes") << QStringLiteral("Prazno") << true << QList<QColor>{own, own};
    QTest::newRow("unknown name, own bytes") << QStringLiteral("Nema") << true << QList<QColor>{own, own};
    QTest::newRow("unknown name, nothing") << QStringLiteral("Nema") << false << QList<QColor>{QColor(), QColor()};
    QTest::newRow("no source") << QString() << true << QList<QColor>{own, own};
}

void TestReportEngine::pictureFromTheData()
{
    QFETCH(QString, source);
    QFETCH(bool, ownBytes);
    QFETCH(QList<QColor>, expected);
    TestFolder folder;

    Template t;
    t.pageSize = QSizeF(400, 300);
    Band m = band(QStringLiteral("MasterData1"), BandType::MasterData, 60, QStringLiteral("Redovi"));
    Object picture;
    picture.kind = ObjectKind::Picture;
    picture.name = QStringLiteral("Slika1");
    picture.rect = QRectF(0, 0, 80, 40);
    picture.source = source;
    if (ownBytes)
        picture.picture = png(solid(Qt::yellow, QSize(10, 10)));
    m.objects << picture << text(QStringLiteral("Ime"), QStringLiteral("[Ime]"), 42);
    t.bands << m;

    // The source survives the file.
    const QString file = folder.file(QStringLiteral("slika.frf"));
    QString error;
    // The report is prepared from the reloaded template, so the expected colours also prove that
    // the source was written and read back.
    QVERIFY2(save(t, file, &error), qPrintable(error));
    Template loaded;
    QVERIFY2(load(file, loaded, &error), qPrintable(error));
    QCOMPARE(loaded.findObject(QStringLiteral("Slika1"))->source, source);

    MemoryDataSource rows({QStringLiteral("Ime"), QStringLiteral("Slika"), QStringLiteral("SlikaQ"), QStringLiteral("Prazno")},
                          {{QStringLiteral("A"), png(solid(Qt::green)), QVariant(solid(Qt::green)), QByteArray()},
                           {QStringLiteral("B"), png(solid(Qt::blue)), QVariant(solid(Qt::blue)), QByteArray()}});
    Data d;
    d.add(QStringLiteral("Redovi"), &rows);
    // A red picture handed to the data under a name of its own, used by the first row of the
    // table.
    d.addImage(QStringLiteral("GRAFIKON"), solid(Qt::red));
    PreparedReport r;
    QVERIFY2(prepare(loaded, d, r, &error), qPrintable(error));
    QCOMPARE(r.pageCount(), 1);
    QList<QColor> drawn;
    for (const PreparedItem& i : r.pages[0].items)
        if (i.kind == ObjectKind::Picture)
            drawn << (i.image.isNull() ? QColor() : i.image.pixelColor(i.image.width() / 2, i.image.height() / 2));
    QCOMPARE(drawn, expected);

    // In the PDF as embedded images, one a row, or none at all.
    const QString pdf = folder.file(QStringLiteral("slika.pdf"));
    QVERIFY2(writePdf(r, pdf, &error), qPrintable(error));
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY2(p.waitForFinished(30000) && p.exitCode() == 0, "pdfimages (poppler-utils) is needed");
    const QStringList list = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdfimages -list prints two heading lines and then one line per embedded image, so two images
    // are expected when the rows show a picture and none otherwise.
    QCOMPARE(list.size() - 2, expected.first().isValid() ? 2 : 0); // two heading lines
}

// One column holds the text and the box; outcome 0 wants the text whole, 1 wants "###", 2 wants a
// cut text ending in an ellipsis.
void TestReportEngine::textThatDoesNotFit_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("outcome"); // 0 whole (its own size or smaller), 1 "###", 2 cut, ending in "…"
    const QString sentence = QStringLiteral("Uzorak je hemolizovan, rezultat kalijuma i LDH nije pouzdan; "
                                            "molimo ponovite uzorkovanje i pošaljite novi uzorak u laboratoriju.");
    QTest::newRow("fits") << "7.2" << 80.0 << 17.0 << true << 0;
    QTest::newRow("long negative, wrapping cell") << "-1234567890.123" << 80.0 << 17.0 << true << 0;
    QTest::newRow("long negative, one-line cell") << "-1234567890.123" << 80.0 << 17.0 << false << 0;
    QTest::newRow("far too long value") << "-12345678901234567890123.45" << 80.0 << 17.0 << true << 1;
    QTest::newRow("far too long, one-line cell") << "-12345678901234567890123.45" << 80.0 << 17.0 << false << 1;
    QTest::newRow("too low for its font") << "5.1" << 80.0 << 9.0 << true << 0;
    QTest::newRow("long comment in a small box") << sentence + QLatin1Char(' ') + sentence << 200.0 << 30.0 << true << 2;
    QTest::newRow("sentence that shrinks") << sentence.left(60) << 200.0 << 17.0 << true << 0;
}

// The same item is measured on a 96 dpi image, a 40 dpi image and a 300 dpi PDF, and every device
// must give the same kind of outcome.
void TestReportEngine::textThatDoesNotFit()
{
    QFETCH(QString, value);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, wrap);
    QFETCH(int, outcome);
    PreparedItem item;
    item.rect = QRectF(10, 10, width, height);
    item.text = value;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    item.font = font;
    item.align = Qt::AlignRight | Qt::AlignVCenter;
    item.wordWrap = wrap;

    // The preview's image at two zooms and the PDF decide alike.
    QImage image(10, 10, QImage::Format_RGB32);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QPdfWriter pdf(&buffer);
    pdf.setResolution(300);
    for (const double dpi : {96.0, 40.0, 300.0}) {
        const QPaintDevice* device = &pdf;
        if (dpi < 300) {
            // Dots per metre are dpi / 0.0254, for example 96 / 0.0254 ≈ 3779.5, rounded to 3780.
            image.setDotsPerMeterX(qRound(dpi / 0.0254));
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
            device = &image;
        }
        const ShownText shown = shownText(item, device, dpi);
        const QString at = QStringLiteral("at %1 dpi: \"%2\" in %3 pt").arg(dpi).arg(shown.text).arg(shown.font.pointSizeF());
        // The font's own size scaled to the device: 9 pt at 96 dpi, 21.6 at 40 dpi and 2.88 at 300
        // dpi; a whole text may shrink to no less than 55% of that.
        const double own = 9 * 96.0 / dpi;
        switch (outcome) {
        case 0:
            QVERIFY2(shown.text == value, qPrintable(at));
            QVERIFY2(shown.font.pointSizeF() <= own + 1e-9 && shown.font.pointSizeF() >= own * 0.55, qPrintable(at));
            break;
        case 1:
            QVERIFY2(shown.text == QStringLiteral("###"), qPrintable(at));
            break;
        default:
            QVERIFY2(shown.text.endsWith(QChar(0x2026)), qPrintable(at));
            // The text without its ellipsis must be a prefix of the value and keep more than 20
            // characters.
            QVERIFY2(value.startsWith(shown.text.chopped(1)), qPrintable(at));
            QVERIFY2(shown.text.size() > 20, qPrintable(at));
            break;
        }
        // What is drawn fits its box (less the 2-unit inner margins).
        const QRectF box = item.rect.adjusted(2, 0, -2, 0);
        const QRectF need = QFontMetricsF(shown.font, device).boundingRect(box, shown.flags, shown.text);
        // Half a unit of tolerance allows for rounding in the font metrics.
        QVERIFY2(need.width() <= box.width() + 0.5 && need.height() <= box.height() + 0.5, qPrintable(at));
    }
}

// bound is the limit on prepared items given to Data; a report that would exceed it must be
// refused with no pages kept.
void TestReportEngine::preparationIsBounded_data()
{
    QTest::addColumn<int>("masterObjects");
    QTest::addColumn<int>("masters");
    QTest::addColumn<int>("detailObjects");
    QTest::addColumn<int>("details"); // per master row
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<bool>("prepared");
    const qint64 shipped = Data::kMaxPreparedItems;
    // 4 900 objects in a detail band over 30 000 rows: refused before a row is laid out.
    QTest::newRow("hostile detail band") << 1 << 1 << 4900 << 30000 << shipped << false;
    QTest::newRow("hostile master band") << 4900 << 30000 << 0 << 0 << shipped << false;
    // Within the bound band by band, over it in total: refused on the way.
    QTest::newRow("over the bound in total") << 2 << 400 << 5 << 30 << qint64(20000) << false;
    QTest::newRow("under the bound") << 2 << 100 << 5 << 30 << qint64(20000) << true;
}

void TestReportEngine::preparationIsBounded()
{
    QFETCH(int, masterObjects);
    QFETCH(int, masters);
    QFETCH(int, detailObjects);
    QFETCH(int, details);
    QFETCH(qint64, bound);
    QFETCH(bool, prepared);
    Template t;
    t.pageSize = QSizeF(400, 300);
    t.margins = QMarginsF(10, 10, 10, 10);
    // Bands and objects are 2 units high, so many rows fit on each page and the page count stays
    // small.
    Band m = band(QStringLiteral("MasterData1"), BandType::MasterData, 2, QStringLiteral("Pacijenti"));
    for (int i = 0; i < masterObjects; ++i)
        m.objects << text(QStringLiteral("M%1").arg(i), QStringLiteral("[Ime]"), 0, 2);
    t.bands << m;
    if (detailObjects > 0) {
        Band d = band(QStringLiteral("DetailData1"), BandType::DetailData, 2, QStringLiteral("Stavke"));
        for (int i = 0; i < detailObjects; ++i)
            d.objects << text(QStringLiteral("D%1").arg(i), QStringLiteral("[Rezultat]"), 0, 2);
        t.bands << d;
    }
    QList<QVariantList> masterRows;
    for (int i = 0; i < masters; ++i)
        masterRows << QVariantList{QStringLiteral("P%1").arg(i)};
    MemoryDataSource pacijenti({QStringLiteral("Ime")}, masterRows);
    QList<QVariantList> detailRows;
    for (int i = 0; i < details; ++i)
        detailRows << QVariantList{QString::number(i)};
    MemoryDataSource stavke({QStringLiteral("Rezultat")}, detailRows);
    Data data;
    data.add(QStringLiteral("Pacijenti"), &pacijenti);
    data.add(QStringLiteral("Stavke"), &stavke);
    data.maxItems = bound;
    PreparedReport r;
    QString error;
    QCOMPARE(prepare(t, data, r, &error), prepared);
    if (prepared) {
        QVERIFY(error.isEmpty());
        // Master texts resolve to "P0", "P1" and so on, and detail texts are plain numbers, so
        // counting texts that start with "P" gives masters × masterObjects.
        QCOMPARE(count(r, QStringLiteral("P")), masters * masterObjects);
        return;
    }
    QVERIFY2(error.contains(QStringLiteral("prevelik")), qPrintable(error));
    // The message must contain "prevelik" and the bound as a number.
    QVERIFY2(error.contains(QString::number(bound)), qPrintable(error));
    QCOMPARE(r.pageCount(), 0);
}

// The limit for a picture is 16 MiB: exactly 16 MiB is accepted and three bytes more is refused.
void TestReportEngine::picturesUpToTheirLimit_data()
{
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("logo of 200 KB") << qsizetype(200 * 1024) << true;
    QTest::newRow("16 MB") << qsizetype(16 * 1024 * 1024) << true;
    QTest::newRow("over 16 MB") << qsizetype(16 * 1024 * 1024 + 3) << false;
}

void TestReportEngine::picturesUpToTheirLimit()
{
    QFETCH(qsizetype, bytes);
    QFETCH(bool, accepted);
    QByteArray picture(bytes, Qt::Uninitialized);
    // The bytes follow a pattern of i × 7919 mod 251, so a mistake in encoding or decoding shows
    // as a difference; the product fits in qsizetype even at 16 MiB.
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7919 % 251);
    Template t;
    Band b = band(QStringLiteral("PageHeader1"), BandType::PageHeader, 100);
    Object logo;
    logo.kind = ObjectKind::Picture;
    logo.name = QStringLiteral("Logo");
    logo.rect = QRectF(0, 0, 100, 100);
    logo.picture = picture;
    b.objects << logo;
    t.bands << b;
    Template back;
    QString error;
    // The template is read back from its serialisation in memory, and the refusal must name the
    // object that carries the picture.
    QCOMPARE(loadFromData(toXml(t), QStringLiteral("logo.frf"), back, &error), accepted);
    if (!accepted) {
        QVERIFY2(error.contains(QStringLiteral("Logo")), qPrintable(error));
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Object* o = back.findObject(QStringLiteral("Logo"));
    QVERIFY(o);
    QVERIFY(o->picture == picture);
}

// previewTemplate shows a modal dialog; the single-shot timer fires inside its event loop,
// inspects the dialog, saves a PDF and, with no printer installed, tries to print before closing
// it.
void TestReportEngine::previewOfTheArchiveTemplate()
{
    ScriptedDialogs dialogs;
    TestFolder folder;
    // The archive viewer's two datasets: headers, and the items of the current header.
    MemoryDataSource headers({QStringLiteral("ZRT_CosIdentNo"), QStringLiteral("PAC_DssPrezime"), QStringLiteral("PAC_DssIme"),
                              QStringLiteral("PAC_StampajDatRodj"), QStringLiteral("PAC_VldDatumRodjenja")},
                             {{QStringLiteral("A1"), QStringLiteral("Šarić"), QStringLiteral("Đina"), 1, QStringLiteral("1970-01-02")},
                              {QStringLiteral("A2"), QStringLiteral("Ćosić"), QStringLiteral("Žika"), 0, QStringLiteral("1980-03-04")}});
    DetailOf items; // follows Ime: here the header's number stands in
    Data d;
    d.add(QStringLiteral("frDBDataSet1"), &headers);
    d.add(QStringLiteral("frDBDataSet2"), &items);
    // −1 shows that the timer's lambda never ran.
    int pages = -1;
    QString label;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Closed however the checks below end.
        const auto close = qScopeGuard([dialog] { dialog->close(); });
        pages = dialog->preview()->pageCount();
        label = dialog->findChild<QLabel*>(QStringLiteral("lblStrana"))->text();
        const QString pdf = folder.file(QStringLiteral("arhiva.pdf"));
        // The path offered has no extension, and the PDF is expected under the same name with
        // ".pdf" added.
        dialog->askPdfPath = [&](const QString&) { return folder.file(QStringLiteral("arhiva")); };
        dialog->findChild<QToolButton*>(QStringLiteral("btnSacuvajPdf"))->click();
        QVERIFY(QFile::exists(pdf));
        // Printing without a printer must show exactly one message containing "nije instaliran".
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            dialog->findChild<QToolButton*>(QStringLiteral("btnStampaj"))->click();
            QCOMPARE(dialogs.shown.size(), 1);
            QVERIFY(dialogs.shown[0].text.contains(QStringLiteral("nije instaliran")));
        }
    });
    QString error;
    QVERIFY2(previewTemplate(shipped(QStringLiteral("frArhiva.frf")), d, nullptr, &error), qPrintable(error));
    QCOMPARE(pages, 1);
    QCOMPARE(label, QStringLiteral("Strana 1 od 1"));
    // No template file exists in the temporary folder, so this preview must fail and name the
    // file.
    QVERIFY(!previewTemplate(folder.file(QStringLiteral("frArhiva.frf")), d, nullptr, &error));
    QVERIFY(error.contains(QStringLiteral("frArhiva.frf")));
}

QTEST_MAIN(TestReportEngine)
#include "test_report_engine.moc"
