// Results entered by hand: add, change and delete with the flag set at once by the same
// evaluation as the analyser's results, the header created for a patient who had none,
// and the bad inputs (no patient, no analysis, text results, a patient deleted meanwhile).
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "Schema.h"
#include "TestSupport.h"
#include "reference/UAnalize.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {
// Every helper and direct check goes through the named connection to the database that init
// creates.
QSqlDatabase zirevor()
{
    return Db::connection(QStringLiteral("Zirevor902.mdb"));
}

// Runs one statement with positional bind values and returns the first column of the first row, or
// an invalid QVariant when no row comes back; a failed prepare or execution ends the whole run
// through qFatal.
QVariant jedna(const QString& sql, const QVariantList& vrednosti = {})
{
    QSqlQuery q(zirevor());
    if (!q.prepare(Db::sqlFor(zirevor(), sql)))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    for (const QVariant& v : vrednosti)
        q.addBindValue(v);
    if (!Db::exec(q))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    return q.next() ? q.value(0) : QVariant();
}

// The exact text the window must show when its patient disappeared meanwhile;
// patientDeletedWhileShown compares the last dialog text with it.
const QString kObrisan = QStringLiteral("Pacijent je u međuvremenu obrisan; spisak pacijenata je ponovo učitan.");
} // namespace

// Drives the hand-entry window by key presses and reads the database directly to see what it
// wrote.
class TestAnalize : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addCreatesTheHeaderAndFlags_data();
    void addCreatesTheHeaderAndFlags();
    void addGoesUnderTheFirstHeader();
    void changeFlagsAgainAndStamps();
    void deleteAsksThenRemovesOnlyThePatientsItem();
    void addWithoutPatientOrAnalysisWritesNothing();
    void patientDeletedWhileShown_data();
    void patientDeletedWhileShown();
    void focusedItemFillsTheEntry();
    void closingPostsResultStored();
    void escapeInAnOpenDropDownClosesOnlyTheDropDown();
    void deleteUnderALockLeavesTheWindowWorking_data();
    void deleteUnderALockLeavesTheWindowWorking();

private:
    // Opens the window with the patient `ident` focused and the analysis of channel 1, disk 1.
    void otvori(const QString& ident);
    // Selects the analysis by channel and disk set, failing the test if the window cannot select
    // it, then types the result into the result field.
    void unesi(const QString& kanal, int disketa, const QString& rezultat);
    // Key clicks go to the window widget, where F7 changes, F8 adds, F10 deletes and Esc closes.
    void taster(Qt::Key k) { QTest::keyClick(prozor.get(), k); }
    // F10, and the wait for the delete's worker to end.
    void obrisi()
    {
        // The spy is attached before the key so a signal sent straight away is not missed; up to
        // 30 s is allowed because the delete finishes on a worker.
        QSignalSpy obrisan(prozor.get(), &TfrmAnalize::RezultatObrisan);
        taster(Qt::Key_F10);
        QVERIFY(obrisan.wait(30000));
    }
    // Widgets are looked up by object name; a renamed widget makes these return null and the tests
    // crash on use.
    QComboBox* analiza() const { return prozor->findChild<QComboBox*>(QStringLiteral("lcbNazivAnalize")); }
    QLineEdit* nalaz() const { return prozor->findChild<QLineEdit*>(QStringLiteral("edtRezultat")); }
    QTableView* stavkeGrid() const { return prozor->findChild<QTableView*>(QStringLiteral("tvRezPoPac")); }
    QTableView* pacijentiGrid() const { return prozor->findChild<QTableView*>(QStringLiteral("tvPacijenti")); }

    // cleanup resets these explicitly, window first, then dialogs, then the database connection,
    // then the folder.
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TfrmAnalize> prozor;
    // Patient keys returned by the fixture in init; dvaZaglavlja is D1, the man given two result
    // headers.
    qint64 zena = 0, muskarac = 0, dvaZaglavlja = 0;
};

void TestAnalize::initTestCase()
{
    // Adding the process id to the application name keeps parallel runs from sharing what Qt keeps
    // under that name.
    QCoreApplication::setApplicationName(QStringLiteral("VelmarAnalize%1").arg(QCoreApplication::applicationPid()));
}

void TestAnalize::init()
{
    // A fresh folder and database for each test, so rows one test adds never reach the next.
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    dialogs = std::make_unique<ScriptedDialogs>();
    // GLU on disk 1: women 3.5 to 5.1, men 3.9 to 6.1; the same name on disk 2 with other limits.
    ArchiveFixture::kanal(zirevor(), 1, QStringLiteral("1"), QStringLiteral("GLU"), 1, {{0, 120, 3.5, 5.1, 3.9, 6.1}});
    // Channel 1 on disk 2 reuses the name GLU with limits 10 to 20 and unit U/L, so tests can show
    // that the channel and disk, not the name, choose the range.
    ArchiveFixture::kanal(zirevor(), 2, QStringLiteral("1"), QStringLiteral("GLU"), 2, {{0, 120, 10, 20, 10, 20}},
                          QStringLiteral("U/L"));
    // Channel 2 on disk 1 is UREA with the same limits, 2.5 to 7.5, for women and men.
    ArchiveFixture::kanal(zirevor(), 1, QStringLiteral("2"), QStringLiteral("UREA"), 3, {{0, 120, 2.5, 7.5, 2.5, 7.5}});
    // All three patients share this birth date, so their results differ only by sex.
    const QDate odrasla = QDate::currentDate().addYears(-40);
    zena = ArchiveFixture::pacijent(zirevor(), QStringLiteral("Z1"), QStringLiteral("Petrović"),
                                    QStringLiteral("ženski"), odrasla, true);
    muskarac = ArchiveFixture::pacijent(zirevor(), QStringLiteral("M1"), QStringLiteral("Jović"),
                                        QStringLiteral("muški"), odrasla, true);
    dvaZaglavlja = ArchiveFixture::pacijent(zirevor(), QStringLiteral("D1"), QStringLiteral("Dvojić"),
                                            QStringLiteral("muški"), odrasla, true);
    // D1 gets two headers while Z1 and M1 have none, so an add for Z1 or M1 must create a header.
    ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("D1"));
    ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("D1"));
}

void TestAnalize::cleanup()
{
    // The window goes before the connection is closed and the folder removed, so nothing still
    // uses the database file.
    prozor.reset();
    dialogs.reset();
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

void TestAnalize::otvori(const QString& ident)
{
    // A new window loads the patient list; the row whose identifier matches is made current, and
    // an empty or unknown identifier leaves the current row as the window set it.
    prozor = std::make_unique<TfrmAnalize>();
    prozor->show();
    QVERIFY(QTest::qWaitForWindowActive(prozor.get()));
    const QSqlQueryModel* p = prozor->Pacijenti();
    const int c = p->record().indexOf(QStringLiteral("PAC_CosIdentNo"));
    for (int r = 0; r < p->rowCount(); ++r) {
        if (p->index(r, c).data().toString() == ident)
            pacijentiGrid()->setCurrentIndex(p->index(r, c));
    }
    // Tab 0 holds the entry fields; tab 1 holds the grid of the patient's items.
    prozor->findChild<QTabWidget*>(QStringLiteral("pcAnalize"))->setCurrentIndex(0);
}

void TestAnalize::unesi(const QString& kanal, int disketa, const QString& rezultat)
{
    QVERIFY(prozor->IzaberiAnalizu(kanal, disketa));
    nalaz()->setText(rezultat);
}

// Rows give patient, disk set and typed text, with the text expected in the result column (null
// for empty) and the flag: H above the range, L below, empty inside it or for text.
void TestAnalize::addCreatesTheHeaderAndFlags_data()
{
    QTest::addColumn<QString>("ident");
    QTest::addColumn<int>("disketa");
    QTest::addColumn<QString>("rezultat");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("flag");
    QTest::newRow("woman above her range") << "Z1" << 1 << "5.2" << QVariant("5.2") << "H";
    // The upper limit is inclusive: 5.1 for a woman is not flagged.
    QTest::newRow("woman at her upper limit") << "Z1" << 1 << "5.1" << QVariant("5.1") << "";
    QTest::newRow("man within his range, above hers") << "M1" << 1 << "5.2" << QVariant("5.2") << "";
    QTest::newRow("man below his range") << "M1" << 1 << "3.8" << QVariant("3.8") << "L";
    // 9 would be inside the man's disk 1 range but is below 10 on disk 2, so the flag is L.
    QTest::newRow("the same name on disk 2 has its own range") << "M1" << 2 << "9" << QVariant("9") << "L";
    QTest::newRow("less-than text, stored as typed") << "Z1" << 1 << "<5" << QVariant("<5") << "";
    // The comma text is stored unchanged, with no flag.
    QTest::newRow("decimal comma, stored as typed") << "M1" << 1 << "5,1" << QVariant("5,1") << "";
    QTest::newRow("empty result is null") << "Z1" << 1 << "" << QVariant() << "";
}

void TestAnalize::addCreatesTheHeaderAndFlags()
{
    QFETCH(QString, ident);
    QFETCH(int, disketa);
    QFETCH(QString, rezultat);
    QFETCH(QVariant, stored);
    QFETCH(QString, flag);
    otvori(ident);
    unesi(QStringLiteral("1"), disketa, rezultat);
    taster(Qt::Key_F8);
    // No dialog may appear; on failure the message joins every text shown.
    QVERIFY2(dialogs->shown.isEmpty(), qPrintable(dialogs->texts().join(u'|')));

    // The header made for the patient.
    QSqlQuery z(zirevor());
    QVERIFY(z.exec(QStringLiteral("SELECT * FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = '%1'").arg(ident)));
    QVERIFY(z.next());
    // Exactly one header exists for the patient, with these five fields set to "1" and today's
    // date.
    for (const char* polje : {"ZRT_CosFrame", "ZRT_CosFunctionChr", "ZRT_CosSampleNo", "ZRT_CosPositionNo",
                              "ZRT_CosResultCount"})
        QCOMPARE(z.value(QLatin1String(polje)).toString(), QStringLiteral("1"));
    QCOMPARE(z.value(QStringLiteral("ZRT_VldDatum")).toString(), QDate::currentDate().toString(Qt::ISODate));
    const qint64 kljuc = z.value(QStringLiteral("ZRT_CdiZaglavljeRezultataTestova")).toLongLong();
    QVERIFY(!z.next());
    z.finish();

    QSqlQuery s(zirevor());
    QVERIFY(s.exec(QStringLiteral("SELECT * FROM tblStavkeRezultataTestova")));
    QVERIFY(s.next());
    // The single item hangs under that new header with the chosen channel and disk set, an empty
    // alarm, priority Normalan and the print mark set to 1.
    QCOMPARE(s.value(QStringLiteral("SRT_CdiZaglavljeRezultataTestova")).toLongLong(), kljuc);
    QCOMPARE(s.value(QStringLiteral("SRT_CosKanal")).toString(), QStringLiteral("1"));
    QCOMPARE(s.value(QStringLiteral("SRT_OpiDisketa")).toInt(), disketa);
    QCOMPARE(s.value(QStringLiteral("SRT_CosRezultat")).isNull(), stored.isNull());
    QCOMPARE(s.value(QStringLiteral("SRT_CosRezultat")).toString(), stored.toString());
    QCOMPARE(s.value(QStringLiteral("SRT_CosPatVred")).toString(), flag);
    QCOMPARE(s.value(QStringLiteral("SRT_CosAlarm")).toString(), QString());
    QCOMPARE(s.value(QStringLiteral("SRT_DssPrioritet")).toString(), QStringLiteral("Normalan"));
    QCOMPARE(s.value(QStringLiteral("SRT_OplZaStampu")).toInt(), 1);
    QVERIFY(!s.next());
    s.finish();
    // A text result is the laboratory's, not a regional-settings fault: no error file.
    QVERIFY(QDir(folder->path()).entryList({QStringLiteral("GreskaRegOp*")}).isEmpty());
    // The entry is cleared for the next result.
    QCOMPARE(analiza()->currentIndex(), -1);
    // After an add the analysis selection is cleared to index -1 and the result field reset to
    // "0".
    QCOMPARE(nalaz()->text(), QStringLiteral("0"));
}

// D1 already has two headers; the add must go under the one with the smaller key instead of
// creating a third, and UREA 8 above 7.5 is flagged H.
void TestAnalize::addGoesUnderTheFirstHeader()
{
    otvori(QStringLiteral("D1"));
    unesi(QStringLiteral("2"), 1, QStringLiteral("8"));
    taster(Qt::Key_F8);
    QCOMPARE(jedna(QStringLiteral("SELECT COUNT(*) FROM tblZaglavljeRezultataTestova")).toInt(), 2);
    QCOMPARE(jedna(QStringLiteral("SELECT SRT_CdiZaglavljeRezultataTestova FROM tblStavkeRezultataTestova")),
             jedna(QStringLiteral("SELECT MIN(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova")));
    QCOMPARE(jedna(QStringLiteral("SELECT SRT_CosPatVred FROM tblStavkeRezultataTestova")).toString(),
             QStringLiteral("H"));
}

void TestAnalize::changeFlagsAgainAndStamps()
{
    // An analyser item of the man, under his second header, not marked for printing.
    const qint64 drugo = jedna(QStringLiteral("SELECT MAX(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova")).toLongLong();
    const qint64 stavka = ArchiveFixture::stavka(zirevor(), drugo, QStringLiteral("1"), QStringLiteral("5.0"));
    // Alarm, an old time, priority Hitan and a cleared print mark are preset so the loop can tell
    // which fields a change overwrites.
    jedna(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_OplZaStampu = 0, SRT_CosAlarm = 'A',"
                         " SRT_VltVreme = '2000-01-01 08:00:00.000', SRT_DssPrioritet = 'Hitan'"));
    otvori(QStringLiteral("D1"));
    prozor->findChild<QTabWidget*>(QStringLiteral("pcAnalize"))->setCurrentIndex(1);
    QCOMPARE(prozor->Stavke()->rowCount(), 1);
    // Making a row current in the items grid (column 4) selects the item that F7 will change.
    stavkeGrid()->setCurrentIndex(prozor->Stavke()->index(0, 4));
    prozor->findChild<QTabWidget*>(QStringLiteral("pcAnalize"))->setCurrentIndex(0);

    const struct {
        const char* rezultat;
        const char* flag;
    } koraci[] = {{"6.5", "H"}, {"4.0", ""}, {"2", "L"}, {"<3", ""}};
    for (const auto& k : koraci) {
        unesi(QStringLiteral("1"), 1, QLatin1String(k.rezultat));
        taster(Qt::Key_F7);
        QVERIFY2(dialogs->shown.isEmpty(), qPrintable(dialogs->texts().join(u'|')));
        QSqlQuery q(zirevor());
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM tblStavkeRezultataTestova WHERE SRT_CdiStavkeRezulataTestova = %1").arg(stavka)));
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("SRT_CosRezultat")).toString(), QLatin1String(k.rezultat));
        QCOMPARE(q.value(QStringLiteral("SRT_CosPatVred")).toString(), QLatin1String(k.flag));
        QCOMPARE(q.value(QStringLiteral("SRT_OplZaStampu")).toInt(), 1);
        // The time is checked only to the day, from the first ten characters of its ISO text.
        QCOMPARE(q.value(QStringLiteral("SRT_VltVreme")).toString().left(10), QDate::currentDate().toString(Qt::ISODate));
        // What the change does not set stays.
        QCOMPARE(q.value(QStringLiteral("SRT_CosAlarm")).toString(), QStringLiteral("A"));
        QCOMPARE(q.value(QStringLiteral("SRT_DssPrioritet")).toString(), QStringLiteral("Hitan"));
        QCOMPARE(q.value(QStringLiteral("SRT_CdiZaglavljeRezultataTestova")).toLongLong(), drugo);
        // The fields stay for the next change.
        QCOMPARE(nalaz()->text(), QLatin1String(k.rezultat));
    }
    // Changed to the channel of another disk set: judged by that channel's range.
    unesi(QStringLiteral("1"), 2, QStringLiteral("25"));
    taster(Qt::Key_F7);
    QCOMPARE(jedna(QStringLiteral("SELECT SRT_OpiDisketa || SRT_CosPatVred FROM tblStavkeRezultataTestova")).toString(),
             QStringLiteral("2H"));
}

void TestAnalize::deleteAsksThenRemovesOnlyThePatientsItem()
{
    // D1 has items under both headers and M1 one under his own header, which both deletes must
    // leave.
    const qint64 prvo = jedna(QStringLiteral("SELECT MIN(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova")).toLongLong();
    const qint64 drugo = jedna(QStringLiteral("SELECT MAX(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova")).toLongLong();
    ArchiveFixture::stavka(zirevor(), prvo, QStringLiteral("1"), QStringLiteral("5.0"));
    ArchiveFixture::stavka(zirevor(), drugo, QStringLiteral("2"), QStringLiteral("3.0"));
    const qint64 tudje = ArchiveFixture::zaglavlje(zirevor(), QStringLiteral("M1"));
    ArchiveFixture::stavka(zirevor(), tudje, QStringLiteral("1"), QStringLiteral("4.0"));

    otvori(QStringLiteral("D1"));
    auto* tabovi = prozor->findChild<QTabWidget*>(QStringLiteral("pcAnalize"));
    tabovi->setCurrentIndex(1);
    QCOMPARE(prozor->Stavke()->rowCount(), 2);
    // F10 asks first, with "Ne" as the answer of Enter; "Ne" keeps the result.
    stavkeGrid()->setCurrentIndex(prozor->Stavke()->index(1, 4));
    // With No scripted nothing is deleted and no worker runs, so a plain key press is enough here
    // instead of obrisi.
    dialogs->answer(mrNo);
    taster(Qt::Key_F10);
    QCOMPARE(dialogs->shown.size(), 1);
    QVERIFY(dialogs->shown[0].text.startsWith(QStringLiteral("Ovim ćete obrisati rezultat: ")));
    QVERIFY(dialogs->shown[0].text.contains(QStringLiteral("3.0")));
    QCOMPARE(dialogs->shown[0].buttons, TMsgDlgButtons(mbYes | mbNo));
    QCOMPARE(dialogs->shown[0].safeDefault, TMsgDlgButtons(mbNo));
    QCOMPARE(prozor->Stavke()->rowCount(), 2);
    QCOMPARE(jedna(QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova WHERE SRT_CdiZaglavljeRezultataTestova = ?"), {drugo}).toInt(), 1);
    // "Da": the item under his second header goes too.
    dialogs->answer(mrYes);
    obrisi();
    QCOMPARE(jedna(QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova WHERE SRT_CdiZaglavljeRezultataTestova = ?"), {drugo}).toInt(), 0);
    QCOMPARE(prozor->Stavke()->rowCount(), 1);
    // The remaining D1 item, under the first header, is deleted next, leaving only M1's item.
    dialogs->answer(mrYes);
    obrisi();
    QCOMPARE(jedna(QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova")).toInt(), 1);
    QCOMPARE(jedna(QStringLiteral("SELECT SRT_CdiZaglavljeRezultataTestova FROM tblStavkeRezultataTestova")).toLongLong(), tudje);
    // After a delete the entry is cleared the same way as after an add.
    QCOMPARE(analiza()->currentIndex(), -1);
    QCOMPARE(nalaz()->text(), QStringLiteral("0"));
}

void TestAnalize::addWithoutPatientOrAnalysisWritesNothing()
{
    // Without an analysis both F8 and F7 ask for one and write nothing; the two prompts differ
    // only by the final period, and focus goes back to the analysis list.
    otvori(QStringLiteral("Z1"));
    analiza()->setCurrentIndex(-1);
    taster(Qt::Key_F8);
    taster(Qt::Key_F7);
    QCOMPARE(dialogs->texts(), (QStringList{QStringLiteral("Molim vas, unesite analizu."),
                                           QStringLiteral("Molim vas, unesite analizu")}));
    QCOMPARE(QApplication::focusWidget(), analiza());
    // The window is closed before the patient table is emptied, so the next otvori loads an empty
    // list.
    prozor->reject();

    jedna(QStringLiteral("DELETE FROM tblPacijenti"));
    dialogs->shown.clear();
    otvori(QString());
    QCOMPARE(prozor->Pacijenti()->rowCount(), 0);
    // With no patients at all an add is refused with its own message; no item is written and D1's
    // two headers remain.
    taster(Qt::Key_F8);
    QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Ne možete unositi rezultate dok ne unesete pacijenta!")});
    QCOMPARE(jedna(QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova")).toInt(), 0);
    QCOMPARE(jedna(QStringLiteral("SELECT COUNT(*) FROM tblZaglavljeRezultataTestova")).toInt(), 2);
}

void TestAnalize::patientDeletedWhileShown_data()
{
    QTest::addColumn<int>("key");
    // One row for each key that writes: add, change and delete.
    QTest::newRow("add") << int(Qt::Key_F8);
    QTest::newRow("change") << int(Qt::Key_F7);
    QTest::newRow("delete") << int(Qt::Key_F10);
}

void TestAnalize::patientDeletedWhileShown()
{
    QFETCH(int, key);
    const qint64 prvo = jedna(QStringLiteral("SELECT MIN(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova")).toLongLong();
    ArchiveFixture::stavka(zirevor(), prvo, QStringLiteral("1"), QStringLiteral("5.0"));
    otvori(QStringLiteral("D1"));
    auto* tabovi = prozor->findChild<QTabWidget*>(QStringLiteral("pcAnalize"));
    tabovi->setCurrentIndex(1);
    stavkeGrid()->setCurrentIndex(prozor->Stavke()->index(0, 4));
    tabovi->setCurrentIndex(0);
    unesi(QStringLiteral("1"), 1, QStringLiteral("9.9"));
    // D1 is removed behind the window's back after its list was loaded, so the window still shows
    // D1 as current.
    const int pre = prozor->Pacijenti()->rowCount();

    jedna(QStringLiteral("DELETE FROM tblPacijenti WHERE PAC_CdiPacijenti = ?"), {dvaZaglavlja});
    // A delete is confirmed first; the patient's absence is found after.
    if (key == Qt::Key_F10) {
        dialogs->answer(mrYes);
        obrisi();
    } else {
        taster(Qt::Key(key));
    }
    // F10 shows its question first, so two texts there and one otherwise; every key ends with the
    // list reloaded without D1, the 5.0 item unchanged and both headers still present.
    QCOMPARE(dialogs->texts().size(), key == Qt::Key_F10 ? 2 : 1);
    QCOMPARE(dialogs->texts().last(), kObrisan);
    QCOMPARE(prozor->Pacijenti()->rowCount(), pre - 1);
    QCOMPARE(jedna(QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova")).toInt(), 1);
    QCOMPARE(jedna(QStringLiteral("SELECT SRT_CosRezultat FROM tblStavkeRezultataTestova")).toString(),
             QStringLiteral("5.0"));
    QCOMPARE(jedna(QStringLiteral("SELECT COUNT(*) FROM tblZaglavljeRezultataTestova")).toInt(), 2);
}

void TestAnalize::focusedItemFillsTheEntry()
{
    const qint64 prvo = jedna(QStringLiteral("SELECT MIN(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova")).toLongLong();
    // The last argument is the disk set: item 0 is channel 1 on disk 2 with 12, item 1 channel 2
    // on disk 1 with no result.
    ArchiveFixture::stavka(zirevor(), prvo, QStringLiteral("1"), QStringLiteral("12"), 2);
    ArchiveFixture::stavka(zirevor(), prvo, QStringLiteral("2"), QString(), 1);
    otvori(QStringLiteral("D1"));
    auto* tabovi = prozor->findChild<QTabWidget*>(QStringLiteral("pcAnalize"));
    tabovi->setCurrentIndex(1);
    stavkeGrid()->setCurrentIndex(prozor->Stavke()->index(0, 4));
    // The triple decides, not the name: GLU of disk 2.
    QCOMPARE(prozor->IzabranaAnaliza(), (AnalizePodaci::Analiza{QStringLiteral("1"), 2, QStringLiteral("U/L")}));
    QCOMPARE(nalaz()->text(), QStringLiteral("12"));
    QCOMPARE(prozor->findChild<QLabel*>(QStringLiteral("lblJedinice"))->text(), QStringLiteral("U/L"));
    stavkeGrid()->setCurrentIndex(prozor->Stavke()->index(1, 4));
    QCOMPARE(prozor->IzabranaAnaliza()->kanal, QStringLiteral("2"));
    // An item without a result fills the field with "0", as a cleared entry does.
    QCOMPARE(nalaz()->text(), QStringLiteral("0"));
    // A double click goes to the entry.
    emit stavkeGrid()->doubleClicked(prozor->Stavke()->index(1, 4));
    QCOMPARE(tabovi->currentIndex(), 0);
    // Both channels named GLU are offered.
    int glu = 0;
    for (int i = 0; i < analiza()->count(); ++i)
        glu += analiza()->itemText(i) == QStringLiteral("GLU naziv");
    QCOMPARE(glu, 2);
}

void TestAnalize::closingPostsResultStored()
{
    otvori(QStringLiteral("Z1"));
    // Esc hides the window and sends WM_RESULT_STORED once; closing it after it is shown again
    // sends a second one.
    QSignalSpy spy(prozor.get(), &TfrmAnalize::WM_RESULT_STORED);
    taster(Qt::Key_Escape);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!prozor->isVisible());
    // The selected tab stays for the next opening.
    prozor->show();
    QCOMPARE(prozor->findChild<QTabWidget*>(QStringLiteral("pcAnalize"))->currentIndex(), 0);
    prozor->close();
    QCOMPARE(spy.count(), 2);
}

void TestAnalize::escapeInAnOpenDropDownClosesOnlyTheDropDown()
{
    otvori(QStringLiteral("Z1"));
    QComboBox* lista = analiza();
    lista->setFocus();
    lista->showPopup();
    // The drop-down may open only after the event loop turns, so the check retries.
    QTRY_VERIFY(lista->view()->isVisible());
    // Esc goes where the user's Esc goes: to the open list.
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget()->focusWidget()
                                                      : lista->view(),
                    Qt::Key_Escape);
    QTRY_VERIFY(!lista->view()->isVisible());
    QVERIFY(prozor->isVisible());
    QVERIFY(dialogs->shown.isEmpty());
    // A second Esc, with the list closed, closes the window.
    QTest::keyClick(lista, Qt::Key_Escape);
    // Closing may follow through queued events, so the check retries until the window is hidden.
    QTRY_VERIFY(!prozor->isVisible());
}

// A delete while another connection holds the database: the window's thread does not wait
// for the lock (its events run, keys reach the result field), the window shows that it is
// busy and stays open, and the delete goes through once the lock is gone: only the chosen
// item, whichever of the patient's headers it is under.
void TestAnalize::deleteUnderALockLeavesTheWindowWorking_data()
{
    QTest::addColumn<int>("red");
    QTest::newRow("item under the first header") << 0;
    QTest::newRow("item under the second header") << 1;
}

void TestAnalize::deleteUnderALockLeavesTheWindowWorking()
{
    // The other connection holds the SQLite file's write lock (BEGIN IMMEDIATE) until a busy
    // timeout; a server's row and table locks wait otherwise.
    if (TestFolder::onServer())
        QSKIP("a SQLite file's lock");
    // red picks which of D1's two items is deleted; ostaje keeps the other's result text for the
    // final check.
    QFETCH(int, red);
    const qint64 prvo = jedna(QStringLiteral("SELECT MIN(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova")).toLongLong();
    const qint64 drugo = jedna(QStringLiteral("SELECT MAX(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova")).toLongLong();
    ArchiveFixture::stavka(zirevor(), prvo, QStringLiteral("1"), QStringLiteral("5.0"));
    ArchiveFixture::stavka(zirevor(), drugo, QStringLiteral("2"), QStringLiteral("3.0"));
    otvori(QStringLiteral("D1"));
    prozor->findChild<QTabWidget*>(QStringLiteral("pcAnalize"))->setCurrentIndex(1);
    QCOMPARE(prozor->Stavke()->rowCount(), 2);
    stavkeGrid()->setCurrentIndex(prozor->Stavke()->index(red, 4));
    const QString ostaje = prozor->Stavke()->index(1 - red, 4).data().toString();
    auto* brisi = prozor->findChild<QWidget*>(QStringLiteral("btnBrisi"));
    QSignalSpy obrisan(prozor.get(), &TfrmAnalize::RezultatObrisan);
    {
        // A second connection under its own name to the same file; BEGIN IMMEDIATE takes the write
        // lock, so the window's delete cannot write until the COMMIT.
        QSqlDatabase druga = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("brava"));
        druga.setDatabaseName(folder->file(QStringLiteral("Zirevor902.mdb")));
        QVERIFY(druga.open());
        QSqlQuery brava(druga);
        QVERIFY(brava.exec(QStringLiteral("BEGIN IMMEDIATE")));
        dialogs->answer(mrYes);
        taster(Qt::Key_F10);
        // Back from the key while the lock is still held: the wait is not on this thread.
        QVERIFY(obrisan.isEmpty());
        // While the delete waits, the window shows a busy cursor and disables its delete button.
        QCOMPARE(prozor->cursor().shape(), Qt::BusyCursor);
        QVERIFY(!brisi->isEnabled());
        bool okrenula = false;
        // A zero-delay timer fires only if the window's thread keeps running its event loop, which
        // proves it is not blocked by the lock.
        QTimer::singleShot(0, prozor.get(), [&okrenula] { okrenula = true; });
        QTRY_VERIFY(okrenula);
        prozor->findChild<QTabWidget*>(QStringLiteral("pcAnalize"))->setCurrentIndex(0);
        nalaz()->setFocus();
        nalaz()->selectAll();
        QTest::keyClicks(nalaz(), QStringLiteral("7.7"));
        QCOMPARE(nalaz()->text(), QStringLiteral("7.7"));
        // Esc while the delete is pending leaves the window open, unlike in
        // closingPostsResultStored.
        taster(Qt::Key_Escape);
        QVERIFY(prozor->isVisible());
        // Nothing is deleted while the other connection holds the lock.
        QCOMPARE(jedna(QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova")).toInt(), 2);
        QVERIFY(brava.exec(QStringLiteral("COMMIT")));
        // The query is finished and the connection closed inside the block so no handle to "brava"
        // remains when removeDatabase is called.
        brava.finish();
        druga.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("brava"));
    // Once the lock is released, the worker finishes the delete and the window emits
    // RezultatObrisan.
    QVERIFY(obrisan.wait(30000));
    QCOMPARE(dialogs->texts().size(), 1); // the question only, no failure
    QCOMPARE(jedna(QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova")).toInt(), 1);
    QCOMPARE(prozor->Stavke()->rowCount(), 1);
    // Only the chosen item went, the other's result remains, and the button and cursor are back to
    // normal.
    QCOMPARE(prozor->Stavke()->index(0, 4).data().toString(), ostaje);
    QVERIFY(brisi->isEnabled());
    QCOMPARE(prozor->cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(TestAnalize)
#include "test_analize.moc"
