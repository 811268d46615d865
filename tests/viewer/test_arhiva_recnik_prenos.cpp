// The day close writes the archive through its own statements; the dictionary of numbers
// and names follows by its triggers alone, day after day, exactly.
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "RecnikFixture.h"
#include "Schema.h"
#include "PrenosSaPitanjem.h"
#include "TestSupport.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"

#include <QtTest>

class TestArhivaRecnikPrenos : public QObject
{
    Q_OBJECT

private slots:
    void dayTransferKeepsTheDictionaryExact();
};

void TestArhivaRecnikPrenos::dayTransferKeepsTheDictionaryExact()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    TDMPrebacivanjeUArhivu dm;
    folder.createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    folder.createDatabase(QStringLiteral("Arhiva.mdb"), int(Schema::File::Arhiva));
    const QString arhiva = folder.file(QStringLiteral("Arhiva.mdb"));
    QSqlDatabase radna = Db::connection(QStringLiteral("Zirevor902.mdb"));
    int zaglavlja = 0;
    for (int dan = 0; dan < 2; ++dan) {
        ArchiveFixture::velikiDan(radna, 20, 2, 2, 1);
        // Patients the generated day does not have: č, Č and an apostrophe.
        for (const auto& [ident, prezime] : {std::pair{"Č1", "Čedić"}, std::pair{"č2", "čedić"}, std::pair{"A3", "D'Angelo"}}) {
            ArchiveFixture::pacijent(radna, QString::fromUtf8(ident), QString::fromUtf8(prezime), QStringLiteral("ženski"),
                                     QDate(1970, 1, 1), true);
            ArchiveFixture::zaglavlje(radna, QString::fromUtf8(ident));
        }
        dialogs.answer(mrYes); // the header without a patient stays behind
        QString greska;
        QCOMPARE(prebaciSaPitanjem(dm, {}, &greska), TDMPrebacivanjeUArhivu::Ishod::Prebaceno);
        QVERIFY2(greska.isEmpty(), qPrintable(greska));
        const int sada = int(ArchiveFixture::count(arhiva, QStringLiteral("ArhivaZRT")));
        QVERIFY(sada > zaglavlja);
        zaglavlja = sada;
        const QMap<QString, int> r = recnik(arhiva);
        QCOMPARE(r, izZaglavlja(arhiva));
        QCOMPARE(r.value(QStringLiteral("PAC_DssPrezime|Čedić")), dan + 1);
        QCOMPARE(r.value(QStringLiteral("ZRT_CosIdentNo|č2")), dan + 1);
        Db::close(arhiva);
    }
    Db::close(QStringLiteral("Zirevor902.mdb"));
}

QTEST_GUILESS_MAIN(TestArhivaRecnikPrenos)
#include "test_arhiva_recnik_prenos.moc"
