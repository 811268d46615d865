// Every entry of Velmar's main window, wired as the program wires it (TProgramVelmar, as
// main.cpp builds it) in a folder laid out by velmar-folder: each button, each drop-down
// entry and each key opens its window or says what it did. An entry added to the window
// without a row here fails the walk.
#include "FormWorker.h"
#include "VelmarUFolderu.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QPointer>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <QtTest>

#include <functional>
#include <memory>

namespace {
QVariant jedna(const QString& sql)
{
    QSqlQuery q(Db::connection(QStringLiteral("Zirevor902.mdb")));
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

// Watches for top-level windows while an entry runs: records each new visible one and
// closes it (a modal one would otherwise hold the walk), or hands it to a step of the
// test that works in it first.
class Posmatrac : public QObject
{
public:
    explicit Posmatrac(QSet<QWidget*> vec) : poznati(std::move(vec))
    {
        tajmer.setInterval(20);
        connect(&tajmer, &QTimer::timeout, this, &Posmatrac::pogledaj);
        tajmer.start();
    }
    QStringList videni;
    QHash<QString, std::function<void(QWidget*)>> uProzoru;

    void pogledaj()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || poznati.contains(w) || qobject_cast<QMenu*>(w))
                continue;
            if (w->objectName().isEmpty())
                continue;
            poznati.insert(w);
            videni << w->objectName();
            const auto korak = uProzoru.find(w->objectName());
            // Later, not in this timer's own call: a step that opens a modal window waits
            // in it, and this timer must go on seeing the windows meanwhile.
            QPointer<QWidget> prozor(w);
            std::function<void(QWidget*)> f = korak != uProzoru.end() ? *korak : nullptr;
            QTimer::singleShot(0, this, [prozor, f] {
                if (prozor && f)
                    f(prozor);
                // The step may have left it open: the walk goes on without it. A window refuses
                // to close while its list is still loading, so the loading ends first.
                if (prozor && prozor->isVisible())
                    FormWorker::waitForAll();
                if (prozor && prozor->isVisible())
                    prozor->close();
            });
        }
    }

private:
    QSet<QWidget*> poznati;
    QTimer tajmer;
};
} // namespace

class TestVelmarEntries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void everyEntryOpensItsWindow_data();
    void everyEntryOpensItsWindow();
    void theWalkCoversEveryEntry();
    void everyKeyIsShownWhereItsFunctionIs();
    void archiveViewerAndPrintMarkEntries_data();
    void archiveViewerAndPrintMarkEntries();
    void printSettingsOpenTheDesignerBehindTheCode_data();
    void printSettingsOpenTheDesignerBehindTheCode();

private:
    // Presses the entry as a person does: the button, the arrow and then the menu entry, or
    // the key with the grid in focus.
    void pritisni(const QString& nacin, const QString& ime);
    QSet<QWidget*> vidljivi() const;
    void vratiGlavni();
    void dan();

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TfrmMain> glavni;
    std::unique_ptr<TProgramVelmar> program;
};

void TestVelmarEntries::initTestCase()
{
    VelmarUFolderu::Pripremi("VelmarWalk", folder, dialogs);
    QVERIFY(!QTest::currentTestFailed());
    dan();
    VelmarUFolderu::Pokreni(glavni, program);
    QVERIFY(!QTest::currentTestFailed());
    dialogs->shown.clear();
}

void TestVelmarEntries::dan()
{
    // "Arhiviranje" moves the day away: each entry starts on a day with one result.
    if (jedna(QStringLiteral("SELECT COUNT(*) FROM tblStavkeRezultataTestova")).toInt() > 0)
        return;
    QSqlDatabase z = Db::connection(QStringLiteral("Zirevor902.mdb"));
    if (jedna(QStringLiteral("SELECT COUNT(*) FROM tblPacijenti")).toInt() == 0)
        ArchiveFixture::pacijent(z, QStringLiteral("ID1"), QStringLiteral("Petrović"), QStringLiteral("Z"),
                                 QDate(1970, 1, 1), false);
    const qint64 zaglavlje = ArchiveFixture::zaglavlje(z, QStringLiteral("ID1"));
    ArchiveFixture::stavka(z, zaglavlje, QStringLiteral("1"), QStringLiteral("5.5"));
}

void TestVelmarEntries::init()
{
    if (!glavni)
        return;
    dan();
    glavni->OsveziListu();
    glavni->OsveziRezultate();
}

void TestVelmarEntries::cleanupTestCase()
{
    VelmarUFolderu::Zatvori(folder, dialogs, glavni, program);
}

QSet<QWidget*> TestVelmarEntries::vidljivi() const
{
    QSet<QWidget*> s;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            s.insert(w);
    }
    return s;
}

void TestVelmarEntries::vratiGlavni()
{
    // A background job of the entry before (a list still loading) must not overlap the next.
    FormWorker::waitForAll();
    if (!glavni->isVisible() || glavni->isMinimized())
        glavni->RzTrayIcon1RestoreApp(), glavni->showNormal();
    glavni->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(glavni.get()));
}

void TestVelmarEntries::pritisni(const QString& nacin, const QString& ime)
{
    if (nacin == QLatin1String("button")) {
        auto* b = glavni->findChild<QToolButton*>(ime);
        QVERIFY2(b, qPrintable(ime));
        QTest::mouseClick(b, Qt::LeftButton);
    } else if (nacin == QLatin1String("key")) {
        auto* grid = glavni->findChild<QTableView*>(QStringLiteral("cxGrid1"));
        grid->setFocus();
        QTest::keySequence(grid, QKeySequence::fromString(ime));
    } else {
        // "menu:<arrow button>": the arrow opens the menu, the entry is clicked in it.
        auto* strelica = glavni->findChild<QToolButton*>(nacin.section(QLatin1Char(':'), 1));
        QVERIFY(strelica);
        QTest::mouseClick(strelica, Qt::LeftButton);
        QMenu* meni = nullptr;
        QTRY_VERIFY((meni = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QAction* a = nullptr;
        for (QAction* x : meni->actions()) {
            if (x->objectName() == ime)
                a = x;
        }
        QVERIFY2(a, qPrintable(ime + QStringLiteral(" is not in the menu")));
        QVERIFY(a->isEnabled());
        QTest::mouseClick(meni, Qt::LeftButton, {}, meni->actionGeometry(a).center());
    }
}

namespace {
struct Unos {
    const char* opis;
    const char* nacin;  // "button", "key" or "menu:<arrow button>"
    const char* ime;    // the button, the key or the menu entry
    const char* prozor; // the window that must appear, or
    const char* poruka; // the message that must be shown
};
const QList<Unos>& unosi()
{
    static const QList<Unos> tabela = {
        {"Unos podataka", "button", "btnUnosPacijenata", "frmUnosPodataka", ""},
        {"F2", "key", "F2", "frmUnosPodataka", ""},
        {"Štampanje", "button", "btnStampanje", "frmPregledStampe", ""},
        {"F3", "key", "F3", "frmPregledStampe", ""},
        {"Traženje", "button", "btnTrazi", "frmPretraga", ""},
        {"F4", "key", "F4", "frmPretraga", ""},
        {"Podešavanje", "button", "btnPodesavanjaKomunikacije", "frmSifrarnikKanala", ""},
        {"F5", "key", "F5", "frmSifrarnikKanala", ""},
        {"Dodatne analize", "button", "btnDodatneAnal", "frmAnalize", ""},
        {"F6", "key", "F6", "frmAnalize", ""},
        // The transfer of the day runs at once and shows its progress.
        {"Arhiviranje", "button", "btnArhiviranje", "frmProgressArhiviranje", ""},
        {"Podešavanje serijskog porta", "menu:btnPodKomDropDown", "sadfg1", "frmPodesavanjaKomunikacije", ""},
        {"Podešavanje štampe", "menu:btnPodKomDropDown", "dsfg1", "frmPodesavanjeStampe", ""},
        {"Kontrola kvaliteta", "menu:btnPodKomDropDown", "lstKontrolaKvaliteta", "frmKontrolaKvaliteta", ""},
        {"Kontrolni materijali", "menu:btnPodKomDropDown", "lstKontrolniMaterijali", "frmKontrolniMaterijali", ""},
        {"Zadržani rezultati", "menu:btnPodKomDropDown", "lstZadrzaniRezultati", "", "Nema zadržanih rezultata."},
        {"F8", "key", "F8", "", "Nema zadržanih rezultata."},
        {"Istorija pacijenta", "menu:btnPodKomDropDown", "lstIstorijaPacijenta", "frmIstorijaPacijenta", ""},
        {"Ctrl+H", "key", "Ctrl+H", "frmIstorijaPacijenta", ""},
        {"Štampanje protokola", "menu:btnStampanjeDropDown", "tampanjeprotokola1", "frmPregledStampe", ""},
        {"Izvoz podataka (HL7)", "menu:btnStampanjeDropDown", "izvozHL7", "", "Izvoz"},
        {"Izvoz podataka (CSV)", "menu:btnStampanjeDropDown", "izvozCSV", "", "Izvoz"},
        {"Promena korisnika", "menu:btnKorisnik", "lstPromenaKorisnika", "frmPrijava", ""},
        {"F11", "key", "F11", "frmPrijava", ""},
        {"Korisnici", "menu:btnKorisnik", "lstKorisnici", "frmKorisnici", ""},
        {"Revizija", "menu:btnKorisnik", "lstRevizija", "frmRevizija", ""},
    };
    return tabela;
}
// Entries that open no window, walked by their own tests below: the arrows (and "Korisnik") open the menus
// walked above, "Danas" is a state only, the disk-set buttons choose where results go.
const QStringList bezProzora = {"btnPodKomDropDown", "btnStampanjeDropDown", "btnDanas",   "btnDisketa1",
                                "btnDisketa2",       "btnDisketa3",          "btnDisketa4", "btnKorisnik"};
// Walked by archiveViewerAndPrintMarkEntries; the lock by test_prijava, since only a login
// closes it.
const QStringList drugiHod = {"btnArhiva", "F7", "lstZaStampu", "F9", "lstZakljucaj"};
// The drop-down menus of the window.
const char* const menije[] = {"ppmPodesavanjaKomunikacije", "ppmStampanje", "ppmKorisnik"};
// Walked, with a signed-in user of each role, by test_velmar_window's
// validationByF12ShowsStatesAndAsksWhoMay.
const QStringList provera = {"lstProvera", "F12", "lstIzdavanje", "lstPosleProvere"};
} // namespace

void TestVelmarEntries::everyEntryOpensItsWindow_data()
{
    QTest::addColumn<QString>("nacin");
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QString>("prozor");
    QTest::addColumn<QString>("poruka");
    for (const Unos& u : unosi())
        QTest::newRow(u.opis) << QString::fromUtf8(u.nacin) << QString::fromUtf8(u.ime)
                              << QString::fromUtf8(u.prozor) << QString::fromUtf8(u.poruka);
}

void TestVelmarEntries::everyEntryOpensItsWindow()
{
    QFETCH(QString, nacin);
    QFETCH(QString, ime);
    QFETCH(QString, prozor);
    QFETCH(QString, poruka);
    vratiGlavni();
    dialogs->shown.clear();
    Posmatrac posmatrac(vidljivi());
    QSignalSpy stanja(glavni->Kontroler(), &TKontrolerPrijema::StanjePromenjeno);
    pritisni(nacin, ime);
    if (prozor == QLatin1String("frmProgressArhiviranje")) {
        // The day close is the controller's: the entry is wired when the transfer starts.
        // (Whether it copies is the transfer's own tests' concern.)
        QTRY_VERIFY(std::any_of(stanja.cbegin(), stanja.cend(), [](const QList<QVariant>& a) {
            return a.value(0).value<TKontrolerPrijema::Stanje>() == TKontrolerPrijema::Stanje::Arhiviranje;
        }));
    } else if (!prozor.isEmpty()) {
        QTRY_VERIFY2(posmatrac.videni.contains(prozor),
                     qPrintable(posmatrac.videni.join(QLatin1Char(',')) + QLatin1String(" | ") +
                                dialogs->texts().join(QLatin1Char('|'))));
    } else {
        QTRY_VERIFY2(!dialogs->shown.isEmpty(), "no message");
        QVERIFY2(dialogs->shown.first().text.startsWith(poruka) || dialogs->shown.first().text.contains(poruka),
                 qPrintable(dialogs->texts().join(QLatin1Char('|'))));
    }
    // Whatever it opened is closed again, a window that is not modal too (else the next entry
    // that opens the same window finds it already open); the main window stays usable.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QTRY_VERIFY2(std::none_of(posmatrac.videni.cbegin(), posmatrac.videni.cend(),
                              [](const QString& ime) {
                                  const QWidgetList prozori = QApplication::topLevelWidgets();
                                  return std::any_of(prozori.cbegin(), prozori.cend(), [&](QWidget* w) {
                                      return w->isVisible() && w->objectName() == ime;
                                  });
                              }),
                 qPrintable(posmatrac.videni.join(QLatin1Char(','))));
}

void TestVelmarEntries::theWalkCoversEveryEntry()
{
    QSet<QString> pokriveni(bezProzora.begin(), bezProzora.end());
    pokriveni.unite(QSet<QString>(drugiHod.begin(), drugiHod.end()));
    pokriveni.unite(QSet<QString>(provera.begin(), provera.end()));
    for (const Unos& u : unosi())
        pokriveni.insert(QString::fromUtf8(u.ime));
    QStringList nepokriveni;
    for (QToolButton* b : glavni->findChildren<QToolButton*>()) {
        // The tab bar's own scroll arrows are not entries.
        if (qobject_cast<QTabBar*>(b->parentWidget()))
            continue;
        if (b->window() == glavni.get() && !pokriveni.contains(b->objectName()))
            nepokriveni << b->objectName();
    }
    for (const char* meni : menije) {
        auto* m = glavni->findChild<QMenu*>(QLatin1String(meni));
        QVERIFY(m);
        for (QAction* a : m->actions()) {
            if (!a->isSeparator() && !pokriveni.contains(a->objectName()))
                nepokriveni << a->objectName();
        }
    }
    // Every key of the window, and each shown on its button or menu entry.
    for (QAction* a : glavni->findChildren<QAction*>()) {
        if (a->shortcut().isEmpty())
            continue;
        const QString kljuc = a->shortcut().toString();
        if (!pokriveni.contains(kljuc))
            nepokriveni << kljuc;
    }
    QVERIFY2(nepokriveni.isEmpty(), qPrintable(nepokriveni.join(QLatin1Char(','))));
}

void TestVelmarEntries::everyKeyIsShownWhereItsFunctionIs()
{
    // On the button ("Naziv\n[F5]"), or in the menu, which shows an entry's key beside it.
    QStringList bezKljuca;
    QSet<QString> kljucevi;
    for (QAction* a : glavni->findChildren<QAction*>()) {
        if (a->shortcut().isEmpty())
            continue;
        const QString kljuc = a->shortcut().toString();
        QVERIFY2(!kljucevi.contains(kljuc), qPrintable(kljuc + QStringLiteral(" twice")));
        kljucevi.insert(kljuc);
        bool prikazan = false;
        for (QToolButton* b : glavni->findChildren<QToolButton*>())
            prikazan |= b->text().endsWith(QStringLiteral("\n[") + kljuc + QLatin1Char(']'));
        for (const char* meni : menije)
            prikazan |= glavni->findChild<QMenu*>(QLatin1String(meni))->actions().contains(a);
        if (!prikazan)
            bezKljuca << a->objectName();
    }
    QVERIFY2(bezKljuca.isEmpty(), qPrintable(bezKljuca.join(QLatin1Char(','))));
    for (const char* k : {"F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"})
        QVERIFY2(kljucevi.contains(QLatin1String(k)), k);
}

void TestVelmarEntries::archiveViewerAndPrintMarkEntries_data()
{
    QTest::addColumn<QString>("nacin");
    QTest::addColumn<QString>("ime");
    QTest::newRow("Arhiva") << "button" << "btnArhiva";
    QTest::newRow("F7") << "key" << "F7";
    QTest::newRow("Označi rezultat za štampu") << "menu:btnStampanjeDropDown" << "lstZaStampu";
    QTest::newRow("F9") << "key" << "F9";
}

void TestVelmarEntries::archiveViewerAndPrintMarkEntries()
{
    QFETCH(QString, nacin);
    QFETCH(QString, ime);
    vratiGlavni();
    const bool arhiva = ime.contains(QLatin1String("Arhiva")) || ime == QLatin1String("F7");
    auto* rezultati = glavni->findChild<QTableView*>(QStringLiteral("cxGrid1"));
    QTRY_VERIFY(rezultati->model()->rowCount() > 0);
    rezultati->setCurrentIndex(rezultati->model()->index(0, 2));
    const int oznakaPre = jedna(QStringLiteral("SELECT SRT_OplZaStampu FROM tblStavkeRezultataTestova")).toInt();
    pritisni(nacin, ime);
    if (arhiva) {
        // The viewer takes the screen: the day's window goes to the tray (or the task bar).
        QTRY_VERIFY(!glavni->isVisible() || glavni->isMinimized());
        QVERIFY(glavni->findChild<QToolButton*>(QStringLiteral("btnArhiva"))->isChecked());
        glavni->RzTrayIcon1RestoreApp();
    } else {
        // The focused result's "Za štampu" turns over, as a double click does.
        QTRY_COMPARE(jedna(QStringLiteral("SELECT SRT_OplZaStampu FROM tblStavkeRezultataTestova")).toInt() != 0,
                     oznakaPre == 0);
    }
}

void TestVelmarEntries::printSettingsOpenTheDesignerBehindTheCode_data()
{
    QTest::addColumn<QString>("kod");
    QTest::addColumn<bool>("dizajner");
    QTest::newRow("initial code") << VelmarFolder::initialAccessCode() << true;
    QTest::newRow("wrong case") << VelmarFolder::initialAccessCode().toUpper() << false;
    QTest::newRow("empty") << QString() << false;
}

void TestVelmarEntries::printSettingsOpenTheDesignerBehindTheCode()
{
    QFETCH(QString, kod);
    QFETCH(bool, dizajner);
    vratiGlavni();
    Posmatrac posmatrac(vidljivi());
    // In the print settings "Dizajn [F2]" asks for the code; the designer follows a right one.
    posmatrac.uProzoru.insert(QStringLiteral("frmPodesavanjeStampe"), [](QWidget* w) {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            return;
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_F2);
    });
    posmatrac.uProzoru.insert(QStringLiteral("frmLogin"), [kod](QWidget* w) {
        auto* polje = w->findChild<QLineEdit*>(QStringLiteral("edtLozinka"));
        QTest::keyClicks(polje, kod);
        QTest::keyClick(polje, Qt::Key_Return);
    });
    pritisni(QStringLiteral("menu:btnPodKomDropDown"), QStringLiteral("dsfg1"));
    QTRY_VERIFY2(posmatrac.videni.contains(QStringLiteral("frmLogin")), qPrintable(posmatrac.videni.join(',')));
    if (dizajner)
        QTRY_VERIFY2(posmatrac.videni.contains(QStringLiteral("frmDizajner")), qPrintable(posmatrac.videni.join(',')));
    else
        QVERIFY(!posmatrac.videni.contains(QStringLiteral("frmDizajner")));
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
}

QTEST_MAIN(TestVelmarEntries)
#include "test_velmar_entries.moc"
