// The two windows of the transfer: their look, and the progress window following a real
// transfer through its hooks.
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "Schema.h"
#include "PrenosSaPitanjem.h"
#include "TestSupport.h"
#include "archiving/UArhiviranjeProgress.h"
#include "archiving/UPorukaPriZatvaranju.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QtTest>

class TestArchiveWindows : public QObject
{
    Q_OBJECT
private slots:
    void progressWindowCaptionAndRange();
    void closingNoticeCaptionAndFlags();
    void progressFollowsARealTransfer();
    void globalsNameTheFirstInstance();
};

// Shows the progress window and checks its style. It must be frameless, stay on top, be centred,
// and use 8-point Arial, with one bold label above a full-width bar.
void TestArchiveWindows::progressWindowCaptionAndRange()
{
    TfrmProgressArhiviranje w;
    w.Prikazi();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QCOMPARE(w.objectName(), QStringLiteral("frmProgressArhiviranje"));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    // A tolerance of one pixel allows for rounding when the window is centred on the screen.
    QVERIFY((w.frameGeometry().center() - w.screen()->geometry().center()).manhattanLength() <= 1);
    QCOMPARE(w.font().family(), QStringLiteral("Arial"));
    QCOMPARE(w.font().pointSize(), 8);

    const auto labels = w.findChildren<QLabel*>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0]->text(), QStringLiteral("Molim vas sačekajte da se završi proces arhiviranja"));
    QVERIFY(labels[0]->font().bold());
    auto* bar = w.findChild<QProgressBar*>(QStringLiteral("cxProgressBar1"));
    QVERIFY(bar);
    // The accessor must return the same bar that is found by object name.
    QCOMPARE(bar, w.cxProgressBar1());
    QCOMPARE(bar->width(), w.width());
    QVERIFY(bar->geometry().top() >= labels[0]->geometry().bottom());
    QCOMPARE(bar->minimum(), 0);
    // The range ends at 80, the last position the real transfer below reaches.
    QCOMPARE(bar->maximum(), 80);
}

void TestArchiveWindows::closingNoticeCaptionAndFlags()
{
    TfrmPorukaPriZatvaranju w;
    w.Prikazi();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QCOMPARE(w.objectName(), QStringLiteral("frmPorukaPriZatvaranju"));
    // Equal minimum and maximum sizes make the notice fixed-size.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w.windowFlags() & Qt::CustomizeWindowHint);
    // CustomizeWindowHint without any of these flags leaves the title bar with no buttons.
    for (Qt::WindowType icon : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        QVERIFY(!(w.windowFlags() & icon));
    QCOMPARE(w.windowTitle(), QStringLiteral("Laboratorijski informacioni sistem"));
    QVERIFY((w.frameGeometry().center() - w.screen()->geometry().center()).manhattanLength() <= 1);
    QVERIFY(w.autoFillBackground());
    QCOMPARE(w.palette().color(QPalette::Window), QColor(188, 198, 197));

    const auto labels = w.findChildren<QLabel*>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0]->text(), QStringLiteral("Molim vas sačekajte."));
    QVERIFY(labels[0]->font().bold());
    QCOMPARE(labels[0]->font().pointSize(), 8);
}

// Sets up one channel and one patient with one header and one item, then runs a real transfer
// driven by the progress window's hooks. Each bar change records its value and whether, at that
// moment, the progress window was shown and the closing notice hidden.
void TestArchiveWindows::progressFollowsARealTransfer()
{
    TestFolder folder;
    folder.createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    folder.createDatabase(QStringLiteral("Arhiva.mdb"), int(Schema::File::Arhiva));
    QSqlDatabase db = Db::connection(QStringLiteral("Zirevor902.mdb"));
    ArchiveFixture::kanal(db, 1, QStringLiteral("11"), QStringLiteral("UREA"), 1, {{0, 120, 2.5, 7.5, 2.8, 8.0}});
    ArchiveFixture::pacijent(db, QStringLiteral("P1"), QStringLiteral("Prvi"), QStringLiteral("muški"),
                             QDate(1970, 1, 1), false);
    ArchiveFixture::stavka(db, ArchiveFixture::zaglavlje(db, QStringLiteral("P1")), QStringLiteral("11"),
                           QStringLiteral("5"));
    // Records the dialogs the transfer shows. Its list must stay empty, so the transfer asks
    // nothing.
    ScriptedDialogs dialogs;
    TfrmPorukaPriZatvaranju poruka;
    TfrmProgressArhiviranje progress;
    // The notice is shown first. The hooks are expected to hide it before the first progress step,
    // as the all-true visibility list requires.
    poruka.Prikazi();
    QList<int> pozicije;
    QList<bool> vidljiv;
    connect(progress.cxProgressBar1(), &QProgressBar::valueChanged, this, [&](int v) {
        pozicije << v;
        vidljiv << (progress.isVisible() && !poruka.isVisible());
    });
    TDMPrebacivanjeUArhivu dm;
    QString greska;

    QCOMPARE(prebaciSaPitanjem(dm, progress.NapraviHooks(&poruka), &greska), TDMPrebacivanjeUArhivu::Ishod::Prebaceno);

    // Five steps, ending at the bar's maximum of 80.
    QCOMPARE(pozicije, QList<int>({10, 50, 60, 70, 80}));
    QCOMPARE(vidljiv, QList<bool>({true, true, true, true, true}));
    QVERIFY(!progress.isVisible());
    QVERIFY(!poruka.isVisible());
    QVERIFY(dialogs.shown.isEmpty());
    Db::close(QStringLiteral("Zirevor902.mdb"));
}

// The globals point at the first instance of each window, and a second instance does not replace
// them. Leaving the scope destroys all three, after which both globals must be null again.
void TestArchiveWindows::globalsNameTheFirstInstance()
{
    QVERIFY(!frmProgressArhiviranje);
    QVERIFY(!frmPorukaPriZatvaranju);
    {
        TfrmProgressArhiviranje prvi;
        TfrmPorukaPriZatvaranju poruka;
        TfrmProgressArhiviranje drugi;
        QCOMPARE(frmProgressArhiviranje, &prvi);
        QCOMPARE(frmPorukaPriZatvaranju, &poruka);
    }
    QVERIFY(!frmProgressArhiviranje);
    QVERIFY(!frmPorukaPriZatvaranju);
}

QTEST_MAIN(TestArchiveWindows)
#include "test_archive_windows.moc"
