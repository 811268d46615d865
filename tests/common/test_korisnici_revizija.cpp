// The users' register and the audit trail: who may do what, the login check, one trail row
// per change in the change's own transaction, and a hash chain that finds a row edited,
// removed or slipped in behind the programs' back.
#include "DbConnection.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "Korisnici.h"
#include "KvarBaze.h"
#include "Revizija.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

using Korisnici::Radnja;
using Korisnici::Uloga;

namespace {
// Every helper opens this one file, which init builds in each test's fresh folder.
const QString kBaza = QStringLiteral("Zirevor902.mdb");

// Looks the connection up by file name on each call.
QSqlDatabase baza()
{
    return Db::connection(kBaza);
}

// Runs under the label test. A failing statement throws Db::Error, which the refusal checks below
// rely on.
void izvrsi(const QString& sql, const QVariantList& v = {})
{
    Db::run(baza(), QStringLiteral("test"), sql, v);
}

// Returns the first column of the first row as a number. It gives -1 when the query returns no
// row, so an empty result never passes for a count of 0.
qint64 broj(const QString& sql)
{
    return Db::first(Db::run(baza(), QStringLiteral("test"), sql)).value_or(-1).toLongLong();
}

// What the shell can do: the append-only triggers dropped first.
void bezOkidaca()
{
    // Without these two triggers the trail can be edited and deleted from, so the chain check
    // alone must find the change.
    KvarBaze::ukloni(baza(), QStringLiteral("trRevizijaBezIzmene"), QStringLiteral("tblRevizija"));
    KvarBaze::ukloni(baza(), QStringLiteral("trRevizijaBezBrisanja"), QStringLiteral("tblRevizija"));
}

void tri()
{
    // Writes three rows by one user, with old values 5.1 to 5.3. Rows 1 and 3 get new values 6.1
    // and 6.3, and row 2 gets none; the empty-value row later turns that NULL into ''.
    for (int i = 1; i <= 3; ++i)
        Revizija::Upisi(baza(), Revizija::Zapis{QStringLiteral("ana"), QStringLiteral("rezultat"),
                                                QStringLiteral("stavka %1").arg(i), QStringLiteral("5.%1").arg(i),
                                                i == 2 ? QVariant() : QVariant(QStringLiteral("6.%1").arg(i))});
}
} // namespace

class TestKorisniciRevizija : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rolesMayDo_data();
    void rolesMayDo();
    void loginChecksCodeAndPin_data();
    void loginChecksCodeAndPin();
    void pinIsStoredOnlyAsItsHash();
    void refusedUserChangesNothing_data();
    void refusedUserChangesNothing();
    void everyChangeWritesOneRowInItsTransaction();
    void trailRefusesChangesAndRemovals();
    void chainFindsTheFirstBrokenRow_data();
    void chainFindsTheFirstBrokenRow();

private:
    // init rebuilds it and cleanup drops it around each test function and each data row, so every
    // row starts from an empty register and an empty trail.
    std::unique_ptr<TestFolder> folder;
};

void TestKorisniciRevizija::init()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(kBaza, int(Schema::File::Zirevor902));
}

void TestKorisniciRevizija::cleanup()
{
    // The connection is closed first, so the database is not held open when the folder is removed.
    Db::close(kBaza);
    folder.reset();
}

void TestKorisniciRevizija::rolesMayDo_data()
{
    QTest::addColumn<Uloga>("uloga");
    QTest::addColumn<Radnja>("radnja");
    QTest::addColumn<bool>("sme");
    // One line per role with its six permissions, in the same order as the actions listed below.
    const struct {
        const char* ime;
        Uloga uloga;
        bool unos, provera, izdavanje, brisanje, sifrarnik, korisnici;
    } uloge[] = {
        {"technician", Uloga::Tehnicar, true, false, false, false, false, false},
        {"physician", Uloga::Lekar, true, true, true, true, true, false},
        {"administrator", Uloga::Administrator, true, false, false, true, true, true},
    };
    for (const auto& u : uloge) {
        const std::pair<const char*, std::pair<Radnja, bool>> radnje[] = {
            {"enters data", {Radnja::Unos, u.unos}},           {"validates", {Radnja::Provera, u.provera}},
            {"releases", {Radnja::Izdavanje, u.izdavanje}},    {"deletes", {Radnja::Brisanje, u.brisanje}},
            {"edits the code list", {Radnja::Sifrarnik, u.sifrarnik}}, {"manages users", {Radnja::Korisnici, u.korisnici}},
        };
        // 3 roles × 6 actions make 18 rows, with names such as physician validates.
        for (const auto& [ime, r] : radnje)
            QTest::addRow("%s %s", u.ime, ime) << u.uloga << r.first << r.second;
    }
}

void TestKorisniciRevizija::rolesMayDo()
{
    QFETCH(Uloga, uloga);
    QFETCH(Radnja, radnja);
    QFETCH(bool, sme);
    QCOMPARE(Korisnici::Sme(uloga, radnja), sme);
    // Kod and UlogaIz turn each role into its stored code and back again.
    QCOMPARE(Korisnici::UlogaIz(Korisnici::Kod(uloga)), std::optional<Uloga>(uloga));
}

void TestKorisniciRevizija::loginChecksCodeAndPin_data()
{
    QTest::addColumn<QString>("sifra");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<bool>("primljen");
    QTest::newRow("right code and PIN") << "MP" << "4711" << true;
    // The code is trimmed and compared without regard to case. The PIN must match exactly, so a
    // trailing blank makes it wrong.
    QTest::newRow("code in other case, blanks around") << " mp " << "4711" << true;
    QTest::newRow("wrong PIN") << "MP" << "4712" << false;
    QTest::newRow("PIN with a blank more") << "MP" << "4711 " << false;
    QTest::newRow("unknown code") << "XY" << "4711" << false;
    QTest::newRow("empty code") << "" << "4711" << false;
}

void TestKorisniciRevizija::loginChecksCodeAndPin()
{
    QFETCH(QString, sifra);
    QFETCH(QString, pin);
    QFETCH(bool, primljen);
    // Creates MP with PIN 4711, as user admin, before each row tries to log in.
    Korisnici::Postavi(baza(), {0, QStringLiteral("MP"), QStringLiteral("Marija Petrović"), Uloga::Lekar, true},
                       QStringLiteral("4711"), QStringLiteral("admin"));
    // Prijava returns the user on success and nothing otherwise.
    const std::optional<Korisnici::Korisnik> k = Korisnici::Prijava(baza(), sifra, pin);
    QCOMPARE(k.has_value(), primljen);
    if (k) {
        QCOMPARE(k->sifra, QStringLiteral("MP"));
        QCOMPARE(k->ime, QStringLiteral("Marija Petrović"));
        QCOMPARE(k->uloga, Uloga::Lekar);
    }
}

void TestKorisniciRevizija::pinIsStoredOnlyAsItsHash()
{
    Korisnici::Postavi(baza(), {0, QStringLiteral("MP"), QStringLiteral("Marija"), Uloga::Lekar, true},
                       QStringLiteral("tajna-4711"), QStringLiteral("admin"));
    // A reset replaces the PIN: the old one stops working.
    Korisnici::Postavi(baza(), {0, QStringLiteral("mp"), QStringLiteral("Marija P."), Uloga::Tehnicar, true},
                       QStringLiteral("nova-0815"), QStringLiteral("admin"));
    // The old PIN no longer logs in.
    QVERIFY(!Korisnici::Prijava(baza(), QStringLiteral("MP"), QStringLiteral("tajna-4711")));
    QVERIFY(Korisnici::Prijava(baza(), QStringLiteral("MP"), QStringLiteral("nova-0815")));
    // There is still one register row: the lower-case mp changed MP instead of adding a second
    // user.
    QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM tblKorisnici")), 1);
    // The stored PIN is a hash tagged pbkdf2-sha256$.
    QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM tblKorisnici WHERE KOR_DssPin LIKE 'pbkdf2-sha256$%'")), 1);
    // Neither the register nor the trail holds a PIN or its hash.
    QSqlQuery q = Db::run(baza(), QStringLiteral("test"),
                          QStringLiteral("SELECT KOR_DssPin FROM tblKorisnici UNION ALL SELECT coalesce(REV_DssStaro, '') ||"
                                         " '|' || coalesce(REV_DssNovo, '') FROM tblRevizija"));
    // The register's one hash is read first. Every later row is trail text, where not even the
    // hash may appear.
    int redova = 0;
    while (q.next()) {
        ++redova;
        const QString t = q.value(0).toString();
        QVERIFY2(!t.contains(QStringLiteral("tajna")) && !t.contains(QStringLiteral("nova-")), qPrintable(t));
        if (redova > 1)
            QVERIFY2(!t.contains(QStringLiteral("pbkdf2")), qPrintable(t));
    }
    // One register row, plus one trail row for each of the two Postavi calls.
    QCOMPARE(redova, 3);
}

void TestKorisniciRevizija::refusedUserChangesNothing_data()
{
    QTest::addColumn<QString>("sifra");
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QString>("pin");
    QTest::newRow("PIN too short") << "MP" << "Marija" << "123";
    // Five blanks are refused, just like a PIN that is too short.
    QTest::newRow("blank PIN") << "MP" << "Marija" << "     ";
    // A code made only of blanks counts as no code.
    QTest::newRow("no code") << "  " << "Marija" << "4711";
    QTest::newRow("no name") << "MP" << "" << "4711";
}

void TestKorisniciRevizija::refusedUserChangesNothing()
{
    QFETCH(QString, sifra);
    QFETCH(QString, ime);
    QFETCH(QString, pin);
    bool odbijen = false;
    try {
        // A refusal counts only as a Db::Error that carries database text. Any other exception
        // leaves the test and fails it.
        Korisnici::Postavi(baza(), {0, sifra, ime, Uloga::Lekar, true}, pin, QStringLiteral("admin"));
    } catch (const Db::Error& e) {
        odbijen = !e.databaseText().isEmpty();
    }
    QVERIFY(odbijen);
    // Neither table got a row, not even a trail row for the refused attempt.
    QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM tblKorisnici")), 0);
    QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM tblRevizija")), 0);
}

void TestKorisniciRevizija::everyChangeWritesOneRowInItsTransaction()
{
    Korisnici::Postavi(baza(), {0, QStringLiteral("MP"), QStringLiteral("Marija"), Uloga::Lekar, true},
                       QStringLiteral("4711"), QStringLiteral("admin"));
    // The first Postavi leaves one trail row. It is written by admin, with kind korisnik and
    // subject korisnik MP, no old value, and the name with its role as the new value.
    QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM tblRevizija WHERE REV_DssKorisnik = 'admin'"
                                 " AND REV_DssVrsta = 'korisnik' AND REV_DssPredmet = 'korisnik MP'"
                                 " AND REV_DssStaro IS NULL AND REV_DssNovo = 'Marija (lekar)'")),
             1);
    // The row fails: the change goes with it.
    KvarBaze::postavi(baza(), QStringLiteral("kvar"), QStringLiteral("BEFORE INSERT ON tblRevizija"), QStringLiteral("1 = 1"),
                      QStringLiteral("disk I/O error"));
    // With every trail insert failing, this second Postavi throws, and no part of its change may
    // remain.
    QVERIFY_THROWS_EXCEPTION(Db::Error, Korisnici::Postavi(baza(), {0, QStringLiteral("MP"), QStringLiteral("Marko"),
                                                                    Uloga::Administrator, true},
                                                           QStringLiteral("9999"), QStringLiteral("admin")));
    // The name and role are still the first ones, and the old PIN still logs in.
    QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM tblKorisnici WHERE KOR_DssIme = 'Marija' AND KOR_DssUloga = 'lekar'")), 1);
    QVERIFY(Korisnici::Prijava(baza(), QStringLiteral("MP"), QStringLiteral("4711")));
    // The fault trigger is removed before the next step writes to the trail.
    KvarBaze::ukloni(baza(), QStringLiteral("kvar"), QStringLiteral("tblRevizija"));
    // Inside the caller's transaction the row is part of it: a rollback takes both.
    {
        Db::Transaction tx(baza());
        izvrsi(QStringLiteral("UPDATE tblKorisnici SET KOR_DssIme = 'Mara'"));
        Revizija::Upisi(baza(), {QStringLiteral("admin"), QStringLiteral("korisnik"), QStringLiteral("korisnik MP"),
                                 QStringLiteral("Marija"), QStringLiteral("Mara")});
        tx.rollback();
    }
    // Only the first Postavi's row is left.
    QCOMPARE(broj(QStringLiteral("SELECT count(*) FROM tblRevizija")), 1);
    // The rows that remain still form an unbroken chain.
    QCOMPARE(Revizija::Proveri(baza()).prviLos, std::optional<qint64>());
}

void TestKorisniciRevizija::trailRefusesChangesAndRemovals()
{
    tri();
    // The append-only triggers refuse both statements, which surface as Db::Error.
    QVERIFY_THROWS_EXCEPTION(Db::Error, izvrsi(QStringLiteral("UPDATE tblRevizija SET REV_DssNovo = '1' WHERE REV_CdiRevizija = 2")));
    QVERIFY_THROWS_EXCEPTION(Db::Error, izvrsi(QStringLiteral("DELETE FROM tblRevizija WHERE REV_CdiRevizija = 3")));
    const Revizija::Provera p = Revizija::Proveri(baza());
    // All three rows are still there, and the chain is whole.
    QCOMPARE(p.redova, 3);
    QCOMPARE(p.prviLos, std::optional<qint64>());
}

void TestKorisniciRevizija::chainFindsTheFirstBrokenRow_data()
{
    QTest::addColumn<QString>("izmena");
    QTest::addColumn<qint64>("prviLos");
    // 0 stands for an intact chain and is compared against prviLos.value_or(0).
    QTest::newRow("untouched") << "" << qint64(0);
    QTest::newRow("value edited") << "UPDATE tblRevizija SET REV_DssNovo = '9.9' WHERE REV_CdiRevizija = 2" << qint64(2);
    // Row 2 was written with no new value, so '' must not pass for NULL.
    QTest::newRow("empty value filled") << "UPDATE tblRevizija SET REV_DssNovo = '' WHERE REV_CdiRevizija = 2" << qint64(2);
    QTest::newRow("user changed") << "UPDATE tblRevizija SET REV_DssKorisnik = 'ivan' WHERE REV_CdiRevizija = 1" << qint64(1);
    // The time is part of what the chain checks.
    QTest::newRow("time changed") << "UPDATE tblRevizija SET REV_VltVreme = '2020-01-01T00:00:00.000Z' WHERE REV_CdiRevizija = 3" << qint64(3);
    // With row 1 gone, the break shows at the next row left, which is 2.
    QTest::newRow("first row removed") << "DELETE FROM tblRevizija WHERE REV_CdiRevizija = 1" << qint64(2);
    // In the same way, a removed row 2 shows up at row 3.
    QTest::newRow("middle row removed") << "DELETE FROM tblRevizija WHERE REV_CdiRevizija = 2" << qint64(3);
    // With nothing after it, the removed last row is reported by its own key, 3, through the
    // counter described below.
    QTest::newRow("last row removed") << "DELETE FROM tblRevizija WHERE REV_CdiRevizija = 3" << qint64(3);
    // Row 4 carries a made-up hash that does not follow from the chain.
    QTest::newRow("row slipped in") << "INSERT INTO tblRevizija VALUES (4, '2026-01-01T00:00:00.000Z', 'ivan', 'rezultat',"
                                       " 'stavka 9', '1', '2', 'abc')" << qint64(4);
    // Row 3 takes row 1's content and hash, so the hash fits row 1 but not row 3's place in the
    // chain.
    QTest::newRow("row copied over another") << "UPDATE tblRevizija SET (REV_DssPredmet, REV_DssStaro, REV_DssNovo, REV_DssHes) ="
                                                " (SELECT REV_DssPredmet, REV_DssStaro, REV_DssNovo, REV_DssHes FROM tblRevizija"
                                                " WHERE REV_CdiRevizija = 1) WHERE REV_CdiRevizija = 3" << qint64(3);
}

void TestKorisniciRevizija::chainFindsTheFirstBrokenRow()
{
    QFETCH(QString, izmena);
    QFETCH(qint64, prviLos);
    // SQLite's AUTOINCREMENT counter remembers the removed last row and rolls back with its
    // transaction; a server's sequence does not roll back, so the trail keeps no such counter there.
    if (TestFolder::onServer() && QByteArray(QTest::currentDataTag()) == "last row removed")
        QSKIP("the server keeps no counter of the trail's keys");
    // The rows are written while the triggers still stand; the triggers are dropped only for the
    // tampering.
    tri();
    bezOkidaca();
    // The untouched row changes nothing.
    if (!izmena.isEmpty())
        izvrsi(izmena);
    const Revizija::Provera p = Revizija::Proveri(baza());
    QCOMPARE(p.prviLos.value_or(0), prviLos);
    // A reason is given exactly when some row is bad.
    QCOMPARE(p.razlog.isEmpty(), prviLos == 0);
}

QTEST_GUILESS_MAIN(TestKorisniciRevizija)
#include "test_korisnici_revizija.moc"
