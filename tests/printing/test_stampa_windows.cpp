// The windows of printing: the preview (F5/F6/F7/Esc, page count, "Sačuvaj PDF", no
// printer), the print settings window on a real template and settings file, the login
// in front of the designer, and the result print run as the main window starts it.
#include "DbConnection.h"
#include "PristupniKod.h"
#include "StampaFixture.h"
#include "TestSupport.h"
#include "Schema.h"
#include "archiving/UArhiviranjeProgress.h"
#include "printing/ULogin.h"
#include "printing/UPodesavanjeStampe.h"
#include "printing/UPregledStampe.h"
#include "printing/UStampa.h"
#include "archiving/UPorukaPriZatvaranju.h"
#include "printing/UStampanje.h"
#include "app/UVelmar.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace StampaFixture;

namespace {
// Returns the whole file, or an empty array when it cannot be opened, so a missing settings file
// compares as empty rather than failing the test by itself.
QByteArray citaj(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's contents; a file that cannot be opened stops the entire test run through
// qFatal instead of failing only the current test.
void pisi(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(data);
}

// Clicks a check box on its box (a click beyond its caption's text misses it).
void klikni(QCheckBox* c)
{
    // x = 6 lands on the indicator at the left edge, halfway down the box.
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
}

// Runs `f` on the modal window as soon as it is shown, then closes it.
void kadSePrikaze(QDialog* prozor, std::function<void()> f)
{
    // A modal exec blocks the test, so a 10 ms timer owned by the window polls until the window is
    // visible; on the first visible tick it stops and deletes itself, runs f once and closes the
    // window. A window that never appears leaves the timer polling until the window is destroyed,
    // and f never runs. Each call installs a new timer, so one call serves one showing.
    auto* t = new QTimer(prozor);
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, prozor, [prozor, t, f] {
        if (!prozor->isVisible())
            return;
        t->stop();
        t->deleteLater();
        f();
        prozor->close();
    });
    t->start();
}
} // namespace

class TestStampaWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void previewKeysPagesAndPdf();
    void printWithoutPrinterIsRefused();
    void settingsFirstShowAndClose();
    void settingsOneSheetSwitchesTheTemplate();
    void settingsTrueIsWrittenBack();
    void settingsFooterHeightAndVisibility();
    void settingsTemplateLackingObjects();
    void settingsPreview();
    void login_data();
    void login();
    void loginCancelAndEmptyOnEveryShow();
    void resultRun();
    void resultRunWithDamagedTemplateKeepsMarks();
    void resultRunFromTheMainWindow();
    void resultRunTakesTheSelectedHeaders_data();
    void resultRunTakesTheSelectedHeaders();

private:
    // Recreated by init for each test and dropped by cleanup, so no window, captured message or
    // file carries over between tests.
    std::unique_ptr<TestFolder> folder;
    // Its shown list holds each message raised during a test, with text and kind; tests compare
    // its size to know exactly how many were raised.
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TfrmPregledStampe> pregled;
    std::unique_ptr<TfrmLogin> prijava;
    // Looks a child widget up by object name; a missing name stops the whole run via qFatal
    // instead of handing the test a null pointer.
    template <typename T> static T* deo(QWidget* w, const char* ime)
    {
        T* d = w->findChild<T*>(QLatin1String(ime));
        if (!d)
            qFatal("no %s", ime);
        return d;
    }
};

void TestStampaWindows::init()
{
    // Each test gets a fresh folder, filled by the StampaFixture helpers before any window is
    // built.
    folder = std::make_unique<TestFolder>();
    dialogs = std::make_unique<ScriptedDialogs>();
    sabloni(folder->path());
    maliDan(true);
    // The template path starts at the result template SablonRezultata gives for false; tests that
    // read PutanjaSablona rely on this, and the one-sheet test checks that it moves to
    // StampanjeRezultata1.frf.
    Stampa::PostaviPutanjuSablona(Stampa::SablonRezultata(folder->path(), false));
    pregled = std::make_unique<TfrmPregledStampe>();
    prijava = std::make_unique<TfrmLogin>();
}

void TestStampaWindows::cleanup()
{
    // Teardown runs in reverse of init: the windows go before the Zirevor902.mdb connection is
    // closed, and the folder holding the files is removed last.
    prijava.reset();
    pregled.reset();
    Db::close(QStringLiteral("Zirevor902.mdb"));
    dialogs.reset();
    folder.reset();
}

void TestStampaWindows::previewKeysPagesAndPdf()
{
    // Uses the template variant SablonRezultata gives for true; at least four pages are needed so
    // moving forward and back has room.
    const Stampa::Priprema p = Stampa::PripremiRezultate(Stampa::SablonRezultata(folder->path(), true), true);
    QVERIFY(p.ok);
    const int n = p.izvestaj.pageCount();
    QVERIFY(n >= 4);
    pregled->PostaviIzvestaj(p.izvestaj);
    pregled->show();
    QVERIFY(QTest::qWaitForWindowExposed(pregled.get()));
    QLabel* strana = deo<QLabel>(pregled.get(), "lblStrana");
    // The label counts from 1 while TekucaStrana counts from 0: after two F6 presses the index is
    // 2, F5 brings it to 1, and the label then reads "Strana 2 od n".
    QCOMPARE(strana->text(), QStringLiteral("Strana 1 od %1").arg(n));
    // On the first page the back button is disabled.
    QVERIFY(!deo<QToolButton>(pregled.get(), "btnPrethodni")->isEnabled());
    QTest::keyClick(pregled.get(), Qt::Key_F6);
    QTest::keyClick(pregled.get(), Qt::Key_F6);
    QCOMPARE(pregled->TekucaStrana(), 2);
    QTest::keyClick(pregled.get(), Qt::Key_F5);
    QCOMPARE(pregled->TekucaStrana(), 1);
    QCOMPARE(strana->text(), QStringLiteral("Strana 2 od %1").arg(n));
    // n + 3 presses of F6 stop at the last index n - 1 without wrapping, and the forward button is
    // then disabled.
    for (int i = 0; i < n + 3; ++i)
        QTest::keyClick(pregled.get(), Qt::Key_F6);
    QCOMPARE(pregled->TekucaStrana(), n - 1);
    QVERIFY(!deo<QToolButton>(pregled.get(), "btnSledeci")->isEnabled());

    // "Sačuvaj PDF" writes every page.
    const QString pdf = folder->file(QStringLiteral("pregled.pdf"));
    // PitajZaPdf replaces the question for a file name, so the save goes straight to the returned
    // path.
    pregled->PitajZaPdf = [&](const QString&) { return pdf; };
    deo<QToolButton>(pregled.get(), "btnSacuvajPdf")->click();
    QVERIFY(QFile::exists(pdf));
    QProcess pt;
    // Needs the pdfinfo tool on the PATH; its "Pages:" line must equal the preview's page count n.
    pt.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(pt.waitForFinished(30000));
    QVERIFY2(QString::fromUtf8(pt.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(n))),
             "the PDF has every page");
    // A file that cannot be written: a message naming it.
    pregled->PitajZaPdf = [&](const QString&) { return folder->file(QStringLiteral("nema/x.pdf")); };
    deo<QToolButton>(pregled.get(), "btnSacuvajPdf")->click();
    QCOMPARE(dialogs->shown.size(), 1);
    QVERIFY(dialogs->shown[0].text.contains(QStringLiteral("x.pdf")));

    QTest::keyClick(pregled.get(), Qt::Key_Escape);
    QVERIFY(!pregled->isVisible());
}

void TestStampaWindows::printWithoutPrinterIsRefused()
{
    // Only meaningful on a machine without printers; anywhere else the test is skipped.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer installed");
    const Stampa::Priprema p = Stampa::PripremiProtokol(folder->path());
    pregled->PostaviIzvestaj(p.izvestaj);
    pregled->show();
    QVERIFY(QTest::qWaitForWindowExposed(pregled.get()));
    // F7 asks to print; with no printer the request is refused with one information message and
    // the preview stays open.
    QTest::keyClick(pregled.get(), Qt::Key_F7);
    QCOMPARE(dialogs->shown.size(), 1);
    QVERIFY(dialogs->shown[0].text.contains(QStringLiteral("nije instaliran nijedan štampač")));
    QCOMPARE(dialogs->shown[0].kind, mtInformation);
    QVERIFY(pregled->isVisible());
}

void TestStampaWindows::settingsFirstShowAndClose()
{
    TfrmPodesavanjeStampe w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Without a settings file every option starts unchecked, the header comes from the template
    // and the footer height is 96.
    for (const char* c : {"cbxJedanList", "cbxFooter", "cbxSve", "cbxGranicneVrednosti"})
        QVERIFY2(!deo<QCheckBox>(&w, c)->isChecked(), c);
    QCOMPARE(deo<QLineEdit>(&w, "edtZaglavlje1")->text(), QStringLiteral("BIOHEMIJSKA LABORATORIJA"));
    QCOMPARE(deo<QSpinBox>(&w, "sedHeightDetailFooter")->value(), 96);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    // Closing writes the settings file: four CRLF lines, one per option, 0 for unchecked; no
    // message is raised.
    QCOMPARE(citaj(Stampa::PodesavanjeStampe::Datoteka(folder->path())), QByteArray("0\r\n0\r\n0\r\n0\r\n"));
    QVERIFY(dialogs->shown.isEmpty());
}

void TestStampaWindows::settingsOneSheetSwitchesTheTemplate()
{
    TfrmPodesavanjeStampe w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Checking the one-sheet option acts at once, before the window closes: the template path
    // moves to StampanjeRezultata1.frf and the settings file's first line becomes -1, the value
    // written for a checked option.
    klikni(deo<QCheckBox>(&w, "cbxJedanList"));
    QVERIFY(Stampa::PutanjaSablona().endsWith(QStringLiteral("StampanjeRezultata1.frf")));
    QCOMPARE(citaj(Stampa::PodesavanjeStampe::Datoteka(folder->path())), QByteArray("-1\r\n0\r\n0\r\n0\r\n"));
    // The header edited now goes into the one-sheet template.
    deo<QLineEdit>(&w, "edtZaglavlje1")->setText(QStringLiteral("Laboratorija Niš"));
    // On close the header is saved only into the template now in use; StampanjeRezultata.frf keeps
    // its default header.
    w.close();
    Report::Template t;
    QVERIFY(Report::load(folder->file(QStringLiteral("StampanjeRezultata1.frf")), t, nullptr));
    QCOMPARE(t.findObject(QStringLiteral("Zaglavlje1"))->text, QStringLiteral("Laboratorija Niš"));
    QVERIFY(Report::load(folder->file(QStringLiteral("StampanjeRezultata.frf")), t, nullptr));
    QCOMPARE(t.findObject(QStringLiteral("Zaglavlje1"))->text, QStringLiteral("BIOHEMIJSKA LABORATORIJA"));
}

void TestStampaWindows::settingsTrueIsWrittenBack()
{
    // The third line holds the text True instead of -1, and it is read as checked.
    pisi(Stampa::PodesavanjeStampe::Datoteka(folder->path()), "0\r\n0\r\nTrue\r\n0\r\n");
    TfrmPodesavanjeStampe w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(deo<QCheckBox>(&w, "cbxSve")->isChecked());
    QVERIFY(!deo<QCheckBox>(&w, "cbxFooter")->isChecked());
    w.close();
    // On close it is written back as -1: both forms read as checked, but only -1 is written.
    QCOMPARE(citaj(Stampa::PodesavanjeStampe::Datoteka(folder->path())), QByteArray("0\r\n0\r\n-1\r\n0\r\n"));
}

void TestStampaWindows::settingsFooterHeightAndVisibility()
{
    // pre keeps the template as it was, to measure how far objects move.
    Report::Template pre;
    QVERIFY(Report::load(Stampa::PutanjaSablona(), pre, nullptr));
    // The second line -1 starts the window with the footer checked; the fourth line is also -1.
    pisi(Stampa::PodesavanjeStampe::Datoteka(folder->path()), "0\r\n-1\r\n0\r\n-1\r\n");
    TfrmPodesavanjeStampe w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(deo<QCheckBox>(&w, "cbxFooter")->isChecked());
    // Raising the height from the default 96 to 106 is a difference of 10.
    deo<QSpinBox>(&w, "sedHeightDetailFooter")->setValue(106);
    // Unchecking "Štampaj footer" saves the template at once.
    klikni(deo<QCheckBox>(&w, "cbxFooter"));
    // On failure the message texts are joined with '|' for the log.
    QVERIFY2(dialogs->shown.isEmpty(), qPrintable(dialogs->texts().join(QLatin1Char('|'))));
    QVERIFY(!deo<QCheckBox>(&w, "cbxFooter")->isChecked());
    Report::Template t;
    QVERIFY(Report::load(Stampa::PutanjaSablona(), t, nullptr));
    // Laborant, LabLinija, Nacelnik and NacLinija are hidden, while HeadRefVredM stays visible.
    for (const char* ime : {"Laborant", "LabLinija", "Nacelnik", "NacLinija"})
        QVERIFY2(!t.findObject(QLatin1String(ime))->visible, ime);
    QVERIFY(t.findObject(QStringLiteral("HeadRefVredM"))->visible);
    // The band takes the new height 106, and each of the eight objects below moves down by 106 -
    // 96 = 10.
    QCOMPARE(t.findBand(QStringLiteral("DetailFooter1"))->height, 106.0);
    for (const char* ime : {"LabLinija", "Laborant", "Line2", "Memo11", "Memo19", "NacLinija", "Nacelnik", "Memo18"})
        QCOMPARE(t.findObject(QLatin1String(ime))->rect.top(), pre.findObject(QLatin1String(ime))->rect.top() + 10);
    // The settings file now has 0 on its second line, while the fourth stays -1.
    QCOMPARE(citaj(Stampa::PodesavanjeStampe::Datoteka(folder->path())), QByteArray("0\r\n0\r\n0\r\n-1\r\n"));
    // Lowering it again moves them back, when the window closes.
    deo<QSpinBox>(&w, "sedHeightDetailFooter")->setValue(96);
    // Back at 96, the objects return to their old place once the window closes, so Memo19's
    // rectangle equals the one in pre.
    w.close();
    QVERIFY(Report::load(Stampa::PutanjaSablona(), t, nullptr));
    QCOMPARE(t.findObject(QStringLiteral("Memo19"))->rect, pre.findObject(QStringLiteral("Memo19"))->rect);
}

void TestStampaWindows::settingsTemplateLackingObjects()
{
    Report::Template t;
    QVERIFY(Report::load(Stampa::PutanjaSablona(), t, nullptr));
    // Removes the Laborant object from its band and saves, leaving the template without an object
    // the window works on.
    t.bandOf(QStringLiteral("Laborant"))->objects.removeIf([](const Report::Object& o) { return o.name == QLatin1String("Laborant"); });
    QVERIFY(Report::save(t, Stampa::PutanjaSablona(), nullptr));
    TfrmPodesavanjeStampe w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Closing then raises exactly one warning, which names StampanjeRezultata.frf.
    w.close();
    QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Ne mogu da izađem, molim vas uđite u dizajn, učitajte "
                                                          "StampanjeRezultata.frf i izađite")});
    QCOMPARE(dialogs->shown[0].kind, mtWarning);
    // The settings file is written all the same.
    QVERIFY(QFile::exists(Stampa::PodesavanjeStampe::Datoteka(folder->path())));
}

void TestStampaWindows::settingsPreview()
{
    // TStampanje drives the preview window pregled; handing it to the settings window lets F3 show
    // a preview.
    TStampanje stampanje(pregled.get());
    TfrmPodesavanjeStampe w;
    w.Stampanje = &stampanje;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    deo<QLineEdit>(&w, "edtZaglavlje2")->setText(QStringLiteral("Opšta bolnica Šabac"));
    QStringList tekstovi;
    // Collects one entry per preview page, so a non-empty list shows the preview appeared with at
    // least one page.
    kadSePrikaze(pregled.get(), [&] {
        for (int i = 0; i < pregled->BrojStrana(); ++i)
            tekstovi << QStringLiteral("%1").arg(i);
    });
    QTest::keyClick(&w, Qt::Key_F3);
    QVERIFY(!tekstovi.isEmpty());
    // The preview changed no print mark and used the header just typed.
    QCOMPARE(jedna(QStringLiteral("SELECT group_concat(PAC_OplStampaj) FROM tblPacijenti")).toString(),
             QStringLiteral("1,0,1,1"));
    // The header typed before F3 is already in the template file after the preview.
    Report::Template t;
    QVERIFY(Report::load(Stampa::PutanjaSablona(), t, nullptr));
    QCOMPARE(t.findObject(QStringLiteral("Zaglavlje2"))->text, QStringLiteral("Opšta bolnica Šabac"));
}

void TestStampaWindows::login_data()
{
    QTest::addColumn<QString>("kod");
    QTest::addColumn<bool>("otvara");
    // The rows show the comparison is exact: another letter case, an empty code and a trailing
    // blank are all refused, and only the exact text opens the designer.
    QTest::newRow("wrong") << QStringLiteral("lozinka") << false;
    QTest::newRow("case differs") << QStringLiteral("#QAXVR427") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("trailing blank") << QStringLiteral("#qaxvr427 ") << false;
    QTest::newRow("correct") << QStringLiteral("#qaxvr427") << true;
}

void TestStampaWindows::login()
{
    QFETCH(QString, kod);
    QFETCH(bool, otvara);
    // Fewer rounds than a real folder gets, so the table runs quickly; the check reads
    // the number of rounds from the file.
    pisi(PristupniKod::Datoteka(folder->path()), PristupniKod::Zapis(QStringLiteral("#qaxvr427"), 2000));
    // Only a hash is kept.
    QVERIFY(!citaj(PristupniKod::Datoteka(folder->path())).contains("qaxvr"));
    QStringList otvoreno;
    prijava->OtvoriDizajner = [&](const QString& sablon) { otvoreno << sablon; };
    // Types the code and clicks OK once the window is shown.
    kadSePrikaze(prijava.get(), [&] {
        QTest::keyClicks(deo<QLineEdit>(prijava.get(), "edtLozinka"), kod);
        QTest::mouseClick(deo<QPushButton>(prijava.get(), "btnUredu"), Qt::LeftButton);
    });
    const int rezultat = prijava->exec();
    // exec returns 1 for right and wrong codes alike; only the OtvoriDizajner call, with the
    // current template path, tells them apart.
    QCOMPARE(rezultat, 1);
    QCOMPARE(otvoreno, otvara ? QStringList{Stampa::PutanjaSablona()} : QStringList());
    // A wrong code says nothing.
    QVERIFY(dialogs->shown.isEmpty());
}

void TestStampaWindows::loginCancelAndEmptyOnEveryShow()
{
    pisi(PristupniKod::Datoteka(folder->path()), PristupniKod::Zapis(QStringLiteral("#qaxvr427"), 2000));
    int otvoreno = 0;
    prijava->OtvoriDizajner = [&](const QString&) { ++otvoreno; };
    QLineEdit* polje = deo<QLineEdit>(prijava.get(), "edtLozinka");
    // The code field hides what is typed.
    QCOMPARE(polje->echoMode(), QLineEdit::Password);
    // Text put in before showing must be gone once the window shows; naPrikazu starts as "x" so a
    // value left untouched fails the compare.
    polje->setText(QStringLiteral("#qaxvr427"));
    QString naPrikazu = QStringLiteral("x");
    kadSePrikaze(prijava.get(), [&] {
        naPrikazu = polje->text();
        polje->setText(QStringLiteral("#qaxvr427"));
        // Cancel makes exec return 2, and the designer is not opened although the correct code was
        // in the field.
        QTest::mouseClick(deo<QPushButton>(prijava.get(), "btnOtkazi"), Qt::LeftButton);
    });
    QCOMPARE(prijava->exec(), 2);
    QCOMPARE(naPrikazu, QString());
    QCOMPARE(otvoreno, 0);
    // Without the code file nobody gets in, not even with the code of a fresh folder.
    QFile::remove(PristupniKod::Datoteka(folder->path()));
    kadSePrikaze(prijava.get(), [&] {
        QTest::keyClicks(polje, QStringLiteral("#qaxvr427"));
        QTest::mouseClick(deo<QPushButton>(prijava.get(), "btnUredu"), Qt::LeftButton);
    });
    QCOMPARE(prijava->exec(), 1);
    QCOMPARE(otvoreno, 0);
}

void TestStampaWindows::resultRun()
{
    TStampanje stampanje(pregled.get());
    int strana = 0;
    QStringList prva;
    // Records the page count when the preview shows.
    kadSePrikaze(pregled.get(), [&] { strana = pregled->BrojStrana(); });
    // Without PodesavanjeStampe.txt: the defaults (several patients a sheet, marked only).
    QVERIFY(!QFile::exists(Stampa::PodesavanjeStampe::Datoteka(folder->path())));
    // An empty header list is passed.
    stampanje.lstStampanjeExecute({});
    QVERIFY(dialogs->shown.isEmpty());
    QVERIFY(strana >= 2); // 104 has 60 results
    // The default run keeps the StampanjeRezultata.frf template.
    QVERIFY(Stampa::PutanjaSablona().endsWith(QStringLiteral("StampanjeRezultata.frf")));
    // A settings line that is no truth value ends the run with its message.
    pisi(Stampa::PodesavanjeStampe::Datoteka(folder->path()), "x\r\n0\r\n0\r\n0\r\n");
    strana = 0;
    stampanje.lstStampanjeExecute({});
    // Exactly one information message naming lstStampanjeExecute, and strana is not set again.
    QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Došlo je do greške u proc. lstStampanjeExecute(Sender: TObject)")});
    QCOMPARE(dialogs->shown[0].kind, mtInformation);
    QCOMPARE(strana, 0);
    // No override cursor is left behind after the failed run.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestStampaWindows::resultRunWithDamagedTemplateKeepsMarks()
{
    TStampanje stampanje(pregled.get());
    const QString path = Stampa::SablonRezultata(folder->path(), false);
    const QByteArray dobar = citaj(path);
    // Keeps only the first third of the template file, which then cannot be loaded.
    pisi(path, dobar.left(dobar.size() / 3));
    bool prikazan = false;
    kadSePrikaze(pregled.get(), [&] { prikazan = true; });
    stampanje.lstStampanjeExecute({});
    // The preview never shows, and the single message contains the template path with native
    // separators.
    QVERIFY(!prikazan);
    QCOMPARE(dialogs->shown.size(), 1);
    QVERIFY2(dialogs->shown[0].text.contains(QDir::toNativeSeparators(path)), qPrintable(dialogs->shown[0].text));
    // The marks keep the starting 1,0,1,1, so the failed load changed none.
    QCOMPARE(jedna(QStringLiteral("SELECT group_concat(PAC_OplStampaj) FROM tblPacijenti")).toString(),
             QStringLiteral("1,0,1,1"));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestStampaWindows::resultRunFromTheMainWindow()
{
    // A name unique to this process; the main window's DrugaInstanca must then report false.
    QCoreApplication::setApplicationName(QStringLiteral("VelmarStampa%1").arg(QCoreApplication::applicationPid()));
    // Gives the main window Buffer.mdb, Arhiva.mdb and a Buffer.mdb in a Prazne folder.
    folder->createDatabase(QStringLiteral("Buffer.mdb"), int(Schema::File::Buffer));
    folder->createDatabase(QStringLiteral("Arhiva.mdb"), int(Schema::File::Arhiva));
    QDir(folder->path()).mkdir(QStringLiteral("Prazne"));
    folder->createDatabase(QStringLiteral("Prazne/Buffer.mdb"), int(Schema::File::Buffer));
    // Patient 101 through a second header; nobody marked yet.
    izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES ('101')"));
    izvrsi(QStringLiteral("UPDATE tblPacijenti SET PAC_OplStampaj = 0"));
    TfrmProgressArhiviranje progress;
    TfrmPorukaPriZatvaranju poruka;
    auto glavni = std::make_unique<TfrmMain>();
    QVERIFY(!glavni->DrugaInstanca());
    TStampanje stampanje(pregled.get());
    // The main window's StampanjeRezultata signal is routed to the same TStampanje slot the other
    // tests call directly.
    connect(glavni.get(), &TfrmMain::StampanjeRezultata, &stampanje, &TStampanje::lstStampanjeExecute);
    glavni->show();
    QVERIFY(QTest::qWaitForWindowExposed(glavni.get()));
    QTableView* grid = glavni->findChild<QTableView*>(QStringLiteral("dbgRezultatPoPacijentima"));
    QVERIFY(grid);
    // Both rows of patient 101 selected.
    QList<int> redovi;
    // Rows are read through PacijentiModel with the grid's row numbers; patient 101 has two rows,
    // one per header.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (glavni->PacijentiModel()->record(r).value(QStringLiteral("ZRT_CosIdentNo")).toString() == QLatin1String("101"))
            redovi << r;
    QCOMPARE(redovi.size(), 2);
    grid->selectionModel()->clearSelection();
    for (int r : redovi)
        grid->selectionModel()->select(grid->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QStringList tekstovi;
    int oznacenUPregledu = -1;
    // Reads patient 101's mark and the page count while the preview shows.
    kadSePrikaze(pregled.get(), [&] {
        oznacenUPregledu = jedna(QStringLiteral("SELECT PAC_OplStampaj FROM tblPacijenti WHERE PAC_CosIdentNo = '101'")).toInt();
        tekstovi << QString::number(pregled->BrojStrana());
    });
    glavni->lstStampanjeExecute();
    // Printed once, not toggled off by its second row; the marks are cleared afterwards.
    QCOMPARE(tekstovi, QStringList{QStringLiteral("1")});
    QCOMPARE(oznacenUPregledu, 1);
    QCOMPARE(jedna(QStringLiteral("SELECT COUNT(*) FROM tblPacijenti WHERE PAC_OplStampaj <> 0")).toInt(), 0);
    // The main window goes before its Buffer.mdb and Arhiva.mdb connections are closed; cleanup
    // closes only Zirevor902.mdb.
    glavni.reset();
    for (const char* f : {"Buffer.mdb", "Arhiva.mdb"})
        Db::close(QLatin1String(f));
}

void TestStampaWindows::resultRunTakesTheSelectedHeaders_data()
{
    QTest::addColumn<QStringList>("identi"); // every header of each is selected
    QTest::addColumn<QString>("oznakeUPregledu"); // the patients' marks while the preview shows
    // Marks are in the order group_concat yields for tblPacijenti, as with the starting 1,0,1,1;
    // an empty string means the preview never showed.
    QTest::newRow("nothing selected") << QStringList{} << QString();
    QTest::newRow("one patient") << QStringList{"102"} << "0,1,0,0";
    QTest::newRow("a patient through both of his headers") << QStringList{"101"} << "1,0,0,0";
    QTest::newRow("two patients") << QStringList{"101", "103"} << "1,0,1,0";
    // BEZ has a header but matches no patient, so nothing is marked.
    QTest::newRow("a header without patient") << QStringList{"BEZ"} << QString();
}

// Without a main window: the request names the selected headers, the run marks their
// patients once each for the preview, clears every mark after it, and announces both.
void TestStampaWindows::resultRunTakesTheSelectedHeaders()
{
    QFETCH(QStringList, identi);
    QFETCH(QString, oznakeUPregledu);
    // Adds a second header for 101 and a header BEZ, then clears all marks, so every mark seen in
    // the preview comes from the run.
    izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES ('101')"));
    izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES ('BEZ')"));
    izvrsi(QStringLiteral("UPDATE tblPacijenti SET PAC_OplStampaj = 0"));
    QVariantList zaglavlja;
    QSqlQuery q(Db::connection(QStringLiteral("Zirevor902.mdb")));
    // Collects each selected patient's header ids in ascending order; these are what the run
    // receives.
    q.prepare(QStringLiteral("SELECT ZRT_CdiZaglavljeRezultataTestova FROM tblZaglavljeRezultataTestova "
                             "WHERE ZRT_CosIdentNo = ? ORDER BY 1"));
    for (const QString& ident : identi) {
        q.bindValue(0, ident);
        QVERIFY(Db::exec(q));
        while (q.next())
            zaglavlja << q.value(0);
    }
    // A non-empty selection must yield headers, an empty one none.
    QCOMPARE(zaglavlja.isEmpty(), identi.isEmpty());
    TStampanje stampanje(pregled.get());
    QSignalSpy obelezene(&stampanje, &TStampanje::OznakeObelezene);
    QSignalSpy skinute(&stampanje, &TStampanje::OznakeSkinute);
    QString uPregledu;
    kadSePrikaze(pregled.get(), [&] {
        uPregledu = jedna(QStringLiteral("SELECT group_concat(PAC_OplStampaj) FROM tblPacijenti")).toString();
    });

    stampanje.lstStampanjeExecute(zaglavlja);

    QCOMPARE(uPregledu, oznakeUPregledu);
    // OznakeObelezene is emitted once even with nothing to mark, carrying exactly the headers
    // passed in.
    QCOMPARE(obelezene.size(), 1);
    QCOMPARE(obelezene[0][0].toList(), zaglavlja);
    // Nothing marked: nothing to show, and nothing to clear.
    QCOMPARE(skinute.size(), oznakeUPregledu.isEmpty() ? 0 : 1);
    // After the run no patient is marked, whatever the row.
    QCOMPARE(jedna(QStringLiteral("SELECT COUNT(*) FROM tblPacijenti WHERE PAC_OplStampaj <> 0")).toInt(), 0);
    // Nothing to print is said, not left for the user to guess.
    if (oznakeUPregledu.isEmpty()) {
        QCOMPARE(dialogs->shown.size(), 1);
        QVERIFY2(dialogs->texts().constFirst().startsWith(QStringLiteral("Nema rezultata za štampu")),
                 qPrintable(dialogs->texts().join('|')));
    } else {
        QVERIFY(dialogs->shown.isEmpty());
    }
}

QTEST_MAIN(TestStampaWindows)
#include "test_stampa_windows.moc"
