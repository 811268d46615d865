// End to end: analyser-sim sends the same identification number twice, Zelvan receives and
// Velmar stores the second message as a held duplicate set; the set is joined in the
// duplicates window, and the print run sees only the rerun's results.
#include "DbConnection.h"
#include "Laboratorija.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "ZauzetProzor.h"
#include "patients/UDupliraniIdentNo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/prctl.h>

using namespace e2e;

class TestE2eDuplikat : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rerunSentTwiceIsJoinedAndOnlyItsResultsArePrinted();
};

void TestE2eDuplikat::initTestCase()
{
    // Zelvan outlives Velmar when Velmar closes with a held duplicate: reaped here.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void TestE2eDuplikat::rerunSentTwiceIsJoinedAndOnlyItsResultsArePrinted()
{
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("E2E_KEEP")) {
        dir.setAutoRemove(false);
        qInfo("program folder kept: %s", qPrintable(dir.path()));
    }
    Laboratorija lab(dir.path(), binDir(), 10);
    QVERIFY2(lab.ok(), qPrintable(lab.greska));
    Analizator sim(binDir() + QStringLiteral("/analyser-sim"));
    QVERIFY(sim.Pokreni({"--items", "3", "--count", "2", "--ident", "ID1", "--print-sent", "--answer-timeout-ms",
                         "5000", "--open-timeout-ms", "60000"}));
    const QByteArray pty = sim.Pty();
    QVERIFY(!pty.isEmpty());
    QVERIFY(lab.PostaviPort(pty));
    QVERIFY(lab.PokreniVelmar());
    QVERIFY2(sim.Cekaj(120000), qPrintable(sim.linije.join('\n')));
    QCOMPARE(sim.poslato.size(), 2);
    QCOMPARE(sim.odgovori.value(2), QStringLiteral("ok"));

    // The first message is the day's header of ID1, the second a held duplicate set.
    const auto drzanih = [&] {
        return lab.Vrednost(QStringLiteral("Zirevor902.mdb"), QStringLiteral("SELECT count(*) FROM tblDupliraniIdentNoStavke"))
            .toInt();
    };
    QElapsedTimer sat;
    sat.start();
    while ((lab.BrojZaglavlja() < 1 || drzanih() < 3) && sat.elapsed() < 120000)
        QTest::qWait(100);
    QCOMPARE(lab.BrojZaglavlja(), 1);
    QCOMPARE(drzanih(), 3);
    // Velmar closes with the held set (its question answered Yes); the set waits in the file.
    QVERIFY2(lab.ZatvoriVelmar(60000) == 0, lab.Log().right(3000).constData());
    lab.UbijZelvane();
    lab.ZatvoriVeze();

    // The duplicates window on the same program folder.
    const QString pre = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ProgramFolder::setPathForTesting(dir.path());
    {
        ScriptedDialogs dialogs;
        TfrmDupliraniIdentNo prozor;
        prozor.Prikazi();
        QCOMPARE(prozor.Tabela()->rowCount(), 1);
        auto* grid = prozor.findChild<QTableView*>(QStringLiteral("cxGrid1"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(prozor.Tabela()->index(0, 0)).center());
        QCOMPARE(prozor.IzabraniBroj(), QStringLiteral("ID1"));
        QTest::mouseClick(prozor.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        // The move runs on a worker of the window.
        QTRY_VERIFY_WITH_TIMEOUT(!ZauzetProzor::radi(&prozor), 30000);
        FormWorker::waitForAll();
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('|')));
        QVERIFY(!prozor.isVisible());
    }
    Db::close(QStringLiteral("Zirevor902.mdb"));
    ProgramFolder::setPathForTesting(QString());
    QDir::setCurrent(pre);

    // One header with both messages' items in the order they came, the flags as evaluated.
    QCOMPARE(lab.BrojZaglavlja(), 1);
    const QList<Stavka> stavke = lab.StavkePoIdentu().value(QStringLiteral("ID1"));
    QCOMPARE(stavke, sim.poslato.value(1).stavke + sim.poslato.value(2).stavke);
    QCOMPARE(lab.Vrednost(QStringLiteral("Zirevor902.mdb"), QStringLiteral("SELECT count(*) FROM tblDupliraniIdentNoZaglavlje"))
                 .toInt(),
             0);
    // The print run's items (qryZaStampu): the rerun's three, the first message's none.
    QStringList naStampi, poslednji;
    for (int i = 0; i < 3; ++i) {
        naStampi << lab.Vrednost(QStringLiteral("Zirevor902.mdb"),
                                 QStringLiteral("SELECT group_concat(SRT_CosKanal || '=' || ifnull(SRT_CosRezultat, ''), ',') "
                                                "FROM (SELECT * FROM qryZaStampu WHERE ZRT_CosIdentNo = 'ID1' "
                                                "ORDER BY SRT_CdiStavkeRezulataTestova LIMIT 1 OFFSET %1)")
                                     .arg(i))
                        .toString();
        const Stavka s = sim.poslato.value(2).stavke[i]; // value() gives a copy: keep the item, not a reference into it
        poslednji << s.kanal + QLatin1Char('=') + s.rezultat;
    }
    QCOMPARE(naStampi, poslednji);
    QCOMPARE(lab.Vrednost(QStringLiteral("Zirevor902.mdb"),
                          QStringLiteral("SELECT count(*) FROM qryZaStampu WHERE ZRT_CosIdentNo = 'ID1'"))
                 .toInt(),
             3);
}

QTEST_MAIN(TestE2eDuplikat)
#include "test_e2e_duplikat.moc"
