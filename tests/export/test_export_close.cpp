// The export at the day close: written before the day tables are emptied, covering exactly
// what the close archives; a failed or refused export stops the close with the day, the
// archive and the transfer bookkeeping as they were. And the export on demand asks before
// it replaces a file.
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "ExportFixture.h"
#include "Schema.h"
#include "PrenosSaPitanjem.h"
#include "TestSupport.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"
#include "export/UIzvozPodataka.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using Ishod = TDMPrebacivanjeUArhivu::Ishod;
using namespace ArchiveFixture;

namespace {
// Tests the day close with the export switched on or off, plus the export on demand. Each test
// builds a temporary folder with a working and an archive database, fills the day through
// ExportFixture and saves CSV export settings. It then closes the day through prebaciSaPitanjem,
// or calls Izvezi directly. Dialog answers are queued before the call, in the order the questions
// come: first the transfer's question about headers without patient, then any question about
// replacing a file. kDan lists the three day tables that are dumped before and after a refused
// close.
const QStringList kDan = {QStringLiteral("tblPacijenti"), QStringLiteral("tblZaglavljeRezultataTestova"),
                          QStringLiteral("tblStavkeRezultataTestova")};

// Per-test fixture. The constructor creates both databases, fills the day, saves the settings into
// the folder and points the transfer's export hook at the close export. The destructor closes the
// connection to the working database.
struct Folder {
    TestFolder folder;
    ScriptedDialogs dialogs;
    TDMPrebacivanjeUArhivu dm;

    explicit Folder(bool priZatvaranju = true, const QString& putanja = QStringLiteral("izvoz"))
    {
        folder.createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
        folder.createDatabase(QStringLiteral("Arhiva.mdb"), int(Schema::File::Arhiva));
        ExportFixture::napraviDan(db());
        Izvoz::PodesavanjaIzvoza p;
        p.putanja = putanja;
        p.format = Izvoz::Format::CSV;
        // Passing false turns off the export at close; noExportWhenNotSet and
        // onDemandAsksBeforeReplacing rely on this.
        p.izvozPriZatvaranjuDana = priZatvaranju;
        // qFatal stops the whole test run here, not only the current test.
        if (!p.Snimi(folder.path()))
            qFatal("cannot write the export settings");
        // This is the default hook; exportWrittenBeforeTheDayIsEmptied replaces it with a wrapper
        // that looks at the state while the export runs.
        dm.izvozDana = &TIzvozPodataka::IzvozPriZatvaranjuDana;
    }
    // Headers without patient make the transfer ask first: the answer is Yes.
    TDMPrebacivanjeUArhivu::Rezultat zatvori(QString* greska)
    {
        dialogs.answer(mrYes);
        return prebaciSaPitanjem(dm, {}, greska);
    }
    ~Folder() { Db::close(QStringLiteral("Zirevor902.mdb")); }
    QSqlDatabase db() const { return Db::connection(QStringLiteral("Zirevor902.mdb")); }
    QString radna() const { return folder.file(QStringLiteral("Zirevor902.mdb")); }
    QString arhiva() const { return folder.file(QStringLiteral("Arhiva.mdb")); }
    // The path assumes the default folder izvoz, so a test that passes another folder builds its
    // expected path itself.
    QString izvoz() const { return folder.file(QStringLiteral("izvoz/Rezultati_2026-12-10.csv")); }
};

// Returns an empty array when the file cannot be opened, so content checks fail instead of
// throwing.
QByteArray procitaj(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestExportClose : public QObject
{
    Q_OBJECT

private slots:
    void exportWrittenBeforeTheDayIsEmptied();
    void failedExportKeepsTheDay();
    void existingFileAtClose_data();
    void existingFileAtClose();
    void noExportWhenNotSet();
    void onDemandAsksBeforeReplacing();
};

void TestExportClose::exportWrittenBeforeTheDayIsEmptied()
{
    Folder f;
    qint64 redovaPriIzvozu = -1;
    bool zapisanPreKopije = false;
    qint64 kasnaStavka = 0;
    // The wrapper runs inside the close at the moment the export is due. It first adds a late
    // result, then calls the real export. It records the item count and whether the CSV existed
    // while ArhivaSRT was still empty.
    f.dm.izvozDana = [&](const GraniceDana& g) {
        // A result that arrives while the day closes has a higher key: neither exported nor
        // archived, it stays for the next day.
        const qint64 kasno = ExportFixture::zaglavlje(f.db(), QStringLiteral("P1"), QStringLiteral("0099"));
        kasnaStavka = ExportFixture::stavka(f.db(), kasno, QStringLiteral("10"), QStringLiteral("4.4"), {},
                                            QStringLiteral("12:00:00.000"));
        const std::optional<Db::Error> greska = TIzvozPodataka::IzvozPriZatvaranjuDana(g);
        redovaPriIzvozu = count(f.radna(), QStringLiteral("tblStavkeRezultataTestova"));
        zapisanPreKopije = QFileInfo::exists(f.izvoz()) && count(f.arhiva(), QStringLiteral("ArhivaSRT")) == 0;
        return greska;
    };
    QString greska;
    QCOMPARE(f.zatvori(&greska), Ishod::Prebaceno);
    QVERIFY(zapisanPreKopije);
    // Eleven rows at export time shows the day tables were not yet emptied.
    QCOMPARE(redovaPriIzvozu, qint64(11)); // the day's ten and the late one

    const QByteArray csv = procitaj(f.izvoz());
    QCOMPARE(csv.count("\r\n"), 6); // the header row and the five printable items of the day
    // The late result's value 4.4 is absent because its key lies above the bounds handed to the
    // export.
    QVERIFY(!csv.contains("4.4"));
    // A field holding a comma or quote is wrapped in quotes with inner quotes doubled, while |, ^,
    // &, ~ and backslash pass through unchanged.
    QVERIFY(csv.contains("P2,\"O|Brien^&~\\ \"\"Mala\"\", Ćirić\",Ana"));
    // The day left only the late result; the archive holds the rest.
    QCOMPARE(count(f.radna(), QStringLiteral("tblStavkeRezultataTestova")), qint64(1));
    QCOMPARE(scalar(f.radna(), QStringLiteral("SELECT SRT_CdiStavkeRezulataTestova FROM tblStavkeRezultataTestova")).toLongLong(),
             kasnaStavka);
    QVERIFY(count(f.arhiva(), QStringLiteral("ArhivaSRT")) > 0);
    const QString dnevnik = QString::fromUtf8(procitaj(f.folder.file(QStringLiteral("DnevnikIzvoza.txt"))));
    // The tab-separated log line records the format, the reason and the counts: 3 messages and 5
    // items.
    QVERIFY(dnevnik.contains(QStringLiteral("\tCSV\tzatvaranje dana\tporuka: 3\tstavki: 5\t")));
}

void TestExportClose::failedExportKeepsTheDay()
{
    // The export folder cannot be made: a file holds its name.
    Folder f(true, QStringLiteral("zauzeto"));
    {
        // An empty file named zauzeto prevents the export folder from being created under that
        // name.
        QFile prepreka(f.folder.file(QStringLiteral("zauzeto")));
        QVERIFY(prepreka.open(QIODevice::WriteOnly));
    }
    // These snapshots must match the ones taken after the close, proving the refused close changed
    // nothing.
    const QStringList danPre = dump(f.radna(), kDan);
    const QStringList arhivaPre = dump(f.arhiva());
    QString greska;
    QCOMPARE(f.zatvori(&greska), Ishod::IzvozNeuspeo);
    QVERIFY2(greska.contains(QStringLiteral("zauzeto")), qPrintable(greska));
    QCOMPARE(dump(f.radna(), kDan), danPre);
    QCOMPARE(dump(f.arhiva()), arhivaPre);
    // No transfer bookkeeping row, and Backup is missing or empty: nothing was copied before the
    // export failed.
    QCOMPARE(count(f.radna(), QStringLiteral("tblPrenosUArhivu")), qint64(0));
    QVERIFY(!QFileInfo::exists(f.folder.file(QStringLiteral("Backup"))) ||
            QDir(f.folder.file(QStringLiteral("Backup"))).isEmpty());
    QVERIFY(QFileInfo::exists(f.folder.file(QStringLiteral("GreskaIzvoz.txt"))));

    // Once the folder can be made the same day closes.
    QVERIFY(QFile::remove(f.folder.file(QStringLiteral("zauzeto"))));
    // The same fixture is reused, so the single Yes queued by zatvori is enough; the file now
    // lands in the created folder.
    QCOMPARE(f.zatvori(&greska), Ishod::Prebaceno);
    QCOMPARE(count(f.radna(), QStringLiteral("tblZaglavljeRezultataTestova")), qint64(0));
    QVERIFY(QFileInfo::exists(f.folder.file(QStringLiteral("zauzeto/Rezultati_2026-12-10.csv"))));
}

void TestExportClose::existingFileAtClose_data()
{
    QTest::addColumn<int>("odgovor");
    QTest::addColumn<int>("ishod");
    // Yes replaces the old file and the close goes on; No keeps the file and the close ends as
    // IzvozNeuspeo.
    QTest::newRow("replace") << int(mrYes) << int(Ishod::Prebaceno);
    QTest::newRow("keep") << int(mrNo) << int(Ishod::IzvozNeuspeo);
}

void TestExportClose::existingFileAtClose()
{
    QFETCH(int, odgovor);
    QFETCH(int, ishod);
    Folder f;
    QVERIFY(QDir().mkpath(QFileInfo(f.izvoz()).absolutePath()));
    {
        QFile stara(f.izvoz());
        QVERIFY(stara.open(QIODevice::WriteOnly));
        stara.write("staro");
    }
    QString greska;
    // The first answer is for the transfer's question, the second for the replace question.
    f.dialogs.answer(mrYes);
    f.dialogs.answer(odgovor);
    QCOMPARE(int(prebaciSaPitanjem(f.dm, {}, &greska).ishod), ishod);
    // The last dialog shown must be the replace question, naming the file with native separators.
    QVERIFY(f.dialogs.texts().last().startsWith(QStringLiteral("Datoteka ") +
                                               QDir::toNativeSeparators(f.izvoz()) + QStringLiteral(" već postoji.")));
    if (ishod == int(Ishod::Prebaceno)) {
        QVERIFY(procitaj(f.izvoz()).startsWith("IdentNo,"));
        QCOMPARE(count(f.radna(), QStringLiteral("tblStavkeRezultataTestova")), qint64(0));
    } else {
        // With No, the old content and the day's ten items stay, and ArhivaZRT stays empty.
        QCOMPARE(procitaj(f.izvoz()), QByteArray("staro"));
        QCOMPARE(count(f.radna(), QStringLiteral("tblStavkeRezultataTestova")), qint64(10));
        QCOMPARE(count(f.arhiva(), QStringLiteral("ArhivaZRT")), qint64(0));
    }
}

void TestExportClose::noExportWhenNotSet()
{
    // With the export off at close, the close succeeds without creating the export folder or the
    // log.
    Folder f(false);
    QString greska;
    QCOMPARE(f.zatvori(&greska), Ishod::Prebaceno);
    QVERIFY(!QFileInfo::exists(f.folder.file(QStringLiteral("izvoz"))));
    QVERIFY(!QFileInfo::exists(f.folder.file(QStringLiteral("DnevnikIzvoza.txt"))));
}

void TestExportClose::onDemandAsksBeforeReplacing()
{
    Folder f(false);
    TIzvozPodataka izvoz;
    // No file exists yet, so only one information dialog appears, reporting 3 messages and 5
    // results.
    izvoz.Izvezi(Izvoz::Format::CSV);
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown[0].kind, mtInformation);
    QVERIFY(f.dialogs.shown[0].text.contains(QStringLiteral("poruka: 3, rezultata: 5")));
    QVERIFY(QFileInfo::exists(f.izvoz()));

    {
        QFile izmenjena(f.izvoz());
        QVERIFY(izmenjena.open(QIODevice::WriteOnly));
        izmenjena.write("izmenjeno");
    }
    f.dialogs.shown.clear();
    // After No, the changed file survives and the only dialog is the Yes/No question.
    f.dialogs.answer(mrNo);
    izvoz.Izvezi(Izvoz::Format::CSV);
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown[0].buttons, TMsgDlgButtons(mbYes | mbNo));
    QCOMPARE(procitaj(f.izvoz()), QByteArray("izmenjeno"));

    f.dialogs.shown.clear();
    f.dialogs.answer(mrYes);
    izvoz.Izvezi(Izvoz::Format::CSV);
    // Yes gives two dialogs, the question and the information after writing, and the file is
    // rewritten starting with the CSV header.
    QCOMPARE(f.dialogs.shown.size(), 2);
    QVERIFY(procitaj(f.izvoz()).startsWith("IdentNo,"));
}

QTEST_GUILESS_MAIN(TestExportClose)
#include "test_export_close.moc"
