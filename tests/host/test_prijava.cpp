// Who works at the workstation: the login after start, the lock and the switch of user in
// the real program (TProgramVelmar in a folder laid out by velmar-folder), and the intake
// that goes on storing results while the login is on screen.
#include "FormWorker.h"
#include "VelmarUFolderu.h"
#include "../intake/IntakeFixtures.h"

#include "users/UNeaktivnost.h"
#include "users/UPodesavanjaPrijave.h"
#include "users/URadnoMesto.h"
#include "reference/UDodatneVrednosti.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <memory>

namespace {
// The named connection of the current folder, so it may be called only after init has made that
// folder current.
QSqlDatabase zirevor()
{
    return Db::connection(QStringLiteral("Zirevor902.mdb"));
}

// The display name is the code in upper case; an inactive user is first added active and then
// changed to inactive, both signed "test".
void korisnik(const QString& sifra, Korisnici::Uloga uloga, bool aktivan, const QString& pin = QStringLiteral("pin-5678"))
{
    Korisnici::Postavi(zirevor(), {0, sifra, sifra.toUpper(), uloga, true}, pin, QStringLiteral("test"));
    if (!aktivan)
        Korisnici::Izmeni(zirevor(), {0, sifra, sifra.toUpper(), uloga, false}, QStringLiteral("test"));
}

// Returns an empty string when no such label exists, so a missing label fails the comparison
// rather than crashing.
QString tekst(const QWidget* w, const char* ime)
{
    const auto* l = w->findChild<QLabel*>(QLatin1String(ime));
    return l ? l->text() : QString();
}
} // namespace

// Each test function runs in its own folder from init, with cleanup closing the program, the
// database files and the folder.
class TestPrijava : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loginAtStart_data();
    void loginAtStart();
    void wrongPinLeavesNoTrace();
    void switchOfUserKeepsTheFirstUntilAnotherSignsIn();
    void resultArrivingWhileLockedIsStored();
    void idleLock_data();
    void idleLock();
    void folderWithoutActiveUsersWorksAsBefore();
    void idleMinutesFromTheSettingsFile_data();
    void idleMinutesFromTheSettingsFile();
    void roleRefusals_data();
    void roleRefusals();
    void usersWindowAddsResetsAndDeactivates();

private:
    // Unlike VelmarUFolderu::Pokreni, it neither checks for a second instance nor signs anyone in,
    // so the start login is left on screen.
    void pokreniBezPrijave();
    // Valid only after program has been created by Pokreni or pokreniBezPrijave.
    TRadnoMesto& radnoMesto() { return program->radnoMesto; }
    QToolButton* dugmeKorisnik() const { return glavni->findChild<QToolButton*>(QStringLiteral("btnKorisnik")); }
    void izMenija(const char* ime);

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TfrmMain> glavni;
    std::unique_ptr<TProgramVelmar> program;
};

void TestPrijava::init()
{
    VelmarUFolderu::Pripremi("VelmarPrijava", folder, dialogs);
}

void TestPrijava::cleanup()
{
    VelmarUFolderu::Zatvori(folder, dialogs, glavni, program);
}

void TestPrijava::pokreniBezPrijave()
{
    glavni = std::make_unique<TfrmMain>();
    program = std::make_unique<TProgramVelmar>(*glavni);
    glavni->show();
    QVERIFY(QTest::qWaitForWindowExposed(glavni.get()));
}

void TestPrijava::izMenija(const char* ime)
{
    VelmarUFolderu::IzMenija(*glavni, "btnKorisnik", ime);
}

// Codes are compared without regard to case; a wrong PIN, an unknown code, an inactive user and an
// empty PIN must all fail.
void TestPrijava::loginAtStart_data()
{
    QTest::addColumn<QString>("sifra");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<bool>("prijavljen");
    QTest::newRow("right code and PIN") << "ana" << "pin-5678" << true;
    QTest::newRow("code in other case") << "ANA" << "pin-5678" << true;
    QTest::newRow("wrong PIN") << "ana" << "pin-5679" << false;
    QTest::newRow("unknown code") << "nema" << "pin-5678" << false;
    QTest::newRow("inactive user") << "bivsi" << "pin-5678" << false;
    QTest::newRow("empty PIN") << "ana" << "" << false;
}

void TestPrijava::loginAtStart()
{
    QFETCH(QString, sifra);
    QFETCH(QString, pin);
    QFETCH(bool, prijavljen);
    // Besides Pripremi's administrator, one active technician and one inactive physician, so the
    // folder has active users and the program asks at start.
    korisnik(QStringLiteral("ana"), Korisnici::Uloga::Tehnicar, true);
    korisnik(QStringLiteral("bivsi"), Korisnici::Uloga::Lekar, false);
    pokreniBezPrijave();
    TfrmPrijava* prijava = radnoMesto().Prijava();
    QTRY_VERIFY(prijava->isVisible());
    // Before anyone signs in, the workstation is locked and the session has no user.
    QVERIFY(radnoMesto().Zakljucano());
    QVERIFY(!TSesija::Trenutna().Korisnik());

    VelmarUFolderu::Prijavi(prijava, sifra, pin);
    if (prijavljen) {
        QVERIFY(!prijava->isVisible());
        QVERIFY(!radnoMesto().Zakljucano());
        QCOMPARE(TSesija::Trenutna().Potpis(), QStringLiteral("ana"));
        // The user button shows the code of whoever is signed in.
        QCOMPARE(dugmeKorisnik()->text(), QStringLiteral("Korisnik: ana"));
    } else {
        // It says so, and nothing changes: nobody signed in, the data stays covered.
        QCOMPARE(tekst(prijava, "lblPoruka"), QStringLiteral("Pogrešna šifra ili PIN, ili korisnik nije aktivan."));
        QVERIFY(prijava->isVisible());
        QVERIFY(radnoMesto().Zakljucano());
        QVERIFY(!TSesija::Trenutna().Korisnik());
        // Esc does not give the start login up.
        QTest::keyClick(prijava, Qt::Key_Escape);
        QVERIFY(prijava->isVisible());
    }
}

// A wrong attempt and then the right one, after which every non-database file under the folder is
// searched for the PIN.
void TestPrijava::wrongPinLeavesNoTrace()
{
    const QString pin = QStringLiteral("tajna-9911");
    korisnik(QStringLiteral("ana"), Korisnici::Uloga::Tehnicar, true, pin);
    pokreniBezPrijave();
    VelmarUFolderu::Prijavi(radnoMesto().Prijava(), QStringLiteral("ana"), pin + QLatin1Char('x'));
    QVERIFY(!TSesija::Trenutna().Korisnik());
    VelmarUFolderu::Prijavi(radnoMesto().Prijava(), QStringLiteral("ana"), pin);
    QCOMPARE(TSesija::Trenutna().Potpis(), QStringLiteral("ana"));
    // No file the program wrote (error files, logs) holds the PIN or the wrong one.
    QDirIterator it(folder->path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // Database files are skipped; the search covers what else the program wrote.
        if (f.endsWith(QLatin1String(".mdb")))
            continue;
        QFile d(f);
        QVERIFY(d.open(QIODevice::ReadOnly));
        // The wrong PIN is the right one with an "x" appended, so searching for the right PIN
        // finds either of them.
        QVERIFY2(!d.readAll().contains(pin.toUtf8()), qPrintable(f));
    }
    // Nor the field: a PIN never waits on screen for the next one.
    QVERIFY(radnoMesto().Prijava()->findChild<QLineEdit*>(QStringLiteral("edtPin"))->text().isEmpty());
}

// F11 opens the login in switch mode; the first user stays signed in, with nothing covered, until
// a second signs in with the right PIN; a switch given up keeps whoever is signed in.
void TestPrijava::switchOfUserKeepsTheFirstUntilAnotherSignsIn()
{
    korisnik(QStringLiteral("ana"), Korisnici::Uloga::Tehnicar, true);
    korisnik(QStringLiteral("lek"), Korisnici::Uloga::Lekar, true);
    VelmarUFolderu::Pokreni(glavni, program);
    TfrmPrijava* prijava = radnoMesto().Prijava();
    // F11 with the day's grid in focus.
    auto* grid = glavni->findChild<QTableView*>(QStringLiteral("cxGrid1"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F11);
    QTRY_VERIFY(prijava->isVisible());
    QCOMPARE(prijava->TekuciNacin(), TfrmPrijava::Nacin::Promena);
    // The one signed in stays while the other types, and the data is not covered.
    QCOMPARE(TSesija::Trenutna().Potpis(), VelmarUFolderu::kTestSifra);
    QVERIFY(!radnoMesto().Zakljucano());
    VelmarUFolderu::Prijavi(prijava, QStringLiteral("lek"), QStringLiteral("krivo-00"));
    // A wrong PIN during a switch leaves the first user signed in.
    QCOMPARE(TSesija::Trenutna().Potpis(), VelmarUFolderu::kTestSifra);
    VelmarUFolderu::Prijavi(prijava, QStringLiteral("lek"), QStringLiteral("pin-5678"));
    QCOMPARE(TSesija::Trenutna().Potpis(), QStringLiteral("lek"));
    QCOMPARE(dugmeKorisnik()->text(), QStringLiteral("Korisnik: lek"));
    // A switch given up keeps whoever was signed in.
    izMenija("lstPromenaKorisnika");
    QTRY_VERIFY(prijava->isVisible());
    QTest::mouseClick(prijava->findChild<QPushButton*>(QStringLiteral("btnOdustani")), Qt::LeftButton);
    QVERIFY(!prijava->isVisible());
    QCOMPARE(TSesija::Trenutna().Potpis(), QStringLiteral("lek"));
}

// The lock from the menu signs the user out and covers the data, yet a result written to
// Buffer.mdb meanwhile is still taken and stored.
void TestPrijava::resultArrivingWhileLockedIsStored()
{
    VelmarUFolderu::Pokreni(glavni, program);
    izMenija("lstZakljucaj");
    TfrmPrijava* prijava = radnoMesto().Prijava();
    QTRY_VERIFY(prijava->isVisible());
    QCOMPARE(prijava->TekuciNacin(), TfrmPrijava::Nacin::Zakljucano);
    QVERIFY(radnoMesto().Zakljucano());
    QVERIFY(!TSesija::Trenutna().Korisnik());

    // The receiver's row, as Zelvan appends it: the polling timer takes it while the lock
    // waits, and the worker stores the result.
    const QByteArray poruka = intake::poruka(intake::rezultati("N", "ZAKLJ1", {intake::stavka("1", "5.5")}));
    QSqlQuery q(Db::connection(QStringLiteral("Buffer.mdb")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO Buffer (BUF_DssCode) VALUES (?)")));
    q.addBindValue(QString::fromLatin1(poruka));
    QVERIFY(q.exec());
    // Up to 20 s for the polling timer and the worker: one header for ZAKLJ1, then exactly one
    // item joined to it.
    QTRY_COMPARE_WITH_TIMEOUT(
        intake::broj(QStringLiteral("SELECT COUNT(*) FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = 'ZAKLJ1'")),
        1, 20000);
    QCOMPARE(intake::broj(QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova s JOIN "
                                         "tblZaglavljeRezultataTestova z ON s.SRT_CdiZaglavljeRezultataTestova = "
                                         "z.ZRT_CdiZaglavljeRezultataTestova "
                                         "WHERE z.ZRT_CosIdentNo = 'ZAKLJ1'")),
             1);
    // Storing a result does not lift the lock; the login is still shown until the test user signs
    // in.
    QVERIFY(prijava->isVisible());
    VelmarUFolderu::Prijavi(prijava, VelmarUFolderu::kTestSifra, VelmarUFolderu::kTestPin);
    QVERIFY(!radnoMesto().Zakljucano());
}

// With 5 minutes the limit is 300 s: 299 s does not lock and 300 s does. A key press at 200 s
// restarts the count, leaving 200 s below 300, so no lock. 0 minutes switches locking off even
// after 100000 s.
void TestPrijava::idleLock_data()
{
    QTest::addColumn<int>("minuta");
    QTest::addColumn<int>("protekloSekundi");
    QTest::addColumn<bool>("radio"); // a key press halfway
    QTest::addColumn<bool>("zakljucano");
    QTest::newRow("before the time") << 5 << 299 << false << false;
    QTest::newRow("at the time") << 5 << 300 << false << true;
    QTest::newRow("work halfway restarts it") << 5 << 400 << true << false;
    QTest::newRow("switched off") << 0 << 100000 << false << false;
}

void TestPrijava::idleLock()
{
    QFETCH(int, minuta);
    QFETCH(int, protekloSekundi);
    QFETCH(bool, radio);
    QFETCH(bool, zakljucano);
    VelmarUFolderu::Pokreni(glavni, program);
    // A fixed UTC instant as the start of the injected clock.
    QDateTime sada = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
    TNeaktivnost& n = radnoMesto().Neaktivnost();
    // The clock reads sada by reference, so moving sada moves time for Neaktivnost without
    // waiting.
    n.PostaviSat([&sada] { return sada; });
    n.PostaviMinute(minuta);
    // Time moves in two halves with a check after each; for 299 s these are 149 and 150 s, and the
    // optional key press falls between them.
    sada = sada.addSecs(protekloSekundi / 2);
    n.Proveri();
    if (radio)
        QTest::keyClick(glavni->findChild<QTableView*>(QStringLiteral("cxGrid1")), Qt::Key_Down);
    sada = sada.addSecs(protekloSekundi - protekloSekundi / 2);
    n.Proveri();
    QCOMPARE(radnoMesto().Zakljucano(), zakljucano);
    QCOMPARE(radnoMesto().Prijava()->isVisible(), zakljucano);
    // Locking signs the user out as well.
    QCOMPARE(!TSesija::Trenutna().Korisnik(), zakljucano);
    if (zakljucano)
        VelmarUFolderu::Prijavi(radnoMesto().Prijava(), VelmarUFolderu::kTestSifra, VelmarUFolderu::kTestPin);
    n.PostaviSat({});
}

// With every user inactive, Pripremi's administrator included, the program runs without a login:
// no user, the signature "nepoznat", nothing refused, and lock and F11 do nothing.
void TestPrijava::folderWithoutActiveUsersWorksAsBefore()
{
    for (const Korisnici::Korisnik& k : Korisnici::Svi(zirevor()))
        Korisnici::Izmeni(zirevor(), {k.kljuc, k.sifra, k.ime, k.uloga, false}, QStringLiteral("test"));
    pokreniBezPrijave();
    // The state is checked only once the register has been read.
    QTRY_VERIFY(radnoMesto().RegistarProcitan());
    QVERIFY(TSesija::Trenutna().BezKorisnika());
    QVERIFY(!radnoMesto().Prijava()->isVisible());
    QVERIFY(!radnoMesto().Zakljucano());
    QCOMPARE(TSesija::Trenutna().Potpis(), QStringLiteral("nepoznat"));
    QCOMPARE(dugmeKorisnik()->text(), QStringLiteral("Korisnik: nepoznat"));
    QVERIFY(dugmeKorisnik()->toolTip().contains(QStringLiteral("nema korisnika")));
    QVERIFY(!TSesija::Trenutna().Odbija(Korisnici::Radnja::Brisanje));
    // Nothing to lock, nobody to switch to.
    radnoMesto().Zakljucaj();
    QVERIFY(!radnoMesto().Zakljucano());
    QTest::keyClick(glavni->findChild<QTableView*>(QStringLiteral("cxGrid1")), Qt::Key_F11);
    QVERIFY(!radnoMesto().Prijava()->isVisible());
}

// The key is matched without regard to case, with spaces around "=" and CRLF line ends allowed,
// and "#" lines ignored. 0 switches locking off; a non-number or a negative value gives the
// default with a reason; no file or other keys only give the default with no reason.
void TestPrijava::idleMinutesFromTheSettingsFile_data()
{
    QTest::addColumn<QByteArray>("sadrzaj");
    QTest::addColumn<int>("minuta");
    QTest::addColumn<bool>("greska");
    QTest::newRow("no file") << QByteArray() << PodesavanjaPrijave::kPodrazumevanoMinuta << false;
    QTest::newRow("set") << QByteArray("# Velmar\r\nZakljucavanjePosleMinuta=3\r\n") << 3 << false;
    QTest::newRow("off") << QByteArray("zakljucavanjeposleminuta = 0\n") << 0 << false;
    QTest::newRow("not a number") << QByteArray("ZakljucavanjePosleMinuta=pet\n") << PodesavanjaPrijave::kPodrazumevanoMinuta << true;
    QTest::newRow("negative") << QByteArray("ZakljucavanjePosleMinuta=-4\n") << PodesavanjaPrijave::kPodrazumevanoMinuta << true;
    QTest::newRow("other keys only") << QByteArray("Nesto=1\n") << PodesavanjaPrijave::kPodrazumevanoMinuta << false;
}

void TestPrijava::idleMinutesFromTheSettingsFile()
{
    QFETCH(QByteArray, sadrzaj);
    QFETCH(int, minuta);
    QFETCH(bool, greska);
    // An empty content means no file is written at all.
    if (!sadrzaj.isEmpty()) {
        QFile f(QDir(folder->path()).filePath(QLatin1String(PodesavanjaPrijave::kDatoteka)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sadrzaj);
    }
    QString razlog;
    QCOMPARE(PodesavanjaPrijave::MinutaDoZakljucavanja(folder->path(), &razlog), minuta);
    // A reason is filled only for a value that could not be used.
    QCOMPARE(!razlog.isEmpty(), greska);
}

// A technician is refused every change of patients, hand entries, channels and ranges, and the
// users window. A physician is refused only the users window, and a physician or an administrator
// may delete a channel.
void TestPrijava::roleRefusals_data()
{
    QTest::addColumn<int>("uloga");
    QTest::addColumn<QString>("prozor");
    QTest::addColumn<QString>("dugme");
    QTest::addColumn<QString>("tabela"); // its rows stay as they were
    QTest::addColumn<bool>("odbijeno");
    const int teh = int(Korisnici::Uloga::Tehnicar);
    const int lek = int(Korisnici::Uloga::Lekar);
    const int adm = int(Korisnici::Uloga::Administrator);
    QTest::newRow("technician deletes a patient") << teh << "frmUnosPodataka" << "btnBrisi" << "tblPacijenti" << true;
    QTest::newRow("technician deletes a hand entry") << teh << "frmAnalize" << "btnBrisi" << "tblStavkeRezultataTestova" << true;
    QTest::newRow("technician adds a channel") << teh << "frmSifrarnikKanala" << "btnDodaj" << "tblSifrarnikKanala" << true;
    QTest::newRow("technician changes a channel") << teh << "frmSifrarnikKanala" << "btnIzmeni" << "tblSifrarnikKanala" << true;
    QTest::newRow("technician deletes a channel") << teh << "frmSifrarnikKanala" << "btnBrisi" << "tblSifrarnikKanala" << true;
    QTest::newRow("technician adds a range") << teh << "frmDodatneVrednosti" << "btnDodaj" << "tblMaxMinVrednosti" << true;
    QTest::newRow("technician changes a range") << teh << "frmDodatneVrednosti" << "btnIzmeni" << "tblMaxMinVrednosti" << true;
    QTest::newRow("technician deletes a range") << teh << "frmDodatneVrednosti" << "btnBrisi" << "tblMaxMinVrednosti" << true;
    QTest::newRow("technician opens the users") << teh << "frmKorisnici" << "" << "tblKorisnici" << true;
    QTest::newRow("physician opens the users") << lek << "frmKorisnici" << "" << "tblKorisnici" << true;
    QTest::newRow("physician deletes a patient") << lek << "frmUnosPodataka" << "btnBrisi" << "tblPacijenti" << false;
    QTest::newRow("physician deletes a channel") << lek << "frmSifrarnikKanala" << "btnBrisi" << "tblSifrarnikKanala" << false;
    QTest::newRow("administrator deletes a channel") << adm << "frmSifrarnikKanala" << "btnBrisi" << "tblSifrarnikKanala" << false;
}

void TestPrijava::roleRefusals()
{
    QFETCH(int, uloga);
    QFETCH(QString, prozor);
    QFETCH(QString, dugme);
    QFETCH(QString, tabela);
    QFETCH(bool, odbijeno);
    ArchiveFixture::pacijent(zirevor(), QStringLiteral("ID1"), QStringLiteral("Petrović"), QStringLiteral("Z"),
                             QDate(1970, 1, 1), false);
    korisnik(QStringLiteral("neko"), Korisnici::Uloga(uloga), true);
    VelmarUFolderu::Pokreni(glavni, program);
    // Pokreni signs in the test administrator; the switch puts "neko" with the row's role in
    // place.
    radnoMesto().PromeniKorisnika();
    VelmarUFolderu::Prijavi(radnoMesto().Prijava(), QStringLiteral("neko"), QStringLiteral("pin-5678"));
    QCOMPARE(TSesija::Trenutna().Potpis(), QStringLiteral("neko"));

    // The refusal lists who may do it, only the administrator for the users window and otherwise
    // the physician and the administrator, followed by the signed-in user's code and role name.
    const QString odbijanje = QStringLiteral("Ovo sme da uradi samo: %1.\rPrijavljen je neko (%2).")
                                  .arg(prozor == QLatin1String("frmKorisnici") ? QStringLiteral("administrator")
                                                                              : QStringLiteral("lekar/biohemičar, administrator"),
                                       TSesija::NazivUloge(Korisnici::Uloga(uloga)));
    // The users window is refused at opening: the menu action shows the refusal and the window
    // stays hidden.
    if (prozor == QLatin1String("frmKorisnici")) {
        dialogs->shown.clear();
        izMenija("lstKorisnici");
        QTRY_COMPARE(dialogs->texts(), QStringList{odbijanje});
        QVERIFY(!program->korisnici.isVisible());
        return;
    }
    QWidget* w = nullptr;
    if (prozor == QLatin1String("frmUnosPodataka"))
        w = &program->unosPodataka;
    else if (prozor == QLatin1String("frmAnalize"))
        w = &program->analize;
    else if (prozor == QLatin1String("frmSifrarnikKanala"))
        w = &program->sifrarnikKanala;
    else
        w = program->sifrarnikKanala.DodatneVrednosti();
    QVERIFY(w);
    // The row's window name must match the object found, so a wrong mapping fails here.
    QCOMPARE(w->objectName(), prozor);
    // The patient and channel windows are opened through Prikazi; the others are only shown.
    if (w == &program->unosPodataka)
        program->unosPodataka.Prikazi();
    else if (w == &program->sifrarnikKanala)
        program->sifrarnikKanala.Prikazi();
    else
        w->show();
    FormWorker::waitForAll();
    // An allowed delete goes on to its question once the list is read and a row focused.
    if (!odbijeno) {
        auto* grid = w->findChild<QTableView*>(w == &program->unosPodataka ? QStringLiteral("tvPacijenti")
                                                                            : QStringLiteral("tvSifrarnik"));
        QVERIFY(grid);
        QTRY_VERIFY(grid->model() && grid->model()->rowCount() > 0);
        QTRY_VERIFY(grid->currentIndex().isValid());
    }
    // The table's count before the click; the No answer below declines an allowed delete, so the
    // count must stay the same in every row.
    const int pre = intake::broj(QStringLiteral("SELECT COUNT(*) FROM ") + tabela);
    dialogs->shown.clear();
    dialogs->answer(mrNo);
    auto* b = w->findChild<QAbstractButton*>(dugme);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    FormWorker::waitForAll();
    QCoreApplication::processEvents();
    // A refusal shows exactly one dialog, with that text.
    if (odbijeno) {
        QCOMPARE(dialogs->texts(), QStringList{odbijanje});
    } else {
        QVERIFY2(!dialogs->texts().contains(odbijanje), qPrintable(dialogs->texts().join(QLatin1Char('|'))));
        // It went on to its own question, answered No.
        QVERIFY2(!dialogs->shown.isEmpty(), "no question");
    }
    QCOMPARE(intake::broj(QStringLiteral("SELECT COUNT(*) FROM ") + tabela), pre);
    w->hide();
}

// Each change in the users window writes an audit row of kind "korisnik" about "korisnik mira"
// under the administrator, so the count goes 0, 1, 2, 3 as she is refused, added, given a new PIN
// and made inactive.
void TestPrijava::usersWindowAddsResetsAndDeactivates()
{
    VelmarUFolderu::Pokreni(glavni, program);
    izMenija("lstKorisnici");
    TfrmKorisnici& w = program->korisnici;
    QTRY_VERIFY(w.isVisible());
    auto polje = [&w](const char* ime) { return w.findChild<QLineEdit*>(QLatin1String(ime)); };
    auto pritisni = [&w](const char* ime) {
        QTest::mouseClick(w.findChild<QPushButton*>(QLatin1String(ime)), Qt::LeftButton);
    };
    auto* tv = w.findChild<QTableView*>(QStringLiteral("tvKorisnici"));
    // The row is clicked at its cell's centre, so the selection goes through the view as a mouse
    // would; a missing code fails the test.
    auto izaberi = [tv](const QString& sifra) {
        for (int r = 0; r < tv->model()->rowCount(); ++r) {
            const QModelIndex i = tv->model()->index(r, 0);
            if (i.data().toString() == sifra) {
                QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualRect(i).center());
                return;
            }
        }
        QFAIL(qPrintable(sifra + QStringLiteral(" is not in the list")));
    };
    auto redova = [](const QString& predmet) {
        return intake::broj(QStringLiteral("SELECT COUNT(*) FROM tblRevizija WHERE REV_DssVrsta = 'korisnik' "
                                           "AND REV_DssPredmet = ? AND REV_DssKorisnik = ?"),
                            {predmet, VelmarUFolderu::kTestSifra});
    };
    // Checks the PIN against the register directly, without the login window.
    auto prijava = [](const QString& pin) { return Korisnici::Prijava(zirevor(), QStringLiteral("mira"), pin); };

    // The PIN typed differently the second time: nobody is added.
    polje("edtSifra")->clear();
    QTest::keyClicks(polje("edtSifra"), QStringLiteral("mira"));
    polje("edtIme")->setText(QStringLiteral("Mira Mirić"));
    auto* cbUloga = w.findChild<QComboBox*>(QStringLiteral("cbUloga"));
    cbUloga->setCurrentIndex(cbUloga->findText(QStringLiteral("lekar/biohemičar")));
    QTest::keyClicks(polje("edtPin"), QStringLiteral("mira-1111"));
    QTest::keyClicks(polje("edtPinPonovo"), QStringLiteral("mira-1112"));
    dialogs->shown.clear();
    pritisni("btnDodaj");
    QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Lozinka nije ista oba puta. Upišite je ponovo u oba polja.")});
    // Neither of the two PINs opens, so nothing was stored.
    QVERIFY(!prijava(QStringLiteral("mira-1111")) && !prijava(QStringLiteral("mira-1112")));
    QCOMPARE(redova(QStringLiteral("korisnik mira")), 0);

    // keyClicks appends, so this add succeeds with the right PIN only if the window emptied both
    // fields after the mismatch.
    QTest::keyClicks(polje("edtPin"), QStringLiteral("mira-1111"));
    QTest::keyClicks(polje("edtPinPonovo"), QStringLiteral("mira-1111"));
    pritisni("btnDodaj");
    std::optional<Korisnici::Korisnik> k = prijava(QStringLiteral("mira-1111"));
    QVERIFY(k);
    QCOMPARE(k->ime, QStringLiteral("Mira Mirić"));
    QVERIFY(k->uloga == Korisnici::Uloga::Lekar);
    QCOMPARE(redova(QStringLiteral("korisnik mira")), 1);
    // After an add the new user is the current row.
    QCOMPARE(tv->currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("mira"));

    // A new PIN, typed twice: the old one no longer opens.
    izaberi(QStringLiteral("mira"));
    QTest::keyClicks(polje("edtPin"), QStringLiteral("mira-2222"));
    QTest::keyClicks(polje("edtPinPonovo"), QStringLiteral("mira-2222"));
    pritisni("btnNoviPin");
    QVERIFY(!prijava(QStringLiteral("mira-1111")));
    QVERIFY(prijava(QStringLiteral("mira-2222")));
    // A new PIN writes one more audit row.
    QCOMPARE(redova(QStringLiteral("korisnik mira")), 2);

    // Made inactive: she cannot sign in, and she stays in the register and the list.
    izaberi(QStringLiteral("mira"));
    pritisni("btnAktivan");
    QVERIFY(!prijava(QStringLiteral("mira-2222")));
    QCOMPARE(redova(QStringLiteral("korisnik mira")), 3);
    const QList<Korisnici::Korisnik> svi = Korisnici::Svi(zirevor());
    QVERIFY(std::any_of(svi.begin(), svi.end(), [](const Korisnici::Korisnik& x) { return x.sifra == QLatin1String("mira") && !x.aktivan; }));
    // Column 3 of the list shows "ne" for an inactive user.
    QCOMPARE(tv->currentIndex().siblingAtColumn(3).data().toString(), QStringLiteral("ne"));

    // The administrator at the keys cannot make himself inactive.
    izaberi(VelmarUFolderu::kTestSifra);
    dialogs->shown.clear();
    pritisni("btnAktivan");
    QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Ne možete deaktivirati sebe.")});
    // The refused self-deactivation leaves the administrator able to sign in.
    QVERIFY(Korisnici::Prijava(zirevor(), VelmarUFolderu::kTestSifra, VelmarUFolderu::kTestPin));
    w.close();
}

QTEST_MAIN(TestPrijava)
#include "test_prijava.moc"
