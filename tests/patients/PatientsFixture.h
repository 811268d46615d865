#pragma once
// Small builders for the patient and held-set tests: statements on the test thread's
// connection, held sets as the intake stores them, failures injected by triggers, and the
// intake switches recorded in the order the windows call them.
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "KvarBaze.h"
#include "Schema.h"
#include "TestSupport.h"
#include "intake/UPauzaPrijema.h"

#include <QSqlQuery>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace patients {

inline QSqlDatabase baza()
{
    return Db::connection(QStringLiteral("Zirevor902.mdb"));
}

inline QSqlQuery izvrsi(const QString& sql, const QVariantList& vrednosti = {})
{
    QSqlQuery q(baza());
    if (!q.prepare(Db::sqlFor(baza(), sql)))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    for (const QVariant& v : vrednosti)
        q.addBindValue(v);
    if (!Db::exec(q))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    return q;
}

inline QVariant jedna(const QString& sql, const QVariantList& vrednosti = {})
{
    QSqlQuery q = izvrsi(sql, vrednosti);
    return q.next() ? q.value(0) : QVariant();
}

inline QStringList kolona(const QString& sql, const QVariantList& vrednosti = {})
{
    QSqlQuery q = izvrsi(sql, vrednosti);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

struct Stavka {
    QString kanal;
    QString rezultat;
    int disketa = 1;
};

// A held duplicate set as the intake stores it.
inline qint64 drzaniDuplikat(const QString& ident, const QList<Stavka>& stavke, const QString& sample = "0042",
                             const QString& pozicija = "07")
{
    const qint64 z = izvrsi(QStringLiteral("INSERT INTO tblDupliraniIdentNoZaglavlje (DIZ_VldDatum, DIZ_CosFrame, "
                                           "DIZ_CosFunctionChr, DIZ_CosSampleNo, DIZ_CosPositionNo, DIZ_CosIdentNo, "
                                           "DIZ_CosResultCount) VALUES ('2026-01-02', ':', 'N', ?, ?, ?, ?)"),
                            {sample, pozicija, ident, QString::number(stavke.size())})
                         .lastInsertId()
                         .toLongLong();
    for (const Stavka& s : stavke)
        izvrsi(QStringLiteral("INSERT INTO tblDupliraniIdentNoStavke (DIS_CdiDupliraniIdentNoZaglavlje, DIS_CosKanal, "
                              "DIS_CosRezultat, DIS_CosAlarm, DIS_CosPatVred, DIS_OpiDisketa, DIS_DssPrioritet) "
                              "VALUES (?, ?, ?, '', 'H', ?, 'Normalan')"),
               {z, s.kanal, s.rezultat, s.disketa});
    return z;
}

// A held set without number; `zaStampu` gives each item's print mark.
inline qint64 drzaniPrazan(const QList<Stavka>& stavke, const QList<int>& zaStampu = {}, const QString& sample = "0099")
{
    const qint64 z = izvrsi(QStringLiteral("INSERT INTO tblPrazanIdentNoZaglavlje (PIZ_VldDatum, PIZ_CosFrame, "
                                           "PIZ_CosFunctionChr, PIZ_CosSampleNo, PIZ_CosPositionNo, PIZ_CosIdentNo, "
                                           "PIZ_CosResultCount) VALUES ('2026-01-03', ':', 'N', ?, '11', '', ?)"),
                            {sample, QString::number(stavke.size())})
                         .lastInsertId()
                         .toLongLong();
    for (int i = 0; i < stavke.size(); ++i)
        izvrsi(QStringLiteral("INSERT INTO tblPrazanIdentNoStavke (PIS_CdiZaglavljeRezultataTestova, PIS_CosKanal, "
                              "PIS_CosRezultat, PIS_CosAlarm, PIS_CosPatVred, PIS_OpiDisketa, PIS_DssPrioritet, "
                              "PIS_OplZaStampu, PIS_VltVreme) VALUES (?, ?, ?, '', 'L', ?, 'Hitan', ?, ?)"),
               {z, stavke[i].kanal, stavke[i].rezultat, stavke[i].disketa, zaStampu.value(i, 1),
                QStringLiteral("2026-01-03 08:00:0%1.000").arg(i)});
    return z;
}

// A statement on `tabela` that fails from now on (`dogadjaj`: INSERT, UPDATE or DELETE).
inline QString& pokvarena()
{
    static QString tabela;
    return tabela;
}

inline void pokvari(const QString& tabela, const QString& dogadjaj)
{
    KvarBaze::postavi(baza(), QStringLiteral("kvar"), QStringLiteral("BEFORE %1 ON %2").arg(dogadjaj, tabela),
                      QStringLiteral("1 = 1"), QStringLiteral("injected"));
    pokvarena() = tabela;
}

inline void popravi()
{
    if (!pokvarena().isEmpty())
        KvarBaze::ukloni(baza(), QStringLiteral("kvar"), pokvarena());
    pokvarena().clear();
}

// Every table of the working database, rows in key order.
inline QStringList stanje()
{
    return ArchiveFixture::dump(QStringLiteral("Zirevor902.mdb"));
}

// The intake as the windows hold it, recorded ("Zadrzi Tajmeri", "Pusti Tajmeri", ...).
struct Prijem : TDrzanjePrijema {
    QStringList pozivi;
    TDrzanjePrijema* veza() { return this; }
    void Zadrzi(Obim obim) override { pozivi << QStringLiteral("Zadrzi ") + ime(obim); }
    void Pusti(Obim obim) override { pozivi << QStringLiteral("Pusti ") + ime(obim); }
    void NastaviProzivanje() override { pozivi << QStringLiteral("NastaviProzivanje"); }
    static QString ime(Obim obim)
    {
        return QString::fromLatin1(QMetaEnum::fromType<Obim>().valueToKey(int(obim)));
    }
};

// A program folder with a fresh working database and the channels of two disk sets: on
// disk set 1 channel 1 is glucose and channel 2 urea, on disk set 3 channel 1 is
// cholesterol.
struct Folder {
    Folder()
    {
        folder = std::make_unique<TestFolder>();
        folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
        dialogs = std::make_unique<ScriptedDialogs>();
        ArchiveFixture::kanal(baza(), 1, QStringLiteral("1"), QStringLiteral("GLU"), 1, {});
        ArchiveFixture::kanal(baza(), 1, QStringLiteral("2"), QStringLiteral("UREA"), 2, {});
        ArchiveFixture::kanal(baza(), 3, QStringLiteral("1"), QStringLiteral("CHOL"), 3, {});
    }
    ~Folder()
    {
        dialogs.reset();
        Db::close(QStringLiteral("Zirevor902.mdb"));
    }
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
};

} // namespace patients
