// Searches for one or two characters go through the dictionary of numbers and names instead
// of reading every header: each case must find exactly the headers a plain reading finds,
// on the archive with the dictionary and on one of the release before it.
#include "ArhivaFixture.h"
#include "TestSupport.h"
#include "UDataModule.h"

#include <QDir>
#include <QtTest>

#include <memory>

using namespace Arhiva;

namespace {
// One header as read back from ArhivaZRT: its key and the four text fields the criteria test. The
// plain reading works on these rows, not on the archive.
struct Red {
    qint64 kljuc;
    QString ident, ime, prezime, datum;
};

// A few headers of every kind, then a large day-by-day block of one patient's names (so a
// frequent letter is read in key order), then a few more.
const QList<ZaglavljeFixture> kPrvi = {
    {"K-17", "Čedomir", "Čedić", "2019-03-01"},
    {"0001", "Ana", "Petrović", "2019-03-02"},
    {"12345678901234", "ANA", "čedić", "2019-03-03"},
    {"0002", "Jovana", "D'Angelo", "2019-03-04"},
    {"0003", "Ljiljana", "O'Brien", "2019-03-05"},
    {"0004", "50%", "a_b", "2019-03-06"},
    {"0005", "čeda", "O\"Brien*[x]", "2019-03-07"},
    {"", "Bez", "Broja", "2019-03-08"},
    {"k-18", "Đorđe", "ĐORĐEVIĆ", "2019-03-09"},
};
// The large block has 21000 rows at 300 per day, so 70 days. Every ident starts with "B" and every
// row is Marko Marković, which makes "B", "a" and "ić" frequent.
constexpr int kVelikiBlok = 21000;
const QList<ZaglavljeFixture> kPoslednji = {
    {"K-19", "Žana", "Šaqiri", "2023-01-01"},
    {"0006", "Ivan", "Stanić", "2023-01-02"},
    {"0007", "Čeda", "Wagner", "2023-01-03"},
};

// Writes the nine first headers, then the large block, then the three last ones, so the block lies
// between the two small lists. Both archives are filled by this same call.
void popuni(const QString& path)
{
    upisi(path, kPrvi);
    {
        QSqlDatabase db = Db::connection(path);
        // The recursive CTE counts i from 0 up to one below the bound parameter. Each i gives
        // ident B plus five digits and a date that moves one day every 300 rows: i = 299 is
        // 2020-01-01 and i = 300 is 2020-01-02.
        izvrsiFixture(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                                         "INSERT INTO ArhivaZRT (ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime, ZRT_VldDatum) "
                                         "SELECT printf('B%05d', i), 'Marko', 'Marković', "
                                         "date('2020-01-01', printf('+%d days', i / 300)) FROM n"),
                      {kVelikiBlok});
        Db::close(path);
    }
    upisi(path, kPoslednji);
}

// Reads every header in key order. A failed query stops the whole run, since no expected list can
// be built without it.
QList<Red> sviRedovi(const QString& path)
{
    QList<Red> out;
    QSqlQuery q(Db::connection(path));
    if (!q.exec(QStringLiteral("SELECT AZR_Cdi, ZRT_CosIdentNo, PAC_DssIme, PAC_DssPrezime, ZRT_VldDatum FROM ArhivaZRT "
                               "ORDER BY AZR_Cdi")))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    while (q.next())
        out << Red{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toString()};
    Db::close(path);
    return out;
}

// The plain reading: every header, each typed text anywhere in its field, any letter case.
QList<qint64> procitano(const QList<Red>& redovi, const TKriterijumi& k)
{
    // An empty criterion matches every field. Otherwise the text may stand anywhere, compared by
    // Unicode case, so "č" finds "Čedić".
    const auto sadrzi = [](const QString& polje, const QString& t) {
        return t.isEmpty() || polje.contains(t, Qt::CaseInsensitive);
    };
    QList<qint64> out;
    for (const Red& r : redovi) {
        // Dates are ISO text. A null bound leaves that end open, and both bounds are inclusive.
        const QDate datum = QDate::fromString(r.datum, Qt::ISODate);
        if (sadrzi(r.ident, k.IdentBr) && sadrzi(r.ime, k.Ime) && sadrzi(r.prezime, k.Prezime) &&
            (k.DatumOd.isNull() || datum >= k.DatumOd) && (k.DatumDo.isNull() || datum <= k.DatumDo))
            out << r.kljuc;
    }
    return out;
}

// Names the way the filter reads headers, checked in this order. A filter with full-text terms
// counts as trigram even if a condition also names ArhivaRecnik.
QString put(const TFilter& f)
{
    if (f.nista)
        return QStringLiteral("nothing");
    if (!f.fts.isEmpty())
        return QStringLiteral("trigram");
    if (f.uslovi.join(QLatin1Char(' ')).contains(QLatin1String("ArhivaRecnik")))
        return QStringLiteral("dictionary");
    return QStringLiteral("reading");
}
} // namespace

Q_DECLARE_METATYPE(TKriterijumi)

class TestArhivaRecnik : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameAsAPlainScan_data();
    void sameAsAPlainScan();

private:
    // One folder, with the archive of this version in "sa" and one of the release before the
    // dictionary in "bez", both holding the same headers under the same keys.
    std::unique_ptr<TestFolder> folder;
    // Read once from "sa" and used as the expected source for both archives.
    QList<Red> redovi;
    // Runs `k` on the archive in `podfolder`: its headers by the print walk and by stepping,
    // and the way the filter reads them.
    struct Ishod {
        QList<qint64> walk, koraci;
        QString put;
    };
    Ishod pretrazi(const QString& podfolder, const TKriterijumi& k) const;
};

// Builds "sa" with the dictionary and "bez" without it, then fills both through popuni. This
// checks 9 + 21000 + 3 = 21012 headers and that "bez" stands one user_version below the
// dictionary's.
void TestArhivaRecnik::initTestCase()
{
    folder = std::make_unique<TestFolder>();
    for (const char* podfolder : {"sa", "bez"}) {
        QVERIFY(QDir(folder->path()).mkdir(QString::fromLatin1(podfolder)));
        const QString path = folder->file(QStringLiteral("%1/Arhiva.mdb").arg(QLatin1String(podfolder)));
        if (QByteArray(podfolder) == "sa")
            napraviArhivu(path);
        else
            napraviArhivuBezRecnika(path);
        popuni(path);
    }
    redovi = sviRedovi(folder->file(QStringLiteral("sa/Arhiva.mdb")));
    QCOMPARE(redovi.size(), kPrvi.size() + kVelikiBlok + kPoslednji.size());
    QCOMPARE(queryValue(folder->file(QStringLiteral("bez/Arhiva.mdb")), "PRAGMA user_version").toInt(),
             verzijaSaRecnikom() - 1);
}

void TestArhivaRecnik::cleanupTestCase()
{
    folder.reset();
}

TestArhivaRecnik::Ishod TestArhivaRecnik::pretrazi(const QString& podfolder, const TKriterijumi& k) const
{
    // The current directory is the only thing that differs between the two calls, so it decides
    // which archive Otvori opens.
    QDir::setCurrent(folder->file(podfolder));
    Ishod out;
    TDataModule1 dm;
    if (dm.Otvori() != TDataModule1::Otvaranje::Otvorena)
        qFatal("cannot open the archive in %s", qPrintable(podfolder));
    // A missing filter or a failed open stops the run with the module's own message.
    const std::optional<TFilter> f = dm.NapraviFilter(k);
    if (!f || !dm.OtvoriZaglavlja(*f))
        qFatal("%s", qPrintable(dm.greska()));
    out.put = put(*f);
    out.walk = kljucevi(dm.ADOQPretragaZRT);
    // Stepping: 150 forwards (over more than one page), then back to the first.
    if (const TZaglavlje* z = dm.ADOQPretragaZRT.Tekuce()) {
        out.koraci << z->AZR_Cdi;
        // At most 150 steps, ending early when Sledeci fails. So koraci holds up to 151 keys, the
        // same cut as mid(0, 151) in the comparison.
        for (int i = 0; i < 150 && dm.ADOQPretragaZRT.Sledeci(); ++i)
            out.koraci << dm.ADOQPretragaZRT.Tekuce()->AZR_Cdi;
        // Walks back with Prethodni until it fails, prepending each key so the list reads
        // forwards. When nothing matched, Tekuce is null, koraci stays empty and equals the empty
        // expected list.
        QList<qint64> nazad{dm.ADOQPretragaZRT.Tekuce()->AZR_Cdi};
        while (dm.ADOQPretragaZRT.Prethodni())
            nazad.prepend(dm.ADOQPretragaZRT.Tekuce()->AZR_Cdi);
        if (nazad != out.koraci)
            out.koraci.clear(); // stepping back must retrace the same headers
    }
    return out;
}

void TestArhivaRecnik::sameAsAPlainScan_data()
{
    QTest::addColumn<TKriterijumi>("k");
    QTest::addColumn<QString>("put");

    // Builds criteria from the row's texts. A default QDate is null, which leaves that bound open.
    const auto t = [](QString ident, QString ime, QString prezime, QDate od = {}, QDate dd = {}) {
        TKriterijumi k;
        k.IdentBr = ident;
        k.Ime = ime;
        k.Prezime = prezime;
        k.DatumOd = od;
        k.DatumDo = dd;
        return k;
    };
    // "k" finds K-17 and k-18 only, in either case.
    QTest::newRow("ident, 1 character, rare, any case") << t("k", "", "") << "dictionary";
    // "B" begins all 21000 block idents, so reading every header is chosen.
    QTest::newRow("ident, 1 character, frequent") << t("B", "", "") << "reading";
    QTest::newRow("ident, 2 characters") << t("-1", "", "") << "dictionary";
    QTest::newRow("ident, 2 characters of a 14-character number") << t("34", "", "") << "dictionary";
    QTest::newRow("ident, 3 characters") << t("K-1", "", "") << "trigram";
    // No ident holds "x", although a surname does, so the dictionary answers nothing without
    // reading a header.
    QTest::newRow("ident, 1 character, nowhere") << t("x", "", "") << "nothing";
    QTest::newRow("first name, small č") << t("", "č", "") << "dictionary";
    QTest::newRow("first name, capital Č") << t("", "Č", "") << "dictionary";
    QTest::newRow("first name, čE") << t("", "čE", "") << "dictionary";
    QTest::newRow("first name, 1 letter, frequent") << t("", "a", "") << "reading";
    QTest::newRow("first name, 'an': in first names") << t("", "an", "") << "dictionary";
    QTest::newRow("surname, 'an': in surnames") << t("", "", "an") << "dictionary";
    // "an" stands in first names and surnames but in no ident: the field being searched decides
    // the answer.
    QTest::newRow("ident, 'an': nowhere") << t("an", "", "") << "nothing";
    // "IĆ" matches Marković in any case, so all 21000 block rows match.
    QTest::newRow("surname, IĆ, frequent") << t("", "", "IĆ") << "reading";
    QTest::newRow("surname, 2 letters, rare") << t("", "", "aq") << "dictionary";
    QTest::newRow("surname, 1 letter, rare") << t("", "", "q") << "dictionary";
    QTest::newRow("surname, đ") << t("", "", "đ") << "dictionary";
    QTest::newRow("surname, apostrophe alone") << t("", "", "'") << "dictionary";
    QTest::newRow("surname, apostrophe and a letter") << t("", "", "'b") << "dictionary";
    QTest::newRow("surname, apostrophe in 3 characters") << t("", "", "d'ang") << "trigram";
    // The characters "%", "_", "*" and "[" are wildcards in LIKE or GLOB but must be matched
    // literally here, as the plain reading does.
    QTest::newRow("first name, percent sign") << t("", "%", "") << "dictionary";
    QTest::newRow("surname, underscore") << t("", "", "_") << "dictionary";
    QTest::newRow("surname, asterisk") << t("", "", "*") << "dictionary";
    QTest::newRow("surname, bracket") << t("", "", "[") << "dictionary";
    QTest::newRow("surname, double quote") << t("", "", "\"") << "dictionary";
    QTest::newRow("surname, 1 letter, nowhere") << t("", "", "y") << "nothing";
    QTest::newRow("surname, 2 letters, nowhere") << t("", "", "xq") << "nothing";
    // Three or more characters take the trigram path even when nothing matches. Only short texts
    // give "nothing".
    QTest::newRow("surname, 3 letters, nowhere") << t("", "", "Zzyzx") << "trigram";
    // A frequent first name with a rare surname still uses the dictionary: the rare text decides.
    QTest::newRow("frequent first name, rare surname") << t("", "a", "čE") << "dictionary";
    QTest::newRow("first name of 5, surname of 1") << t("", "marko", "q") << "dictionary";
    QTest::newRow("ident and surname, both frequent") << t("B", "", "ić") << "reading";
    QTest::newRow("rare ident, frequent surname") << t("k", "", "ć") << "dictionary";
    QTest::newRow("rare surname over four years")
        << t("", "", "q", QDate(2019, 1, 1), QDate(2023, 12, 31)) << "dictionary";
    // Only the nine first headers fall in these days, so reading them is chosen over the
    // dictionary.
    QTest::newRow("surname, a few days: read") << t("", "", "č", QDate(2019, 3, 1), QDate(2019, 3, 9)) << "reading";
}

void TestArhivaRecnik::sameAsAPlainScan()
{
    QFETCH(TKriterijumi, k);
    QFETCH(QString, put);
    const QList<qint64> ocekivano = procitano(redovi, k);
    const Ishod sa = pretrazi(QStringLiteral("sa"), k);
    const Ishod bez = pretrazi(QStringLiteral("bez"), k);
    // The path is checked only on "sa". The older archive must give the same headers and steps
    // without a dictionary.
    QCOMPARE(sa.put, put);
    QCOMPARE(sa.walk, ocekivano);
    QCOMPARE(bez.walk, ocekivano);
    QCOMPARE(sa.koraci, ocekivano.mid(0, 151));
    QCOMPARE(bez.koraci, sa.koraci);
}

QTEST_GUILESS_MAIN(TestArhivaRecnik)
#include "test_arhiva_recnik.moc"
