// The print of a control series through the report engine: "Štampaj" opens the engine's
// preview, and the PDF saved from it carries every stored control result of the period
// as a row (time, result, target, SD index, rules, acknowledgement), the statistics
// worked out from the stored values, and the chart as an image on the first page. A
// template that cannot be read or an empty period is said, and no preview opens.
#include "QcFixtures.h"
#include "RegionalFormat.h"
#include "ReportPreview.h"
#include "Schema.h"
#include "TestSupport.h"
#include "intake/UDekodiranje.h"
#include "intake/USkladistenjeRezultata.h"
#include "qc/UKontrolaKvaliteta.h"
#include "qc/UStampaKontrole.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace intake;
using namespace qc;

namespace {
// Runs an external tool and returns its standard output as UTF-8. If the tool runs past 30 seconds
// or exits non-zero, it fills *error with the tool's standard error and returns an empty string,
// so callers check the error and not the text.
QString program(const QString& name, const QStringList& args, QString* error)
{
    QProcess p;
    p.start(name, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *error = name + QStringLiteral(" failed (poppler-utils is needed): ") +
                 QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A number as the template's "0.####" shows it.
QString cetiri(double v)
{
    // Rounds to four decimals, then strips trailing zeros and a bare point, so 5.0 gives "5.0000"
    // and then "5", and 0.2 gives "0.2". A value such as -0.00001 would print as "-0.0000", strip
    // to "-0", and be shown as "0".
    QString s = QString::number(v, 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// A row of the table as pdftotext -layout prints it: its non-empty cells.
QStringList celije(const QString& linija)
{
    // Cells are split on runs of two or more spaces, so a single space inside a cell, as between
    // the date and the time of the first column, keeps that cell whole. Leading blanks are trimmed
    // first, so no empty first cell appears.
    return linija.trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}")), Qt::SkipEmptyParts);
}

// What the print produced: otvoren is set only when a preview dialog was found, and izvestaj is
// the prepared report read from that preview before its PDF was saved.
struct Prikazano {
    bool otvoren = false;
    Report::PreparedReport izvestaj;
};
} // namespace

class TestKontrolaStampa : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void printHasRowsStatisticsAndChart_data();
    void printHasRowsStatisticsAndChart();
    void noPreviewWithoutTemplateOrRows_data();
    void noPreviewWithoutTemplateOrRows();

private:
    // Passes one value through decoding and result storage as a control result of material "9001".
    // The stored result must be reported as written, and controlCount is shared across the calls
    // of one test.
    void obradi(const QByteArray& vrednost)
    {
        const auto o = s->ObradiPoruku(Dekodiranje::Dekodiraj(kontrola("9001", "1", {{"1", vrednost}}), "\x03"), 1,
                                       0, controlCount);
        QVERIFY(o.upisana);
    }
    // Presses "Štampaj" (or F7); a preview that opens saves its PDF to `pdf` and closes.
    Prikazano stampaj(TfrmKontrolaKvaliteta& w, const QString& pdf, bool tasterom);

    // Holds the test database and the copied template, and is removed last in cleanup.
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TSkladistenjeRezultata> s;
    int controlCount = 0;
    // The id of the level-1 material whose series is printed, with target 5 and SD 0.2 from init.
    qint64 nivo1 = 0;
};

// Order matters: the database must exist before the storage is built on it, and the template is
// copied under the name StampaKontrole::Sablon() gives, which is where the print looks for it.
void TestKontrolaStampa::init()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    QVERIFY(QFile::copy(QStringLiteral(LABHOST_TEMPLATES "/KontrolaKvaliteta.frf"),
                        folder->file(StampaKontrole::Sablon())));
    s = std::make_unique<TSkladistenjeRezultata>(baza());
    controlCount = 0;
    nivo1 = materijal("Precinorm", 1, "9001");
    cilj(nivo1, 1, "1", 5.0, 0.2);
}

// The steps run in reverse of init: the storage goes before its database is closed, and the folder
// goes last.
void TestKontrolaStampa::cleanup()
{
    s.reset();
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

Prikazano TestKontrolaStampa::stampaj(TfrmKontrolaKvaliteta& w, const QString& pdf, bool tasterom)
{
    Prikazano p;
    // The zero-delay timer fires on the first turn of the event loop, which is inside the
    // preview's modal loop when a preview opens. If an error message is shown instead, no preview
    // is active, the lambda returns early, and otvoren stays false.
    QTimer::singleShot(0, [&] {
        auto* pregled = qobject_cast<Report::PreviewDialog*>(QApplication::activeModalWidget());
        if (!pregled)
            return;
        // Closing on every way out of the lambda ends the modal loop, so the click or key press
        // below can return.
        const auto zatvori = qScopeGuard([pregled] { pregled->close(); });
        p.otvoren = true;
        p.izvestaj = pregled->preview()->report();
        // The path prompt is replaced so that saving writes straight to pdf without a dialog.
        pregled->askPdfPath = [&](const QString&) { return pdf; };
        pregled->findChild<QToolButton*>(QStringLiteral("btnSacuvajPdf"))->click();
    });
    // Both the key and the button must lead to the same print.
    if (tasterom)
        QTest::keyClick(&w, Qt::Key_F7);
    else
        w.findChild<QPushButton*>(QStringLiteral("btnStampaj"))->click();
    return p;
}

void TestKontrolaStampa::printHasRowsStatisticsAndChart_data()
{
    QTest::addColumn<QList<QByteArray>>("vrednosti");
    QTest::addColumn<int>("potvrdiPosle"); // acknowledge the rejections open after this many values (0: none)
    // Whether the prepared report is expected to span more than one page.
    QTest::addColumn<bool>("viseStrana");
    // In control, a warning, a rejection acknowledged with a note, a result that is no
    // number, a rejection still open.
    QTest::newRow("pravila i potvrde") << QList<QByteArray>{"5.1", "4.92", "5.45", "5.8", "----", "4.35", "5.03"} << 4
                                       << false;
    // More rows than the first page holds: the rows run on under their headings, each once.
    QList<QByteArray> mnogo;
    // (i*7)%9-4 runs from -4 to 4, so the values stay between 4.80 and 5.20, within one SD of the
    // target 5 ± 0.2. For example, i=0 gives 4.80 and i=1 gives 5.15.
    for (int i = 0; i < 45; ++i)
        mnogo << QByteArray::number(5.0 + 0.05 * ((i * 7) % 9 - 4), 'f', 2);
    // 5.9 lies 4.5 SD above the target, which supplies the rejection that the test requires and
    // that is acknowledged after the 30th value.
    mnogo[20] = "5.9";
    QTest::newRow("vise strana") << mnogo << 30 << true;
}

void TestKontrolaStampa::printHasRowsStatisticsAndChart()
{
    QFETCH(QList<QByteArray>, vrednosti);
    QFETCH(int, potvrdiPosle);
    QFETCH(bool, viseStrana);
    for (int i = 0; i < vrednosti.size(); ++i) {
        obradi(vrednosti[i]);
        // The position is 1-based: with 4, the newest violation, the one left by 5.8, is
        // acknowledged with the note "Nova bočica" before the remaining values arrive.
        if (i + 1 == potvrdiPosle)
            QVERIFY(DMKontrola::Potvrdi(baza(), QString::fromUtf8("Nova bočica"),
                                        jedna("SELECT max(KKR_CdiKontrolnoKrsenje) FROM tblKontrolnaKrsenja").toLongLong(), QStringLiteral("test")));
    }

    TfrmKontrolaKvaliteta w;
    w.OsveziMaterijale();
    // The values were stored just now, so today alone is the period.
    QVERIFY(w.IzaberiSeriju({nivo1, 1, "1"}, QDate::currentDate(), QDate::currentDate()));
    const QString pdf = folder->file("Kontrola kvaliteta.pdf");
    const Prikazano p = stampaj(w, pdf, false);
    QVERIFY(p.otvoren);
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(p.izvestaj.pageCount() > 1, viseStrana);

    QString greska;
    // -layout keeps the columns apart by runs of spaces, which celije relies on.
    const QString tekst = program("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"}, &greska);
    QVERIFY2(greska.isEmpty(), qPrintable(greska));
    QVERIFY2(tekst.contains(QStringLiteral("Precinorm (nivo 1, lot L1) – disketa 1, kanal 1")), qPrintable(tekst));

    // The rows as stored, read here with their own query.
    QList<QStringList> ocekivano;
    QList<double> brojevi;
    QSqlQuery q(baza());
    // For each stored result, in id order, the query returns: time, ident, result text, numeric
    // value (null when the result is no number), mean, SD, rules joined in violation order,
    // whether any violation rejects, and the acknowledgement note.
    QVERIFY(q.exec("SELECT r.KRE_VltVreme, r.KRE_CosIdentNo, r.KRE_CosRezultat, r.KRE_NusVrednost, r.KRE_NusSrednja, "
                   "r.KRE_NusSD, (SELECT group_concat(KKR_CosPravilo, ', ') FROM (SELECT KKR_CosPravilo FROM "
                   "tblKontrolnaKrsenja k WHERE k.KKR_CdiKontrolniRezultat = r.KRE_CdiKontrolniRezultat "
                   "ORDER BY KKR_CdiKontrolnoKrsenje)), "
                   "(SELECT max(KKR_OplOdbacivanje) FROM tblKontrolnaKrsenja k "
                   " WHERE k.KKR_CdiKontrolniRezultat = r.KRE_CdiKontrolniRezultat), "
                   "(SELECT p.KPO_DssTekst FROM tblKontrolnaKrsenja k JOIN tblKontrolnePotvrde p "
                   " ON p.KPO_CdiKontrolnaPotvrda = k.KKR_CdiKontrolnaPotvrda "
                   " WHERE k.KKR_CdiKontrolniRezultat = r.KRE_CdiKontrolniRezultat) "
                   "FROM tblKontrolniRezultati r ORDER BY r.KRE_CdiKontrolniRezultat"));
    int odbijenih = 0;
    while (q.next()) {
        // The time is stored with milliseconds but printed to the second.
        const QDateTime vreme = QDateTime::fromString(q.value(0).toString(), "yyyy-MM-dd HH:mm:ss.zzz");
        QStringList red{kratakDatum(vreme.date()) + ' ' + vreme.toString("HH:mm:ss"), q.value(1).toString(),
                        q.value(2).toString()};
        // The target columns appear only when a mean is stored with the result.
        if (!q.value(4).isNull())
            red << cetiri(q.value(4).toDouble()) << cetiri(q.value(5).toDouble());
        // The SD index is (value − mean) / SD to two decimals, so 5.8 against 5 and 0.2 gives
        // "4.00". A result with no number gets no index and stays out of the statistics.
        if (!q.value(3).isNull()) {
            brojevi << q.value(3).toDouble();
            red << QString::number((q.value(3).toDouble() - q.value(4).toDouble()) / q.value(5).toDouble(), 'f', 2);
        }
        if (!q.value(6).isNull())
            red << q.value(6).toString();
        // Only rejecting rows carry the acknowledgement column.
        if (q.value(7).toInt() == 1) {
            ++odbijenih;
            // The acknowledgement's time is to the minute, then its note; "ne" while open.
            red << (q.value(8).isNull() ? QStringLiteral("ne") : QStringLiteral("*: ") + q.value(8).toString());
        }
        ocekivano << red;
    }
    // Every value gives one stored row, the non-numeric one included.
    QCOMPARE(ocekivano.size(), vrednosti.size());
    QVERIFY(odbijenih > 0);

    // Printed rows are found by today's date followed by a time. The date is escaped because its
    // separators may be regex characters.
    const QString danas = QRegularExpression::escape(kratakDatum(QDate::currentDate()));
    QList<QStringList> odstampano;
    for (const QString& linija : tekst.split('\n'))
        if (QRegularExpression("^\\s*" + danas + " \\d\\d:\\d\\d:\\d\\d").match(linija).hasMatch())
            odstampano << celije(linija);
    QCOMPARE(odstampano.size(), ocekivano.size());
    for (int i = 0; i < ocekivano.size(); ++i) {
        QStringList red = odstampano[i];
        // The printed cell begins with the acknowledgement's time, which is not known here. It
        // must end with ": note", and then it is replaced so that the whole row can be compared
        // exactly.
        if (ocekivano[i].last().startsWith("*: ")) {
            QVERIFY2(red.last().endsWith(ocekivano[i].last().mid(1)), qPrintable(red.join(" | ")));
            red.last() = ocekivano[i].last();
        }
        QCOMPARE(red, ocekivano[i]);
    }

    // The statistics of the period from the stored values, against the target 5 ± 0.2.
    double zbir = 0;
    for (double v : brojevi)
        zbir += v;
    const double srednja = zbir / brojevi.size();
    double kvadrati = 0;
    for (double v : brojevi)
        kvadrati += (v - srednja) * (v - srednja);
    // This is the sample SD, divided by n−1. For the first row the numbers 5.1, 4.92, 5.45, 5.8,
    // 4.35 and 5.03 sum to 30.65, giving a mean of 5.1083, a bias of 0.1083 and 2.17 %.
    const double sd = std::sqrt(kvadrati / (brojevi.size() - 1));
    // Only the text from the last occurrence of the heading onward is searched.
    const QString statistika = tekst.mid(tekst.lastIndexOf("Statistika perioda"));
    for (const QString& deo : {QStringLiteral("n: %1").arg(brojevi.size()),
                               QStringLiteral("Srednja vrednost: ") + cetiri(srednja), QStringLiteral("SD: ") + cetiri(sd),
                               QStringLiteral("CV: %1 %").arg(sd / srednja * 100, 0, 'f', 2),
                               QStringLiteral("Cilj: 5 ± 0.2"), QStringLiteral("Bias: ") + cetiri(srednja - 5.0),
                               QStringLiteral("(%1 %)").arg((srednja - 5.0) / 5.0 * 100, 0, 'f', 2)})
        QVERIFY2(statistika.contains(deo), qPrintable(deo + QStringLiteral(" not in:\n") + statistika));

    // The chart: one image, on the first page, drawn for print, with the rejections in red.
    const QString slike = program("pdfimages", {"-list", pdf}, &greska);
    QVERIFY2(greska.isEmpty(), qPrintable(greska));
    // pdfimages -list prints two heading lines, which are dropped. Exactly one image line must
    // remain.
    const QStringList redovi = slike.split('\n', Qt::SkipEmptyParts).mid(2);
    QCOMPARE(redovi.size(), 1);
    // The columns are the page first and the width in pixels fourth, and the width must reach
    // 2000.
    const QStringList kolone = redovi.first().simplified().split(' ');
    QCOMPARE(kolone.value(0), QStringLiteral("1")); // page
    QVERIFY2(kolone.value(3).toInt() >= 2000, qPrintable(redovi.first()));
    QImage grafikon;
    // The chart is taken from the first page of the prepared report, and the last picture found
    // wins.
    for (const Report::PreparedItem& i : p.izvestaj.pages.first().items)
        if (i.kind == Report::ObjectKind::Picture)
            grafikon = i.image;
    QVERIFY(!grafikon.isNull());
    int crvenih = 0;
    // Every second pixel in both directions is sampled, and only the exact colour (200, 0, 0)
    // counts.
    for (int y = 0; y < grafikon.height(); y += 2)
        for (int x = 0; x < grafikon.width(); x += 2)
            crvenih += grafikon.pixelColor(x, y) == QColor(200, 0, 0);
    QVERIFY2(crvenih > 20, qPrintable(QString::number(crvenih)));
}

void TestKontrolaStampa::noPreviewWithoutTemplateOrRows_data()
{
    QTest::addColumn<QByteArray>("sablon"); // the template file's content; empty: no file
    QTest::addColumn<int>("danaUnazad");    // the period: this many days ago
    QTest::addColumn<QString>("pocetak"); // the message begins so
    QTest::addColumn<QString>("sadrzi");  // and names this
    QByteArray ispravan;
    {
        QFile f(QStringLiteral(LABHOST_TEMPLATES "/KontrolaKvaliteta.frf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        ispravan = f.readAll();
    }
    const QString neMoze = QStringLiteral("Kontrola se ne može štampati: ");
    // Both a missing and a cut template must give the same message, naming the file.
    QTest::newRow("nema sablona") << QByteArray() << 0 << neMoze << "KontrolaKvaliteta.frf";
    QTest::newRow("sablon presecen") << ispravan.left(ispravan.size() / 2) << 0 << neMoze << "KontrolaKvaliteta.frf";
    // The result is stored today, so a day a week back has no rows.
    QTest::newRow("prazan period") << ispravan << 7 << "Nema rezultata kontrole za izabrani period." << "";
}

void TestKontrolaStampa::noPreviewWithoutTemplateOrRows()
{
    QFETCH(QByteArray, sablon);
    QFETCH(int, danaUnazad);
    QFETCH(QString, pocetak);
    QFETCH(QString, sadrzi);
    // One stored value ensures that the empty case comes only from the chosen period.
    obradi("5.1");
    QFile f(folder->file(StampaKontrole::Sablon()));
    // The template copied by init is removed and written back only when sablon has content.
    QVERIFY(f.remove());
    if (!sablon.isEmpty()) {
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sablon);
        f.close();
    }
    TfrmKontrolaKvaliteta w;
    w.OsveziMaterijale();
    const QDate dan = QDate::currentDate().addDays(-danaUnazad);
    QVERIFY(w.IzaberiSeriju({nivo1, 1, "1"}, dan, dan));
    // Records the messages shown, so the test can check there was exactly one.
    ScriptedDialogs dlg;
    const QString pdf = folder->file("x.pdf");
    const Prikazano p = stampaj(w, pdf, true);
    QVERIFY(!p.otvoren);
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(dlg.shown.size(), 1);
    QVERIFY2(dlg.texts().first().startsWith(pocetak) && dlg.texts().first().contains(sadrzi),
             qPrintable(dlg.texts().first()));
}

QTEST_MAIN(TestKontrolaStampa)
#include "test_kontrola_stampa.moc"
