// The windows of the held sets on a real working database: joining a rerun, changing the
// number of a held duplicate set, giving a number to a set that came without one; each move
// all or nothing (failures injected by triggers, the whole database compared), the order of
// the checks and of the intake switches, and the closing that waits for the last set.
#include "ErrorLog.h"
#include "PatientsFixture.h"
#include "ZauzetProzor.h"
#include "intake/UGlobal.h"
#include "patients/UDupliraniIdentNo.h"
#include "patients/UPrazanId.h"
#include "patients/UProzorDrzanih.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

#include <QFileInfo>

using namespace patients;

namespace {
const QString kKliknite = QStringLiteral("Kliknite na red u tabeli da biste napravili izmene. \rProgram neće "
                                         "dozvoliti da zatvorite prozor dok ne napravite izmene.");
const QString kPrvoPrazni = QStringLiteral("Morate prvo rešiti prazne identifikacione brojeve!");
const QString kPrazanDuplikat = QStringLiteral("Identifikacioni broj ne može ostati prazan!");
const QString kPrazanPrazni = QStringLiteral("Identifikacioni broj ne može biti prazan!");

// Print mark of the day item of a number, channel and disk set (latest first).
QList<int> oznake(const QString& ident, const QString& kanal, int disketa)
{
    QList<int> out;
    for (const QString& s :
         kolona(QStringLiteral("SELECT i.SRT_OplZaStampu FROM tblStavkeRezultataTestova i "
                               "JOIN tblZaglavljeRezultataTestova h ON h.ZRT_CdiZaglavljeRezultataTestova = "
                               "i.SRT_CdiZaglavljeRezultataTestova WHERE h.ZRT_CosIdentNo = ? AND i.SRT_CosKanal = ? "
                               "AND i.SRT_OpiDisketa = ? ORDER BY i.SRT_CdiStavkeRezulataTestova DESC"),
                {ident, kanal, disketa}))
        out << s.toInt();
    return out;
}

int broj(const QString& tabela)
{
    return jedna(QStringLiteral("SELECT count(*) FROM ") + tabela).toInt();
}

// Items whose header is not in the day: lost to every list and report.
int siroceStavke()
{
    return jedna(QStringLiteral("SELECT count(*) FROM tblStavkeRezultataTestova WHERE SRT_CdiZaglavljeRezultataTestova "
                                "NOT IN (SELECT ZRT_CdiZaglavljeRezultataTestova FROM tblZaglavljeRezultataTestova)"))
        .toInt();
}
} // namespace

class TestDrzaniSkupovi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowsCaptionsKeysAndOrder();
    void heldResultsShownBesideTheEarlierOnes_data();
    void heldResultsShownBesideTheEarlierOnes();
    void joinedRerunUnmarksOnlyTheSameTestOnTheSameDiskSet();
    void joinWithoutADayHeaderMakesOne();
    void changedToAnotherNumber_data();
    void changedToAnotherNumber();
    void okRefusals_data();
    void okRefusals();
    void failedDuplicateStepLeavesEverythingAsBefore_data();
    void failedDuplicateStepLeavesEverythingAsBefore();
    void heldSetGoneMeanwhileIsReportedNotGuessed();
    void setArrivingWhileResolvingAnother();
    void lockedDatabaseDuringJoin_data();
    void lockedDatabaseDuringJoin();
    void emptyIdentAssigned_data();
    void emptyIdentAssigned();
    void emptyIdentRefusals_data();
    void emptyIdentRefusals();
    void failedEmptyIdentStepLeavesEverythingAsBefore_data();
    void failedEmptyIdentStepLeavesEverythingAsBefore();
    void closingWaitsForTheLastHeldSet();
    void movedItemsAreFlaggedForTheirPatient_data();
    void movedItemsAreFlaggedForTheirPatient();

private:
    TfrmDupliraniIdentNo* duplikati();
    TfrmPrazanId* prazni();
    // Clicks the row of held header `kljuc` in the duplicates window.
    void klikni(qint64 kljuc);
    void ok(QWidget* prozor);
    template <typename T> T* deo(QWidget* prozor, const char* ime)
    {
        T* w = prozor->findChild<T*>(QLatin1String(ime));
        if (!w)
            qFatal("no %s", ime);
        return w;
    }

    std::unique_ptr<Folder> f;
    std::unique_ptr<TfrmDupliraniIdentNo> dup;
    std::unique_ptr<TfrmPrazanId> prz;
    Prijem prijem;
};

void TestDrzaniSkupovi::init()
{
    f = std::make_unique<Folder>();
    prijem.pozivi.clear();
    WorkerResponded = true;
    StoringDuplicates = false;
    StoringEmptyIdents = false;
}

void TestDrzaniSkupovi::cleanup()
{
    FormWorker::waitForAll();
    dup.reset();
    prz.reset();
    f.reset();
}

TfrmDupliraniIdentNo* TestDrzaniSkupovi::duplikati()
{
    if (!dup) {
        dup = std::make_unique<TfrmDupliraniIdentNo>();
        dup->PostaviPrijem(prijem.veza());
    }
    dup->Prikazi();
    return dup.get();
}

TfrmPrazanId* TestDrzaniSkupovi::prazni()
{
    if (!prz) {
        prz = std::make_unique<TfrmPrazanId>();
        prz->PostaviPrijem(prijem.veza());
    }
    prz->Prikazi();
    return prz.get();
}

void TestDrzaniSkupovi::klikni(qint64 kljuc)
{
    auto* grid = deo<QTableView>(dup.get(), "cxGrid1");
    const int red = dup->Tabela()->Red(kljuc);
    QVERIFY(red >= 0);
    const QModelIndex i = dup->Tabela()->index(red, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
}

void TestDrzaniSkupovi::ok(QWidget* prozor)
{
    auto* dugme = deo<QPushButton>(prozor, "btnOk");
    QTRY_VERIFY(dugme->isEnabled());
    QTest::mouseClick(dugme, Qt::LeftButton);
    // A move runs on a worker; what follows looks at its outcome.
    QTRY_VERIFY_WITH_TIMEOUT(!ZauzetProzor::radi(prozor), 30000);
}

// ---------------------------------------------------------------------------------------

void TestDrzaniSkupovi::windowsCaptionsKeysAndOrder()
{
    drzaniDuplikat(QStringLiteral("ID1"), {{"1", "5.0"}});
    drzaniPrazan({{"1", "5.0"}});
    TfrmDupliraniIdentNo* d = duplikati();
    QCOMPARE(d->objectName(), QStringLiteral("frmDupliraniIdentNo"));
    QCOMPARE(d->size(), QSize(520, 520));
    QCOMPARE(d->minimumSize(), d->maximumSize());
    QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!d->isModal());
    QVERIFY(!d->windowTitle().isEmpty());
    QCOMPARE(deo<QLabel>(d, "fcLabel1")->text(), QStringLiteral("Pacijent sa identifikacionim brojem"));
    QVERIFY(deo<QLabel>(d, "fcLabel1")->font().bold());
    QCOMPARE(deo<QLabel>(d, "fcLabel1")->font().pointSize(), 10);
    QCOMPARE(deo<QLabel>(d, "fcLabel2")->text(), QStringLiteral("već postoji! Želite li da:"));
    // The sentence names the number of the held set at once.
    QCOMPARE(deo<QLabel>(d, "lblIdentNo")->text(), QStringLiteral("ID1"));
    QCOMPARE(deo<QRadioButton>(d, "rbPridruzi")->text(), QStringLiteral("Pridružite nove podatke postojećem pacijentu"));
    QVERIFY(deo<QRadioButton>(d, "rbPridruzi")->isChecked());
    QCOMPARE(deo<QRadioButton>(d, "rbPromeni")->text(), QStringLiteral("Promenite ID u:"));
    QVERIFY(!deo<QLineEdit>(d, "edtIdentNo")->isEnabled());
    QTest::mouseClick(deo<QRadioButton>(d, "rbPromeni"), Qt::LeftButton);
    QVERIFY(deo<QLineEdit>(d, "edtIdentNo")->isEnabled());
    QTest::mouseClick(deo<QRadioButton>(d, "rbPridruzi"), Qt::LeftButton);
    QVERIFY(!deo<QLineEdit>(d, "edtIdentNo")->isEnabled());
    QCOMPARE(deo<QPushButton>(d, "btnOk")->text(), QStringLiteral("&U redu"));

    TfrmPrazanId* p = prazni();
    QCOMPARE(p->objectName(), QStringLiteral("frmPrazanId"));
    QCOMPARE(p->size(), QSize(466, 439));
    QVERIFY(p->minimumSize() != p->maximumSize()); // sizeable
    QVERIFY(p->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(p->windowTitle().isEmpty());
    QCOMPARE(deo<QLabel>(p, "fcLabel1")->text(), QStringLiteral("Dobio sam pacijenta sa praznim identifikacionim brojem!"));
    QCOMPARE(deo<QLabel>(p, "fcLabel2")->text(), QStringLiteral("Identifikacioni broj ne može ostati prazan!"));
    QCOMPARE(deo<QLabel>(p, "fcLabel3")->text(), QStringLiteral("Promenite identifikacioni broj u:"));

    for (QWidget* w : {static_cast<QWidget*>(d), static_cast<QWidget*>(p)}) {
        auto* grid = deo<QTableView>(w, "cxGrid1");
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(grid->verticalHeader()->isVisible());
        QStringList naslovi;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            naslovi << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(naslovi, (QStringList{"Ident. br.", "SampleNo", "PositionNo"}));
        QCOMPARE(grid->model()->rowCount(), 1);
    }
    QCOMPARE(d->Tabela()->index(0, 0).data().toString(), QStringLiteral("ID1"));
    QCOMPARE(d->Tabela()->index(0, 1).data().toString(), QStringLiteral("0042"));
}

// The window shows what the decision needs without a click: the number in its sentence, and
// the set's results with their time; for a rerun each beside the earlier result of the same
// test on the same disk set, the one a join takes the place of.
void TestDrzaniSkupovi::heldResultsShownBesideTheEarlierOnes_data()
{
    QTest::addColumn<bool>("duplikat");
    QTest::addColumn<QStringList>("redovi"); // the grid's cells, time cells as "time" when set
    QTest::newRow("rerun") << true
                           << QStringList{"GLU|7.7 H|4.5|time", "UREA|8.0 H||", "CHOL|9.9 H|5.1|time", "9|1.0 H||"};
    QTest::newRow("no number") << false << QStringList{"GLU|5.0 L|time", "9|1.0 L|time"};
}

void TestDrzaniSkupovi::heldResultsShownBesideTheEarlierOnes()
{
    QFETCH(bool, duplikat);
    QFETCH(QStringList, redovi);
    const qint64 z = ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID1"));
    ArchiveFixture::stavka(baza(), z, QStringLiteral("1"), QStringLiteral("4.0"), 1);
    ArchiveFixture::stavka(baza(), z, QStringLiteral("1"), QStringLiteral("4.5"), 1);
    ArchiveFixture::stavka(baza(), z, QStringLiteral("1"), QStringLiteral("5.1"), 3);
    TProzorDrzanih* prozor = nullptr;
    if (duplikat) {
        drzaniDuplikat(QStringLiteral("ID1"), {{"1", "7.7", 1}, {"2", "8.0", 1}, {"1", "9.9", 3}, {"9", "1.0", 1}});
        prozor = duplikati();
        QCOMPARE(deo<QLabel>(prozor, "lblIdentNo")->text(), QStringLiteral("ID1"));
    } else {
        drzaniPrazan({{"1", "5.0"}, {"9", "1.0"}});
        prozor = prazni();
    }
    auto* grid = deo<QTableView>(prozor, "grdStavke");
    QCOMPARE(grid->model(), prozor->Stavke());
    QStringList vidljivo;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        QStringList celije;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString t = grid->model()->index(r, c).data().toString();
            const bool vreme = grid->model()->headerData(c, Qt::Horizontal).toString().startsWith(QLatin1String("Vreme"));
            QVERIFY2(!vreme || t.isEmpty() || QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid(),
                     qPrintable(t));
            celije << (vreme && !t.isEmpty() ? QStringLiteral("time") : t);
        }
        vidljivo << celije.join(QLatin1Char('|'));
    }
    QCOMPARE(vidljivo, redovi);
    // Every value readable in its column.
    const QFontMetrics fm(grid->font());
    for (int c = 0; c < grid->model()->columnCount() - 1; ++c) {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            QVERIFY(fm.horizontalAdvance(grid->model()->index(r, c).data().toString()) < grid->columnWidth(c));
    }
}

// A rerun of glucose (channel 1 of disk set 1) joined: the latest earlier glucose loses its
// mark; urea keeps it, and so does cholesterol, channel 1 of disk set 3.
void TestDrzaniSkupovi::joinedRerunUnmarksOnlyTheSameTestOnTheSameDiskSet()
{
    const qint64 z = ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID1"));
    ArchiveFixture::stavka(baza(), z, QStringLiteral("1"), QStringLiteral("4.0"), 1); // first glucose
    ArchiveFixture::stavka(baza(), z, QStringLiteral("1"), QStringLiteral("4.5"), 1); // its rerun, printed
    ArchiveFixture::stavka(baza(), z, QStringLiteral("2"), QStringLiteral("6.0"), 1);
    ArchiveFixture::stavka(baza(), z, QStringLiteral("1"), QStringLiteral("5.1"), 3);
    izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_OplZaStampu = 0 WHERE SRT_CosRezultat = '4.0'"));
    const qint64 h = drzaniDuplikat(QStringLiteral("id1"), {{"1", "7.7", 1}});

    TfrmDupliraniIdentNo* d = duplikati();
    QSignalSpy lista(d, &TfrmDupliraniIdentNo::GlavnaListaPromenjena);
    klikni(h);
    QCOMPARE(deo<QLabel>(d, "lblIdentNo")->text(), QStringLiteral("id1"));
    QCOMPARE(d->IzabraniKljuc(), h);
    ok(d);

    QVERIFY(f->dialogs->shown.isEmpty());
    // New glucose marked, the earlier printed one not, the first stays unmarked.
    QCOMPARE(oznake(QStringLiteral("ID1"), QStringLiteral("1"), 1), (QList<int>{1, 0, 0}));
    QCOMPARE(oznake(QStringLiteral("ID1"), QStringLiteral("2"), 1), (QList<int>{1}));
    QCOMPARE(oznake(QStringLiteral("ID1"), QStringLiteral("1"), 3), (QList<int>{1}));
    QCOMPARE(jedna(QStringLiteral("SELECT SRT_CdiZaglavljeRezultataTestova FROM tblStavkeRezultataTestova "
                                  "WHERE SRT_CosRezultat = '7.7'"))
                 .toLongLong(),
             z);
    // The header took over the held header's fields; the held set is gone, items too.
    QCOMPARE(broj(QStringLiteral("tblZaglavljeRezultataTestova")), 1);
    QCOMPARE(jedna(QStringLiteral("SELECT ZRT_CosSampleNo || '/' || ZRT_VldDatum FROM tblZaglavljeRezultataTestova"))
                 .toString(),
             QStringLiteral("0042/2026-01-02"));
    QCOMPARE(broj(QStringLiteral("tblDupliraniIdentNoZaglavlje")), 0);
    QCOMPARE(broj(QStringLiteral("tblDupliraniIdentNoStavke")), 0);
    // The last held set resolved: the window closed, the main list is read again.
    QVERIFY(!d->isVisible());
    QVERIFY(!lista.isEmpty());
    QVERIFY(deo<QLabel>(d, "lblIdentNo")->text().isEmpty());
    QCOMPARE(d->IzabraniKljuc(), 0);
    // Polling held around the join, and let go after it.
    QCOMPARE(prijem.pozivi, (QStringList{"Zadrzi Prozivanje", "Pusti Prozivanje"}));
}

// The day's header of the number is gone (archived meanwhile): the join makes a header
// from the held one instead of copying the items under no header.
void TestDrzaniSkupovi::joinWithoutADayHeaderMakesOne()
{
    const qint64 h = drzaniDuplikat(QStringLiteral("ID9"), {{"1", "5.5"}, {"2", "6.6"}});
    // Held from the second analyser: the header it becomes says so.
    izvrsi(QStringLiteral("UPDATE tblDupliraniIdentNoZaglavlje SET DIZ_OpiAnalizator = 2"));
    TfrmDupliraniIdentNo* d = duplikati();
    klikni(h);
    // The worker has not answered its last hand-over: polling is switched on first.
    WorkerResponded = false;
    ok(d);
    WorkerResponded = true;
    QVERIFY(f->dialogs->shown.isEmpty());
    QCOMPARE(prijem.pozivi, (QStringList{"NastaviProzivanje", "Zadrzi Prozivanje", "Pusti Prozivanje"}));
    QCOMPARE(broj(QStringLiteral("tblZaglavljeRezultataTestova")), 1);
    QCOMPARE(jedna(QStringLiteral("SELECT ZRT_CosIdentNo || '/' || ZRT_CosSampleNo || '/' || ZRT_CosPositionNo || '/' "
                                  "|| ZRT_VldDatum || '/' || ZRT_CosFrame FROM tblZaglavljeRezultataTestova"))
                 .toString(),
             QStringLiteral("ID9/0042/07/2026-01-02/:"));
    QCOMPARE(jedna(QStringLiteral("SELECT ZRT_OpiAnalizator FROM tblZaglavljeRezultataTestova")).toInt(), 2);
    QCOMPARE(broj(QStringLiteral("tblStavkeRezultataTestova")), 2);
    QCOMPARE(siroceStavke(), 0);
    QCOMPARE(broj(QStringLiteral("tblDupliraniIdentNoZaglavlje")), 0);
}

void TestDrzaniSkupovi::changedToAnotherNumber_data()
{
    QTest::addColumn<QString>("upisano");     // typed into edtIdentNo
    QTest::addColumn<QString>("zaglavlje");   // the day header the items end under
    QTest::addColumn<int>("zaglavlja");       // day headers afterwards
    QTest::addColumn<QString>("uzorak");      // its sample number
    // ID2 has a header (sample 0001): it takes over the held header's fields.
    QTest::newRow("number with a header") << "ID2" << "ID2" << 2 << "0042";
    QTest::newRow("other letter case") << "id2" << "id2" << 2 << "0042";
    QTest::newRow("number without header") << "ID7" << "ID7" << 3 << "0042";
    QTest::newRow("blanks kept") << " ID2 " << " ID2 " << 3 << "0042";
    QTest::newRow("quotes and SQL stored literally") << "x';DROP--" << "x';DROP--" << 3 << "0042";
}

void TestDrzaniSkupovi::changedToAnotherNumber()
{
    QFETCH(QString, upisano);
    QFETCH(QString, zaglavlje);
    QFETCH(int, zaglavlja);
    QFETCH(QString, uzorak);
    const qint64 z1 = ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID1"));
    ArchiveFixture::stavka(baza(), z1, QStringLiteral("1"), QStringLiteral("4.0"));
    const qint64 z2 = ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID2"));
    ArchiveFixture::stavka(baza(), z2, QStringLiteral("1"), QStringLiteral("3.0"));
    const qint64 h = drzaniDuplikat(QStringLiteral("ID1"), {{"1", "8.8"}});

    TfrmDupliraniIdentNo* d = duplikati();
    klikni(h);
    QTest::mouseClick(deo<QRadioButton>(d, "rbPromeni"), Qt::LeftButton);
    deo<QLineEdit>(d, "edtIdentNo")->setText(upisano);
    ok(d);

    QVERIFY2(f->dialogs->shown.isEmpty(), qPrintable(f->dialogs->texts().join('|')));
    QCOMPARE(broj(QStringLiteral("tblZaglavljeRezultataTestova")), zaglavlja);
    QCOMPARE(jedna(QStringLiteral("SELECT h.ZRT_CosIdentNo || '/' || h.ZRT_CosSampleNo FROM tblStavkeRezultataTestova i "
                                  "JOIN tblZaglavljeRezultataTestova h ON h.ZRT_CdiZaglavljeRezultataTestova = "
                                  "i.SRT_CdiZaglavljeRezultataTestova WHERE i.SRT_CosRezultat = '8.8'"))
                 .toString(),
             zaglavlje + QLatin1Char('/') + uzorak);
    // The earlier result of the target number lost its mark; ID1's kept it.
    QCOMPARE(jedna(QStringLiteral("SELECT SRT_OplZaStampu FROM tblStavkeRezultataTestova WHERE SRT_CosRezultat = '4.0'"))
                 .toInt(),
             1);
    QCOMPARE(jedna(QStringLiteral("SELECT SRT_OplZaStampu FROM tblStavkeRezultataTestova WHERE SRT_CosRezultat = '3.0'"))
                 .toInt(),
             zaglavlja == 2 ? 0 : 1);
    QCOMPARE(jedna(QStringLiteral("SELECT ZRT_CosSampleNo FROM tblZaglavljeRezultataTestova WHERE "
                                  "ZRT_CdiZaglavljeRezultataTestova = ?"),
                   {z1})
                 .toString(),
             QStringLiteral("0001"));
    QCOMPARE(broj(QStringLiteral("tblDupliraniIdentNoZaglavlje")), 0);
    QVERIFY(!d->isVisible());
}

void TestDrzaniSkupovi::okRefusals_data()
{
    QTest::addColumn<QString>("upisano");   // null: join mode
    QTest::addColumn<bool>("prazniNaEkranu");
    QTest::addColumn<bool>("skladisti");    // the intake stores a held set right now
    QTest::addColumn<QStringList>("poruke");
    QTest::newRow("change to an emptied number") << "" << false << false << QStringList{kPrazanDuplikat};
    QTest::newRow("change to blanks") << "   " << false << false << QStringList{kPrazanDuplikat};
    QTest::newRow("empty numbers first") << QString() << true << false << QStringList{kPrvoPrazni};
    QTest::newRow("while the intake stores a set") << QString() << false << true << QStringList{};
}

void TestDrzaniSkupovi::okRefusals()
{
    QFETCH(QString, upisano);
    QFETCH(bool, prazniNaEkranu);
    QFETCH(bool, skladisti);
    QFETCH(QStringList, poruke);
    const qint64 z = ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID1"));
    ArchiveFixture::stavka(baza(), z, QStringLiteral("1"), QStringLiteral("4.0"));
    const qint64 h = drzaniDuplikat(QStringLiteral("ID1"), {{"1", "8.8"}});
    if (prazniNaEkranu) {
        drzaniPrazan({{"1", "1.0"}});
        prazni();
    }
    TfrmDupliraniIdentNo* d = duplikati();
    d->PoveziProzorPraznih(prz.get());
    klikni(h);
    if (!upisano.isNull()) {
        QTest::mouseClick(deo<QRadioButton>(d, "rbPromeni"), Qt::LeftButton);
        deo<QLineEdit>(d, "edtIdentNo")->setText(upisano);
    }
    const QStringList pre = stanje();
    StoringDuplicates = skladisti;
    ok(d);
    StoringDuplicates = false;

    QCOMPARE(f->dialogs->texts(), poruke);
    for (const auto& r : f->dialogs->shown) {
        QCOMPARE(r.buttons, TMsgDlgButtons(mbOK));
        QCOMPARE(r.kind, r.text == kKliknite ? mtInformation : mtWarning);
    }
    QCOMPARE(stanje(), pre);
    QVERIFY(d->isVisible());
    QVERIFY(deo<QPushButton>(d, "btnOk")->isEnabled());
    QVERIFY(!prijem.pozivi.contains(QStringLiteral("Zadrzi Prozivanje")));
}

void TestDrzaniSkupovi::failedDuplicateStepLeavesEverythingAsBefore_data()
{
    QTest::addColumn<QString>("upisano"); // null: join
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("dogadjaj");
    QTest::addColumn<QString>("datoteka");
    QTest::addColumn<QString>("linija");
    QTest::addColumn<QString>("poruka");
    const QString pridruzi = QStringLiteral("TfrmDupliraniIdentNo.Pridruzi(DIZ_CdiDupliraniIdentNoZaglavljeVar: "
                                            "Integer; DIZ_CosIdentNo: String);");
    const QString vilora = QStringLiteral("Došlo je do greške u proc Pridruzi, kontaktirajte vilora");
    const QString destiklirajPoruka = QStringLiteral("Došlo je do greške u proc. DestiklirajPrethodne, molim vas "
                                                     "zapišite je i kontaktirajte Vilora");
    const QString zrt = QStringLiteral("tblZaglavljeRezultataTestova"), srt = QStringLiteral("tblStavkeRezultataTestova");
    QTest::newRow("join: earlier mark") << QString() << srt << "UPDATE" << "Greska15.txt"
                                        << "DestiklirajPrethodne(CdiZaglavlje: Integer; IdentNo: String);"
                                        << destiklirajPoruka;
    QTest::newRow("join: header update") << QString() << zrt << "UPDATE" << "Greska7.txt" << pridruzi << vilora;
    QTest::newRow("join: items copy") << QString() << srt << "INSERT" << "Greska8.txt" << pridruzi << vilora;
    QTest::newRow("join: held header delete")
        << QString() << "tblDupliraniIdentNoZaglavlje" << "DELETE" << "Greska9.txt" << pridruzi << vilora;
    QTest::newRow("join: held items delete")
        << QString() << "tblDupliraniIdentNoStavke" << "DELETE" << "Greska9.txt" << pridruzi << vilora;
    QTest::newRow("change: number") << "ID7" << "tblDupliraniIdentNoZaglavlje" << "UPDATE" << "Greska9.txt"
                                    << "TfrmDupliraniIdentNo.Promeni" << vilora;
    QTest::newRow("change: new header")
        << "ID7" << zrt << "INSERT" << "Greska6.txt" << pridruzi
        << "Došlo je do greške u proc Pridruzi, kontaktirajte Vilora";
    QTest::newRow("change: items copy") << "ID7" << srt << "INSERT" << "Greska8.txt" << pridruzi << vilora;
}

void TestDrzaniSkupovi::failedDuplicateStepLeavesEverythingAsBefore()
{
    QFETCH(QString, upisano);
    QFETCH(QString, tabela);
    QFETCH(QString, dogadjaj);
    QFETCH(QString, datoteka);
    QFETCH(QString, linija);
    QFETCH(QString, poruka);
    const qint64 z = ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID1"));
    ArchiveFixture::stavka(baza(), z, QStringLiteral("1"), QStringLiteral("4.0"));
    ArchiveFixture::stavka(baza(), z, QStringLiteral("2"), QStringLiteral("5.0"));
    const qint64 h = drzaniDuplikat(QStringLiteral("ID1"), {{"1", "8.8"}, {"2", "9.9"}});
    drzaniDuplikat(QStringLiteral("ID1"), {{"1", "1.1"}}, QStringLiteral("0043"));

    TfrmDupliraniIdentNo* d = duplikati();
    QSignalSpy lista(d, &TfrmDupliraniIdentNo::GlavnaListaPromenjena);
    klikni(h);
    if (!upisano.isNull()) {
        QTest::mouseClick(deo<QRadioButton>(d, "rbPromeni"), Qt::LeftButton);
        deo<QLineEdit>(d, "edtIdentNo")->setText(upisano);
    }
    pokvari(tabela, dogadjaj);
    const QStringList pre = stanje();
    ok(d);

    QCOMPARE(stanje(), pre);
    QCOMPARE(f->dialogs->texts(), QStringList{poruka});
    QCOMPARE(f->dialogs->shown[0].type, YUDlg::Request::Plain);
    QCOMPARE(ErrorLog::readFile(f->folder->file(datoteka)), QStringList{linija});
    // The held set stays selected, the button takes another press.
    QVERIFY(d->isVisible());
    QCOMPARE(d->IzabraniKljuc(), h);
    QCOMPARE(deo<QLabel>(d, "lblIdentNo")->text(), QStringLiteral("ID1"));
    QVERIFY(deo<QPushButton>(d, "btnOk")->isEnabled());
    QVERIFY(lista.isEmpty());
    // Polling comes back after a failed move as after a good one.
    QCOMPARE(prijem.pozivi.last(), QStringLiteral("Pusti Prozivanje"));

    // Another try once the fault is gone goes through.
    popravi();
    ok(d);
    QCOMPARE(f->dialogs->shown.size(), 1);
    QCOMPARE(broj(QStringLiteral("tblDupliraniIdentNoZaglavlje")), 1);
    QCOMPARE(jedna(QStringLiteral("SELECT count(*) FROM tblStavkeRezultataTestova WHERE SRT_CosRezultat IN ('8.8', '9.9')"))
                 .toInt(),
             2);
    QCOMPARE(siroceStavke(), 0);
}

// The held set was resolved behind the window's back (another copy of the window, a
// restore): the move is refused as a failure, nothing is guessed or written.
void TestDrzaniSkupovi::heldSetGoneMeanwhileIsReportedNotGuessed()
{
    ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID1"));
    const qint64 h = drzaniDuplikat(QStringLiteral("ID1"), {{"1", "8.8"}});
    TfrmDupliraniIdentNo* d = duplikati();
    klikni(h);
    izvrsi(QStringLiteral("DELETE FROM tblDupliraniIdentNoZaglavlje"));
    const QStringList pre = stanje();
    ok(d);
    QCOMPARE(stanje(), pre);
    QCOMPARE(f->dialogs->shown.size(), 1);
    QCOMPARE(broj(QStringLiteral("tblStavkeRezultataTestova")), 0);
    // The list read again: the set is gone from it and from the selection.
    QCOMPARE(d->Tabela()->rowCount(), 0);
    QCOMPARE(d->IzabraniKljuc(), 0);
}

// A held set arrives while the user has selected another: the list grows, the selection and
// the current row stay, and the join takes the selected set only.
void TestDrzaniSkupovi::setArrivingWhileResolvingAnother()
{
    ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID1"));
    ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID2"));
    drzaniDuplikat(QStringLiteral("ID1"), {{"1", "1.1"}});
    const qint64 h2 = drzaniDuplikat(QStringLiteral("ID2"), {{"1", "2.2"}});
    TfrmDupliraniIdentNo* d = duplikati();
    klikni(h2);
    const qint64 h3 = drzaniDuplikat(QStringLiteral("ID3"), {{"1", "3.3"}});
    d->Prikazi(); // the main window's hook for the new set
    QCOMPARE(d->Tabela()->rowCount(), 3);
    QCOMPARE(d->IzabraniKljuc(), h2);
    QCOMPARE(deo<QTableView>(d, "cxGrid1")->currentIndex().row(), d->Tabela()->Red(h2));
    ok(d);
    QVERIFY(f->dialogs->shown.isEmpty());
    QCOMPARE(kolona(QStringLiteral("SELECT DIZ_CosIdentNo FROM tblDupliraniIdentNoZaglavlje ORDER BY 1")),
             (QStringList{"ID1", "ID3"}));
    QCOMPARE(jedna(QStringLiteral("SELECT h.ZRT_CosIdentNo FROM tblStavkeRezultataTestova i JOIN "
                                  "tblZaglavljeRezultataTestova h ON h.ZRT_CdiZaglavljeRezultataTestova = "
                                  "i.SRT_CdiZaglavljeRezultataTestova"))
                 .toString(),
             QStringLiteral("ID2"));
    QVERIFY(d->isVisible());
    QVERIFY(!d->close());
    QCOMPARE(d->Tabela()->Red(h3), 1);
}

void TestDrzaniSkupovi::lockedDatabaseDuringJoin_data()
{
    QTest::addColumn<bool>("prazan");  // the window of held sets without number
    QTest::addColumn<bool>("uspeh");   // the lock goes before the move stops waiting for it
    QTest::newRow("join, released while waiting") << false << true;
    QTest::newRow("join, held past the wait") << false << false;
    QTest::newRow("number given, released while waiting") << true << true;
}

// OK while another connection holds the write lock: the move waits on its own thread, the
// window's events run and a field takes keys, the window is busy and stays; the move goes
// through once the lock is released, or, held past the wait, fails with nothing moved and
// the same press goes through later.
void TestDrzaniSkupovi::lockedDatabaseDuringJoin()
{
    // The other connection holds the SQLite file's write lock (BEGIN IMMEDIATE) until a busy
    // timeout; a server's row and table locks wait otherwise.
    if (TestFolder::onServer())
        QSKIP("a SQLite file's lock");
    QFETCH(bool, prazan);
    QFETCH(bool, uspeh);
    const qint64 z = ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID1"));
    ArchiveFixture::stavka(baza(), z, QStringLiteral("1"), QStringLiteral("4.0"));
    QWidget* prozor = nullptr;
    QString tabelaDrzanih;
    if (prazan) {
        drzaniPrazan({{"1", "6.1"}}, {1});
        prozor = prazni();
        tabelaDrzanih = QStringLiteral("tblPrazanIdentNoZaglavlje");
    } else {
        const qint64 h = drzaniDuplikat(QStringLiteral("ID1"), {{"1", "8.8"}});
        prozor = duplikati();
        klikni(h);
        tabelaDrzanih = QStringLiteral("tblDupliraniIdentNoZaglavlje");
    }
    auto* drzani = static_cast<TProzorDrzanih*>(prozor);
    auto* dugme = deo<QPushButton>(prozor, "btnOk");
    auto* polje = deo<QLineEdit>(prozor, "edtIdentNo");
    if (prazan)
        QTest::keyClicks(polje, QStringLiteral("ID1"));
    const QStringList pre = stanje();
    QSignalSpy zavrseno(drzani, &TProzorDrzanih::PremestanjeZavrseno);
    {
        QSqlDatabase druga = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("brava"));
        druga.setDatabaseName(f->folder->file(QStringLiteral("Zirevor902.mdb")));
        QVERIFY(druga.open());
        QSqlQuery brava(druga);
        QVERIFY(brava.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QTRY_VERIFY(dugme->isEnabled());
        QTest::mouseClick(dugme, Qt::LeftButton);
        // Back from the press while the lock is still held: the wait is not on this thread.
        QVERIFY(ZauzetProzor::radi(prozor));
        QCOMPARE(prozor->cursor().shape(), Qt::BusyCursor);
        QVERIFY(!dugme->isEnabled());
        bool okrenula = false;
        QTimer::singleShot(0, prozor, [&okrenula] { okrenula = true; });
        QTRY_VERIFY(okrenula);
        // The number field of a join opens with "Promeni"; the choice goes back after.
        if (!prazan)
            QTest::mouseClick(deo<QRadioButton>(prozor, "rbPromeni"), Qt::LeftButton);
        QVERIFY(polje->isEnabled());
        const QString upisano = polje->text();
        polje->setFocus();
        polje->end(false);
        QTest::keyClicks(polje, QStringLiteral("7"));
        QCOMPARE(polje->text(), upisano + QStringLiteral("7"));
        QTest::keyClick(polje, Qt::Key_Backspace);
        QCOMPARE(polje->text(), upisano);
        if (!prazan)
            QTest::mouseClick(deo<QRadioButton>(prozor, "rbPridruzi"), Qt::LeftButton);
        QVERIFY(!prozor->close());
        QVERIFY(prozor->isVisible());
        if (!uspeh)
            QVERIFY(zavrseno.wait(30000));
        QVERIFY(brava.exec(QStringLiteral("COMMIT")));
        brava.finish();
        druga.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("brava"));
    if (uspeh)
        QVERIFY(zavrseno.wait(30000));
    QTRY_VERIFY(!ZauzetProzor::radi(prozor));
    QCOMPARE(prozor->cursor().shape(), Qt::ArrowCursor);

    if (uspeh) {
        QVERIFY2(f->dialogs->shown.isEmpty(), qPrintable(f->dialogs->texts().join('|')));
        QCOMPARE(broj(tabelaDrzanih), 0);
        if (!prazan)
            QCOMPARE(oznake(QStringLiteral("ID1"), QStringLiteral("1"), 1), (QList<int>{1, 0}));
    } else {
        QCOMPARE(f->dialogs->texts(),
                 QStringList{QStringLiteral("Došlo je do greške u proc Pridruzi, kontaktirajte vilora")});
        QCOMPARE(stanje(), pre);
        QVERIFY(QFileInfo::exists(f->folder->file(QStringLiteral("Pridruzi.txt"))));
        // Once the lock is gone the same press goes through.
        ok(prozor);
        QCOMPARE(broj(tabelaDrzanih), 0);
    }
}

// ---------------------------------------------------------------------------------------
// Held sets without number

void TestDrzaniSkupovi::emptyIdentAssigned_data()
{
    QTest::addColumn<QString>("upisano");
    QTest::addColumn<QString>("zaglavlje"); // number of the header the items end under
    QTest::addColumn<int>("zaglavlja");
    QTest::addColumn<QString>("uzorak");
    // ID1 has a header (sample 0001) that keeps its own fields.
    QTest::newRow("existing number") << "ID1" << "ID1" << 1 << "0001";
    QTest::newRow("existing number, other case") << "id1" << "ID1" << 1 << "0001";
    QTest::newRow("new number") << "ID5" << "ID5" << 2 << "0099";
    QTest::newRow("blanks kept") << " ID1" << " ID1" << 2 << "0099";
    QTest::newRow("13 characters") << "1234567890123" << "1234567890123" << 2 << "0099";
    QTest::newRow("14 typed, 13 taken") << "12345678901234" << "1234567890123" << 2 << "0099";
    QTest::newRow("quotes and SQL stored literally") << "a\"b');--" << "a\"b');--" << 2 << "0099";
}

void TestDrzaniSkupovi::emptyIdentAssigned()
{
    QFETCH(QString, upisano);
    QFETCH(QString, zaglavlje);
    QFETCH(int, zaglavlja);
    QFETCH(QString, uzorak);
    const qint64 z = ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID1"));
    ArchiveFixture::stavka(baza(), z, QStringLiteral("1"), QStringLiteral("4.0"));
    drzaniPrazan({{"1", "6.1"}, {"1", "6.2", 3}}, {1, 0});
    izvrsi(QStringLiteral("UPDATE tblPrazanIdentNoZaglavlje SET PIZ_OpiAnalizator = 3"));

    TfrmPrazanId* p = prazni();
    QSignalSpy lista(p, &TfrmPrazanId::GlavnaListaPromenjena);
    QCOMPARE(p->Tabela()->rowCount(), 1);
    QVERIFY(p->IzabraniKljuc() != 0);
    QTest::keyClicks(deo<QLineEdit>(p, "edtIdentNo"), upisano);
    ok(p);

    QVERIFY2(f->dialogs->shown.isEmpty(), qPrintable(f->dialogs->texts().join('|')));
    QCOMPARE(broj(QStringLiteral("tblZaglavljeRezultataTestova")), zaglavlja);
    const QString upit = QStringLiteral(
        "SELECT h.ZRT_CosIdentNo || '/' || h.ZRT_CosSampleNo || '/' || ifnull(h.ZRT_VldDatum, '') || '|' || "
        "i.SRT_OpiDisketa || '/' || i.SRT_OplZaStampu || '/' || i.SRT_VltVreme || '/' || i.SRT_DssPrioritet "
        "FROM tblStavkeRezultataTestova i JOIN tblZaglavljeRezultataTestova h ON "
        "h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova WHERE i.SRT_CosRezultat LIKE '6.%' "
        "ORDER BY i.SRT_CdiStavkeRezulataTestova");
    const QString datum = zaglavlja == 1 ? jedna(QStringLiteral("SELECT ZRT_VldDatum FROM tblZaglavljeRezultataTestova"))
                                               .toString()
                                         : QStringLiteral("2026-01-03");
    const QString h = zaglavlje + QLatin1Char('/') + uzorak + QLatin1Char('/') + datum;
    // The items keep their print marks and times.
    QCOMPARE(kolona(upit), (QStringList{h + "|1/1/2026-01-03 08:00:00.000/Hitan", h + "|3/0/2026-01-03 08:00:01.000/Hitan"}));
    // A header made from the held set keeps its analyser; one that was there keeps its own.
    QCOMPARE(jedna(QStringLiteral("SELECT group_concat(CAST(ZRT_OpiAnalizator AS TEXT), ',') FROM tblZaglavljeRezultataTestova "
                                  "WHERE ZRT_CosIdentNo <> 'ID1'"))
                 .toString(),
             zaglavlja == 1 ? QString() : QStringLiteral("3"));
    // The earlier result is not touched by a number given to an empty set.
    QCOMPARE(jedna(QStringLiteral("SELECT SRT_OplZaStampu FROM tblStavkeRezultataTestova WHERE SRT_CosRezultat = '4.0'"))
                 .toInt(),
             1);
    QCOMPARE(broj(QStringLiteral("tblPrazanIdentNoZaglavlje")), 0);
    QCOMPARE(broj(QStringLiteral("tblPrazanIdentNoStavke")), 0);
    QVERIFY(!p->isVisible());
    QVERIFY(!lista.isEmpty());
    // Timers off and the receiver held around the move, both back after it.
    QCOMPARE(prijem.pozivi, (QStringList{"Zadrzi Prijemnik", "Pusti Prijemnik"}));
}

void TestDrzaniSkupovi::emptyIdentRefusals_data()
{
    QTest::addColumn<QString>("upisano");
    QTest::addColumn<bool>("skladisti");
    QTest::addColumn<QStringList>("poruke");
    QTest::newRow("empty") << "" << false << QStringList{kPrazanPrazni};
    QTest::newRow("blanks") << "  " << false << QStringList{kPrazanPrazni};
    QTest::newRow("while the intake stores a set") << "ID5" << true << QStringList{};
}

void TestDrzaniSkupovi::emptyIdentRefusals()
{
    QFETCH(QString, upisano);
    QFETCH(bool, skladisti);
    QFETCH(QStringList, poruke);
    drzaniPrazan({{"1", "6.1"}});
    TfrmPrazanId* p = prazni();
    deo<QLineEdit>(p, "edtIdentNo")->setText(upisano);
    const QStringList pre = stanje();
    StoringEmptyIdents = skladisti;
    ok(p);
    StoringEmptyIdents = false;
    QCOMPARE(f->dialogs->texts(), poruke);
    for (const auto& r : f->dialogs->shown) {
        QCOMPARE(r.kind, mtWarning);
        QCOMPARE(r.buttons, TMsgDlgButtons(mbOK));
    }
    QCOMPARE(stanje(), pre);
    QVERIFY(prijem.pozivi.isEmpty());
    QVERIFY(p->isVisible());
    QVERIFY(!p->close());
}

void TestDrzaniSkupovi::failedEmptyIdentStepLeavesEverythingAsBefore_data()
{
    QTest::addColumn<bool>("postojeci"); // the number has a day header
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("dogadjaj");
    QTest::addColumn<QString>("datoteka");
    QTest::newRow("number") << false << "tblPrazanIdentNoZaglavlje" << "UPDATE" << "btnOkClick.txt";
    QTest::newRow("new header") << false << "tblZaglavljeRezultataTestova" << "INSERT" << "btnOkClick.txt";
    QTest::newRow("items copy, new header") << false << "tblStavkeRezultataTestova" << "INSERT" << "Pridruzi.txt";
    QTest::newRow("items copy, existing header") << true << "tblStavkeRezultataTestova" << "INSERT" << "Pridruzi.txt";
    QTest::newRow("held items delete") << true << "tblPrazanIdentNoStavke" << "DELETE" << "btnOkClick.txt";
    QTest::newRow("held header delete") << true << "tblPrazanIdentNoZaglavlje" << "DELETE" << "btnOkClick.txt";
}

void TestDrzaniSkupovi::failedEmptyIdentStepLeavesEverythingAsBefore()
{
    QFETCH(bool, postojeci);
    QFETCH(QString, tabela);
    QFETCH(QString, dogadjaj);
    QFETCH(QString, datoteka);
    if (postojeci)
        ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID5"));
    drzaniPrazan({{"1", "6.1"}, {"2", "6.2"}});
    TfrmPrazanId* p = prazni();
    deo<QLineEdit>(p, "edtIdentNo")->setText(QStringLiteral("ID5"));
    pokvari(tabela, dogadjaj);
    const QStringList pre = stanje();
    ok(p);

    QCOMPARE(stanje(), pre);
    QCOMPARE(f->dialogs->shown.size(), 1);
    QCOMPARE(f->dialogs->shown[0].type, YUDlg::Request::Plain);
    QVERIFY(QFileInfo::exists(f->folder->file(datoteka)));
    QVERIFY(ErrorLog::readFile(f->folder->file(datoteka)).isEmpty());
    QVERIFY(p->isVisible());
    QCOMPARE(deo<QLineEdit>(p, "edtIdentNo")->text(), QStringLiteral("ID5"));
    // The receiver and the timers came back although the move failed.
    QCOMPARE(prijem.pozivi, (QStringList{"Zadrzi Prijemnik", "Pusti Prijemnik"}));

    popravi();
    ok(p); // the button takes another press after its pause
    QCOMPARE(f->dialogs->shown.size(), 1);
    QCOMPARE(broj(QStringLiteral("tblPrazanIdentNoZaglavlje")), 0);
    QCOMPARE(jedna(QStringLiteral("SELECT count(*) FROM tblStavkeRezultataTestova i JOIN tblZaglavljeRezultataTestova h "
                                  "ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova "
                                  "WHERE h.ZRT_CosIdentNo = 'ID5'"))
                 .toInt(),
             2);
}

// Neither window closes while a held set remains; the last one resolved closes it and the
// main list is read again.
void TestDrzaniSkupovi::closingWaitsForTheLastHeldSet()
{
    const qint64 h1 = drzaniDuplikat(QStringLiteral("ID1"), {{"1", "1.1"}});
    const qint64 h2 = drzaniDuplikat(QStringLiteral("ID2"), {{"1", "2.2"}});
    drzaniPrazan({{"1", "6.1"}});
    TfrmDupliraniIdentNo* d = duplikati();
    TfrmPrazanId* p = prazni();
    QSignalSpy listaD(d, &TfrmDupliraniIdentNo::GlavnaListaPromenjena);
    QVERIFY(!d->close());
    QVERIFY(!p->close());
    QVERIFY(d->isVisible() && p->isVisible());
    QVERIFY(listaD.isEmpty());

    d->PoveziProzorPraznih(p);
    klikni(h1);
    ok(d);
    QCOMPARE(f->dialogs->texts(), QStringList{kPrvoPrazni});
    deo<QLineEdit>(p, "edtIdentNo")->setText(QStringLiteral("ID8"));
    ok(p);
    QVERIFY(!p->isVisible());

    ok(d);
    QVERIFY(d->isVisible()); // one set is left
    QCOMPARE(d->Tabela()->rowCount(), 1);
    klikni(h2);
    ok(d);
    QVERIFY(!d->isVisible());
    QCOMPARE(f->dialogs->shown.size(), 1);
    QVERIFY(!listaD.isEmpty());
}

void TestDrzaniSkupovi::movedItemsAreFlaggedForTheirPatient_data()
{
    QTest::addColumn<bool>("rerun");     // a joined rerun, else an empty number assigned
    QTest::addColumn<bool>("zaglavlje"); // the patient already has a day header
    QTest::addColumn<QString>("pol");
    QTest::addColumn<QString>("rezultat");
    QTest::addColumn<QString>("zastava");
    // KREA on disk set 1, channel 7: at 0-18 years women 45-84, men 62-106; adults 50-90.
    QTest::newRow("rerun, girl within her range") << true << true << "ženski" << "48" << "";
    QTest::newRow("rerun, boy below his range") << true << true << "muški" << "48" << "L";
    QTest::newRow("rerun, girl above") << true << true << "ženski" << "85" << "H";
    QTest::newRow("empty number, girl within") << false << true << "ženski" << "48" << "";
    QTest::newRow("empty number, boy below") << false << true << "muški" << "48" << "L";
    QTest::newRow("empty number, new header, girl within") << false << false << "ženski" << "48" << "";
    QTest::newRow("empty number, new header, boy above") << false << false << "muški" << "107" << "H";
    QTest::newRow("not a number: no flag") << false << false << "muški" << "------" << "";
}

void TestDrzaniSkupovi::movedItemsAreFlaggedForTheirPatient()
{
    QFETCH(bool, rerun);
    QFETCH(bool, zaglavlje);
    QFETCH(QString, pol);
    QFETCH(QString, rezultat);
    QFETCH(QString, zastava);
    ArchiveFixture::kanal(baza(), 1, QStringLiteral("7"), QStringLiteral("KREA"), 4,
                          {{0, 18, 45, 84, 62, 106}, {18, 150, 50, 90, 50, 90}});
    ArchiveFixture::pacijent(baza(), QStringLiteral("D10"), QStringLiteral("Dete"), pol,
                             QDate::currentDate().addYears(-10), true);
    if (zaglavlje) {
        const qint64 z = ArchiveFixture::zaglavlje(baza(), QStringLiteral("D10"));
        ArchiveFixture::stavka(baza(), z, QStringLiteral("7"), QStringLiteral("70"));
        izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = 'x'"));
    }
    // The intake flagged the held items without this patient's range ('H' and 'L').
    const DrzaniSkupovi::Ishod ishod =
        rerun ? DrzaniSkupovi::Pridruzi(drzaniDuplikat(QStringLiteral("D10"), {{"7", rezultat, 1}}), QStringLiteral("test"))
              : DrzaniSkupovi::DodeliBroj(drzaniPrazan({{"7", rezultat, 1}}), QStringLiteral("D10"), QStringLiteral("test"));
    QVERIFY2(ishod.ok(), qPrintable(ishod.greska));
    QCOMPARE(kolona(QStringLiteral("SELECT SRT_CosPatVred FROM tblStavkeRezultataTestova WHERE SRT_CosRezultat = ?"),
                    {rezultat}),
             QStringList{zastava});
    // Only the moved items are judged: the earlier result keeps its flag as stored.
    if (zaglavlje)
        QCOMPARE(jedna(QStringLiteral("SELECT SRT_CosPatVred FROM tblStavkeRezultataTestova "
                                      "WHERE SRT_CosRezultat = '70'"))
                     .toString(),
                 QStringLiteral("x"));
}

QTEST_MAIN(TestDrzaniSkupovi)
#include "test_drzani_skupovi.moc"
