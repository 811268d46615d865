// Two workstations on one server: what another workstation stores (a result header, a
// patient's changed name) reaches this one's list within the polling tick, without any
// message of its own worker; on the SQLite files there is no other workstation and no
// such tick. Runs on both engines (test_druga_radna_mesta_postgres on the server).
#include "DbConnection.h"
#include "DbPostgres.h"
#include "DbQuery.h"
#include "Schema.h"
#include "TestSupport.h"
#include "day/UModeliDana.h"
#include "intake/UKontrolerPrijema.h"
#include "intake/UProcesPrijemnika.h"

#include <QDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{
using Kolona = TPacijentiModel::Kolona;

struct Pitanja : TPitanjaPrijema {
    int Pitaj(const TDijalogPrijema&) override { return int(mrOk); }
    bool DuplikatiNaEkranu() const override { return false; }
};

// The idents the list shows.
QStringList identi(const TPacijentiModel& lista)
{
    QStringList out;
    for (int r = 0; r < lista.rowCount(); ++r)
        out << lista.Vrednost(r, Kolona::IdentNo).toString();
    return out;
}
} // namespace

class TestDrugaRadnaMesta : public QObject
{
    Q_OBJECT
private slots:
    void anotherWorkstationsChangesReachTheListWithinATick();
};

void TestDrugaRadnaMesta::anotherWorkstationsChangesReachTheListWithinATick()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    for (const auto& [name, schema] : {std::pair{"Zirevor902.mdb", Schema::File::Zirevor902},
                                       std::pair{"Buffer.mdb", Schema::File::Buffer},
                                       std::pair{"Arhiva.mdb", Schema::File::Arhiva}})
        folder.createDatabase(QLatin1String(name), int(schema));
    TPacijentiModel lista;
    TRezultatiModel rezultati;
    Pitanja asker;
    auto k = std::make_unique<TKontrolerPrijema>(
        std::make_unique<TProcesPrijemnika>(folder.file(QStringLiteral("nema/Zelvan"))));
    k->PoveziDan(&lista, &rezultati);
    k->PostaviDisketu(1);
    k->PostaviPitanja(&asker);
    QObject::connect(k.get(), &TKontrolerPrijema::ListaZastarela, k.get(), [&] { lista.Otvori(); });
    QObject::connect(k.get(), &TKontrolerPrijema::NovaZaglavlja, k.get(), [&] { lista.Dopuni(); });
    k->Pokreni();
    k->NastaviProzivanje();
    auto* tik = k->findChild<QTimer*>(QStringLiteral("DrugaRadnaMesta"));
    QVERIFY(tik);
    if (!TestFolder::onServer()) {
        QVERIFY(!tik->isActive());
        k.reset();
        return;
    }
    QVERIFY(tik->isActive());
    QTest::qWait(2 * TKontrolerPrijema::kDrugaRadnaMestaMs);
    QVERIFY(identi(lista).isEmpty());

    // The other workstation: a connection of its own to the same server, as another
    // process has.
    const Baza::Podesavanja server = *Db::server();
    const QSqlDatabase drugi =
        Db::postgres(server, Schema::postgresSchema(Schema::File::Zirevor902));
    Db::run(
        drugi, QString(),
        QStringLiteral(
            "INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssPrezime) VALUES ('D1', 'Drugi')"));
    Db::run(
        drugi, QString(),
        QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES ('D1')"));
    QTRY_COMPARE_WITH_TIMEOUT(identi(lista), QStringList{QStringLiteral("D1")},
                              10 * TKontrolerPrijema::kDrugaRadnaMestaMs);
    QCOMPARE(lista.Vrednost(0, Kolona::Prezime).toString(), QStringLiteral("Drugi"));

    // A header the other one removed goes from this list too.
    Db::run(drugi, QString(),
            QStringLiteral("DELETE FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = 'D1'"));
    QTRY_VERIFY_WITH_TIMEOUT(identi(lista).isEmpty(), 10 * TKontrolerPrijema::kDrugaRadnaMestaMs);
    k.reset();
    for (const char* f : {"Zirevor902.mdb", "Buffer.mdb", "Arhiva.mdb"})
        Db::close(QLatin1String(f));
}

QTEST_GUILESS_MAIN(TestDrugaRadnaMesta)
#include "test_druga_radna_mesta.moc"
