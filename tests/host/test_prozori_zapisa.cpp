// The five record windows share one shape (TProzorZapisa), walked once over all of them,
// each opened from Velmar's main window as a person opens it: the keys of its command bar
// and where they are shown, the busy state while a job of the window runs (its command
// disabled, its key dead, the busy cursor, closing refused), and the close query once the
// job has ended.
#include "FormWorker.h"
#include "ProzorZapisa.h"
#include "VelmarUFolderu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <QtTest>

#include <functional>
#include <memory>

namespace {
const QString kZauzet = QStringLiteral("Prozor ne može da se zatvori trenutno, molim vas sačekajte!");

QWidget* vidljiv(const QString& ime)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == ime)
            return w;
    }
    return nullptr;
}

// Runs `korak` once the window named `ime` shows, inside whatever modal loop opened it.
class KadSePojavi : public QObject
{
public:
    KadSePojavi(QString ime, std::function<void(QWidget*)> korak) : ime(std::move(ime)), korak(std::move(korak))
    {
        tajmer.setInterval(20);
        connect(&tajmer, &QTimer::timeout, this, [this] {
            QWidget* w = vidljiv(this->ime);
            if (!w || uradjeno)
                return;
            uradjeno = true;
            tajmer.stop();
            this->korak(w);
        });
        tajmer.start();
    }
    bool uradjeno = false;

private:
    QString ime;
    std::function<void(QWidget*)> korak;
    QTimer tajmer;
};

// Keeps a job of the window running until released, also when a check fails midway.
struct Posao {
    QSemaphore pusti;
    int krajeva = 0;
    ~Posao() { pusti.release(10); }
};
} // namespace

class TestProzoriZapisa : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void jedanOblik_data();
    void jedanOblik();

private:
    void otvori(const QString& nacin, const QString& ime);
    void proveri(QWidget* w, const QStringList& tasteri, const QString& komanda, bool kazeZasto);

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TfrmMain> glavni;
    std::unique_ptr<TProgramVelmar> program;
};

void TestProzoriZapisa::initTestCase()
{
    VelmarUFolderu::Pripremi("VelmarZapisi", folder, dialogs);
    QVERIFY(!QTest::currentTestFailed());
    // A patient for the entry and the hand entry; the channel is the ranges window's.
    ArchiveFixture::pacijent(Db::connection(QStringLiteral("Zirevor902.mdb")), QStringLiteral("ID1"),
                             QStringLiteral("Petrović"), QStringLiteral("Z"), QDate(1970, 1, 1), false);
    VelmarUFolderu::Pokreni(glavni, program);
}

void TestProzoriZapisa::cleanupTestCase()
{
    FormWorker::waitForAll();
    VelmarUFolderu::Zatvori(folder, dialogs, glavni, program);
}

void TestProzoriZapisa::otvori(const QString& nacin, const QString& ime)
{
    glavni->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(glavni.get()));
    if (nacin == QLatin1String("key")) {
        auto* grid = glavni->findChild<QTableView*>(QStringLiteral("cxGrid1"));
        grid->setFocus();
        QTest::keySequence(grid, QKeySequence::fromString(ime));
        return;
    }
    // "menu:<arrow button>": the arrow opens the menu, the entry is clicked in it.
    auto* strelica = glavni->findChild<QToolButton*>(nacin.section(QLatin1Char(':'), 1));
    QVERIFY(strelica);
    QTest::mouseClick(strelica, Qt::LeftButton);
    QMenu* meni = nullptr;
    QTRY_VERIFY((meni = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
    for (QAction* a : meni->actions()) {
        if (a->objectName() == ime) {
            QTest::mouseClick(meni, Qt::LeftButton, {}, meni->actionGeometry(a).center());
            return;
        }
    }
    QFAIL(qPrintable(ime + QStringLiteral(" is not in the menu")));
}

void TestProzoriZapisa::proveri(QWidget* w, const QStringList& tasteri, const QString& komanda, bool kazeZasto)
{
    auto* z = dynamic_cast<TProzorZapisa*>(w);
    QVERIFY2(z, qPrintable(w->objectName() + QStringLiteral(" does not derive from TProzorZapisa")));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // The opening of its list ends first.
    QTRY_VERIFY(!z->Zauzet());

    // The command bar: its keys, each shown on its button.
    QStringList vezani;
    for (const TProzorZapisa::Komanda& k : z->Komande()) {
        const QString taster = k.taster.toString();
        vezani << taster;
        QVERIFY2(k.dugme->text().contains(QLatin1Char('[') + taster + QLatin1Char(']'), Qt::CaseInsensitive),
                 qPrintable(k.dugme->objectName() + QStringLiteral(": ") + k.dugme->text()));
    }
    QCOMPARE(vezani, tasteri);

    // A job of the window that waits (as on a locked database) until released.
    auto* dugme = w->findChild<QAbstractButton*>(komanda);
    QVERIFY(dugme);
    // The code list keeps its commands off until its list has arrived.
    QTRY_VERIFY(dugme->isEnabled());
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    QKeySequence taster;
    for (const TProzorZapisa::Komanda& k : z->Komande()) {
        if (k.dugme == dugme)
            taster = k.taster;
    }
    Posao posao;
    z->Pokreni<bool>(
        dugme,
        [&posao] {
            posao.pusti.acquire();
            return true;
        },
        [&posao](const FormWorker::Outcome<bool>& o) { posao.krajeva += o.ok() ? 1 : 100; });
    QVERIFY(z->Zauzet());
    QVERIFY(z->Zauzeta(dugme));
    QVERIFY(!dugme->isEnabled());
    QCOMPARE(w->cursor().shape(), Qt::BusyCursor);

    // Its key does nothing while the command is disabled.
    QSignalSpy pritisnut(dugme, &QAbstractButton::clicked);
    if (!taster.isEmpty())
        QTest::keySequence(w, taster);
    QCOMPARE(pritisnut.count(), 0);

    // Closing is refused by every way: Esc, the window's close, the query itself.
    dialogs->shown.clear();
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QVERIFY(!z->MozeDaSeZatvori());
    QVERIFY(w->isVisible());
    if (kazeZasto) {
        QCOMPARE(dialogs->texts(), QStringList({kZauzet, kZauzet, kZauzet}));
    } else {
        QVERIFY2(dialogs->shown.isEmpty(), qPrintable(dialogs->texts().join(QLatin1Char('|'))));
    }

    // The job ends: the busy state with it, before its completion runs.
    posao.pusti.release();
    QTRY_COMPARE(posao.krajeva, 1);
    QVERIFY(!z->Zauzet());
    QVERIFY(!z->Zauzeta(dugme));
    QVERIFY(dugme->isEnabled());
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
}

void TestProzoriZapisa::jedanOblik_data()
{
    QTest::addColumn<QString>("nacin");
    QTest::addColumn<QString>("ulaz");
    QTest::addColumn<QString>("prozor");
    QTest::addColumn<QStringList>("tasteri");
    QTest::addColumn<QString>("komanda");
    QTest::addColumn<bool>("kazeZasto"); // a refused close says why

    const QStringList f5f10 = {"F5", "F6", "F7", "F8", "F9", "F10"};
    QTest::newRow("patient entry") << "key" << "F2" << "frmUnosPodataka" << (f5f10 + QStringList{"Esc"})
                                   << "btnDodaj" << false;
    QTest::newRow("code list") << "key" << "F5" << "frmSifrarnikKanala"
                               << (f5f10 + QStringList{"F11", "F12", "Esc"}) << "btnDodaj" << true;
    QTest::newRow("ranges") << "key" << "F5" << "frmDodatneVrednosti" << (f5f10 + QStringList{"Esc"})
                            << "btnIzmeni" << true;
    QTest::newRow("hand entry") << "key" << "F6" << "frmAnalize"
                                << QStringList{"F5", "F6", "F7", "F8", "F10", "Esc"} << "btnBrisi" << false;
    // Ins, Enter and Del act on the part that has the focus; the bar holds only Esc.
    QTest::newRow("control materials") << "menu:btnPodKomDropDown" << "lstKontrolniMaterijali"
                                       << "frmKontrolniMaterijali" << QStringList{"Esc"} << "btnSacuvaj" << false;
}

void TestProzoriZapisa::jedanOblik()
{
    QFETCH(QString, nacin);
    QFETCH(QString, ulaz);
    QFETCH(QString, prozor);
    QFETCH(QStringList, tasteri);
    QFETCH(QString, komanda);
    QFETCH(bool, kazeZasto);

    FormWorker::waitForAll();
    // The ranges open from the code list: F11 on its focused channel.
    const bool opsezi = prozor == QLatin1String("frmDodatneVrednosti");
    const QString prvi = opsezi ? QStringLiteral("frmSifrarnikKanala") : prozor;
    bool zatvoren = false;
    // The step runs where the window shows, also inside the modal loop that opened it.
    KadSePojavi kad(prvi, [&](QWidget* w) {
        QWidget* cilj = w;
        if (opsezi) {
            auto* grid = w->findChild<QTableView*>(QStringLiteral("tvSifrarnik"));
            QTRY_VERIFY(grid->model()->rowCount() > 0);
            QTRY_VERIFY(grid->currentIndex().isValid());
            QTest::keyClick(w, Qt::Key_F11);
            QTRY_VERIFY((cilj = vidljiv(prozor)) != nullptr);
        }
        proveri(cilj, tasteri, komanda, kazeZasto);
        if (QTest::currentTestFailed()) {
            // The window must not hold the modal loop that opened it.
            QTRY_VERIFY((cilj->close(), !cilj->isVisible()));
            w->close();
            return;
        }
        // Now Esc closes it, and the code list under the ranges after it.
        QTest::keyClick(cilj, Qt::Key_Escape);
        QTRY_VERIFY(!cilj->isVisible());
        if (opsezi) {
            QTest::keyClick(w, Qt::Key_Escape);
            QTRY_VERIFY(!w->isVisible());
        }
        zatvoren = true;
    });
    otvori(nacin, ulaz);
    QTRY_VERIFY(kad.uradjeno);
    QTRY_VERIFY(zatvoren);
    // What the closing started (the judgement of the day) ends before the next window.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    FormWorker::waitForAll();
}

QTEST_MAIN(TestProzoriZapisa)
#include "test_prozori_zapisa.moc"
