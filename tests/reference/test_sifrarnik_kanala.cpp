// The channel code list and the reference ranges windows, offscreen, on a real working
// database, every dialog scripted: keyboard entry, add, change, refused duplicates,
// delete with Yes and No, a busy window that refuses to close, a failing job that ends
// its busy state, the field checks.
#include "DbTransaction.h"
#include "ErrorLog.h"
#include "IntakeFixtures.h"
#include "Schema.h"
#include "TestSupport.h"
#include "reference/UDodatneVrednosti.h"
#include "reference/UMapiranjeTestova.h"
#include "reference/USifrarnikKanala.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>
#include <QtTest>

using namespace intake;

namespace {
// Another connection holds the write lock (the intake storing a message) until released.
class Brava
{
public:
    // The constructor starts a thread that opens a transaction on a connection of its own and then
    // parks inside it. The constructor itself blocks on drzi until the thread signals, so when it
    // returns the other transaction already exists. A following command in the window therefore
    // meets that open transaction from its very first step.
    Brava()
    {
        // The lambda captures this. Both semaphores are members, and otkljucaj joins the thread
        // before they can go away, so the thread never outlives them.
        nit = QThread::create([this] {
            {
                QSqlDatabase db = Db::connection(QStringLiteral("Zirevor902.mdb"));
                Db::Transaction tx(db);
                // Releasing drzi before waiting on pusti is the order the handshake needs. The
                // other way round, the thread would wait on pusti while the constructor waits on
                // drzi, and neither would ever move.
                drzi.release();
                pusti.acquire();
                // The commit is reached only after otkljucaj releases pusti, so the transaction
                // lasts exactly as long as the test wants it to.
                tx.commit();
            }
            // The inner braces destroy the transaction and the database handle first, so closing
            // the connection by name happens with no handle of this thread still alive.
            Db::close(QStringLiteral("Zirevor902.mdb"));
        });
        nit->start();
        drzi.acquire();
    }
    // Running otkljucaj from the destructor ends and joins the thread even when a check inside the
    // scope fails and returns early.
    ~Brava() { otkljucaj(); }
    // This can be called twice: the test calls it explicitly, then the destructor calls it again.
    // After the first call nit is null, so the second call returns at once.
    void otkljucaj()
    {
        if (!nit)
            return;
        // Lets the thread commit, then waits for it to finish before deleting it. Deleting a
        // QThread that is still running would abort the program.
        pusti.release();
        nit->wait();
        delete nit;
        nit = nullptr;
    }

private:
    // Null until the constructor starts the thread, and null again after otkljucaj.
    QThread* nit = nullptr;
    // drzi goes from thread to test ("transaction open"); pusti goes from test to thread ("commit
    // now").
    QSemaphore drzi, pusti;
};

// Looks up a descendant by object name (findChild searches recursively by default). qFatal stops
// the whole run when the name is missing, so a renamed widget gives a clear message instead of a
// null dereference later in a test.
template <typename T>
T* dete(QWidget* w, const char* ime)
{
    T* c = w->findChild<T*>(QString::fromLatin1(ime));
    if (!c)
        qFatal("no %s", ime);
    return c;
}

QLineEdit* polje(QWidget* w, const char* ime)
{
    return dete<QLineEdit>(w, ime);
}

// Counts the rows of the channel table across all disk sets, not only the one shown in the window.
int kanala()
{
    return broj(QStringLiteral("SELECT count(*) FROM tblSifrarnikKanala"));
}

// Writes a fixture channel with exactly one reference range, through the same DMSifrarnik call the
// window uses, and returns the key it was given. For example, dodaj(1, "7", "Glukoza") makes
// channel 7 on disk set 1, print order 1, ages 0 to 100 godina, women 3.5 to 5.1 and men 4 to 6.
qint64 dodaj(int disketa, const QString& broj, const QString& naziv, const QString& zeneOd = QStringLiteral("3.5"))
{
    DMSifrarnik::Kanal k;
    k.disketa = disketa;
    k.kanal = broj;
    k.naziv = naziv;
    k.redosledStampe = QStringLiteral("1");
    DMSifrarnik::Opseg o;
    o.starostOd = QStringLiteral("0");
    o.starostDo = QStringLiteral("100");
    o.vremeDo = QStringLiteral("godina");
    o.zeneOd = zeneOd;
    o.zeneDo = QStringLiteral("5.1");
    o.muskarciOd = QStringLiteral("4");
    o.muskarciDo = QStringLiteral("6");
    // The key is filled through the out-parameter only when the add succeeds. Any result other
    // than Upisano stops the run, so callers never see the 0.
    qint64 kljuc = 0;
    if (DMSifrarnik::DodajKanal(QStringLiteral("test"), k, o, &kljuc) != DMSifrarnik::Ishod::Upisano)
        qFatal("fixture channel %s not added", qPrintable(broj));
    return kljuc;
}

// Key clicks go to the focus widget of the active window. QTRY_COMPARE processes events and polls
// (5 seconds by default) until the window really is active.
void aktiviraj(QWidget* w)
{
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
}

// Sends the key to whatever widget has focus, or to w when nothing has, so shortcuts are tried
// from the field the user would be in. Qt::Key(taster) only converts the int.
void pritisni(QWidget* w, int taster)
{
    QWidget* cilj = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    QTest::keyClick(cilj, Qt::Key(taster));
}
} // namespace

// Each slot runs against a fresh folder, database and dialog script built by init and torn down by
// cleanup, so no test sees another test's rows or answers.
class TestSifrarnikKanala : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowCaptionsKeysAndTabOrder();
    void mappingButtonOnlyWhereAnAnalyserHasCodesOfItsOwn_data();
    void mappingButtonOnlyWhereAnAnalyserHasCodesOfItsOwn();
    void mappingWindowStoresTheRowsAndRefusesADoubleCode();
    void addEveryFieldByKeyboard();
    void duplicateOnTheSameDiskSetIsRefused();
    void changeWritesTheFocusedChannelAndRefusesAnothersNumber();
    void deltaLimitNeedsItsPeriodAndIsWrittenWithTheChannel_data();
    void deltaLimitNeedsItsPeriodAndIsWrittenWithTheChannel();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void busyWindowDoesNotClose();
    void failedJobIsReportedAndTheSameCommandWorksLater();
    void numberFieldsAreChecked_data();
    void numberFieldsAreChecked();
    void missingRangeFieldsAreAskedFor_data();
    void missingRangeFieldsAreAskedFor();
    void keysStepThroughTheList();
    void emptyDiskSetHasNoRangesAndStaysSelected();
    void nameColumnReadsWholeNames();
    void missingUnitsFileIsReportedAndAddingStillWorks();
    void rangesWindowAddsChangesAndKeepsTheLastRange();
    void busyRangesWindowDoesNotClose();
    void deleteUnderALockLeavesTheWindowWorking_data();
    void deleteUnderALockLeavesTheWindowWorking();

private:
    void otvori(TfrmSifrarnikKanala& w);
    void cekaj(const TfrmSifrarnikKanala& w);
    // Holds the database, the units file and any settings files for one test.
    std::unique_ptr<TestFolder> folder;
    // Records every message box the code under test shows and returns scripted answers; the tests
    // read it through shown, texts() and answer().
    std::unique_ptr<ScriptedDialogs> dialogs;
};

void TestSifrarnikKanala::init()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    QFile f(folder->file(QStringLiteral("Jedinice.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("mmol/L\n\xC2\xB5mol/L\nU/L\n");
    f.close();
    // The dialog script is built last, after the files it may have to report on are in place.
    dialogs = std::make_unique<ScriptedDialogs>();
}

// Waiting for every background job comes first, so no job is still working while the dialog
// script, the connection and the folder are taken down under it.
void TestSifrarnikKanala::cleanup()
{
    FormWorker::waitForAll();
    dialogs.reset();
    // The connection is closed before the folder is removed, so the database file is no longer
    // open when its directory is deleted.
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

// The list fills only after events are processed, so its open state is polled. The window is then
// made active so the key clicks that follow reach it.
void TestSifrarnikKanala::otvori(TfrmSifrarnikKanala& w)
{
    w.Prikazi();
    QTRY_VERIFY(w.ListaOtvorena());
    aktiviraj(&w);
}

// Used after every command that starts a job. It polls, with event processing, until the window's
// busy flag drops.
void TestSifrarnikKanala::cekaj(const TfrmSifrarnikKanala& w)
{
    QTRY_VERIFY(!w.Zauzet());
}

// ini1 is the content of the first settings file, second says whether a second file is written,
// and shown is the expected visibility of the mapping button. A single port section alone hides
// the button; Protokol=ASTM in the first file shows it; a second settings file shows it even with
// the plain first file.
void TestSifrarnikKanala::mappingButtonOnlyWhereAnAnalyserHasCodesOfItsOwn_data()
{
    QTest::addColumn<QByteArray>("ini1");
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("shown");
    QTest::newRow("one Hitachi 902: the window as always") << QByteArray("[ComPort1]\r\nPort=/dev/ttyS0\r\n") << false
                                                          << false;
    QTest::newRow("one ASTM analyser") << QByteArray("[Analizator]\r\nProtokol=ASTM\r\n") << false << true;
    QTest::newRow("a second analyser") << QByteArray("[ComPort1]\r\nPort=/dev/ttyS0\r\n") << true << true;
}

void TestSifrarnikKanala::mappingButtonOnlyWhereAnAnalyserHasCodesOfItsOwn()
{
    QFETCH(QByteArray, ini1);
    QFETCH(bool, second);
    QFETCH(bool, shown);
    // Writes the first file always and the second only when the row asks for it. Each QFile closes
    // when the loop body ends, before the window reads the files.
    for (const auto& [ime, sadrzaj] : {std::pair{"ComPodesavanja.Ini", ini1},
                                      std::pair{"ComPodesavanja2.Ini", QByteArray("[ComPort1]\r\n")}}) {
        if (!second && QLatin1String(ime) == QLatin1String("ComPodesavanja2.Ini"))
            continue;
        QFile f(folder->file(QLatin1String(ime)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sadrzaj);
    }
    // The window is built after the files exist, so opening it reads the settings they hold.
    TfrmSifrarnikKanala w;
    otvori(w);
    // isVisible is true only when the window is shown and the button is not hidden, so this checks
    // the decision the window made while opening.
    QCOMPARE(dete<QPushButton>(&w, "btnMapiranje")->isVisible(), shown);
}

// Rows typed into the mapping window are stored as a whole; a code given twice for one
// analyser is refused with a message and nothing is written.
void TestSifrarnikKanala::mappingWindowStoresTheRowsAndRefusesADoubleCode()
{
    // Ucitaj must succeed on an empty mapping table before any rows are typed.
    TfrmMapiranjeTestova m;
    QVERIFY(m.Ucitaj());
    m.show();
    auto* tabela = dete<QTableWidget>(&m, "tblMapiranje");
    // Clicks "add row", then fills the three cells of the new last row. This relies on btnDodajRed
    // putting an item into each cell; otherwise item() would return null.
    const auto upisiRed = [&](const QString& analizator, const QString& kod, const QString& kanal) {
        QTest::mouseClick(dete<QPushButton>(&m, "btnDodajRed"), Qt::LeftButton);
        const int red = tabela->rowCount() - 1;
        tabela->item(red, 0)->setText(analizator);
        tabela->item(red, 1)->setText(kod);
        tabela->item(red, 2)->setText(kanal);
    };
    // GLU and glu for the same analyser 2 are refused, so the duplicate check ignores case. The
    // message quotes the spelling found second, and the current row points at it (row 1).
    upisiRed(QStringLiteral("2"), QStringLiteral("GLU"), QStringLiteral("201"));
    upisiRed(QStringLiteral("2"), QStringLiteral("glu"), QStringLiteral("202"));
    QTest::mouseClick(dete<QPushButton>(&m, "btnOk"), Qt::LeftButton);
    QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Kod glu je već mapiran za analizator 2!")});
    QCOMPARE(tabela->currentRow(), 1);
    // The refused press wrote nothing: the stored list is still empty.
    QVERIFY(DMSifrarnik::MapiranjeTestova().isEmpty());

    // Deletes the current row, the duplicate at row 1. The stored list that follows, GLU plus CA,
    // shows that only that row went.
    QTest::mouseClick(dete<QPushButton>(&m, "btnObrisiRed"), Qt::LeftButton);
    upisiRed(QStringLiteral("3"), QStringLiteral("CA"), QStringLiteral("205"));
    QTest::mouseClick(dete<QPushButton>(&m, "btnOk"), Qt::LeftButton);
    // The second OK is accepted, and the rows are stored in the order they were entered.
    QCOMPARE(m.result(), int(QDialog::Accepted));
    QCOMPARE(DMSifrarnik::MapiranjeTestova(),
             (QList<DMSifrarnik::Mapiranje>{{2, QStringLiteral("GLU"), QStringLiteral("201")},
                                            {3, QStringLiteral("CA"), QStringLiteral("205")}}));
}

// Checks the window's fixed frame: modal, a fixed size (minimum equals maximum), its font, button
// captions carrying their keys, the disk set buttons, the labels, the grid headings, the tab
// order, and the field values at opening.
void TestSifrarnikKanala::windowCaptionsKeysAndTabOrder()
{
    TfrmSifrarnikKanala w;
    otvori(w);
    QCOMPARE(w.objectName(), QStringLiteral("frmSifrarnikKanala"));
    QVERIFY(w.isModal());
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.font().family(), QStringLiteral("Arial"));
    // Pairs of object name and caption; a \n puts the key on a second line of the button.
    const QList<QPair<const char*, QString>> dugmad = {
        {"btnPrethodni", "Prethodni\n[F5]"}, {"btnSledeci", "Sledeći\n[F6]"}, {"btnIzmeni", "Izmeni\n[F7]"},
        {"btnDodaj", "Dodaj\n[F8]"}, {"cxButton1", "Očisti polja [F9]"}, {"btnBrisi", "Briši\n[F10]"},
        {"btnStampa", "Štampaj\n[F12]"}, {"btnDodatneVrednosti", "Unos i prikaz dodatnih vrednosti [F11]"},
        {"btnZatvori", "Zatvori\n[ESC]"}};
    for (const auto& [ime, tekst] : dugmad)
        QCOMPARE(dete<QPushButton>(&w, ime)->text(), tekst);
    // "Štampaj" asks for the code list report.
    QSignalSpy stampa(&w, &TfrmSifrarnikKanala::StampajSifrarnik);
    QTest::mouseClick(dete<QPushButton>(&w, "btnStampa"), Qt::LeftButton);
    QCOMPARE(stampa.count(), 1);
    // Its key is the one on it, not the reference ranges' F11.
    pritisni(&w, Qt::Key_F12);
    QCOMPARE(stampa.count(), 2);
    // Four disk set buttons named btnDisketa1 to btnDisketa4. Only the first is checked, so a
    // fresh window starts on disk set 1.
    for (int i = 1; i <= 4; ++i) {
        auto* b = dete<QToolButton>(&w, qPrintable(QStringLiteral("btnDisketa%1").arg(i)));
        QCOMPARE(b->toolTip(), QStringLiteral("Disketa%1").arg(i));
        QCOMPARE(b->isChecked(), i == 1);
    }
    const QList<QPair<const char*, QString>> natpisi = {
        {"lblKanal", "Kanal:"}, {"lblSkracenica", "Skraćenica:"}, {"lblNaziv", "Naziv:"}, {"lblJedinice", "Jedinice:"},
        {"lblRedosledStampe", "Redosled štampe:"}, {"lblKomentar", "Komentar:"}, {"lblStarost", "Starost:"},
        {"lblZene", "Žene:"}, {"lblMuskarci", "Muškarci:"}};
    for (const auto& [ime, tekst] : natpisi)
        QCOMPARE(dete<QLabel>(&w, ime)->text(), tekst);

    // Seven headings in this order. The grid cannot be edited in place and shows its row header.
    auto* grid = dete<QTableView>(&w, "tvSifrarnik");
    QStringList kolone;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        kolone << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(kolone, (QStringList{"Kanal", "Skraćenica", "Naziv", "Komentar", "Jedinice", "Disketa", "Redosled štampe"}));
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(grid->verticalHeader()->isVisible());

    // Tab order of the fields, then the grid.
    const QStringList red = {"edtKanal", "edtSkracenica", "edtNaziv", "cbxJedinice", "edtRedosledStampe",
                             "edtStarostOd", "cbxVremeStarostOd", "edtStarostDo", "cbxVremeStarostDo", "edtZeneOd",
                             "edtZeneDo", "edtMuskarciOd", "edtMuskarciDo", "edtKomentar", "tvSifrarnik"};
    // Walks the focus chain from edtKanal and collects only the listed names. It stops after
    // wrapping round or once the list is full, so buttons in between are skipped and only the
    // relative order is compared.
    QWidget* w0 = w.findChild<QWidget*>(red[0]);
    QStringList lanac{red[0]};
    for (QWidget* x = w0->nextInFocusChain(); x != w0 && lanac.size() < red.size(); x = x->nextInFocusChain())
        if (red.contains(x->objectName()))
            lanac << x->objectName();
    QCOMPARE(lanac, red);

    // Cleared fields at opening; the unit list is the file plus "no unit".
    QCOMPARE(polje(&w, "edtKanal")->text(), QStringLiteral("0"));
    QCOMPARE(polje(&w, "edtRedosledStampe")->text(), QStringLiteral("1"));
    QCOMPARE(dete<QComboBox>(&w, "cbxVremeStarostOd")->currentText(), QStringLiteral("dana"));
    auto* jedinice = dete<QComboBox>(&w, "cbxJedinice");
    // Three units from the file plus one "no unit" entry make 4. The file's second line sits at
    // index 2, which puts the extra entry at index 0.
    QCOMPARE(jedinice->count(), 4);
    QCOMPARE(jedinice->itemText(2), QStringLiteral("µmol/L"));
    QVERIFY(!jedinice->isEditable());
    // Opening shows no message when the units file is present.
    QVERIFY(dialogs->shown.isEmpty());
}

// Channel 5 exists beforehand, so the list holds two channels after the add.
void TestSifrarnikKanala::addEveryFieldByKeyboard()
{
    dodaj(1, "5", "Urea");
    TfrmSifrarnikKanala w;
    otvori(w);
    polje(&w, "edtKanal")->setFocus();
    // Selecting the text first makes the typed "12" replace the cleared "0".
    polje(&w, "edtKanal")->selectAll();
    // Every field by keyboard: text, Enter to the next one.
    QTest::keyClicks(QApplication::focusWidget(), "12");
    // Return moves focus on to the next field, as the comparison after it shows.
    pritisni(&w, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), polje(&w, "edtSkracenica"));
    QTest::keyClicks(QApplication::focusWidget(), "GLU");
    pritisni(&w, Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "Glukoza");
    pritisni(&w, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dete<QComboBox>(&w, "cbxJedinice"));
    pritisni(&w, Qt::Key_Down);
    pritisni(&w, Qt::Key_Return);
    polje(&w, "edtRedosledStampe")->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "2.5");
    pritisni(&w, Qt::Key_Return);
    // Return on a field at its default keeps that default, so the lower age stays 0 in "dana".
    pritisni(&w, Qt::Key_Return); // age from: 0
    pritisni(&w, Qt::Key_Return); // unit: dana
    polje(&w, "edtStarostDo")->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "150");
    pritisni(&w, Qt::Key_Return);
    // End picks the last item of the age unit list; the stored row shows it is "godina".
    pritisni(&w, Qt::Key_End); // godina
    pritisni(&w, Qt::Key_Return);
    // The four limits come in the order women from, women to, men from, men to. Each field is
    // selected first so the typed value replaces what was there.
    for (const char* granica : {"3.5", "5.1", "4", "6"}) {
        qobject_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), granica);
        pritisni(&w, Qt::Key_Return);
    }
    // After the men's upper limit, focus lands on the comment box. There Return would add a new
    // line, so F8 starts the add straight from this field.
    QCOMPARE(QApplication::focusWidget(), dete<QPlainTextEdit>(&w, "edtKomentar"));
    QTest::keyClicks(QApplication::focusWidget(), "naste");
    pritisni(&w, Qt::Key_F8);
    cekaj(w);

    QVERIFY2(dialogs->shown.isEmpty(), qPrintable(dialogs->texts().join('|')));
    QCOMPARE(kanala(), 2);
    // The new row's key is found by its channel number and then used to find its range row.
    const qint64 sfk = jedna("SELECT SFK_CdiSifrarnikKanala FROM tblSifrarnikKanala WHERE SFK_CosKanal = '12'").toLongLong();
    QCOMPARE(red("SELECT SFK_CosSkracenica, SFK_DssNaziv, SFK_CosJedinice, SFK_NuiRedosledStampe, SFK_DssKomentar, "
                 "SFK_OpiDisketa FROM tblSifrarnikKanala WHERE SFK_CosKanal = '12'").join('|'),
             QStringLiteral("GLU|Glukoza|mmol/L|2.5|naste|1"));
    const QStringList opseg = red("SELECT MAX_NusStarostOd, MAX_VldVremeStarostOd, MAX_NusStarostDo, MAX_VldVremeStarostDo, "
                                  "MAX_NusZeneOd, MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo "
                                  "FROM tblMaxMinVrednosti WHERE MAX_CdiSifrarnikKanala = ?",
                                  {sfk});
    // Glues the eight range columns into one line. The stored numbers come back as reals, so "0"
    // and "150" read as 0.0 and 150.0 and men's 4 and 6 as 4.0 and 6.0, giving
    // "0.0dana-150.0godina|3.5-5.1|4.0-6.0".
    QCOMPARE(QStringLiteral("%1%2-%3%4|%5-%6|%7-%8").arg(opseg[0], opseg[1], opseg[2], opseg[3], opseg[4], opseg[5], opseg[6], opseg[7]),
             QStringLiteral("0.0dana-150.0godina|3.5-5.1|4.0-6.0"));
    // The list's focus is on its first row; the fields still show the added channel.
    auto* grid = dete<QTableView>(&w, "tvSifrarnik");
    // After the add the list is read again: two rows, current row 0. The fields still show channel
    // 12, focus is back on the channel field, and Add is enabled again.
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(polje(&w, "edtKanal")->text(), QStringLiteral("12"));
    QCOMPARE(QApplication::focusWidget(), polje(&w, "edtKanal"));
    QVERIFY(dete<QPushButton>(&w, "btnDodaj")->isEnabled());
}

// Channel 7 already exists on disk set 1. Adding 7 there again is refused with a warning and
// nothing is written. The typed name stays in its field and focus goes to the channel number.
void TestSifrarnikKanala::duplicateOnTheSameDiskSetIsRefused()
{
    dodaj(1, "7", "Glukoza");
    TfrmSifrarnikKanala w;
    otvori(w);
    polje(&w, "edtKanal")->setText(QStringLiteral("7"));
    polje(&w, "edtNaziv")->setText(QStringLiteral("Drugi"));
    pritisni(&w, Qt::Key_F8);
    cekaj(w);
    QCOMPARE(dialogs->texts(), QStringList{"Kanal na toj disketi već postoji! Molim vas promenite kanal."});
    QCOMPARE(dialogs->shown[0].kind, mtWarning);
    QCOMPARE(kanala(), 1);
    // Still only the fixture's one range row: the refused add left no range behind.
    QCOMPARE(broj("SELECT count(*) FROM tblMaxMinVrednosti"), 1);
    QCOMPARE(polje(&w, "edtNaziv")->text(), QStringLiteral("Drugi"));
    QCOMPARE(QApplication::focusWidget(), polje(&w, "edtKanal"));

    // The same number on another disk set is another channel.
    dete<QToolButton>(&w, "btnDisketa2")->click();
    QCOMPARE(w.Disketa(), 2);
    polje(&w, "edtKanal")->setText(QStringLiteral("7"));
    pritisni(&w, Qt::Key_F8);
    cekaj(w);
    QCOMPARE(dialogs->shown.size(), 1);
    // Two rows with number 7 now exist, one per disk set. Kanali holds only the disk set on show,
    // so it lists one channel, on disk set 2.
    QCOMPARE(broj("SELECT count(*) FROM tblSifrarnikKanala WHERE SFK_CosKanal = '7'"), 2);
    QCOMPARE(w.Kanali().size(), 1);
    QCOMPARE(w.Kanali()[0].disketa, 2);
}

// granica and dani are the texts of the limit and its period, and vrsta is the index chosen in the
// type box. upisano is the stored triple: index 0 is stored as "A" and index 1 as "%". A limit
// without a period, or a period without a limit, is refused. A period of "0" counts as given, so
// "12.5", 1, "0" gives "12.5|%|0".
void TestSifrarnikKanala::deltaLimitNeedsItsPeriodAndIsWrittenWithTheChannel_data()
{
    QTest::addColumn<QString>("granica");
    QTest::addColumn<int>("vrsta");
    QTest::addColumn<QString>("dani");
    QTest::addColumn<QString>("upisano"); // empty: refused with a message, nothing written
    QTest::newRow("absolute") << "50" << 0 << "7" << "50.0|A|7";
    QTest::newRow("percent") << "12.5" << 1 << "0" << "12.5|%|0";
    QTest::newRow("none") << "" << 0 << "" << "||";
    QTest::newRow("limit without period") << "50" << 0 << "" << "";
    QTest::newRow("period without limit") << "" << 1 << "7" << "";
}

void TestSifrarnikKanala::deltaLimitNeedsItsPeriodAndIsWrittenWithTheChannel()
{
    QFETCH(QString, granica);
    QFETCH(int, vrsta);
    QFETCH(QString, dani);
    QFETCH(QString, upisano);
    // Two channels, so a second window can move off the row and back, which makes it reload its
    // fields.
    const qint64 sfk = dodaj(1, "7", "Kreatinin");
    dodaj(1, "8", "Urea");
    TfrmSifrarnikKanala w;
    otvori(w);
    auto* grid = dete<QTableView>(&w, "tvSifrarnik");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    polje(&w, "edtDeltaGranica")->setText(granica);
    dete<QComboBox>(&w, "cbxDeltaVrsta")->setCurrentIndex(vrsta);
    polje(&w, "edtDeltaDani")->setText(dani);
    // F7 writes the channel on the current row, so the delta fields go to sfk, channel 7.
    pritisni(&w, Qt::Key_F7);
    cekaj(w);
    const QString red = intake::red("SELECT SFK_NusDeltaGranica, SFK_CosDeltaVrsta, SFK_OpiDeltaDani"
                                    " FROM tblSifrarnikKanala WHERE SFK_CdiSifrarnikKanala = ?",
                                    {sfk})
                            .join('|');
    // Refused case: exactly one message mentioning "delta", and the three columns stay empty.
    if (upisano.isEmpty()) {
        QCOMPARE(dialogs->shown.size(), 1);
        QVERIFY(dialogs->texts().first().contains(QStringLiteral("delta")));
        QCOMPARE(red, QStringLiteral("||"));
        return;
    }
    QVERIFY2(dialogs->shown.isEmpty(), qPrintable(dialogs->texts().join('|')));
    QCOMPARE(red, upisano);
    // Read back into the fields of a window opened anew.
    TfrmSifrarnikKanala drugi;
    otvori(drugi);
    auto* lista = dete<QTableView>(&drugi, "tvSifrarnik");
    lista->setFocus();
    lista->setCurrentIndex(lista->model()->index(1, 0));
    lista->setCurrentIndex(lista->model()->index(0, 0));
    QCOMPARE(polje(&drugi, "edtDeltaGranica")->text(), granica);
    // With no limit the stored type is empty, so the box reads back at index 0 whatever index the
    // row set.
    QCOMPARE(dete<QComboBox>(&drugi, "cbxDeltaVrsta")->currentIndex(), granica.isEmpty() ? 0 : vrsta);
    QCOMPARE(polje(&drugi, "edtDeltaDani")->text(), dani);
}

void TestSifrarnikKanala::changeWritesTheFocusedChannelAndRefusesAnothersNumber()
{
    const qint64 sedam = dodaj(1, "7", "Glukoza");
    dodaj(1, "8", "Urea");
    TfrmSifrarnikKanala w;
    otvori(w);
    auto* grid = dete<QTableView>(&w, "tvSifrarnik");
    grid->setFocus();
    // Row 1 and then row 0 force a change of the current row, so the fields load channel 7's name
    // and women's lower limit.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QCOMPARE(polje(&w, "edtNaziv")->text(), QStringLiteral("Glukoza"));
    QCOMPARE(polje(&w, "edtZeneOd")->text(), QStringLiteral("3.5"));

    polje(&w, "edtNaziv")->setText(QStringLiteral("Glukoza u krvi"));
    polje(&w, "edtZeneDo")->setText(QStringLiteral("6.1"));
    // While the change job runs, the grid is disabled; it is enabled again once the busy flag
    // drops.
    pritisni(&w, Qt::Key_F7);
    QVERIFY(!grid->isEnabled());
    cekaj(w);
    QVERIFY(grid->isEnabled());
    QVERIFY(dialogs->shown.isEmpty());
    QCOMPARE(jedna("SELECT SFK_DssNaziv FROM tblSifrarnikKanala WHERE SFK_CdiSifrarnikKanala = ?", {sedam}).toString(),
             QStringLiteral("Glukoza u krvi"));
    // The range is written together with the channel: women's upper limit is now 6.1 for key
    // sedam.
    QCOMPARE(jedna("SELECT MAX_NusZeneDo FROM tblMaxMinVrednosti WHERE MAX_CdiSifrarnikKanala = ?", {sedam}).toDouble(), 6.1);
    // The current row stays on the changed channel instead of jumping elsewhere.
    QCOMPARE(grid->currentIndex().row(), 0);

    // The number of the other channel: refused, nothing written.
    polje(&w, "edtKanal")->setText(QStringLiteral("8"));
    polje(&w, "edtNaziv")->setText(QStringLiteral("Promenjeno"));
    pritisni(&w, Qt::Key_F7);
    cekaj(w);
    QCOMPARE(dialogs->texts(), QStringList{"Uneli ste kanal koji već postoji! Molim vas promenite broj kanala."});
    QCOMPARE(jedna("SELECT SFK_DssNaziv FROM tblSifrarnikKanala WHERE SFK_CdiSifrarnikKanala = ?", {sedam}).toString(),
             QStringLiteral("Glukoza u krvi"));
    QCOMPARE(polje(&w, "edtNaziv")->text(), QStringLiteral("Promenjeno"));
}

// odgovor is the scripted answer; ostaje is the number of channels left (0 or 1); pitanje is the
// exact question expected. Only results on channel 7 of disk set 1 put a count into the question.
// The last row has two results on disk set 2 and still gets the plain question.
void TestSifrarnikKanala::deleteAsksFirst_data()
{
    QTest::addColumn<int>("odgovor");
    QTest::addColumn<int>("ostaje");
    QTest::addColumn<int>("naKanalu");   // the day's results on channel 7 of disk set 1
    QTest::addColumn<int>("naDrugoj");   // on channel 7 of disk set 2: another channel's
    QTest::addColumn<QString>("pitanje");
    // \r separates the lines of the message text.
    const QString bez = QStringLiteral("Ovim ćete obrisati kanal: 7.\rDa li ste sigurni?");
    const QString sa = QStringLiteral("Ovim ćete obrisati kanal: 7.\rRezultata na ovom kanalu u radnom danu: 3. "
                                      "Oni ostaju sačuvani i biće arhivirani sa brojem kanala, ali se više neće "
                                      "videti u glavnom prozoru.\rDa li ste sigurni?");
    QTest::newRow("Yes") << int(mrYes) << 0 << 0 << 0 << bez;
    QTest::newRow("No") << int(mrNo) << 1 << 0 << 0 << bez;
    QTest::newRow("Yes, with results today") << int(mrYes) << 0 << 3 << 0 << sa;
    QTest::newRow("No, with results today") << int(mrNo) << 1 << 3 << 0 << sa;
    QTest::newRow("results of the same number on another disk set") << int(mrYes) << 0 << 0 << 2 << bez;
}

void TestSifrarnikKanala::deleteAsksFirst()
{
    QFETCH(int, odgovor);
    QFETCH(int, ostaje);
    QFETCH(int, naKanalu);
    QFETCH(int, naDrugoj);
    QFETCH(QString, pitanje);
    const qint64 sfk = dodaj(1, "7", "Glukoza");
    // One result header, then naKanalu item rows on disk set 1 and naDrugoj on disk set 2. For
    // example 3 and 0 gives three rows, all with disk set 1. The items point at header key 1,
    // taken to be the single header's key in the fresh table.
    izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES ('P1')"));
    for (int i = 0; i < naKanalu + naDrugoj; ++i)
        izvrsi(QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, "
                              "SRT_CosKanal, SRT_CosRezultat, SRT_OpiDisketa) VALUES (1, '7', '5', ?)"),
               {i < naKanalu ? 1 : 2});
    TfrmSifrarnikKanala w;
    otvori(w);
    auto* grid = dete<QTableView>(&w, "tvSifrarnik");
    // A click on a cell shows its channel.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QCOMPARE(polje(&w, "edtKanal")->text(), QStringLiteral("7"));
    // The answer is scripted before F10 because the question comes up while the key is being
    // handled.
    dialogs->answer(odgovor);
    pritisni(&w, Qt::Key_F10);
    cekaj(w);
    QCOMPARE(dialogs->texts(), QStringList{pitanje});
    QCOMPARE(dialogs->shown[0].kind, mtWarning);
    QCOMPARE(dialogs->shown[0].buttons, TMsgDlgButtons(mbYes | mbNo));
    QCOMPARE(kanala(), ostaje);
    // Yes removes the channel together with its range rows, the grid row and the ranges button.
    // The fields fall back to channel 0. No leaves all of these as they were.
    QCOMPARE(broj("SELECT count(*) FROM tblMaxMinVrednosti WHERE MAX_CdiSifrarnikKanala = ?", {sfk}), ostaje);
    QCOMPARE(grid->model()->rowCount(), ostaje);
    QCOMPARE(dete<QPushButton>(&w, "btnDodatneVrednosti")->isEnabled(), ostaje > 0);
    QCOMPARE(polje(&w, "edtKanal")->text(), ostaje ? QStringLiteral("7") : QStringLiteral("0"));
    // The results stay in the day either way.
    QCOMPARE(broj("SELECT count(*) FROM tblStavkeRezultataTestova"), naKanalu + naDrugoj);
}

void TestSifrarnikKanala::busyWindowDoesNotClose()
{
    TfrmSifrarnikKanala w;
    // Zatvoren is counted to show that a refused close never emits it.
    QSignalSpy zatvoren(&w, &TfrmSifrarnikKanala::Zatvoren);
    otvori(w);
    polje(&w, "edtKanal")->setText(QStringLiteral("9"));
    {
        // While brava holds its transaction, the add job started by F8 cannot finish. That keeps
        // the window busy and Add disabled.
        Brava brava;
        pritisni(&w, Qt::Key_F8);
        QVERIFY(w.Zauzet());
        QVERIFY(!dete<QPushButton>(&w, "btnDodaj")->isEnabled());
        // Escape and close() are both refused, each with the same information message, so two
        // identical texts are recorded and the window stays visible.
        pritisni(&w, Qt::Key_Escape);
        w.close();
        QCOMPARE(dialogs->texts(), QStringList(2, "Prozor ne može da se zatvori trenutno, molim vas sačekajte!"));
        QCOMPARE(dialogs->shown[0].kind, mtInformation);
        QVERIFY(w.isVisible());
        QCOMPARE(zatvoren.size(), 0);
        // The key of the busy command does nothing.
        pritisni(&w, Qt::Key_F8);
        // Releasing the transaction lets the job finish. The destructor at the closing brace then
        // finds nit null and does nothing.
        brava.otkljucaj();
        cekaj(w);
    }
    QCOMPARE(kanala(), 1);
    QVERIFY(dete<QPushButton>(&w, "btnDodaj")->isEnabled());
    // With the job done, Escape closes the window and Zatvoren fires once.
    pritisni(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(zatvoren.size(), 1);
}

void TestSifrarnikKanala::failedJobIsReportedAndTheSameCommandWorksLater()
{
    // kvar is given the channel table, the condition 1 = 1 and an error text. The add that follows
    // fails, reports an error that says the data were not written, and logs the text.
    kvar(QStringLiteral("tblSifrarnikKanala"), QStringLiteral("1 = 1"), QStringLiteral("disk I/O error"));
    TfrmSifrarnikKanala w;
    QSignalSpy zatvoren(&w, &TfrmSifrarnikKanala::Zatvoren);
    otvori(w);
    polje(&w, "edtKanal")->setText(QStringLiteral("9"));
    pritisni(&w, Qt::Key_F8);
    cekaj(w);
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown[0].kind, mtError);
    QVERIFY(dialogs->shown[0].text.contains(QStringLiteral("podaci nisu upisani")));
    // The error file named by DatotekaGreske sits in the test folder. Its first line names the job
    // and its second holds the database error.
    const QStringList log = ErrorLog::readFile(folder->file(TfrmSifrarnikKanala::DatotekaGreske()));
    QCOMPARE(log.value(0), QStringLiteral("TDodajThread"));
    QVERIFY2(log.value(1).contains(QStringLiteral("disk I/O error")), qPrintable(log.join('|')));
    // After the failure the busy state ends: Add is enabled again and no channel was written.
    QVERIFY(dete<QPushButton>(&w, "btnDodaj")->isEnabled());
    QCOMPARE(kanala(), 0);

    // Once the fault is gone the same command works, and the window closes.
    bezKvara(QStringLiteral("tblSifrarnikKanala"));
    pritisni(&w, Qt::Key_F8);
    cekaj(w);
    QCOMPARE(kanala(), 1);
    pritisni(&w, Qt::Key_Escape);
    QCOMPARE(zatvoren.size(), 1);
}

// An empty poruka means the text is accepted. The channel field takes integers, including the
// "$1F" form, but refuses "7.5" and 2147483648, which is one more than the largest 32-bit int. The
// real-number fields take a point and an exponent but refuse a comma, words and an empty age.
void TestSifrarnikKanala::numberFieldsAreChecked_data()
{
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("poruka");
    const QString ceo = QStringLiteral("Uneta vrednost nije validna!\rMoguće je uneti samo cele brojeve.");
    const QString realan = QStringLiteral("Uneta vrednost nije validna!\rMoguće je uneti samo realne brojeve.");
    QTest::newRow("channel 7") << "edtKanal" << "7" << "";
    QTest::newRow("channel hex") << "edtKanal" << "$1F" << "";
    QTest::newRow("channel real") << "edtKanal" << "7.5" << ceo;
    QTest::newRow("channel too big") << "edtKanal" << "2147483648" << ceo;
    QTest::newRow("print order point") << "edtRedosledStampe" << "2.5" << "";
    QTest::newRow("print order comma") << "edtRedosledStampe" << "2,5" << realan;
    QTest::newRow("age empty") << "edtStarostOd" << "" << realan;
    QTest::newRow("limit comma") << "edtZeneOd" << "3,5" << realan;
    QTest::newRow("limit point") << "edtZeneOd" << "3.5" << "";
    QTest::newRow("limit exponent") << "edtMuskarciDo" << "1e2" << "";
    QTest::newRow("limit text") << "edtMuskarciDo" << "visok" << realan;
}

void TestSifrarnikKanala::numberFieldsAreChecked()
{
    QFETCH(QString, ime);
    QFETCH(QString, tekst);
    QFETCH(QString, poruka);
    TfrmSifrarnikKanala w;
    otvori(w);
    QLineEdit* e = polje(&w, qPrintable(ime));
    e->setFocus();
    // Setting the text and then pressing Return triggers the check on leaving the field.
    e->setText(tekst);
    pritisni(&w, Qt::Key_Return);
    // Accepted: no message, focus moves on, and an add with channel 44 writes one row, so the
    // accepted value can also be stored.
    if (poruka.isEmpty()) {
        QVERIFY(dialogs->shown.isEmpty());
        QVERIFY(QApplication::focusWidget() != e);
        polje(&w, "edtKanal")->setText(QStringLiteral("44"));
        pritisni(&w, Qt::Key_F8);
        cekaj(w);
        QCOMPARE(kanala(), 1);
        return;
    }
    // Refused: one warning, and focus stays on the faulty field.
    QCOMPARE(dialogs->texts(), QStringList{poruka});
    QCOMPARE(dialogs->shown[0].kind, mtWarning);
    QCOMPARE(QApplication::focusWidget(), e);
    // Add and change stay blocked while the flag is down.
    e->clearFocus();
    pritisni(&w, Qt::Key_F8);
    QVERIFY(!w.Zauzet());
    QTest::qWait(0);
    QCOMPARE(kanala(), 0);
}

// Each row empties one required range field and gives the message that names it.
void TestSifrarnikKanala::missingRangeFieldsAreAskedFor_data()
{
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QString>("poruka");
    QTest::newRow("age from") << "edtStarostOd" << "Morate uneti početnu vrednost za starost!";
    QTest::newRow("age to") << "edtStarostDo" << "Morate uneti krajnju vrednost za starost!";
    QTest::newRow("age unit") << "cbxVremeStarostDo" << "Morate uneti jedinicu za vreme za starost!";
    QTest::newRow("women max") << "edtZeneDo" << "Morate uneti referentne vrednosti za žene!";
    QTest::newRow("men min") << "edtMuskarciOd" << "Morate uneti referentne vrednosti za muškarce!";
}

void TestSifrarnikKanala::missingRangeFieldsAreAskedFor()
{
    QFETCH(QString, ime);
    QFETCH(QString, poruka);
    TfrmSifrarnikKanala w;
    otvori(w);
    // Comboboxes are emptied by index -1, line edits by clear().
    QWidget* p = w.findChild<QWidget*>(ime);
    if (auto* c = qobject_cast<QComboBox*>(p))
        c->setCurrentIndex(-1);
    else
        qobject_cast<QLineEdit*>(p)->clear(); // emptied without leaving the field
    polje(&w, "edtKanal")->setText(QStringLiteral("9"));
    pritisni(&w, Qt::Key_F8);
    // The refusal comes before any job starts: the window is not busy right after F8. Focus goes
    // to the emptied field and no row is written.
    QVERIFY(!w.Zauzet());
    QCOMPARE(dialogs->texts(), QStringList{poruka});
    QCOMPARE(QApplication::focusWidget(), p);
    QCOMPARE(kanala(), 0);
}

// F6 steps forward and F5 back, each stopping at the end of the list. F9 returns the fields to
// their opening state.
void TestSifrarnikKanala::keysStepThroughTheList()
{
    dodaj(1, "1", "Prvi");
    dodaj(1, "2", "Drugi");
    dodaj(1, "3", "Treci");
    TfrmSifrarnikKanala w;
    otvori(w);
    auto* grid = dete<QTableView>(&w, "tvSifrarnik");
    // The list opens on row 0, so one F6 reaches row 1, "Drugi".
    pritisni(&w, Qt::Key_F6);
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(polje(&w, "edtNaziv")->text(), QStringLiteral("Drugi"));
    pritisni(&w, Qt::Key_F6);
    pritisni(&w, Qt::Key_F6); // stays on the last row
    QCOMPARE(polje(&w, "edtNaziv")->text(), QStringLiteral("Treci"));
    pritisni(&w, Qt::Key_F5);
    pritisni(&w, Qt::Key_F5);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(polje(&w, "edtNaziv")->text(), QStringLiteral("Prvi"));
    pritisni(&w, Qt::Key_F9);
    QCOMPARE(polje(&w, "edtNaziv")->text(), QString());
    QCOMPARE(polje(&w, "edtKanal")->text(), QStringLiteral("0"));
}

void TestSifrarnikKanala::emptyDiskSetHasNoRangesAndStaysSelected()
{
    dodaj(1, "1", "Prvi");
    TfrmSifrarnikKanala w;
    otvori(w);
    QVERIFY(dete<QPushButton>(&w, "btnDodatneVrednosti")->isEnabled());
    // Disk set 3 has no channels: the ranges button is disabled and the fields show the cleared
    // channel 0.
    dete<QToolButton>(&w, "btnDisketa3")->click();
    QVERIFY(!dete<QPushButton>(&w, "btnDodatneVrednosti")->isEnabled());
    QCOMPARE(polje(&w, "edtKanal")->text(), QStringLiteral("0"));
    // With no channel, F11 does not open the ranges window.
    pritisni(&w, Qt::Key_F11);
    QVERIFY(!w.DodatneVrednosti()->isVisible());
    // The disk set stays selected for the next opening.
    pritisni(&w, Qt::Key_Escape);
    otvori(w);
    QCOMPARE(w.Disketa(), 3);
    QVERIFY(w.Kanali().isEmpty());
}

// "Naziv" shows every name whole: a list of short names leaves room for a long one, and a
// list read again (another disk set) widens the column to its longest name.
void TestSifrarnikKanala::nameColumnReadsWholeNames()
{
    const QString dug = QStringLiteral("Alkalna fosfataza, ukupna (ALP)");
    const QString duzi = QStringLiteral("Gama-glutamil transferaza, kinetička metoda (GGT)");
    dodaj(1, "1", QStringLiteral("Na"));
    dodaj(2, "1", duzi);
    TfrmSifrarnikKanala w;
    otvori(w);
    auto* grid = dete<QTableView>(&w, "tvSifrarnik");
    const int naziv = 2;
    QCOMPARE(grid->model()->headerData(naziv, Qt::Horizontal).toString(), QStringLiteral("Naziv"));
    // Widths are measured with the grid's own font, so the comparison matches what the cells draw.
    const QFontMetrics fm(grid->font());
    // dug is in no list. While the list holds only "Na", the name column is still wider than dug.
    QVERIFY(fm.horizontalAdvance(dug) < grid->columnWidth(naziv));
    // Disk set 2 holds only the longer name. Switching to it rereads the list and widens the
    // column past that name's width.
    dete<QToolButton>(&w, "btnDisketa2")->click();
    QCOMPARE(grid->model()->index(0, naziv).data().toString(), duzi);
    QVERIFY(fm.horizontalAdvance(duzi) < grid->columnWidth(naziv));
}

void TestSifrarnikKanala::missingUnitsFileIsReportedAndAddingStillWorks()
{
    // The units file is removed before the window opens, so the first load cannot find it.
    QFile::remove(folder->file(QStringLiteral("Jedinice.txt")));
    TfrmSifrarnikKanala w;
    otvori(w);
    // The warning quotes the full path of the missing file.
    QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Datoteka ") + folder->path() +
                                           QStringLiteral("/Jedinice.txt ne postoji!\rNećete moći unositi jedinice, "
                                                          "kreirajte fajl, i unesite ih.")});
    QCOMPARE(dialogs->shown[0].kind, mtWarning);
    // Only the "no unit" entry is left, and a channel added with it stores an empty unit.
    QCOMPARE(dete<QComboBox>(&w, "cbxJedinice")->count(), 1);
    polje(&w, "edtKanal")->setText(QStringLiteral("3"));
    pritisni(&w, Qt::Key_F8);
    cekaj(w);
    QCOMPARE(jedna("SELECT SFK_CosJedinice FROM tblSifrarnikKanala").toString(), QString());
}

void TestSifrarnikKanala::rangesWindowAddsChangesAndKeepsTheLastRange()
{
    const qint64 sfk = dodaj(1, "7", "Glukoza");
    TfrmSifrarnikKanala w;
    otvori(w);
    // F11 opens the ranges window for the current channel, sfk. It shows the fixture's one range.
    pritisni(&w, Qt::Key_F11);
    TfrmDodatneVrednosti* d = w.DodatneVrednosti();
    QVERIFY(d->isVisible());
    QCOMPARE(d->Kanal(), sfk);
    QCOMPARE(dete<QLabel>(d, "lblZaNaziv")->text(), QStringLiteral("Za naziv kanala:"));
    QCOMPARE(dete<QLabel>(d, "lblNazivKanala")->text(), QStringLiteral("Glukoza"));
    QCOMPARE(dete<QPushButton>(d, "cxButton1")->text(), QStringLiteral("Očisti polja [F9]"));
    auto* grid = dete<QTableView>(d, "tvDodatneVrednosti");
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Žene min"));
    // The entry fields start cleared, not filled from the listed range, as the 0 here shows
    // against the fixture's 3.5.
    QCOMPARE(polje(d, "edtZeneOd")->text(), QStringLiteral("0"));
    aktiviraj(d);

    // Add a second band by keyboard.
    polje(d, "edtStarostOd")->setFocus();
    // Each string is typed over the focused line edit; nullptr steps down once in a unit combobox;
    // Return follows every step. In order: age 2, unit down, age 1, unit down, women 7 to 8, men 9
    // to 10, critical women 1.5 and "", critical men "" and 20. An empty string types nothing, so
    // that field keeps its opening content.
    const char* const koraci[] = {"2", nullptr, "1", nullptr, "7", "8", "9", "10", "1.5", "", "", "20"};
    for (const char* v : koraci) {
        if (v) {
            auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY2(e, QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "no focus");
            e->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), v);
        } else {
            pritisni(d, Qt::Key_Down);
        }
        pritisni(d, Qt::Key_Return);
    }
    // After the last critical limit, Return moves focus to the grid.
    QCOMPARE(QApplication::focusWidget(), grid);
    pritisni(d, Qt::Key_F8);
    // The ranges window has its own busy flag, polled the same way as the list window's.
    QTRY_VERIFY(!d->Zauzet());
    QVERIFY2(dialogs->shown.isEmpty(), qPrintable(dialogs->texts().join('|')));
    QCOMPARE(d->Opsezi().size(), 2);
    // One step down from "dana" gives "nedelja". The empty critical upper limit for women is
    // stored empty.
    QCOMPARE(d->Opsezi()[1].vremeOd, QStringLiteral("nedelja"));
    QCOMPARE(d->Opsezi()[1].muskarciDo, QStringLiteral("10"));
    QCOMPARE(d->Opsezi()[1].kriticnoZeneOd, QStringLiteral("1.5"));
    QCOMPARE(d->Opsezi()[1].kriticnoZeneDo, QString()); // empty: no critical limit
    QCOMPARE(d->Opsezi()[1].kriticnoMuskarciDo, QStringLiteral("20"));
    // After the add, the current row is 0, the fields keep the typed values, and focus goes back
    // to the first age field.
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(polje(d, "edtZeneOd")->text(), QStringLiteral("7")); // the fields keep the entered values
    QCOMPARE(QApplication::focusWidget(), polje(d, "edtStarostOd"));

    // Change the second: the focus stays on it.
    pritisni(d, Qt::Key_F6);
    polje(d, "edtZeneDo")->setText(QStringLiteral("8.5"));
    pritisni(d, Qt::Key_F7);
    QTRY_VERIFY(!d->Zauzet());
    QCOMPARE(d->Opsezi()[1].zeneDo, QStringLiteral("8.5"));
    QCOMPARE(grid->currentIndex().row(), 1);

    // Delete the first (the base range); then the last is refused.
    pritisni(d, Qt::Key_F5);
    dialogs->answer(mrYes);
    pritisni(d, Qt::Key_F10);
    QTRY_VERIFY(!d->Zauzet());
    QCOMPARE(dialogs->texts(), QStringList{"Da li ste sigurni?"});
    QCOMPARE(d->Opsezi().size(), 1);
    // The second delete asks, gets Yes, and then refuses. That adds a question and a refusal. The
    // No then adds one question, so the total is 1 + 2 + 1 = 4, and one range row remains.
    dialogs->answer(mrYes);
    pritisni(d, Qt::Key_F10);
    QCOMPARE(dialogs->texts().last(), QStringLiteral("Mora postojati bar jedna vrednost za tu analizu!"));
    dialogs->answer(mrNo);
    pritisni(d, Qt::Key_F10);
    QCOMPARE(dialogs->shown.size(), 4); // No: asked, and nothing more
    QCOMPARE(dialogs->texts().last(), QStringLiteral("Da li ste sigurni?"));
    QCOMPARE(broj("SELECT count(*) FROM tblMaxMinVrednosti"), 1);

    // Esc closes it; the code list shows the new base range.
    pritisni(d, Qt::Key_Escape);
    QVERIFY(!d->isVisible());
    QCOMPARE(polje(&w, "edtZeneDo")->text(), QStringLiteral("8.5"));
}

void TestSifrarnikKanala::busyRangesWindowDoesNotClose()
{
    dodaj(1, "7", "Glukoza");
    TfrmSifrarnikKanala w;
    otvori(w);
    pritisni(&w, Qt::Key_F11);
    TfrmDodatneVrednosti* d = w.DodatneVrednosti();
    aktiviraj(d);
    {
        // With the transaction held, the add in the ranges window cannot finish. Escape is refused
        // once and the window stays.
        Brava brava;
        pritisni(d, Qt::Key_F8);
        QVERIFY(d->Zauzet());
        pritisni(d, Qt::Key_Escape);
        QCOMPARE(dialogs->texts(), QStringList{"Prozor ne može da se zatvori trenutno, molim vas sačekajte!"});
        QVERIFY(d->isVisible());
        // Delete and change stay available while an add runs.
        QVERIFY(dete<QPushButton>(d, "btnIzmeni")->isEnabled());
        QVERIFY(!dete<QPushButton>(d, "btnDodaj")->isEnabled());
        brava.otkljucaj();
        QTRY_VERIFY(!d->Zauzet());
    }
    // Once released, the add completes, giving two ranges, and Escape closes the window.
    QCOMPARE(d->Opsezi().size(), 2);
    pritisni(d, Qt::Key_Escape);
    QVERIFY(!d->isVisible());
}

void TestSifrarnikKanala::deleteUnderALockLeavesTheWindowWorking_data()
{
    // drugoPolje is the field typed into while the delete waits; it differs for the list window
    // and the ranges window.
    QTest::addColumn<bool>("opseg"); // the range in the ranges window, or the channel itself
    QTest::addColumn<QString>("drugoPolje");
    QTest::newRow("channel") << false << "edtNaziv";
    QTest::newRow("range") << true << "edtMuskarciDo";
}

// A delete while another connection holds the database: the window's thread does not wait
// for the lock (its events run, keys reach another field), the window shows that it is
// busy and keeps itself open, and the delete goes through once the lock is gone.
void TestSifrarnikKanala::deleteUnderALockLeavesTheWindowWorking()
{
    QFETCH(bool, opseg);
    QFETCH(QString, drugoPolje);
    const qint64 sfk = dodaj(1, "7", "Glukoza");
    // A second range is added so that deleting a range is not the refused last one, and so that a
    // channel delete has two range rows to remove.
    DMSifrarnik::Opseg drugi;
    drugi.sfk = sfk;
    drugi.starostOd = QStringLiteral("0");
    drugi.starostDo = QStringLiteral("1");
    drugi.vremeDo = QStringLiteral("godina");
    drugi.zeneOd = drugi.muskarciOd = QStringLiteral("1");
    drugi.zeneDo = drugi.muskarciDo = QStringLiteral("2");
    QCOMPARE(DMSifrarnik::DodajOpseg(QStringLiteral("test"), drugi), DMSifrarnik::Ishod::Upisano);
    TfrmSifrarnikKanala w;
    otvori(w);
    auto* grid = dete<QTableView>(&w, "tvSifrarnik");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    // prozor is the window whose delete is exercised: the list window, or the ranges window opened
    // with F11.
    QDialog* prozor = &w;
    if (opseg) {
        pritisni(&w, Qt::Key_F11);
        prozor = w.DodatneVrednosti();
        aktiviraj(prozor);
    }
    // Reads the busy flag of whichever window is under test.
    auto zauzet = [&] { return opseg ? w.DodatneVrednosti()->Zauzet() : w.Zauzet(); };
    auto* brisi = dete<QPushButton>(prozor, "btnBrisi");
    const QString pitanje = opseg ? QStringLiteral("Da li ste sigurni?")
                                  : QStringLiteral("Ovim ćete obrisati kanal: 7.\rDa li ste sigurni?");
    {
        Brava brava;
        // Yes is scripted before F10 so the question is answered and the delete starts while the
        // transaction is still held.
        dialogs->answer(mrYes);
        pritisni(prozor, Qt::Key_F10);
        // Back from the key while the lock is still held: the wait is not on this thread.
        QVERIFY(zauzet());
        QCOMPARE(prozor->cursor().shape(), Qt::BusyCursor);
        QVERIFY(!brisi->isEnabled());
        bool okrenula = false;
        // The timer fires only if the event loop of prozor's thread turns, so okrenula becoming
        // true shows that thread is not blocked.
        QTimer::singleShot(0, prozor, [&okrenula] { okrenula = true; });
        QTRY_VERIFY(okrenula);
        // Typing into another field works while the delete waits.
        QLineEdit* e = polje(prozor, qPrintable(drugoPolje));
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("42"));
        QCOMPARE(e->text(), QStringLiteral("42"));
        // Escape is refused, adding the "cannot close" message after the question. Both range rows
        // are still in the database.
        pritisni(prozor, Qt::Key_Escape);
        QVERIFY(prozor->isVisible());
        QCOMPARE(dialogs->texts(),
                 (QStringList{pitanje, QStringLiteral("Prozor ne može da se zatvori trenutno, molim vas sačekajte!")}));
        QCOMPARE(broj("SELECT count(*) FROM tblMaxMinVrednosti WHERE MAX_CdiSifrarnikKanala = ?", {sfk}), 2);
        // After the release the delete finishes. Polling waits for the busy flag to drop.
        brava.otkljucaj();
        QTRY_VERIFY(!zauzet());
    }
    // Only the question and the refusal were shown, no failure. A channel delete leaves 0 channels
    // and 0 ranges; a range delete leaves the channel and 1 range.
    QCOMPARE(dialogs->shown.size(), 2); // no failure reported
    QCOMPARE(kanala(), opseg ? 1 : 0);
    QCOMPARE(broj("SELECT count(*) FROM tblMaxMinVrednosti WHERE MAX_CdiSifrarnikKanala = ?", {sfk}), opseg ? 1 : 0);
    QCOMPARE(opseg ? int(w.DodatneVrednosti()->Opsezi().size()) : int(w.Kanali().size()), opseg ? 1 : 0);
    // The delete button is enabled again and the cursor is back to the arrow.
    QVERIFY(brisi->isEnabled());
    QCOMPARE(prozor->cursor().shape(), Qt::ArrowCursor);
}

// QTEST_MAIN builds the QApplication and runs every private slot. The .moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestSifrarnikKanala)
#include "test_sifrarnik_kanala.moc"
