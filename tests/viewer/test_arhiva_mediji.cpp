// Archives as they reach the viewer from outside: an intact archive copied onto read-only
// media without its -wal and -shm files opens and reads; an archive with overwritten pages
// is refused at the opening, and a search that meets a damaged page says so instead of
// ending early as if it had found everything.
#include "ArhivaFixture.h"
#include "TestSupport.h"
#include "UDataModule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <optional>

using namespace Arhiva;

namespace {
constexpr int kZaglavlja = 3000;

// An archive of kZaglavlja headers with a long comment each, so that most of its pages
// hold headers; every connection closed, so no -wal file remains.
void velikaArhiva(const QString& path)
{
    napraviArhivu(path);
    QList<ZaglavljeFixture> zaglavlja;
    for (int i = 0; i < kZaglavlja; ++i)
        zaglavlja << ZaglavljeFixture{QStringLiteral("ID%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Ime"),
                                      QStringLiteral("Prezime"), QStringLiteral("2020-01-01")};
    upisi(path, zaglavlja, {StavkaFixture{"ID00000", "2020-01-01", "GLU", 5.5, ""}});
    const QString ime = QStringLiteral("velika");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // The comment is in no index: the headers' own pages make up most of the file.
        izvrsiFixture(db, QStringLiteral("UPDATE ArhivaZRT SET PAC_DssKomentar = hex(zeroblob(150))"));
        izvrsiFixture(db, QStringLiteral("VACUUM"));
        db.close();
    }
    QSqlDatabase::removeDatabase(ime);
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

// Overwrites pages 40 % to 60 % into the file with random bytes, as a failing disk would.
void ostetiStranice(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 velicina = f.size();
    QByteArray smece(int(velicina / 5), Qt::Uninitialized);
    QRandomGenerator generator(902);
    for (char& c : smece)
        c = char(generator.bounded(256));
    QVERIFY(f.seek(velicina * 2 / 5 / 4096 * 4096));
    QCOMPARE(f.write(smece), qint64(smece.size()));
}

// A tmpfs mounted at `tacka` for the life of the object (needs the right to mount).
class Montiranje
{
public:
    explicit Montiranje(const QString& tacka) : tacka(tacka)
    {
        QDir().mkpath(tacka);
        montirano = QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=16m", "tmpfs", tacka}) == 0;
    }
    ~Montiranje()
    {
        if (montirano)
            QProcess::execute(QStringLiteral("umount"), {tacka});
    }
    bool montirano = false;
    bool samoCitanje()
    {
        return QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", tacka}) == 0;
    }

private:
    QString tacka;
};
} // namespace

class TestArhivaMediji : public QObject
{
    Q_OBJECT

private slots:
    void readOnlyMediaWithoutWalFilesOpen();
    void overwrittenPagesAreRefusedAtTheOpening();
    void damagedPageDuringASearchIsReported();
};

void TestArhivaMediji::readOnlyMediaWithoutWalFilesOpen()
{
    TestFolder folder;
    const QString arhiva = folder.file(QStringLiteral("Arhiva.mdb"));
    napraviArhivu(arhiva);
    upisi(arhiva, {{"0001", "Ana", "Petrović", "2005-02-27"}, {"0002", "Jovana", "Jović", "2005-03-01"}},
          {{"0002", "2005-03-01", "GLU", 4.4, "L"}});
    QVERIFY(!QFile::exists(arhiva + QStringLiteral("-wal")));
    Montiranje cd(folder.file(QStringLiteral("cd")));
    if (!cd.montirano)
        QSKIP("no right to mount the read-only medium");
    QVERIFY(QFile::copy(arhiva, folder.file(QStringLiteral("cd/Arhiva.mdb"))));
    QVERIFY(cd.samoCitanje());
    const QString pre = QDir::currentPath();
    QDir::setCurrent(folder.file(QStringLiteral("cd")));
    {
        TDataModule1 dm;
        QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Otvorena);
        QVERIFY2(dm.Sve(), qPrintable(dm.greska()));
        QVERIFY(dm.ADOQPretragaZRT.Sledeci());
        QCOMPARE(dm.ADOQPretragaZRT.Tekuce()->PAC_DssPrezime, QStringLiteral("Jović"));
        QVERIFY(dm.ADOQPretragaZRTAfterScroll());
        QCOMPARE(dm.BrojAnaliza(), QStringLiteral("1"));
        QCOMPARE(dm.ADOQPretragaZRT.Polozaj(), (std::optional<std::pair<qint64, qint64>>{{2, 2}}));
    }
    Db::close(TDataModule1::fileName());
    QDir::setCurrent(pre);
    // Nothing was written beside it.
    QCOMPARE(QDir(folder.file(QStringLiteral("cd"))).entryList(QDir::Files), QStringList{"Arhiva.mdb"});
}

void TestArhivaMediji::overwrittenPagesAreRefusedAtTheOpening()
{
    TestFolder folder;
    velikaArhiva(folder.file(QStringLiteral("Arhiva.mdb")));
    {
        // Intact, it opens.
        TDataModule1 dm;
        QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Otvorena);
    }
    Db::close(TDataModule1::fileName());
    ostetiStranice(folder.file(QStringLiteral("Arhiva.mdb")));
    TDataModule1 dm;
    QCOMPARE(dm.Otvori(), TDataModule1::Otvaranje::Ostecena);
    const QString poruka = TDataModule1::PorukaOtvaranja(TDataModule1::Otvaranje::Ostecena);
    QVERIFY2(poruka.contains(QStringLiteral("oštećena")), qPrintable(poruka));
    QVERIFY2(poruka.contains(QFileInfo(folder.file(QStringLiteral("Arhiva.mdb"))).absoluteFilePath()),
             qPrintable(poruka));
    Db::close(TDataModule1::fileName());
}

void TestArhivaMediji::damagedPageDuringASearchIsReported()
{
    // Read past the opening's check (as when the damage comes later): every walk over the
    // headers either reads them all or fails with the damage named, never a silent part.
    TestFolder folder;
    velikaArhiva(folder.file(QStringLiteral("Arhiva.mdb")));
    ostetiStranice(folder.file(QStringLiteral("Arhiva.mdb")));
    TKursorZaglavlja kursor(TDataModule1::fileName());
    int procitano = 0;
    const bool otvoren = kursor.Otvori(TFilter{});
    const bool prosao = otvoren && kursor.ZaSvako([&procitano](const TZaglavlje&) {
        ++procitano;
        return true;
    });
    QVERIFY2(!prosao, qPrintable(QStringLiteral("%1 headers read without an error").arg(procitano)));
    QVERIFY(procitano < kZaglavlja);
    QVERIFY2(kursor.greska().contains(QStringLiteral("oštećena")), qPrintable(kursor.greska()));
    Db::close(TDataModule1::fileName());
}

QTEST_GUILESS_MAIN(TestArhivaMediji)
#include "test_arhiva_mediji.moc"
