#include "evaluation/UProvera.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "ErrorLog.h"
#include "Revizija.h"
#include "database/UDataModule.h"
#include "evaluation/UProveraPatVred.h"
#include "evaluation/UReferentniOpseg.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {
// Identification numbers compare as SQLite's NOCASE does: ASCII letters folded only.
QString sklopljen(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

// The write of the flags failed; which error file it goes to depends on the item it stopped at.
class GreskaUpisa : public Db::Error
{
public:
    GreskaUpisa(bool poStarosti, const QString& opis)
        : Db::Error(QStringLiteral("ADOQUpdateSRT"), opis), poStarosti(poStarosti)
    {
    }
    bool poStarosti;
};

struct Nova {
    QString zastava;         // "no flag" is the empty text
    bool poStarosti = false; // judged at the patient's age
};

// A patient as the rule needs him, his age worked out once.
struct PacijentDana {
    RefOpseg::Pol pol = RefOpseg::Pol::Nepoznat;
    std::optional<int> starost;
};

// What the statement's two functions read and leave behind.
struct Dan {
    QList<PacijentDana> pacijenti;
    QHash<qint64, int> pacijentZaglavlja; // header key -> index into pacijenti
    RefOpseg::Opsezi opsezi;
    // "disk set|channel" -> its ranges (null: not in the code list); short keys, no allocation.
    std::unordered_map<std::string, const RefOpseg::Kanal*> kanali;
    std::unordered_map<qint64, Nova> nove; // item key -> its new flag
    qint64 upisuje = 0;                    // the item whose flag is being written
    int posecenih = 0;
    qint64 pregledano = 0;
    qint64 ukupno = 0;
    int javljeno = -1;
    std::function<void(int)> napredak;

    const RefOpseg::Kanal* kanal(int disketa, std::string_view broj)
    {
        std::string kljuc = std::to_string(disketa);
        kljuc.push_back('|');
        kljuc.append(broj);
        const auto it = kanali.find(kljuc);
        if (it != kanali.end())
            return it->second;
        const RefOpseg::Kanal* k =
            opsezi.PoKanalu(disketa, QString::fromUtf8(kljuc.data() + kljuc.find('|') + 1));
        kanali.emplace(std::move(kljuc), k);
        return k;
    }

    // The rule for one item, its channel, result and flag as UTF-8 (nullopt: NULL): true
    // when the item's flag by the rule differs from the one it has (NULL differs from every
    // flag), keeping the new one; false for an item without patient or outside the code list.
    bool sudi(qint64 stavka, qint64 zaglavlje, std::optional<std::string_view> brojKanala,
              std::optional<int> disketa, std::optional<std::string_view> rezultat,
              std::optional<std::string_view> zastava);
};

// The statements of a run, prepared once on the connection: a run is short, and preparing
// them again each time cost as much as the reading.
const Db::Statement kPacijenti{"Provera.pacijenti",
    "SELECT PAC_CosIdentNo, PAC_DssPol, PAC_VldDatumRodjenja, PAC_StampajDatRodj"
    " FROM tblPacijenti WHERE PAC_CosIdentNo IS NOT NULL ORDER BY PAC_CdiPacijenti"};
const Db::Statement kZaglavlja{"Provera.zaglavlja",
    "SELECT ZRT_CdiZaglavljeRezultataTestova, ZRT_CosIdentNo"
    " FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo IS NOT NULL"};
const Db::Statement kBrojStavki{"Provera.brojStavki",
    "SELECT count(*) FROM tblStavkeRezultataTestova WHERE SRT_CdiStavkeRezulataTestova > ?"};
const Db::Statement kUpis{"Provera.upis",
    "UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = NovaZastava(SRT_CdiStavkeRezulataTestova)"
    " WHERE SRT_CdiStavkeRezulataTestova > ? AND ZastavaSeMenja(SRT_CdiStavkeRezulataTestova,"
    " SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal, SRT_OpiDisketa, SRT_CosRezultat, SRT_CosPatVred)"};
// A server runs no function of the program's: it reads the items and writes the changed flags.
const Db::Statement kStavke{"Provera.stavke",
    "SELECT SRT_CdiStavkeRezulataTestova, SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal, SRT_OpiDisketa,"
    " SRT_CosRezultat, SRT_CosPatVred FROM tblStavkeRezultataTestova WHERE SRT_CdiStavkeRezulataTestova > ?"
    " ORDER BY SRT_CdiStavkeRezulataTestova"};
const Db::Statement kUpisStavke{"Provera.upisStavke",
    "UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = ? WHERE SRT_CdiStavkeRezulataTestova = ?"};

void ucitaj(QSqlDatabase db, Dan& d)
{
    const QString korak = QStringLiteral("ADOQPatVrednosti");
    const QDate danas = QDate::currentDate();
    QHash<QString, int> poBroju;
    QSqlQuery& p = Db::run(db, korak, kPacijenti);
    while (p.next()) {
        const QString broj = sklopljen(p.value(0).toString());
        if (poBroju.contains(broj))
            continue; // the first patient of a number, as the intake takes him
        poBroju.insert(broj, int(d.pacijenti.size()));
        const RefOpseg::Pacijent pacijent{p.value(1).toString(), p.value(2), p.value(3).toInt() != 0};
        d.pacijenti << PacijentDana{RefOpseg::PolIz(pacijent.pol), RefOpseg::Starost(pacijent, danas)};
    }
    p.finish();
    QSqlQuery& z = Db::run(db, korak, kZaglavlja);
    while (z.next()) {
        const auto it = poBroju.constFind(sklopljen(z.value(1).toString()));
        if (it != poBroju.constEnd())
            d.pacijentZaglavlja.insert(z.value(0).toLongLong(), *it);
    }
    z.finish();
    d.opsezi = RefOpseg::Opsezi::Ucitaj(db, QStringLiteral("ADOQProveraPatVredZLiH"));
}

std::string_view bajtovi(sqlite3_value* v)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return t ? std::string_view(t, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

bool Dan::sudi(qint64 stavka, qint64 zaglavlje, std::optional<std::string_view> brojKanala,
               std::optional<int> disketa, std::optional<std::string_view> rezultat,
               std::optional<std::string_view> zastava)
{
    ++pregledano;
    if (napredak && ukupno > 0) {
        const int procenat = int(pregledano * 100 / ukupno);
        if (procenat > javljeno) {
            javljeno = procenat;
            napredak(procenat);
        }
    }
    const auto p = pacijentZaglavlja.constFind(zaglavlje);
    if (p == pacijentZaglavlja.constEnd() || !brojKanala || !disketa)
        return false;
    const RefOpseg::Kanal* k = kanal(*disketa, *brojKanala);
    if (!k)
        return false;
    ++posecenih;
    const PacijentDana& pacijent = pacijenti[*p];
    double vrednost = 0;
    bool broj = false;
    if (rezultat) {
        const std::optional<bool> ascii = ProcitajBroj(*rezultat, vrednost);
        broj = ascii ? *ascii : ProcitajBroj(QString::fromUtf8(rezultat->data(), qsizetype(rezultat->size())), vrednost);
    }
    const QString nova =
        broj ? RefOpseg::Zastava(vrednost, RefOpseg::GraniceZa(*k, pacijent.pol, pacijent.starost)) : QString();
    // Flags are ASCII: compared as stored, byte for byte.
    const bool menja = !zastava || nova != QLatin1String(zastava->data(), qsizetype(zastava->size()));
    if (menja)
        nove[stavka] = Nova{nova, pacijent.starost.has_value()};
    return menja;
}

std::optional<std::string_view> bajtoviIliNull(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    return bajtovi(v);
}

// ZastavaSeMenja(item, header, channel, disk set, result, flag): Dan::sudi as 1 or 0.
void zastavaSeMenja(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Dan& d = *static_cast<Dan*>(sqlite3_user_data(ctx));
    const bool menja = d.sudi(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), bajtoviIliNull(argv[2]),
                              sqlite3_value_type(argv[3]) == SQLITE_NULL ? std::nullopt
                                                                         : std::optional<int>(sqlite3_value_int(argv[3])),
                              bajtoviIliNull(argv[4]), bajtoviIliNull(argv[5]));
    sqlite3_result_int(ctx, menja ? 1 : 0);
}

void novaZastava(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Dan& d = *static_cast<Dan*>(sqlite3_user_data(ctx));
    d.upisuje = sqlite3_value_int64(argv[0]);
    const auto it = d.nove.find(d.upisuje);
    const QByteArray z = it == d.nove.end() ? QByteArray() : it->second.zastava.toUtf8();
    sqlite3_result_text(ctx, z.constData(), int(z.size()), SQLITE_TRANSIENT);
}

// The two functions known on the connection for as long as it lives.
class Funkcije
{
public:
    Funkcije(QSqlDatabase db, Dan& d) : h(Db::sqliteHandle(db))
    {
        if (!h)
            throw Db::Error(QStringLiteral("Provera"), QStringLiteral("the connection is not an open SQLite database"));
        if (sqlite3_create_function_v2(h, "ZastavaSeMenja", 6, SQLITE_UTF8 | SQLITE_DIRECTONLY, &d, zastavaSeMenja,
                                       nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_create_function_v2(h, "NovaZastava", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, &d, novaZastava, nullptr,
                                       nullptr, nullptr) != SQLITE_OK)
            throw Db::Error(QStringLiteral("Provera"), QString::fromUtf8(sqlite3_errmsg(h)));
    }
    ~Funkcije()
    {
        sqlite3_create_function_v2(h, "ZastavaSeMenja", 6, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(h, "NovaZastava", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    Funkcije(const Funkcije&) = delete;
    Funkcije& operator=(const Funkcije&) = delete;

private:
    sqlite3* h;
};
} // namespace

namespace {
// The same judgement item by item, for a connection that cannot be given the functions.
void oceniRedom(QSqlDatabase db, Dan& d, qint64 odKljuca)
{
    const auto vrednost = [](const QVariant& v, QByteArray& bajtovi) -> std::optional<std::string_view> {
        if (v.isNull())
            return std::nullopt;
        bajtovi = v.toString().toUtf8();
        return std::string_view(bajtovi.constData(), size_t(bajtovi.size()));
    };
    QSqlQuery& q = Db::run(db, QStringLiteral("ADOQPatVrednosti"), kStavke, {odKljuca});
    QByteArray kanal, rezultat, zastava;
    while (q.next())
        d.sudi(q.value(0).toLongLong(), q.value(1).toLongLong(), vrednost(q.value(2), kanal),
               q.value(3).isNull() ? std::nullopt : std::optional<int>(q.value(3).toInt()), vrednost(q.value(4), rezultat),
               vrednost(q.value(5), zastava));
    q.finish();
    std::vector<qint64> kljucevi;
    kljucevi.reserve(d.nove.size());
    for (const auto& [kljuc, nova] : d.nove)
        kljucevi.push_back(kljuc);
    std::sort(kljucevi.begin(), kljucevi.end());
    try {
        for (const qint64 kljuc : kljucevi) {
            d.upisuje = kljuc;
            Db::run(db, QStringLiteral("ADOQUpdateSRT"), kUpisStavke, {Db::textValue(d.nove.at(kljuc).zastava), kljuc});
        }
    } catch (const Db::Error& e) {
        throw GreskaUpisa(d.nove.at(d.upisuje).poStarosti, e.description());
    }
}
} // namespace

Provera::Oceneno Provera::OceniStavke(QSqlDatabase db, qint64 odKljuca, const std::function<void(int)>& napredak)
{
    Dan d;
    ucitaj(db, d);
    d.ukupno = Db::first(Db::run(db, QStringLiteral("ADOQPatVrednosti"), kBrojStavki, {odKljuca})).value_or(0).toLongLong();
    d.napredak = napredak;
    if (!Db::sqliteHandle(db)) {
        oceniRedom(db, d, odKljuca);
        return {d.posecenih, int(d.nove.size())};
    }
    const Funkcije funkcije(db, d);
    QString opis;
    try {
        QSqlQuery& upis = Db::run(db, QStringLiteral("ADOQUpdateSRT"), kUpis, {odKljuca});
        if (!Db::inTransaction(db))
            opis = Db::describeFailure(upis);
        upis.finish();
    } catch (const Db::Error& e) {
        opis = e.description();
    }
    if (!opis.isEmpty())
        throw GreskaUpisa(d.nove.count(d.upisuje) && d.nove.at(d.upisuje).poStarosti, opis);
    return {d.posecenih, int(d.nove.size())};
}

Provera::Ishod Provera::PonovnaProvera(const QString& ko, const std::function<void(int)>& napredak)
{
    Ishod ishod;
    int javljeno = -1;
    const auto javi = [&](int procenat) {
        if (napredak && procenat > javljeno) {
            javljeno = procenat;
            napredak(procenat);
        }
    };
    try {
        QSqlDatabase db = DataModule1->ADOConnection1();
        if (!db.isOpen())
            throw Db::Error(QStringLiteral("ADOQPatVrednosti"),
                             QStringLiteral("the working database %1 is not open").arg(TDataModule1::fileName()));
        javi(0);
        // The write lock first: the ranges and items read are those the writes judge.
        Db::Transaction tx(db);
        if (!tx.active())
            throw Db::Error(QStringLiteral("Provera"), tx.error());
        const Oceneno oceneno = OceniStavke(db, 0, javi);
        ishod.stavki = oceneno.stavki;
        ishod.promenjeno = oceneno.promenjeno;
        // One row for the whole run: the changes come from the edits of ranges and
        // patients that have rows of their own.
        if (ishod.promenjeno > 0)
            Revizija::Upisi(db, {ko, QStringLiteral("opseg"), QStringLiteral("ponovna provera"), QVariant(),
                                 QStringLiteral("promenjenih zastava: %1 od %2")
                                     .arg(ishod.promenjeno)
                                     .arg(ishod.stavki)});
        if (!tx.commit())
            throw Db::Error(QStringLiteral("Provera"), tx.error());
        javi(100);
        ishod.ok = true;
    } catch (const GreskaUpisa& e) {
        ishod.stavki = 0;
        ishod.promenjeno = 0;
        ishod.greska = e.message();
        if (e.poStarosti)
            ErrorLog::write(QStringLiteral("Greska.txt"),
                            {QStringLiteral("proc. Provera, DataModule1.ADOQUpdateSRT.Parameters.ParamByName("
                                            "SRT_CdiStavkeRezulataTestova).Value := FieldByName("
                                            "SRT_CdiStavkeRezulataTestova).AsInteger;"),
                             ishod.greska});
        else
            ErrorLog::write(QStringLiteral("Greska1.txt"),
                            {QStringLiteral("proc Provera, else  //if FieldByName(PAC_StampajDatRodj).AsBoolean"),
                             ishod.greska});
    } catch (const Db::Error& e) {
        ishod.stavki = 0;
        ishod.promenjeno = 0;
        ishod.greska = e.message();
        ErrorLog::write(QStringLiteral("Greska.txt"), {QStringLiteral("proc. Provera"), ishod.greska});
    }
    return ishod;
}
