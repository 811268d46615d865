// A physician's day with release after validation, through Velmar's main window in a folder
// laid out by velmar-folder: the login, results arriving, F12, the final report as a PDF, a
// result changed by hand and the corrected report, the audit window and its printout, and
// the chain check of velmar-folder finding a row edited with the sqlite3 shell.
#include "FormWorker.h"
#include "VelmarUFolderu.h"
#include "../intake/IntakeFixtures.h"

#include "ReportEngine.h"
#include "day/UIzdavanje.h"
#include "day/UProveraRezultata.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// The sample ident of the one patient set up in init; it goes into the analyser message and comes
// back in the audit printouts as "uzorak E2E1".
const QString kIdent = QStringLiteral("E2E1");
// The physician's code: it is the session signature after F11, and every audit row except the
// intake's is expected under it.
const QString kLekar = QStringLiteral("lek");
// The PIN the physician is registered with in init and types at the F11 login.
const QString kPin = QStringLiteral("pin-2468");

// Runs `korak` once a window named `ime` shows, inside whatever modal loop opened it.
void kadSePojavi(const QString& ime, std::function<void(QWidget*)> korak)
{
    // Heap-allocated and without a parent so it outlives this call; it deletes itself with
    // deleteLater once the step has run. A QTimer also fires inside nested event loops, so it
    // works while a modal dialog's exec is running.
    auto* tajmer = new QTimer;
    tajmer->setInterval(20);
    // The timer is the connection's context object, so the lambda goes away with it; korak is
    // moved into the capture so the caller's copy is not needed.
    QObject::connect(tajmer, &QTimer::timeout, tajmer, [tajmer, ime, korak = std::move(korak)] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // A window matches either by its own objectName or by a descendant with that name; the
            // first visible match in topLevelWidgets order is taken.
            QWidget* nadjen = w->objectName() == ime ? w : w->findChild<QWidget*>(ime);
            if (nadjen && nadjen->isVisible()) {
                // Stopped before korak runs, so a step that spins an event loop itself (qWaitFor,
                // waitForAll, a click that opens something) cannot fire it a second time.
                tajmer->stop();
                tajmer->deleteLater();
                korak(nadjen);
                return;
            }
        }
    });
    tajmer->start();
}

} // namespace

// One end-to-end test function, with init and cleanup building and tearing down a fresh folder and
// program around it.
class TestDanSaProverom : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loginResultsValidationReportCorrectionAndTrail();

private:
    // Key clicks reach the focus widget of the active window; after a modal dialog closes the main
    // window may not be active yet, so this waits until it is.
    void aktiviraj()
    {
        glavni->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(glavni.get()));
    }
    // Looks the grid up by object name at each call rather than keeping a pointer.
    QTableView* grid(const char* ime) const { return glavni->findChild<QTableView*>(QLatin1String(ime)); }
    // F12 on the patient in focus: all results, released.
    void proveriIIzdaj();
    // F9 and F3: the report of the patient in focus, saved from the preview as a PDF; its text.
    QString stampaj(const QString& ime);

    // init fills folder and dialogs through Pripremi, the test fills glavni and program through
    // Pokreni, and Zatvori in cleanup resets them.
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TfrmMain> glavni;
    // Built on a reference to *glavni, so Zatvori resets it before glavni.
    std::unique_ptr<TProgramVelmar> program;
};

// A fresh folder per run, with release after validation switched on, one patient under kIdent and
// an active physician besides Pripremi's administrator.
void TestDanSaProverom::init()
{
    VelmarUFolderu::Pripremi("VelmarDanSaProverom", folder, dialogs);
    QSqlDatabase db = Db::connection(QStringLiteral("Zirevor902.mdb"));
    Izdavanje::Postavi(db, true, QStringLiteral("admin"));
    ArchiveFixture::pacijent(db, kIdent, QStringLiteral("Jovanović"), QStringLiteral("ženski"), QDate(1980, 5, 6), false);
    Korisnici::Postavi(db, {0, kLekar, QStringLiteral("dr Lekić"), Korisnici::Uloga::Lekar, true}, kPin,
                       QStringLiteral("admin"));
}

// Background form work is waited out first; the audit window the test leaves open is closed before
// Zatvori destroys program and closes the database files.
void TestDanSaProverom::cleanup()
{
    FormWorker::waitForAll();
    program->revizija.close();
    VelmarUFolderu::Zatvori(folder, dialogs, glavni, program);
}

// The step is armed before F12 because the validation dialog opens modally and the key click only
// returns after it is closed; pitan counts the times the dialog was answered, and exactly one is
// expected.
void TestDanSaProverom::proveriIIzdaj()
{
    int pitan = 0;
    kadSePojavi(QStringLiteral("frmProveraRezultata"), [&pitan](QWidget* w) {
        auto* d = qobject_cast<TfrmProveraRezultata*>(w);
        if (!d)
            return;
        ++pitan;
        // The dialog is set as the header comment says, to all results rather than the chosen ones
        // and to release at once, and then accepted.
        d->findChild<QRadioButton*>(QStringLiteral("rbIzabrani"))->setChecked(false);
        d->findChild<QCheckBox*>(QStringLiteral("cbxIzdaj"))->setChecked(true);
        d->accept();
    });
    aktiviraj();
    grid("cxGrid1")->setFocus();
    QTest::keyClick(grid("cxGrid1"), Qt::Key_F12);
    // The message joins the texts of all scripted dialogs, so a refusal or error shown instead of
    // the validation window appears in the failure.
    QTRY_VERIFY2(pitan == 1, qPrintable(dialogs->texts().join(QLatin1Char('|'))));
    // Release is checked in the database, not on screen: the header of kIdent must reach "izdat",
    // retried until it does or the QTRY timeout ends.
    QTRY_COMPARE(intake::jedna(QStringLiteral("SELECT ZRT_DssStanje FROM tblZaglavljeRezultataTestova "
                                              "WHERE ZRT_CosIdentNo = ?"),
                               {kIdent})
                     .toString(),
                 QStringLiteral("izdat"));
}

// PitajZaPdf is replaced so saving asks nothing and writes to the given name inside the test
// folder; the armed step saves and closes the preview as soon as it shows.
QString TestDanSaProverom::stampaj(const QString& ime)
{
    const QString pdf = folder->file(ime);
    program->pregledStampe.PitajZaPdf = [pdf](const QString&) { return pdf; };
    kadSePojavi(QStringLiteral("frmPregledStampe"), [this](QWidget*) {
        program->pregledStampe.SacuvajPdf();
        program->pregledStampe.lstZatvoriExecute();
    });
    // F9 marks the patient in focus for print.
    aktiviraj();
    grid("dbgRezultatPoPacijentima")->setFocus();
    // Row 0 is the only patient; F9 and F3 act on the one in focus.
    grid("dbgRezultatPoPacijentima")->selectRow(0);
    QTest::keyClick(grid("dbgRezultatPoPacijentima"), Qt::Key_F9);
    QTest::keyClick(grid("dbgRezultatPoPacijentima"), Qt::Key_F3);
    // Both conditions are needed: the file must exist and the preview must have closed, so the PDF
    // is complete when read. On a 20 s timeout a marker with the dialog texts is returned instead
    // of failing here, so the caller's contains checks fail with that text printed.
    if (!QTest::qWaitFor([&] { return QFile::exists(pdf) && !program->pregledStampe.isVisible(); }, 20000))
        return QStringLiteral("<no report written> ") + dialogs->texts().join(QLatin1Char('|'));
    return pdfText(pdf);
}

void TestDanSaProverom::loginResultsValidationReportCorrectionAndTrail()
{
    // The workstation is started by one user; the physician takes it over by F11.
    VelmarUFolderu::Pokreni(glavni, program);
    aktiviraj();
    grid("cxGrid1")->setFocus();
    // F11 opens the switch-of-user login while Pokreni's administrator is still signed in.
    QTest::keyClick(grid("cxGrid1"), Qt::Key_F11);
    VelmarUFolderu::Prijavi(program->radnoMesto.Prijava(), kLekar, kPin);
    QCOMPARE(TSesija::Trenutna().Potpis(), kLekar);

    // A result arrives as Zelvan appends it; the intake stores it signed "analizator".
    QSqlQuery q(Db::connection(QStringLiteral("Buffer.mdb")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO Buffer (BUF_DssCode) VALUES (?)")));
    // Item "1" matches the channel code 1 that Pripremi puts into the code list, so the value 5.5
    // is stored under GLU.
    q.addBindValue(QString::fromLatin1(intake::poruka(intake::rezultati("N", kIdent.toLatin1(), {intake::stavka("1", "5.5")}))));
    QVERIFY(q.exec());
    // The row goes straight into Buffer.mdb; the day grid shows it only after polling has taken
    // and stored it, hence up to 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(grid("cxGrid1")->model()->rowCount(), 1, 20000);
    grid("cxGrid1")->selectRow(0);
    // F12 acts on the patient in focus, so the selection is confirmed before it.
    QTRY_COMPARE(grid("cxGrid1")->currentIndex().row(), 0);

    // Validated and released by key, then the final report.
    proveriIIzdaj();
    // A failed QTRY inside proveriIIzdaj returns only from the helper; this stops the test too, so
    // no report is printed for a result that was never released.
    if (QTest::currentTestFailed())
        return;
    // The first report carries the patient's name and neither the not-validated nor the corrected
    // marker.
    const QString prvi = stampaj(QStringLiteral("nalaz1.pdf"));
    QVERIFY2(prvi.contains(QStringLiteral("Jovanović")), qPrintable(prvi));
    QVERIFY2(!prvi.contains(QStringLiteral("Nije provereno")), qPrintable(prvi));
    QVERIFY2(!prvi.contains(QStringLiteral("Ispravljen nalaz")), qPrintable(prvi));

    // The result changed by hand (F6) after its release: the header is received again.
    kadSePojavi(QStringLiteral("frmAnalize"), [](QWidget* w) {
        FormWorker::waitForAll();
        auto* pacijenti = w->findChild<QTableView*>(QStringLiteral("tvPacijenti"));
        auto* stavke = w->findChild<QTableView*>(QStringLiteral("tvRezPoPac"));
        if (!QTest::qWaitFor([&] { return pacijenti->model() && pacijenti->model()->rowCount() > 0; }))
            return;
        pacijenti->setCurrentIndex(pacijenti->model()->index(0, 0));
        if (!QTest::qWaitFor([&] { return stavke->model() && stavke->model()->rowCount() > 0; }))
            return;
        stavke->setCurrentIndex(stavke->model()->index(0, 0));
        auto* analiza = w->findChild<QComboBox*>(QStringLiteral("lcbNazivAnalize"));
        // The loop ends as soon as an entry is current, so a selection already made is kept and
        // otherwise the first entry containing "GLU" is taken.
        for (int i = 0; i < analiza->count() && analiza->currentIndex() < 0; ++i)
            if (analiza->itemText(i).contains(QStringLiteral("GLU")))
                analiza->setCurrentIndex(i);
        w->findChild<QLineEdit*>(QStringLiteral("edtRezultat"))->setText(QStringLiteral("7.2"));
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("btnIzmeni")), Qt::LeftButton);
        FormWorker::waitForAll();
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("btnZatvori")), Qt::LeftButton);
    });
    aktiviraj();
    grid("cxGrid1")->setFocus();
    QTest::keyClick(grid("cxGrid1"), Qt::Key_F6);
    // F6 has returned once the window's loop ends; the checks below follow the close.
    QTRY_VERIFY(!program->analize.isVisible());
    // The folder holds just this one item and one header, so the queries need no filter.
    QCOMPARE(intake::jedna(QStringLiteral("SELECT SRT_CosRezultat FROM tblStavkeRezultataTestova")).toString(),
             QStringLiteral("7.2"));
    // A change after release takes the header back to "primljen", so it must be validated and
    // released again.
    QCOMPARE(intake::jedna(QStringLiteral("SELECT ZRT_DssStanje FROM tblZaglavljeRezultataTestova")).toString(),
             QStringLiteral("primljen"));

    // Validated again, the next report says it is corrected.
    grid("cxGrid1")->selectRow(0);
    // F12 acts on the focused row, so row 0 was selected again above.
    proveriIIzdaj();
    if (QTest::currentTestFailed())
        return;
    const QString drugi = stampaj(QStringLiteral("nalaz2.pdf"));
    // The second report must say it is corrected and still be free of the not-validated marker.
    QVERIFY2(drugi.contains(QStringLiteral("Ispravljen nalaz")), qPrintable(drugi));
    QVERIFY2(!drugi.contains(QStringLiteral("Nije provereno")), qPrintable(drugi));

    // The audit window lists all of it, and prints it.
    VelmarUFolderu::IzMenija(*glavni, "btnKorisnik", "lstRevizija");
    QTRY_VERIFY(program->revizija.isVisible());
    // Column 1 holds who did it and column 2 what kind of step; they are joined as "who|kind" to
    // match the expected list.
    const QAbstractItemModel* m = program->revizija.findChild<QTableView*>(QStringLiteral("tvRevizija"))->model();
    QStringList vrste;
    for (int r = 0; r < m->rowCount(); ++r)
        vrste << m->index(r, 1).data().toString() + QLatin1Char('|') + m->index(r, 2).data().toString();
    // The intake signs as "analizator"; every other step is the physician's, "stampa" coming from
    // the two reports. Only presence is checked, not order or count.
    const QStringList ocekivane{QStringLiteral("analizator|prijem"), kLekar + QStringLiteral("|provera"),
                                kLekar + QStringLiteral("|izdavanje"), kLekar + QStringLiteral("|rucni unos"),
                                kLekar + QStringLiteral("|stampa")};
    for (const QString& o : ocekivane)
        QVERIFY2(vrste.contains(o), qPrintable(o + QStringLiteral(" not in: ") + vrste.join(QLatin1String(", "))));
    QStringList odstampano;
    // Replaced so printing collects the text of every page instead of showing a preview.
    program->revizija.PrikaziStampu = [&odstampano](const Report::PreparedReport& r) {
        for (int p = 0; p < r.pageCount(); ++p)
            odstampano << r.texts(p);
    };
    QTest::mouseClick(program->revizija.findChild<QPushButton*>(QStringLiteral("btnStampaj")), Qt::LeftButton);
    // Today's date is both bounds, so velmar-print's audit covers the rows written during this
    // run.
    const QString danas = QDate::currentDate().toString(Qt::ISODate);
    QString pdfTraga;
    const QString pdf = folder->file(QStringLiteral("revizija.pdf"));
    // velmar-print runs as a separate process on the same folder and must exit with 0.
    QCOMPARE(runProgram(binDir() + QStringLiteral("/velmar-print"),
                     {folder->path(), QStringLiteral("audit"), QStringLiteral("--from"), danas, QStringLiteral("--to"),
                      danas, QStringLiteral("--pdf"), pdf}),
             0);
    pdfTraga = pdfText(pdf);
    // Both the in-window printout and the command-line PDF must hold each step's kind, the new
    // value 7.2 and the sample ident.
    for (const QString& tekst : {odstampano.join(QLatin1Char('\n')), pdfTraga})
        for (const char* s : {"prijem", "provera", "izdavanje", "rucni unos", "7.2", "uzorak E2E1"})
            QVERIFY2(tekst.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + QLatin1Char('\n') + tekst));

    // A row edited with the sqlite3 shell (its guard dropped first) breaks the chain there.
    QString izlaz;
    // Before anything is touched, the chain check passes with exit 0.
    QCOMPARE(runProgram(binDir() + QStringLiteral("/velmar-folder"), {QStringLiteral("--verify-audit"), folder->path()},
                     &izlaz),
             0);
    // The key of the hand-entry audit row, the one that will be altered.
    const qint64 kljuc =
        intake::jedna(QStringLiteral("SELECT REV_CdiRevizija FROM tblRevizija WHERE REV_DssVrsta = 'rucni unos'")).toLongLong();
    // The trigger is dropped in the same sqlite3 call so the UPDATE goes through; the row's new
    // value is set back to 5.5.
    QCOMPARE(runProgram(QStringLiteral("sqlite3"),
                     {folder->file(QStringLiteral("Zirevor902.mdb")),
                      QStringLiteral("DROP TRIGGER trRevizijaBezIzmene; UPDATE tblRevizija SET REV_DssNovo = '5.5' "
                                     "WHERE REV_CdiRevizija = %1;")
                          .arg(kljuc)},
                     &izlaz),
             0);
    // After the edit the check exits with 1 and must name the altered row's key in its output.
    QCOMPARE(runProgram(binDir() + QStringLiteral("/velmar-folder"), {QStringLiteral("--verify-audit"), folder->path()},
                     &izlaz),
             1);
    QVERIFY2(izlaz.contains(QStringLiteral("broken at row %1").arg(kljuc)), qPrintable(izlaz));
}

QTEST_MAIN(TestDanSaProverom)
#include "test_dan_sa_proverom.moc"
