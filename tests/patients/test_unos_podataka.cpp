// Patient entry on a real working database, offscreen: the fields and their checks, add,
// change and delete through the background jobs, the hidden birth date, a failed job that
// ends its busy state, and the closing that switches the intake off and asks for the
// re-evaluation of the day.
#include "ErrorLog.h"
#include "FormWorker.h"
#include "PatientsFixture.h"
#include "patients/UDatumEdit.h"
#include "patients/UUnosPodataka.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

#include <stdexcept>

using namespace patients;

namespace {
// Messages the window shows, compared word for word with the dialog texts.
const QString kDatumObavezan = QStringLiteral("Morate uneti datum rođenja!");
const QString kDatumNeispravan = QStringLiteral("Datum nije pravilno unet! Molim vas ponovite unos.");
const QString kIdentObavezan = QStringLiteral("Morate uneti identifikacioni broj!");
const QString kIdentZauzet = QStringLiteral("Pacijent sa tim identifikacionim brojem već postoji!");

// Dates in the form the window shows, so typed input and grid text match the window's own format.
QString datum(const QDate& d)
{
    return Pacijenti::PrikazDatuma(d);
}

QString red(const QString& ident)
{
    // Joins every stored field with '|' for a single comparison; COLLATE BINARY makes the number
    // match exactly in case, so "id1" or " ID1" find only their own row.
    return jedna(QStringLiteral("SELECT PAC_DssPrezime || '|' || PAC_DssIme || '|' || PAC_CosIdentNo || '|' || "
                                "PAC_VldDatumRodjenja || '|' || PAC_DssOdelenje || '|' || PAC_DssPol || '|' || "
                                "PAC_DssKomentar || '|' || PAC_StampajDatRodj FROM tblPacijenti WHERE PAC_CosIdentNo = ? "
                                "COLLATE BINARY"),
                 {ident})
        .toString();
}

int pacijenata()
{
    return jedna(QStringLiteral("SELECT count(*) FROM tblPacijenti")).toInt();
}
} // namespace

class TestUnosPodataka : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowCaptionsKeysAndChecks();
    void addRefused_data();
    void addRefused();
    void addStoresAsTyped_data();
    void addStoresAsTyped();
    void identNoTakesAtMost13Characters();
    void hiddenBirthDate();
    void calendarFillsTheBirthDate();
    void changePatient_data();
    void changePatient();
    void deleteAsksAndLeavesTheResults();
    void failedJobEndsItsBusyState_data();
    void failedJobEndsItsBusyState();
    void closingWhileAJobRunsIsRefusedSilently();
    void deleteUnderALockLeavesTheWindowWorking();
    void closingSwitchesTheIntakeAndAsksForReEvaluation();
    void failedReEvaluationIsLoggedAndTheWindowCloses();
    void keysMoveAndEnterGoesToTheNextField();

private:
    TfrmUnosPodataka* otvori();
    void popuni(const QString& prezime, const QString& ident, const QString& datumRodjenja,
                const QString& pol = QStringLiteral("muški"));
    // Presses the command's key and waits for its job.
    void pritisni(Qt::Key taster, void (TfrmUnosPodataka::*kraj)());
    // The birth date field's own type, which offers the calendar.
    TDatumEdit* findChildDatum() { return deo<TDatumEdit>("cbxDatumRodjenja"); }
    // Finds a child by object name; qFatal stops the run at once if a widget was renamed, instead
    // of crashing on a null pointer later.
    template <typename T> T* deo(const char* ime)
    {
        T* w = prozor->findChild<T*>(QLatin1String(ime));
        if (!w)
            qFatal("no %s", ime);
        return w;
    }

    // cleanup destroys the window before the folder, so the window never outlives its database.
    std::unique_ptr<Folder> f;
    std::unique_ptr<TfrmUnosPodataka> prozor;
    // Records the calls the window makes on the intake, in order.
    Prijem prijem;
};

void TestUnosPodataka::init()
{
    // Two patients to start from: ID1 (ženski, 1970-05-06) first and ID2 second; the intake's call
    // log is emptied so each test sees only its own calls.
    f = std::make_unique<Folder>();
    prijem.pozivi.clear();
    ArchiveFixture::pacijent(baza(), QStringLiteral("ID1"), QStringLiteral("Prvi"), QStringLiteral("ženski"),
                             QDate(1970, 5, 6), true);
    ArchiveFixture::pacijent(baza(), QStringLiteral("ID2"), QStringLiteral("Drugi"), QStringLiteral("muški"),
                             QDate(1980, 1, 2), true);
}

void TestUnosPodataka::cleanup()
{
    // Any background job must end before the window and folder go, or it could write into a
    // removed database.
    FormWorker::waitForAll();
    prozor.reset();
    f.reset();
}

TfrmUnosPodataka* TestUnosPodataka::otvori()
{
    prozor = std::make_unique<TfrmUnosPodataka>();
    // The intake is attached before Prikazi so that closing can hold and release its timers.
    prozor->PostaviPrijem(prijem.veza());
    // The list loads in the background, so the test waits for its signal; qFatal ends the run
    // rather than going on with an empty window.
    QSignalSpy otvoreno(prozor.get(), &TfrmUnosPodataka::PacijentiOtvoreni);
    prozor->Prikazi();
    if (!otvoreno.wait(30000))
        qFatal("the list did not open");
    // An active window is needed for key clicks and focus checks to land where the test expects.
    prozor->activateWindow();
    if (!QTest::qWaitForWindowActive(prozor.get()))
        qFatal("not active");
    return prozor.get();
}

void TestUnosPodataka::popuni(const QString& prezime, const QString& ident, const QString& datumRodjenja,
                              const QString& pol)
{
    deo<QLineEdit>("edtPrezime")->setText(prezime);
    deo<QLineEdit>("edtIme")->setText(QStringLiteral("Ime"));
    deo<QLineEdit>("edtIdentNo")->setText(ident);
    deo<QLineEdit>("cbxDatumRodjenja")->setText(datumRodjenja);
    deo<QLineEdit>("edtOdelenje")->setText(QStringLiteral("Interno 12"));
    deo<QComboBox>("cbxPol")->setCurrentText(pol);
    deo<QPlainTextEdit>("edtKomentar")->setPlainText(QStringLiteral("prvi red\ndrugi red"));
}

void TestUnosPodataka::pritisni(Qt::Key taster, void (TfrmUnosPodataka::*kraj)())
{
    // The spy exists before the key is sent, so a quick job's end signal cannot be missed.
    QSignalSpy gotovo(prozor.get(), kraj);
    // F8 means add; any other key passed here is taken to be change.
    auto* dugme = deo<QToolButton>(taster == Qt::Key_F8 ? "btnDodaj" : "btnIzmeni");
    QTest::keyClick(deo<QLineEdit>("edtPrezime"), taster);
    // A refusal by the checks starts no job: the command stays enabled.
    if (dugme->isEnabled())
        return;
    // A started job disables its command until it ends, so the test waits up to 30 s for the job's
    // end signal; a QVERIFY in this void helper only returns from it, and the calling test then
    // fails on its own later checks.
    QVERIFY(gotovo.wait(30000));
}

// ---------------------------------------------------------------------------------------

void TestUnosPodataka::windowCaptionsKeysAndChecks()
{
    otvori();
    QCOMPARE(prozor->objectName(), QStringLiteral("frmUnosPodataka"));
    QCOMPARE(prozor->windowModality(), Qt::ApplicationModal);
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(prozor->minimumSize(), prozor->maximumSize());
    QCOMPARE(prozor->font().family(), QStringLiteral("Arial"));
    // Pairs of object name and caption; fromUtf8 because the literals hold ć and đ.
    const std::pair<const char*, const char*> labele[] = {
        {"lblPrezime", "Prezime:"}, {"lblIme", "Ime:"}, {"lblIdentNo", "Identifikacioni broj:"},
        {"lblDatumRodjenja", "Datum rođenja:"}, {"lblOdelenje", "Odelenje i broj protokola:"},
        {"lblPol", "Pol:"}, {"lblKomentar", "Komentar:"}};
    for (const auto& [ime, tekst] : labele)
        QCOMPARE(deo<QLabel>(ime)->text(), QString::fromUtf8(tekst));
    QCOMPARE(deo<QLineEdit>("edtPrezime")->toolTip(), QStringLiteral("Unesite prezime pacijenta"));
    QCOMPARE(deo<QLineEdit>("edtIme")->toolTip(), QStringLiteral("Unesite ime pacijenta"));
    // The tooltip keeps "\r" as its line separator.
    QCOMPARE(deo<QLineEdit>("edtIdentNo")->toolTip(),
             QStringLiteral("Unesite identifikacioni broj pacijenta.\rNe mogu da postoje dva pacijenta sa istim "
                            "identifikacionim brojem, i identifikacioni broj ne može ostati prazan."));
    QCOMPARE(deo<QLineEdit>("cbxDatumRodjenja")->toolTip(), QStringLiteral("Datum rođenja je obavezno uneti"));
    QCOMPARE(deo<QComboBox>("cbxPol")->count(), 2);
    QCOMPARE(deo<QComboBox>("cbxPol")->itemText(0), QStringLiteral("muški"));
    QCOMPARE(deo<QComboBox>("cbxPol")->itemText(1), QStringLiteral("ženski"));
    QVERIFY(!deo<QComboBox>("cbxPol")->isEditable());
    QCOMPARE(deo<QCheckBox>("cbxPrikaziDatRodj")->text(), QStringLiteral("&Prikaži datum rođenja"));
    QVERIFY(deo<QCheckBox>("cbxPrikaziDatRodj")->isChecked());

    // Each caption names its key after a newline, except the clear command, which keeps it on one
    // line.
    const std::pair<const char*, const char*> dugmad[] = {
        {"btnPrethodni", "Prethodni\n[F5]"}, {"btnSledeci", "Sledeći\n[F6]"}, {"btnIzmeni", "Izmeni\n[F7]"},
        {"btnDodaj", "Dodaj\n[F8]"},         {"cxButton1", "Očisti polja [F9]"}, {"btnBrisi", "Briši\n[F10]"},
        {"btnZatvori", "Zatvori\n[ESC]"}};
    for (const auto& [ime, tekst] : dugmad)
        QCOMPARE(deo<QToolButton>(ime)->text(), QString::fromUtf8(tekst));
    QCOMPARE(deo<QToolButton>("btnIzmeni")->toolTip(),
             QStringLiteral("Kliknite dugme izmeni da biste izmenili podatke za obeleženog pacijenta"));
    QCOMPARE(deo<QToolButton>("btnDodaj")->toolTip(),
             QStringLiteral("Kliknite dugme dodaj ako želite da dodate novog pacijenta"));

    auto* grid = deo<QTableView>("tvPacijenti");
    QStringList naslovi;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        naslovi << grid->model()->headerData(c, Qt::Horizontal).toString();
    // Header captions are read from the model, in column order.
    QCOMPARE(naslovi, (QStringList{"Ime", "Prezime", "Ident. br.", "Odelenje", "Datum rođenja", "Pol", "Komentar"}));
    // The grid is read-only; changes go only through the fields and commands.
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(grid->verticalHeader()->isVisible());
    // The list opened on its first patient, shown in the fields; dates in the program's form.
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(deo<QLineEdit>("edtIdentNo")->text(), QStringLiteral("ID1"));
    QCOMPARE(deo<QLineEdit>("cbxDatumRodjenja")->text(), datum(QDate(1970, 5, 6)));
    // Column 4 shows the birth date in the same display form as the field.
    QCOMPARE(grid->model()->index(0, 4).data().toString(), datum(QDate(1970, 5, 6)));
    QCOMPARE(deo<QComboBox>("cbxPol")->currentText(), QStringLiteral("ženski"));

    // Tab order of the fields, then the grid.
    QWidget* w = deo<QLineEdit>("edtPrezime");
    QStringList redosled;
    // Walks the focus chain from the surname field, skipping widgets that take no tab focus, and
    // records eight names; the loop's step moves past the widget just recorded.
    for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
        while (!(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
        redosled << w->objectName();
    }
    QCOMPARE(redosled, (QStringList{"edtPrezime", "edtIme", "edtIdentNo", "cbxDatumRodjenja", "edtOdelenje", "cbxPol",
                                    "edtKomentar", "tvPacijenti"}));
}

void TestUnosPodataka::addRefused_data()
{
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("datumRodjenja");
    QTest::addColumn<QStringList>("poruke");
    QTest::addColumn<QString>("fokus");
    // A valid birth date in display form.
    const QString dobar = datum(QDate(1990, 3, 4));
    // An empty date gives two warnings, required and then malformed, and focus goes to the date
    // field.
    QTest::newRow("birth date empty") << "ID5" << "" << QStringList{kDatumObavezan, kDatumNeispravan}
                                      << "cbxDatumRodjenja";
    QTest::newRow("birth date and number empty")
        << "" << "" << QStringList{kDatumObavezan, kDatumNeispravan} << "cbxDatumRodjenja";
    QTest::newRow("number empty") << "" << dobar << QStringList{kIdentObavezan} << "edtIdentNo";
    QTest::newRow("number of blanks") << "   " << dobar << QStringList{kIdentObavezan} << "edtIdentNo";
    // With both fields wrong the number message comes first, yet focus still goes to the date
    // field.
    QTest::newRow("number empty, date wrong")
        << "" << "1.1.80" << QStringList{kIdentObavezan, kDatumNeispravan} << "cbxDatumRodjenja";
    QTest::newRow("impossible date") << "ID5" << "31.02.2020" << QStringList{kDatumNeispravan}
                                     << "cbxDatumRodjenja";
    // Tomorrow is refused because a birth date may not lie in the future.
    QTest::newRow("date in the future") << "ID5" << datum(QDate::currentDate().addDays(1))
                                        << QStringList{kDatumNeispravan} << "cbxDatumRodjenja";
    // A two-digit year is refused, and so are ISO form and words.
    QTest::newRow("two-digit year") << "ID5" << "04.03.90" << QStringList{kDatumNeispravan}
                                    << "cbxDatumRodjenja";
    QTest::newRow("ISO date") << "ID5" << "1990-03-04" << QStringList{kDatumNeispravan} << "cbxDatumRodjenja";
    QTest::newRow("letters") << "ID5" << "juče" << QStringList{kDatumNeispravan} << "cbxDatumRodjenja";
    // A refused add keeps what was typed, the number ready to be given anew.
    QTest::newRow("number taken") << "ID1" << dobar << QStringList{kIdentZauzet} << "edtIdentNo";
    // Taken numbers are compared without regard to case: id1 collides with ID1.
    QTest::newRow("number taken, other case") << "id1" << dobar << QStringList{kIdentZauzet} << "edtIdentNo";
}

void TestUnosPodataka::addRefused()
{
    QFETCH(QString, ident);
    QFETCH(QString, datumRodjenja);
    QFETCH(QStringList, poruke);
    QFETCH(QString, fokus);
    otvori();
    QSignalSpy lista(prozor.get(), &TfrmUnosPodataka::GlavnaListaPromenjena);
    popuni(QStringLiteral("Novi"), ident, datumRodjenja);
    // A snapshot of the database; a refused add must write nothing.
    const QStringList pre = stanje();
    pritisni(Qt::Key_F8, &TfrmUnosPodataka::PacijentDodat);

    QCOMPARE(f->dialogs->texts(), poruke);
    for (const auto& r : f->dialogs->shown) {
        // Only the taken-number message is information; every other one is a warning, and all of
        // them have only OK.
        QCOMPARE(r.kind, r.text == kIdentZauzet ? mtInformation : mtWarning);
        QCOMPARE(r.buttons, TMsgDlgButtons(mbOK));
    }
    QCOMPARE(stanje(), pre);
    // A refusal must not announce a change of the main list.
    QVERIFY(lista.isEmpty());
    // Nothing typed is lost: the fields stay for another try.
    QCOMPARE(deo<QLineEdit>("edtPrezime")->text(), QStringLiteral("Novi"));
    QCOMPARE(deo<QLineEdit>("edtIdentNo")->text(), ident);
    QCOMPARE(deo<QLineEdit>("cbxDatumRodjenja")->text(), datumRodjenja);
    // Focus lands on the field named in the row, the one the user must correct.
    QCOMPARE(QApplication::focusWidget()->objectName(), fokus);
    QVERIFY(deo<QToolButton>("btnDodaj")->isEnabled());
}

void TestUnosPodataka::addStoresAsTyped_data()
{
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("datumRodjenja");
    QTest::addColumn<QString>("sacuvanDatum");
    QTest::addColumn<QString>("pol");
    const QString dobar = datum(QDate(1990, 3, 4));
    QTest::newRow("plain") << "ID5" << dobar << "1990-03-04" << "ženski";
    // Blanks around the number are stored as typed, and red() then finds the row by the exact
    // string.
    QTest::newRow("blanks around the number kept") << " ID5 " << dobar << "1990-03-04" << "muški";
    // A leading blank makes another number: ID1 is taken, " ID1" is not.
    QTest::newRow("leading blank is another number") << " ID1" << dobar << "1990-03-04" << "muški";
    // Quotes and SQL text come back unchanged, and the count of three shows the table is still
    // whole.
    QTest::newRow("quotes and SQL stored literally") << "x'); DROP--" << dobar << "1990-03-04" << "muški";
    // Day and month without leading zeros are accepted and stored as 1990-03-04.
    QTest::newRow("one-digit day and month") << "ID6" << "4.3.1990" << "1990-03-04" << "muški";
    QTest::newRow("blanks around the date") << "ID7" << " " + dobar + " " << "1990-03-04" << "muški";
    // Today is the latest birth date allowed.
    QTest::newRow("born today") << "ID8" << datum(QDate::currentDate()) << QDate::currentDate().toString(Qt::ISODate)
                                << "muški";
    QTest::newRow("29 February") << "ID9" << datum(QDate(2020, 2, 29)) << "2020-02-29" << "muški";
}

void TestUnosPodataka::addStoresAsTyped()
{
    QFETCH(QString, ident);
    QFETCH(QString, datumRodjenja);
    QFETCH(QString, sacuvanDatum);
    QFETCH(QString, pol);
    otvori();
    QSignalSpy lista(prozor.get(), &TfrmUnosPodataka::GlavnaListaPromenjena);
    // An apostrophe in the surname checks quoting in the stored text.
    popuni(QStringLiteral("O'Novi"), ident, datumRodjenja, pol);
    pritisni(Qt::Key_F8, &TfrmUnosPodataka::PacijentDodat);

    QVERIFY2(f->dialogs->shown.isEmpty(), qPrintable(f->dialogs->texts().join('|')));
    QCOMPARE(pacijenata(), 3);
    // The last field is the print-birth-date flag, 1 because the box starts checked; the comment
    // keeps its line break.
    QCOMPARE(red(ident), QStringLiteral("O'Novi|Ime|%1|%2|Interno 12|%3|prvi red\ndrugi red|1")
                             .arg(ident, sacuvanDatum, pol));
    // PAC_VldDatum is the day of entry and must be today's date.
    QCOMPARE(jedna(QStringLiteral("SELECT PAC_VldDatum FROM tblPacijenti WHERE PAC_CosIdentNo = ? COLLATE BINARY"),
                   {ident})
                 .toString(),
             QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(lista.size(), 1);
    // The grid shows the new patient, the fields are cleared for the next, the list keeps
    // its row.
    QCOMPARE(prozor->Tabela()->rowCount(), 3);
    QVERIFY(deo<QLineEdit>("edtPrezime")->text().isEmpty());
    QVERIFY(deo<QLineEdit>("cbxDatumRodjenja")->text().isEmpty());
    QCOMPARE(deo<QComboBox>("cbxPol")->currentText(), QStringLiteral("muški"));
    QCOMPARE(QApplication::focusWidget(), deo<QLineEdit>("edtPrezime"));
    // The focused patient stays ID1; the new row does not take the list's focus.
    QCOMPARE(prozor->FokusiraniPacijent()->identNo, QStringLiteral("ID1"));
}

void TestUnosPodataka::identNoTakesAtMost13Characters()
{
    otvori();
    auto* e = deo<QLineEdit>("edtIdentNo");
    e->clear();
    // Fourteen characters typed, and the field keeps only the first thirteen.
    QTest::keyClicks(e, QStringLiteral("12345678901234"));
    QCOMPARE(e->text(), QStringLiteral("1234567890123"));
}

void TestUnosPodataka::hiddenBirthDate()
{
    otvori();
    auto* box = deo<QCheckBox>("cbxPrikaziDatRodj");
    auto* polje = deo<QLineEdit>("cbxDatumRodjenja");
    // The placeholder the window puts into a hidden birth date, derived from today so the test
    // holds on any day.
    const QString skriven = datum(QDate::currentDate().addDays(-109500));
    // Six pixels from the left edge at mid height, aimed at the box's square rather than at its
    // caption.
    const QPoint kvadratic(6, box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, {}, kvadratic);
    QVERIFY(!box->isChecked());
    QVERIFY(!polje->isVisible());
    QVERIFY(!deo<QLabel>("lblDatumRodjenja")->isVisible());
    // Unchecking fills the hidden field with the placeholder, so an add still passes the date
    // checks.
    QCOMPARE(polje->text(), skriven);

    // The add uses the placeholder, and the patient is stored with it and print flag 0.
    popuni(QStringLiteral("Skriveni"), QStringLiteral("ID5"), polje->text());
    pritisni(Qt::Key_F8, &TfrmUnosPodataka::PacijentDodat);
    QVERIFY(f->dialogs->shown.isEmpty());
    QCOMPARE(jedna(QStringLiteral("SELECT PAC_VldDatumRodjenja || '/' || PAC_StampajDatRodj FROM tblPacijenti "
                                  "WHERE PAC_CosIdentNo = 'ID5'"))
                 .toString(),
             QDate::currentDate().addDays(-109500).toString(Qt::ISODate) + QStringLiteral("/0"));
    // Cleared after the add: the box keeps its state, the date its placeholder.
    QVERIFY(!box->isChecked());
    QCOMPARE(polje->text(), skriven);
    deo<QLineEdit>("edtPrezime")->setText(QStringLiteral("x"));
    // F9 clears the fields, but a hidden date keeps its placeholder.
    QTest::keyClick(deo<QLineEdit>("edtPrezime"), Qt::Key_F9);
    QVERIFY(deo<QLineEdit>("edtPrezime")->text().isEmpty());
    QCOMPARE(polje->text(), skriven);

    QTest::mouseClick(box, Qt::LeftButton, {}, kvadratic);
    QVERIFY(polje->isVisible());
    // Showing the date again empties the field instead of showing the placeholder, and F9 keeps it
    // empty.
    QVERIFY(polje->text().isEmpty());
    QTest::keyClick(deo<QLineEdit>("edtPrezime"), Qt::Key_F9);
    QVERIFY(polje->text().isEmpty());
}

void TestUnosPodataka::calendarFillsTheBirthDate()
{
    otvori();
    auto* polje = findChildDatum();
    polje->setText(datum(QDate(1985, 7, 8)));
    polje->PrikaziKalendar();
    QCalendarWidget* kalendar = polje->Kalendar();
    QVERIFY(kalendar->isVisible());
    // It opens on the typed date and offers no day after today.
    QCOMPARE(kalendar->selectedDate(), QDate(1985, 7, 8));
    // No day after today can be picked.
    QCOMPARE(kalendar->maximumDate(), QDate::currentDate());
    // Emitting clicked acts as the user picking a day: the calendar closes and the field takes the
    // date in display form.
    emit kalendar->clicked(QDate(1991, 12, 31));
    QVERIFY(!kalendar->isVisible());
    QCOMPARE(polje->text(), datum(QDate(1991, 12, 31)));
}

void TestUnosPodataka::changePatient_data()
{
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QStringList>("poruke");
    QTest::addColumn<bool>("upisano");
    // The patient's own number, even in other case, is not a collision, but another patient's
    // number in any case is.
    QTest::newRow("own number kept") << "ID1" << QStringList{} << true;
    QTest::newRow("own number, other case") << "id1" << QStringList{} << true;
    QTest::newRow("new number") << "ID9" << QStringList{} << true;
    QTest::newRow("number of another patient") << "ID2" << QStringList{kIdentZauzet} << false;
    QTest::newRow("another's number, other case") << "iD2" << QStringList{kIdentZauzet} << false;
    QTest::newRow("number emptied") << "" << QStringList{kIdentObavezan} << false;
}

void TestUnosPodataka::changePatient()
{
    QFETCH(QString, ident);
    QFETCH(QStringList, poruke);
    QFETCH(bool, upisano);
    // The original date of entry is read but not used; the test sets a known date of entry so it
    // can tell whether a change keeps it.
    const QString unet = jedna(QStringLiteral("SELECT PAC_VldDatum FROM tblPacijenti WHERE PAC_CosIdentNo = 'ID1'"))
                             .toString();
    izvrsi(QStringLiteral("UPDATE tblPacijenti SET PAC_VldDatum = '2001-01-01' WHERE PAC_CosIdentNo = 'ID1'"));
    otvori();
    QSignalSpy lista(prozor.get(), &TfrmUnosPodataka::GlavnaListaPromenjena);
    QCOMPARE(prozor->FokusiraniPacijent()->identNo, QStringLiteral("ID1"));
    deo<QLineEdit>("edtPrezime")->setText(QStringLiteral("Promenjen"));
    deo<QLineEdit>("edtIdentNo")->setText(ident);
    const QStringList pre = stanje();
    pritisni(Qt::Key_F7, &TfrmUnosPodataka::PacijentIzmenjen);

    QCOMPARE(f->dialogs->texts(), poruke);
    if (upisano) {
        // The first four fields: the new surname, the unchanged first name, the number and the
        // unchanged birth date.
        QCOMPARE(red(ident).section('|', 0, 3), QStringLiteral("Promenjen|Ime|%1|1970-05-06").arg(ident));
        // The date of entry stays; the same patient, still focused and shown.
        QCOMPARE(jedna(QStringLiteral("SELECT PAC_VldDatum FROM tblPacijenti WHERE PAC_CosIdentNo = ? COLLATE BINARY"),
                       {ident})
                     .toString(),
                 QStringLiteral("2001-01-01"));
        QCOMPARE(pacijenata(), 2);
        QCOMPARE(lista.size(), 1);
        QCOMPARE(prozor->FokusiraniPacijent()->identNo, ident);
        QCOMPARE(deo<QLineEdit>("edtPrezime")->text(), QStringLiteral("Promenjen"));
    } else {
        QCOMPARE(stanje(), pre);
        QVERIFY(lista.isEmpty());
    }
    // The command is enabled again after both a write and a refusal.
    QVERIFY(deo<QToolButton>("btnIzmeni")->isEnabled());
    Q_UNUSED(unet);
}

void TestUnosPodataka::deleteAsksAndLeavesTheResults()
{
    // A header with one item for ID1, to show that deleting the patient leaves the results.
    const qint64 z = ArchiveFixture::zaglavlje(baza(), QStringLiteral("ID1"));
    ArchiveFixture::stavka(baza(), z, QStringLiteral("1"), QStringLiteral("5.0"));
    otvori();
    QSignalSpy lista(prozor.get(), &TfrmUnosPodataka::GlavnaListaPromenjena);
    // Name, then surname, with "\r" before the question.
    const QString pitanje = QStringLiteral("Ovim ćete obrisati pacijenta: Ime Prvi\rDa li ste sigurni?");

    // The answer is queued before the key; No must leave both patients.
    f->dialogs->answer(mrNo);
    QTest::keyClick(deo<QLineEdit>("edtPrezime"), Qt::Key_F10);
    QCOMPARE(f->dialogs->texts(), QStringList{pitanje});
    QCOMPARE(f->dialogs->shown[0].kind, mtWarning);
    QCOMPARE(f->dialogs->shown[0].buttons, TMsgDlgButtons(mbYes | mbNo));
    // The default button is No, so Enter alone deletes nothing.
    QCOMPARE(f->dialogs->shown[0].safeDefault, TMsgDlgButtons(mbNo));
    QCOMPARE(pacijenata(), 2);

    // The delete runs as a job; the window's list follows when it has ended.
    QSignalSpy obrisan(prozor.get(), &TfrmUnosPodataka::PacijentObrisan);
    f->dialogs->answer(mrYes);
    QTest::mouseClick(deo<QToolButton>("btnBrisi"), Qt::LeftButton);
    // The delete runs as a job, so the test waits for its end signal.
    QVERIFY(obrisan.wait(30000));
    QCOMPARE(pacijenata(), 1);
    QCOMPARE(jedna(QStringLiteral("SELECT count(*) FROM tblPacijenti WHERE PAC_CosIdentNo = 'ID1'")).toInt(), 0);
    // The header and item of the deleted patient remain.
    QCOMPARE(jedna(QStringLiteral("SELECT count(*) FROM tblZaglavljeRezultataTestova")).toInt(), 1);
    QCOMPARE(jedna(QStringLiteral("SELECT count(*) FROM tblStavkeRezultataTestova")).toInt(), 1);
    QCOMPARE(prozor->Tabela()->rowCount(), 1);
    // The fields move on to the remaining patient, ID2.
    QCOMPARE(deo<QLineEdit>("edtIdentNo")->text(), QStringLiteral("ID2"));
    QCOMPARE(lista.size(), 1);

    // The last one gone: the fields are cleared.
    f->dialogs->answer(mrYes);
    // Deleting the last patient empties the fields, since none is left to show.
    QTest::mouseClick(deo<QToolButton>("btnBrisi"), Qt::LeftButton);
    QVERIFY(obrisan.wait(30000));
    QCOMPARE(pacijenata(), 0);
    QVERIFY(deo<QLineEdit>("edtIdentNo")->text().isEmpty());
}

void TestUnosPodataka::failedJobEndsItsBusyState_data()
{
    QTest::addColumn<int>("taster");
    QTest::addColumn<QString>("dogadjaj");
    QTest::addColumn<QString>("dugme");
    QTest::addColumn<QString>("datoteka");
    QTest::addColumn<QString>("linija");
    // Each job that fails writes its own log file with one line naming the job.
    QTest::newRow("add") << int(Qt::Key_F8) << "INSERT" << "btnDodaj" << "TDodajThread.txt" << "TDodajThread.Execute";
    QTest::newRow("change") << int(Qt::Key_F7) << "UPDATE" << "btnIzmeni" << "Greska16.txt" << "TIzmeniThread.Execute";
}

void TestUnosPodataka::failedJobEndsItsBusyState()
{
    QFETCH(int, taster);
    QFETCH(QString, dogadjaj);
    QFETCH(QString, dugme);
    QFETCH(QString, datoteka);
    QFETCH(QString, linija);
    otvori();
    // Makes every statement of the given kind on tblPacijenti fail; the change case edits the
    // focused ID1.
    pokvari(QStringLiteral("tblPacijenti"), dogadjaj);
    popuni(QStringLiteral("Novi"), QStringLiteral("ID5"), datum(QDate(1990, 3, 4)));
    const QStringList pre = stanje();
    const bool dodavanje = taster == Qt::Key_F8;
    // The job must send its end signal after a failure too, since pritisni waits for it whenever
    // the command was disabled.
    pritisni(Qt::Key(taster), dodavanje ? &TfrmUnosPodataka::PacijentDodat : &TfrmUnosPodataka::PacijentIzmenjen);

    QCOMPARE(stanje(), pre);
    QCOMPARE(f->dialogs->shown.size(), 1);
    QCOMPARE(f->dialogs->shown[0].kind, mtError);
    QCOMPARE(ErrorLog::readFile(f->folder->file(datoteka)), QStringList{linija});
    // The command is enabled again after the failure.
    QVERIFY(deo<QToolButton>(qPrintable(dugme))->isEnabled());
    // What was typed is still there for another try.
    QCOMPARE(deo<QLineEdit>("edtPrezime")->text(), QStringLiteral("Novi"));
    QCOMPARE(deo<QLineEdit>("edtIdentNo")->text(), QStringLiteral("ID5"));

    // popravi lets the statement through again; the count stays at one dialog, so the retry shows
    // nothing new, and ID5 exists after either an add or a change of ID1.
    popravi();
    pritisni(Qt::Key(taster), dodavanje ? &TfrmUnosPodataka::PacijentDodat : &TfrmUnosPodataka::PacijentIzmenjen);
    QCOMPARE(f->dialogs->shown.size(), 1);
    QCOMPARE(red(QStringLiteral("ID5")).section('|', 0, 2), QStringLiteral("Novi|Ime|ID5"));
    // close succeeds once no job is running.
    QVERIFY(prozor->close());
}

// While an add waits for the database the window does not close, and says nothing.
void TestUnosPodataka::closingWhileAJobRunsIsRefusedSilently()
{
    // The job is held by a SQLite file's lock (BEGIN IMMEDIATE on a second connection).
    if (TestFolder::onServer())
        QSKIP("a SQLite file's lock");
    otvori();
    QSignalSpy provera(prozor.get(), &TfrmUnosPodataka::PonovnaProveraPotrebna);
    popuni(QStringLiteral("Novi"), QStringLiteral("ID5"), datum(QDate(1990, 3, 4)));
    {
        // The test's own connection holds the write lock: the add's job waits for it.
        QSqlQuery brava(baza());
        // The write lock is held on the test's own connection, so the add's job must wait for it.
        QVERIFY(brava.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QSignalSpy dodat(prozor.get(), &TfrmUnosPodataka::PacijentDodat);
        QTest::keyClick(deo<QLineEdit>("edtPrezime"), Qt::Key_F8);
        // The disabled command shows that the job has started and is waiting.
        QVERIFY(!deo<QToolButton>("btnDodaj")->isEnabled());
        // Both close and Escape are refused with no dialog while the job waits.
        QVERIFY(!prozor->close());
        QTest::keyClick(deo<QLineEdit>("edtPrezime"), Qt::Key_Escape);
        QVERIFY(prozor->isVisible());
        // No re-evaluation is asked for by a refused close.
        QVERIFY(provera.isEmpty());
        QVERIFY(f->dialogs->shown.isEmpty());
        // Releasing the lock lets the job finish and the patient be written.
        QVERIFY(brava.exec(QStringLiteral("COMMIT")));
        QVERIFY(dodat.wait(30000));
    }
    QVERIFY(f->dialogs->shown.isEmpty());
    QCOMPARE(pacijenata(), 3);
    QVERIFY(prozor->close());
    // The real close asks for re-evaluation exactly once.
    QCOMPARE(provera.size(), 1);
}

// A delete while another connection holds the database: the window's thread does not wait
// for the lock (it paints and takes keys), the window shows it is busy, and the delete goes
// through once the lock is gone.
void TestUnosPodataka::deleteUnderALockLeavesTheWindowWorking()
{
    // The other connection holds the SQLite file's write lock (BEGIN IMMEDIATE) until a busy
    // timeout; a server's row and table locks wait otherwise.
    if (TestFolder::onServer())
        QSKIP("a SQLite file's lock");
    otvori();
    QSignalSpy obrisan(prozor.get(), &TfrmUnosPodataka::PacijentObrisan);
    {
        // A second, named connection to the same file holds the lock outside the window's
        // connection; the block closes it so that removeDatabase runs after every query and handle
        // on it is gone.
        QSqlDatabase druga = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("brava"));
        druga.setDatabaseName(f->folder->file(QStringLiteral("Zirevor902.mdb")));
        QVERIFY(druga.open());
        QSqlQuery brava(druga);
        QVERIFY(brava.exec(QStringLiteral("BEGIN IMMEDIATE")));
        f->dialogs->answer(mrYes);
        QTest::keyClick(deo<QLineEdit>("edtPrezime"), Qt::Key_F10);
        // Back from the key while the lock is still held: the wait is not on this thread.
        QVERIFY(obrisan.isEmpty());
        // A busy cursor and a disabled delete command show the job while it waits.
        QCOMPARE(prozor->cursor().shape(), Qt::BusyCursor);
        QVERIFY(!deo<QToolButton>("btnBrisi")->isEnabled());
        QVERIFY(!prozor->close());
        // Keys still reach the window meanwhile.
        deo<QLineEdit>("edtOdelenje")->setFocus();
        QTest::keyClicks(deo<QLineEdit>("edtOdelenje"), QStringLiteral("abc"));
        // endsWith, because the field already holds the focused patient's text.
        QVERIFY(deo<QLineEdit>("edtOdelenje")->text().endsWith(QStringLiteral("abc")));
        QVERIFY(brava.exec(QStringLiteral("COMMIT")));
        brava.finish();
        druga.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("brava"));
    QVERIFY(obrisan.wait(30000));
    // The only dialog is the confirmation; the wait for the lock is not reported as a failure.
    QCOMPARE(f->dialogs->texts().size(), 1); // the question only, no failure
    QCOMPARE(pacijenata(), 1);
    QVERIFY(deo<QToolButton>("btnBrisi")->isEnabled());
    // The normal cursor comes back when the job ends.
    QCOMPARE(prozor->cursor().shape(), Qt::ArrowCursor);
}

void TestUnosPodataka::closingSwitchesTheIntakeAndAsksForReEvaluation()
{
    otvori();
    QStringList vidjeno;
    // When re-evaluation is asked for, the slot copies the intake calls made so far and checks
    // that the command bar is already disabled.
    connect(prozor.get(), &TfrmUnosPodataka::PonovnaProveraPotrebna, this, [&] {
        vidjeno = prijem.pozivi;
        vidjeno << QStringLiteral("PonovnaProvera");
        QVERIFY(!deo<QWidget>("komande")->isEnabled());
    });
    QTest::keyClick(deo<QLineEdit>("edtIme"), Qt::Key_Escape);
    QVERIFY(!prozor->isVisible());
    // The timers are held before re-evaluation is requested and released after it.
    QCOMPARE(vidjeno, (QStringList{"Zadrzi Tajmeri", "PonovnaProvera"}));
    QCOMPARE(prijem.pozivi, (QStringList{"Zadrzi Tajmeri", "Pusti Tajmeri"}));

    // Opened again: the command bar works again, the list is read anew.
    ArchiveFixture::pacijent(baza(), QStringLiteral("ID3"), QStringLiteral("Treci"), QStringLiteral("muški"),
                             QDate(1990, 1, 1), true);
    QSignalSpy otvoreno(prozor.get(), &TfrmUnosPodataka::PacijentiOtvoreni);
    // Opening again reads the list from the database, so the added ID3 makes three rows.
    prozor->Prikazi();
    QVERIFY(otvoreno.wait(30000));
    QVERIFY(deo<QWidget>("komande")->isEnabled());
    QCOMPARE(prozor->Tabela()->rowCount(), 3);
    QVERIFY(prozor->close());
}

void TestUnosPodataka::failedReEvaluationIsLoggedAndTheWindowCloses()
{
    otvori();
    connect(prozor.get(), &TfrmUnosPodataka::PonovnaProveraPotrebna, this,
            [] { throw std::runtime_error("re-evaluation failed"); });
    // The window still closes, and the failure is logged to Greska2.txt under the closing
    // procedure's text.
    QVERIFY(prozor->close());
    QCOMPARE(ErrorLog::readFile(f->folder->file(QStringLiteral("Greska2.txt"))),
             QStringList{QStringLiteral("procedure TfrmUnosPodataka.FormCloseQuery(Sender: TObject;, "
                                        "frmProgressProveraPatVred.Provera;")});
    // The timers are released even after a failed re-evaluation.
    QCOMPARE(prijem.pozivi.last(), QStringLiteral("Pusti Tajmeri"));
}

void TestUnosPodataka::keysMoveAndEnterGoesToTheNextField()
{
    otvori();
    QCOMPARE(deo<QLineEdit>("edtIdentNo")->text(), QStringLiteral("ID1"));
    QTest::keyClick(deo<QLineEdit>("edtPrezime"), Qt::Key_F6);
    QCOMPARE(deo<QLineEdit>("edtIdentNo")->text(), QStringLiteral("ID2"));
    // F6 on the last patient stays there, and F5 goes back.
    QTest::keyClick(deo<QLineEdit>("edtPrezime"), Qt::Key_F6); // already the last
    QCOMPARE(deo<QLineEdit>("edtIdentNo")->text(), QStringLiteral("ID2"));
    QTest::keyClick(deo<QLineEdit>("edtPrezime"), Qt::Key_F5);
    QCOMPARE(deo<QLineEdit>("edtIdentNo")->text(), QStringLiteral("ID1"));

    deo<QLineEdit>("edtPrezime")->setFocus();
    // Enter moves focus to the next field.
    QTest::keyClick(deo<QLineEdit>("edtPrezime"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), deo<QLineEdit>("edtIme"));
    deo<QPlainTextEdit>("edtKomentar")->setFocus();
    // In the comment field Enter leaves for the grid instead of adding a line.
    QTest::keyClick(deo<QPlainTextEdit>("edtKomentar"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), deo<QTableView>("tvPacijenti"));
}

QTEST_MAIN(TestUnosPodataka)
#include "test_unos_podataka.moc"
