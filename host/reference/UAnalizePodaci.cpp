/*
 * Stores results entered by hand and reads the code list and a patient's items for the entry
 * window. Dodaj, Izmeni and Obrisi each hand a lambda to uTransakciji. That function opens one
 * write transaction, reads the patient again by PAC_CdiPacijenti and stops early for a missing
 * patient or a blank identification number. Otherwise it passes the database, the patient and the
 * Ishod to the lambda, and commits only when the lambda returns Upisano. Each lambda flags the
 * result through oceni before it writes, and writes one audit row through Revizija::Upisi.
 * Database and standard exceptions become Ishod::Greska carrying the message.
 */
#include "reference/UAnalizePodaci.h"

#include "DbConnection.h"
#include "DbTransaction.h"
#include "database/UDataModule.h"
#include "database/UDatotekeBaze.h"
#include "evaluation/UProveraPatVred.h"
#include "day/URevizijaStavke.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

#include <stdexcept>

namespace AnalizePodaci {

namespace {
// The statements of a hand entry name no step: the user is shown the failure itself.
const QString kBezKoraka;

// identNo keys the result headers. ocena holds what the evaluation needs: sex, birth date and
// whether the birth date is printed.
struct Pacijent {
    QString identNo;
    RefOpseg::Pacijent ocena;
};

// Runs `posao` in one transaction on the patient as he is now.
template <typename F>
Ishod uTransakciji(qint64 pacijent, F posao)
{
    Ishod ishod;
    QSqlDatabase db = DataModule1->ADOConnection1();
    try {
        // The transaction opens before the patient is read, so the check and the writes that
        // depend on it share one transaction.
        Db::WriteTransaction t(db, kBezKoraka);
        QSqlQuery q = Db::run(db, kBezKoraka,
                             "SELECT PAC_CosIdentNo, PAC_DssPol, PAC_VldDatumRodjenja, PAC_StampajDatRodj FROM tblPacijenti"
                             " WHERE PAC_CdiPacijenti = ?",
                             {pacijent});
        // An unknown key returns before posao runs and before commit, so nothing is written.
        if (!q.next()) {
            ishod.stanje = Ishod::PacijentNePostoji;
            return ishod;
        }
        // Any nonzero PAC_StampajDatRodj counts as true.
        const Pacijent p{q.value(0).toString(), {q.value(1).toString(), q.value(2), q.value(3).toInt() != 0}};
        // The read is finished before posao runs more statements on the same connection.
        q.finish();
        // A blank or all-space number counts as missing, because results are filed under the
        // number.
        if (p.identNo.trimmed().isEmpty()) {
            ishod.stanje = Ishod::BezIdentBroja;
            return ishod;
        }
        // posao may already have filled zaglavlje, stavka or patVred. Those stay in the Ishod even
        // when it returns another state and the transaction is left uncommitted.
        ishod.stanje = posao(db, p, ishod);
        if (ishod.stanje == Ishod::Upisano)
            t.commit();
    } catch (const Db::Error& e) {
        // The Ishod is reset so that keys or a flag set before the failure are not reported; only
        // stanje and greska are kept.
        ishod = Ishod{};
        ishod.stanje = Ishod::Greska;
        ishod.greska = e.message();
    } catch (const std::exception& e) {
        ishod = Ishod{};
        ishod.stanje = Ishod::Greska;
        ishod.greska = QString::fromUtf8(e.what());
    }
    return ishod;
}

// The flag as the intake gives an analyser result of the patient. A result that is not a
// number ("<5", "5,1") is stored as typed and not flagged: it is the laboratory's text, not
// a fault of the regional settings, so no error file is written for it.
QString oceni(QSqlDatabase db, const Pacijent& p, const Analiza& a, const QString& rezultat)
{
    TProveraPatVred provera(db);
    return provera.OceniZaPacijenta(p.ocena, a.disketa, a.kanal, rezultat, QStringLiteral("ADOQProveraPatVred"));
}

// An empty string becomes a null string variant, so the column gets NULL rather than "". Any other
// text, for example "<5", is bound as typed.
QVariant tekstIliNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

const QString kRucniUnos = QStringLiteral("rucni unos");

// Bound as the item key, then the identification number. An item under another patient's header
// matches no row, so updates and deletes through this clause affect 0 rows.
const char* const kStavkaPacijenta =
    " WHERE SRT_CdiStavkeRezulataTestova = ? AND SRT_CdiZaglavljeRezultataTestova IN"
    " (SELECT ZRT_CdiZaglavljeRezultataTestova FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = ?)";
} // namespace

QSqlQuery Analize()
{
    // Name, then disk set, then key, which gives a fixed order to channels that share a name.
    return DatotekeBaze::Pripremi(TDataModule1::fileName(),
                                  QStringLiteral("SELECT * FROM tblSifrarnikKanala"
                                                 " ORDER BY SFK_DssNaziv ASC, SFK_OpiDisketa, SFK_CdiSifrarnikKanala"));
}

QSqlQuery Stavke(const QString& identNo)
{
    // The inner joins drop items whose channel and disk set pair is missing from the code list.
    // The left join keeps items that have no alarm, with a null alarm name.
    QSqlQuery q = DatotekeBaze::Pripremi(
        TDataModule1::fileName(),
        QStringLiteral(
            "SELECT i.SRT_CdiStavkeRezulataTestova, i.SRT_CdiZaglavljeRezultataTestova, i.SRT_CosKanal,"
            " s.SFK_CosSkracenica AS \"Skraćenica\", s.SFK_DssNaziv AS \"Naziv\","
            " i.SRT_CosRezultat AS \"Rezultat\", a.ARI_DssIme AS \"Alarm\", i.SRT_OpiDisketa AS \"Disketa\","
            " i.SRT_CosPatVred AS \"Patološke vrednosti\", i.SRT_DssPrioritet AS \"Prioritet\","
            " i.SRT_OplZaStampu AS \"Za štampu\", i.SRT_VltVreme AS \"Vreme\""
            " FROM tblStavkeRezultataTestova i"
            " INNER JOIN tblZaglavljeRezultataTestova h"
            "  ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova"
            " INNER JOIN tblSifrarnikKanala s"
            "  ON s.SFK_CosKanal = i.SRT_CosKanal AND s.SFK_OpiDisketa = i.SRT_OpiDisketa"
            " LEFT JOIN tblAlarmi a ON a.ARI_CdsAlarm = i.SRT_CosAlarm"
            " WHERE h.ZRT_CosIdentNo = :IdentNo"
            " ORDER BY i.SRT_CdiStavkeRezulataTestova"));
    // Only the binding is done here; the query goes back to the caller.
    q.bindValue(QStringLiteral(":IdentNo"), identNo);
    return q;
}

Ishod Dodaj(qint64 pacijent, const Analiza& analiza, const QString& rezultat, const QString& ko)
{
    return uTransakciji(pacijent, [&](QSqlDatabase db, const Pacijent& p, Ishod& ishod) {
        // The patient's lowest-keyed header is used. Its date is the day in the audit subject.
        QSqlQuery prvo = Db::run(db, kBezKoraka,
                                "SELECT ZRT_CdiZaglavljeRezultataTestova, ZRT_VldDatum"
                                " FROM tblZaglavljeRezultataTestova"
                                " WHERE ZRT_CosIdentNo = ? ORDER BY ZRT_CdiZaglavljeRezultataTestova LIMIT 1",
                                {p.identNo});
        // Today's date (yyyy-MM-dd) is the audit day used when no header exists yet.
        QString dan = QDate::currentDate().toString(Qt::ISODate);
        if (prvo.next()) {
            ishod.zaglavlje = prvo.value(0).toLongLong();
            dan = prvo.value(1).toString();
        } else {
            // The key of the insert itself: the highest key may already be a header the
            // decoding worker stored meanwhile.
            const QString jedan = QStringLiteral("1");
            // A new header gets today's date and "1" for frame, function, sample, position and
            // result count.
            QSqlQuery z = Db::run(db, kBezKoraka,
                                 "INSERT INTO tblZaglavljeRezultataTestova (ZRT_VldDatum, ZRT_CosFrame,"
                                 " ZRT_CosFunctionChr, ZRT_CosSampleNo, ZRT_CosPositionNo, ZRT_CosIdentNo,"
                                 " ZRT_CosResultCount) VALUES (?, ?, ?, ?, ?, ?, ?)",
                                 {QDate::currentDate().toString(Qt::ISODate), jedan, jedan, jedan, jedan, p.identNo,
                                  jedan});
            ishod.zaglavlje = Db::insertedKey(db, z, kBezKoraka);
            // Tells the caller that this call created the header.
            ishod.novoZaglavlje = true;
        }
        prvo.finish();
        // The flag is evaluated before the insert, so the stored SRT_CosPatVred and the audit row
        // carry the same flag.
        ishod.patVred = oceni(db, p, analiza, rezultat);
        // A new item has an empty alarm, priority 'Normalan' and NULL for an empty result.
        QSqlQuery s = Db::run(db, kBezKoraka,
                             "INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal,"
                             " SRT_CosRezultat, SRT_CosAlarm, SRT_CosPatVred, SRT_OpiDisketa, SRT_DssPrioritet)"
                             " VALUES (?, ?, ?, '', ?, ?, 'Normalan')",
                             {ishod.zaglavlje, analiza.kanal, tekstIliNull(rezultat), ishod.patVred, analiza.disketa});
        ishod.stavka = Db::insertedKey(db, s, kBezKoraka);
        // The audit row has no old value, only the new result with its channel, disk set and flag.
        Revizija::Upisi(db, {ko, kRucniUnos, Revizija::PredmetUzorka(p.identNo, dan), QVariant(),
                             Revizija::Opis({Revizija::Rezultat(analiza.kanal, analiza.disketa, rezultat,
                                                                ishod.patVred)})});
        return Ishod::Upisano;
    });
}

Ishod Izmeni(qint64 pacijent, qint64 stavka, const Analiza& analiza, const QString& rezultat, const QString& ko)
{
    return uTransakciji(pacijent, [&](QSqlDatabase db, const Pacijent& p, Ishod& ishod) {
        ishod.stavka = stavka;
        // The item is read through the patient's number first. An item that is gone or belongs to
        // someone else returns StavkaNePostoji before anything is written, and the old values feed
        // the audit row.
        const std::optional<Revizija::Stavka> bila = Revizija::ProcitajStavku(db, stavka, p.identNo);
        if (!bila)
            return Ishod::StavkaNePostoji;
        ishod.patVred = oceni(db, p, analiza, rezultat);
        // A local time stamp down to milliseconds.
        const QString sada = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        const QByteArray sql = QByteArray("UPDATE tblStavkeRezultataTestova SET SRT_CosKanal = ?, SRT_OpiDisketa = ?,"
                                          " SRT_CosRezultat = ?, SRT_OplZaStampu = 1, SRT_VltVreme = ?,"
                                          " SRT_CosPatVred = ?") +
                               kStavkaPacijenta;
        QSqlQuery q = Db::run(db, kBezKoraka, QString::fromUtf8(sql),
                             {analiza.kanal, analiza.disketa, rezultat, sada, ishod.patVred, stavka, p.identNo});
        // The item can vanish between the read and the update. Anything other than exactly one row
        // leaves the transaction uncommitted.
        if (q.numRowsAffected() != 1)
            return Ishod::StavkaNePostoji;
        // The audit row carries the result before and after, each with its own flag.
        Revizija::Upisi(db, {ko, kRucniUnos, bila->predmet,
                             Revizija::Opis({bila->rezultat}),
                             Revizija::Opis({Revizija::Rezultat(analiza.kanal, analiza.disketa, rezultat,
                                                                ishod.patVred)})});
        return Ishod::Upisano;
    });
}

Ishod Obrisi(qint64 pacijent, qint64 stavka, const QString& ko)
{
    return uTransakciji(pacijent, [&](QSqlDatabase db, const Pacijent& p, Ishod& ishod) {
        ishod.stavka = stavka;
        // The item is read before the delete so the audit row can keep the result that was
        // removed.
        const std::optional<Revizija::Stavka> bila = Revizija::ProcitajStavku(db, stavka, p.identNo);
        if (!bila)
            return Ishod::StavkaNePostoji;
        const QByteArray sql = QByteArray("DELETE FROM tblStavkeRezultataTestova") + kStavkaPacijenta;
        QSqlQuery q = Db::run(db, kBezKoraka, QString::fromUtf8(sql), {stavka, p.identNo});
        // Same guard as in Izmeni: exactly one row must go, or nothing is committed.
        if (q.numRowsAffected() != 1)
            return Ishod::StavkaNePostoji;
        // The old value is the deleted result prefixed "rezultat; ", and the new value is null.
        Revizija::Upisi(db, {ko, QStringLiteral("brisanje"), bila->predmet,
                             QStringLiteral("rezultat; ") + Revizija::Opis({bila->rezultat}), QVariant()});
        return Ishod::Upisano;
    });
}

} // namespace AnalizePodaci
