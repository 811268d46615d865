#include "intake/UPrijemIzBuffera.h"

#include "Analizatori.h"
#include "AstmE1394.h"
#include "Cp1250.h"
#include "DbConnection.h"
#include "DbTransaction.h"
#include "database/UDMBuffer.h"
#include "database/UDataModule.h"
#include "database/UDatotekeBaze.h"
#include "intake/UGlobal.h"
#include "intake/UObradaPrimljenogKodaThread.h"
#include "intake/UProcesPrijemnika.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QThread>
#include <QTime>
#include <QtDebug>

#include <limits>
#include <string>

namespace {
// Which file Buffer.mdb is right now: the drain at shutdown replaces it by its template,
// whose row numbers start again at 1.
QByteArray identitetBuffera()
{
    return Db::identitet(TDMBuffer::fileName());
}

QString vreme()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss:zzz"));
}

QString tokeni(const QByteArray& text)
{
    return Cp1250::toUnicode(TObradaPrimljenogKoda::TextToTokens(text));
}

bool pripremiBuffer()
{
    QSqlDatabase db = DMBuffer->ADOConnection1();
    if (!db.isOpen())
        return false;
    QSqlQuery pragma(db);
    return pragma.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(TPrijemIzBuffera::kBusyTimeoutMs));
}

} // namespace

// A workstation that has stored nothing yet has no row: the worker's first store inserts it.
std::optional<qint64> TPrijemIzBuffera::ZapisaniWatermark()
{
    QSqlQuery q = DatotekeBaze::Pripremi(
        TDataModule1::fileName(),
        QStringLiteral("SELECT PRB_CdiBufferZadnji FROM tblPrijemBuffer WHERE PRB_Cdi = :mesto"));
    q.bindValue(QStringLiteral(":mesto"), Db::radnoMesto());
    if (!Db::exec(q))
        return std::nullopt;
    return q.next() ? q.value(0).toLongLong() : 0;
}

TPrijemIzBuffera::TPrijemIzBuffera(TObradaPrimljenogKodaThread* worker, TProcesPrijemnika* prijemnik,
                                   QObject* parent)
    : QObject(parent)
    , worker(worker)
    , prijemnik(prijemnik)
    , accumulator(std::make_unique<TObradaPrimljenogKoda>(TObradaPrimljenogKoda::Variant::Velmar))
{
    if (worker)
        connect(worker, &TObradaPrimljenogKodaThread::MessageCommitted, this,
                &TPrijemIzBuffera::MessageCommitted);
}

TPrijemIzBuffera::~TPrijemIzBuffera() = default;

TObradaPrimljenogKoda& TPrijemIzBuffera::akumulatorAnalizatora(int analizator)
{
    if (analizator == Analizatori::kPrvi)
        return *accumulator;
    std::unique_ptr<TObradaPrimljenogKoda>& a = ostaliAkumulatori[analizator];
    if (!a)
        a = std::make_unique<TObradaPrimljenogKoda>(TObradaPrimljenogKoda::Variant::Velmar, analizator);
    return *a;
}

void TPrijemIzBuffera::isprazniAkumulatore()
{
    accumulator->Received.clear();
    for (auto& [analizator, a] : ostaliAkumulatori)
        a->Received.clear();
}

bool TPrijemIzBuffera::Pokreni()
{
    pokrenut = false;
    const QByteArray sada = identitetBuffera();
    if (sada.isEmpty())
        return false;
    if (!fajl.isEmpty() && sada != fajl)
        Db::close(TDMBuffer::fileName()); // still open on the file that was replaced
    if (!pripremiBuffer())
        return false;
    // A template of an older folder has no column for the analyser yet.
    if (const Schema::Result r = Schema::upgrade(DMBuffer->ADOConnection1(), Schema::File::Buffer); !r) {
        qWarning().noquote() << "cannot upgrade" << TDMBuffer::fileName() << ":" << r.error;
        return false;
    }

    const std::optional<qint64> zapisan = ZapisaniWatermark();
    if (!zapisan)
        return false;
    qint64 watermark = *zapisan;

    // Row numbers only grow within one file. A watermark above every number this file has
    // ever given belongs to a file that has since been replaced (the reset before the
    // replacement did not happen): it would count this file's rows as stored.
    QSqlQuery seq(DMBuffer->ADOConnection1());
    if (!seq.exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Buffer'")))
        return false;
    const qint64 najveci = seq.next() ? seq.value(0).toLongLong() : 0;
    seq.finish();
    if (watermark > najveci) {
        qWarning().noquote() << "intake watermark" << watermark << "is above every row of Buffer.mdb ("
                             << najveci << "); starting again from 0";
        QSqlQuery reset = DatotekeBaze::Pripremi(
            TDataModule1::fileName(),
            QStringLiteral("UPDATE tblPrijemBuffer SET PRB_CdiBufferZadnji = 0 "
                           "WHERE PRB_Cdi = :mesto AND PRB_CdiBufferZadnji > :najveci"));
        reset.bindValue(QStringLiteral(":mesto"), Db::radnoMesto());
        reset.bindValue(QStringLiteral(":najveci"), najveci);
        if (!Db::exec(reset))
            return false;
        watermark = 0;
    }

    potvrdjeno = zadnjiUzet = zadnjiPredat = watermark;
    isprazniAkumulatore();
    if (noviEndCode) {
        // A file of its own: every row in it comes from the receiver started with the new code.
        accumulator->PostaviEndCode(*noviEndCode);
        noviEndCode.reset();
    }
    fajl = sada;
    baza = Db::identitet(TDataModule1::fileName());
    pokrenut = true;

    // What is already stored goes now; if the delete fails, the next tick tries again.
    obrisi(potvrdjeno);
    return true;
}

bool TPrijemIzBuffera::spreman(Korak& k)
{
    const QString bazaIme = TDataModule1::fileName();
    const QByteArray sadaBaza = Db::identitet(bazaIme);
    // Moved away and back, the same file is back under its name: taken up again as well.
    if (pokrenut && (sadaBaza != baza || bazaNestala)) {
        // Rows are deleted only once their messages are committed into Zirevor902.mdb: with
        // the file gone, a commit into it is no commit. Nothing is taken or deleted until
        // a working database is there again; the rows wait in Buffer.mdb.
        if (sadaBaza.isEmpty() && !bazaNestala) {
            bazaNestala = true;
            qWarning("Zirevor902.mdb is gone; the intake waits for it with the rows in Buffer.mdb");
            k.poruke << QCoreApplication::translate("PrijemIzBuffera", "Radna baza Zirevor902.mdb ne postoji (obrisana je ili premeštena)!\r"
                                       "Prijem je zaustavljen; primljene poruke čekaju u Buffer.mdb i biće "
                                       "upisane kada baza bude vraćena.");
        }
        // What the worker still holds is let go first (it cannot store it either).
        if (sadaBaza.isEmpty() || (worker && worker->QueueLength() > 0))
            return false;
        Db::close(bazaIme);
        pokrenut = false;
        if (!Pokreni())
            return false;
        k.bazaVracena = true;
        if (bazaNestala) {
            qWarning("Zirevor902.mdb is back; the intake goes on");
            k.poruke << QCoreApplication::translate("PrijemIzBuffera", "Radna baza Zirevor902.mdb je ponovo tu; prijem se nastavlja.");
        } else {
            qWarning("Zirevor902.mdb was replaced by another file; the intake goes on into it");
            k.poruke << QCoreApplication::translate("PrijemIzBuffera", "Radna baza Zirevor902.mdb je zamenjena drugom datotekom; prijem se "
                                       "nastavlja u nju.");
        }
        bazaNestala = false;
        return true;
    }
    if (!zameniBuffer(k))
        return false;
    const QByteArray sada = identitetBuffera();
    if (sada.isEmpty())
        return false; // missing: nothing to take, and it is never created here
    if (!pokrenut || sada != fajl)
        return Pokreni();
    return pripremiBuffer();
}

bool TPrijemIzBuffera::zameniBuffer(Korak& k)
{
    const QFileInfo info(TDMBuffer::fileName());
    if (info.exists() && info.size() > 0) {
        bufferPrijavljen = false;
        return true;
    }
    // A message handed over from the old file would mark rows of the new one as stored:
    // the template comes only once the worker holds nothing. Zelvan waits meanwhile.
    if (zadnjiPredat > potvrdjeno || (worker && worker->QueueLength() > 0))
        return false;
    const QString greska = DatotekeBaze::ZameniBufferSablonom();
    if (greska.isEmpty()) {
        qWarning("Buffer.mdb was %s; replaced by the template from Prazne", info.exists() ? "empty" : "missing");
        k.poruke << QCoreApplication::translate("PrijemIzBuffera", "Buffer.mdb nije postojao ili je bio prazan i zamenjen je praznim iz foldera "
                                   "Prazne; prijem se nastavlja.");
        bufferPrijavljen = false;
        pokrenut = false; // the watermark belongs to the file that is gone
        return true;
    }
    if (!bufferPrijavljen) {
        bufferPrijavljen = true;
        qWarning().noquote() << "Buffer.mdb is" << (info.exists() ? "empty" : "missing") << "and cannot be replaced:" << greska;
        k.poruke << QCoreApplication::translate("PrijemIzBuffera", "Buffer.mdb ne postoji ili je prazan; prijem stoji.\r") + greska;
    }
    return false;
}

std::optional<TPrijemIzBuffera::Pregled> TPrijemIzBuffera::pregledaj() const
{
    QSqlQuery q = DMBuffer->ADOQBufferPosle();
    q.setForwardOnly(true);
    q.bindValue(QStringLiteral(":posle"), zadnjiUzet);
    q.bindValue(QStringLiteral(":broj"), 2);
    if (!q.exec())
        return std::nullopt; // locked or unreadable: next tick
    Pregled p;
    if (q.next())
        p.sledeci = q.value(0).toLongLong();
    p.jos = q.next();
    return p;
}

bool TPrijemIzBuffera::obrisi(qint64 doBroja)
{
    {
        // Most ticks have nothing to delete: they do not take the write lock for it.
        QSqlQuery ima = DMBuffer->ADOQImaDo();
        ima.bindValue(QStringLiteral(":doBroja"), doBroja);
        if (ima.exec() && ima.next() && !ima.value(0).toBool())
            return true;
    }
    bool uspelo = false;
    QString neuspeh;
    {
        // Silent: while the receiver holds the lock every tick fails here; the log says so
        // once per run of failures.
        Db::Transaction transakcija(DMBuffer->ADOConnection1(), Db::Transaction::Log::Silent);
        uspelo = transakcija.active();
        if (uspelo) {
            QSqlQuery del = DMBuffer->ADOQDeleteDo();
            del.bindValue(QStringLiteral(":doBroja"), doBroja);
            uspelo = del.exec();
            if (!uspelo)
                neuspeh = Db::describeFailure(del);
            del.finish();
        }
        if (uspelo)
            uspelo = transakcija.commit();
        if (neuspeh.isEmpty())
            neuspeh = transakcija.error();
    }
    if (uspelo)
        return true;
    if (!brisanjeNeuspeloOd.isValid())
        qWarning().noquote() << "cannot delete the stored rows of" << TDMBuffer::fileName() << ":" << neuspeh;
    // A connection opened while the file was read-only stays so: the next tick opens it
    // afresh (the transaction and its queries are gone by now).
    Db::close(TDMBuffer::fileName());
    return false;
}

void TPrijemIzBuffera::brisanjeUspelo(bool uspelo, bool praznjenje)
{
    if (!uspelo) {
        if (!brisanjeNeuspeloOd.isValid()) {
            brisanjeNeuspeloOd.start();
        } else if (brisanjeNeuspeloOd.elapsed() >= kBrisanjeNeuspehMs && prijemnik && !zaustavioPrijemnik &&
                   !praznjenje) {
            qWarning("deleting from Buffer.mdb keeps failing; stopping the receiver until it goes through");
            prijemnik->StopReceiver();
            zaustavioPrijemnik = true;
        }
        return;
    }
    brisanjeNeuspeloOd.invalidate();
    if (!zaustavioPrijemnik)
        return;
    // During the drain the receiver stays stopped.
    if (praznjenje || !prijemnik || prijemnik->StartReceiver())
        zaustavioPrijemnik = false;
}

TPrijemIzBuffera::Korak TPrijemIzBuffera::korak(int disketa, bool praznjenje)
{
    Korak k;
    // Events let run while the drain waits may fire Timer1: the tick does not nest.
    if (zauzet || !worker)
        return k;
    zaostatak = false;
    const QScopedValueRollback<bool> guard(zauzet, true);
    if (disketa >= 1 && disketa <= 4)
        this->disketa = disketa;
    if (!spreman(k))
        return k;

    // A report of an empty queue that arrives after the next hand-over puts the worker to
    // sleep with that message still queued: waking it again is always safe.
    if (zadnjiPredat > potvrdjeno && worker->QueueLength() > 0 && worker->IsSuspended())
        worker->Wake();
    // The worker is through with the message handed over and has not committed it (it
    // could not be stored): it is taken again. The commit, when there was one, came before
    // the worker let the message go, so the file tells.
    if (zadnjiPredat > potvrdjeno && worker->QueueLength() == 0) {
        procitajPotvrdu();
        if (zadnjiPredat > potvrdjeno) {
            // Once per fault; a fault that lasts is told by its count when it is over.
            if (neuspesnihUpisa++ == 0)
                qWarning("the message of Buffer.mdb row %lld was not stored; taking it again", zadnjiPredat);
            if (neuspesnihUpisa >= kPokusajaDoPoruke && !upisPrijavljen) {
                upisPrijavljen = true;
                k.poruke << QCoreApplication::translate("PrijemIzBuffera", "Ne mogu da upišem rezultate u radnu bazu Zirevor902.mdb!\rPrimljene poruke "
                                           "čekaju u Buffer.mdb i biće upisane čim upis bude moguć.\rProverite da li je "
                                           "disk pun ili je baza zaštićena od upisa.");
            }
            zadnjiUzet = zadnjiPredat = potvrdjeno;
            isprazniAkumulatore();
        }
    }
    if (upisOporavljen) {
        upisOporavljen = false;
        k.poruke << QCoreApplication::translate("PrijemIzBuffera", "Upis u radnu bazu Zirevor902.mdb ponovo radi; prijem se nastavlja.");
    }

    const std::optional<Pregled> pregled = pregledaj();
    if (!pregled)
        return k;
    const Pregled& p = *pregled;
    brisanjeUspelo(obrisi(potvrdjeno), praznjenje);
    // One message at a time: the watermark can only say that everything up to a row is
    // stored, so a message may follow only once the one before it is.
    if (zadnjiPredat > potvrdjeno)
        return k;

    if (p.sledeci == 0) {
        // All taken. At shutdown, with every handed message committed, what is left are
        // parts of a message whose end never came.
        if (praznjenje && obrisi(zadnjiUzet))
            isprazniAkumulatore();
        return k;
    }

    QSqlQuery citanje = DMBuffer->ADOQTekstBUF();
    citanje.setForwardOnly(true);
    citanje.bindValue(QStringLiteral(":BUF_CdiBuffer"), p.sledeci);
    if (!citanje.exec() || !citanje.next())
        return k; // locked meanwhile: next tick
    const QByteArray T = Cp1250::fromUnicode(citanje.value(0).toString());
    const int analizator = qMax(Analizatori::kPrvi, citanje.value(1).toInt());
    citanje.finish();
    TObradaPrimljenogKoda& akumulator = akumulatorAnalizatora(analizator);
    zadnjiUzet = p.sledeci;
    zaostatak = p.jos && neuspesnihUpisa == 0;
    k.uzet = true;
    k.linije << vreme() + QStringLiteral(" Primam: ") + tokeni(T);
    if (noviEndCode && p.sledeci > granicaEndCode && analizator == Analizatori::kPrvi) {
        akumulator.Received.clear();
        akumulator.PostaviEndCode(*noviEndCode);
        noviEndCode.reset();
    }
    // An E1394 message is a row of its own, complete as the receiver stored it.
    const bool astm = akumulator.Received.isEmpty() && AstmE1394::isMessage(T);
    if (!astm)
        akumulator.Received.append(T);
    const QByteArrayList zavrseni = astm ? QByteArrayList{T} : akumulator.UzmiZavrsene();
    const QByteArray predugo = akumulator.Ogranici();
    if (!predugo.isEmpty())
        k.linije << vreme() + QStringLiteral(" Odbačeno (bez kraja poruke, %1 bajtova): ").arg(predugo.size()) +
                        tokeni(predugo.left(200)) + (predugo.size() > 200 ? QStringLiteral("...") : QString());
    if (zavrseni.isEmpty())
        return k;

    // Every message of the row goes, in one hand-over, so that the row counts as stored
    // only once all of them are; what precedes a message's STX is no part of it.
    QByteArray poruke;
    QByteArray odgovor;
    odgovor.append(TObradaPrimljenogKoda::STX).append('>').append(akumulator.EndCode);
    if (astm)
        odgovor = "[ACK]";
    for (const QByteArray& tekst : zavrseni) {
        QByteArray odbaceno;
        const QByteArrayList delovi =
            astm ? QByteArrayList{tekst} : TObradaPrimljenogKoda::Poruke(tekst, akumulator.EndCode, odbaceno);
        if (!odbaceno.isEmpty())
            k.linije << vreme() + QStringLiteral(" Odbačeno: ") + tokeni(odbaceno);
        for (const QByteArray& poruka : delovi) {
            poruke += poruka;
            k.linije << vreme() + QStringLiteral(" Šaljem: ") + tokeni(odgovor);
        }
    }

    WorkerResponded = false;
    worker->Enqueue({poruke, this->disketa, p.sledeci, akumulator.EndCode, analizator});
    worker->Wake();
    zadnjiPredat = p.sledeci;
    k.linije << QString();
    k.predato = true;
    return k;
}

void TPrijemIzBuffera::PromeniEndCode(const QByteArray& tokens)
{
    accumulator->Received.clear();
    qint64 najveci = 0;
    if (!identitetBuffera().isEmpty()) {
        QSqlQuery seq(DMBuffer->ADOConnection1());
        if (seq.exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Buffer'")) && seq.next())
            najveci = seq.value(0).toLongLong();
    }
    if (najveci <= zadnjiUzet) {
        accumulator->PostaviEndCode(tokens);
        noviEndCode.reset();
        return;
    }
    noviEndCode = tokens;
    granicaEndCode = najveci;
}

void TPrijemIzBuffera::PromeniEndCodeAnalizatora(int analizator, const QByteArray& tokens)
{
    if (analizator == Analizatori::kPrvi) {
        PromeniEndCode(tokens);
        return;
    }
    TObradaPrimljenogKoda& a = akumulatorAnalizatora(analizator);
    a.Received.clear();
    a.PostaviEndCode(tokens);
}

TPrijemIzBuffera::Korak TPrijemIzBuffera::Tick(int disketa)
{
    return korak(disketa, false);
}

bool TPrijemIzBuffera::procitajPotvrdu()
{
    const std::optional<qint64> w = ZapisaniWatermark();
    if (w && *w > potvrdjeno && *w <= zadnjiPredat) {
        potvrdjeno = *w;
        return true;
    }
    return false;
}

TPrijemIzBuffera::Korak TPrijemIzBuffera::KorakPraznjenja(int disketa)
{
    if (!worker)
        throw DatotekeBaze::GreskaBuffera("no decoding worker to take Buffer.mdb over");
    // A drain that starts anew (the user cancelled the last one) gets its full time.
    if (!praznjenjePoziv.isValid() || praznjenjePoziv.elapsed() > 2 * kIntervalMs + 1000) {
        praznjenjeNapredak.start();
        praznjenjePotvrdjeno = potvrdjeno;
    }
    praznjenjePoziv.start();

    const Korak k = korak(disketa, true);
    if (zadnjiPredat > potvrdjeno) {
        // The worker is still storing: wait for it, without a hot loop and without
        // blocking what it may need from this thread.
        QElapsedTimer sat;
        sat.start();
        while (sat.elapsed() < kIntervalMs && zadnjiPredat > potvrdjeno && worker->QueueLength() > 0) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
            if (worker->IsSuspended())
                worker->Wake();
            procitajPotvrdu();
            QThread::msleep(5);
        }
    }
    // Only stored messages count: a message that keeps failing must not hold the
    // shutdown forever.
    if (potvrdjeno != praznjenjePotvrdjeno) {
        praznjenjePotvrdjeno = potvrdjeno;
        praznjenjeNapredak.restart();
    } else if (zadnjiPredat > potvrdjeno && praznjenjeNapredak.elapsed() >= kPraznjenjeBezNapretkaMs) {
        throw DatotekeBaze::GreskaBuffera("the decoding worker has stored nothing for "
                                          + std::to_string(kPraznjenjeBezNapretkaMs / 1000) + " s");
    }
    return k;
}

int TPrijemIzBuffera::BrojRedova()
{
    if (identitetBuffera().isEmpty())
        return 0;
    Korak k;
    if (!spreman(k) && !pripremiBuffer())
        return -1;
    QSqlQuery q = DMBuffer->ADOQBrojPosle();
    q.bindValue(QStringLiteral(":posle"), zadnjiUzet);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool TPrijemIzBuffera::Prazan()
{
    if (identitetBuffera().isEmpty())
        return true;
    Korak k;
    if (!spreman(k) && !pripremiBuffer())
        return false;
    QSqlQuery q = DMBuffer->ADOQImaDo();
    q.bindValue(QStringLiteral(":doBroja"), std::numeric_limits<qint64>::max());
    return q.exec() && q.next() && !q.value(0).toBool();
}

void TPrijemIzBuffera::MessageCommitted(qint64 bufferRowId)
{
    // A number above the last hand-over comes from before a replaced Buffer.mdb.
    if (bufferRowId > potvrdjeno && bufferRowId <= zadnjiPredat)
        potvrdjeno = bufferRowId;
    if (neuspesnihUpisa > 0) {
        qWarning("Zirevor902.mdb stores messages again, after %d failed attempts", neuspesnihUpisa);
        neuspesnihUpisa = 0;
    }
    if (upisPrijavljen) {
        upisPrijavljen = false;
        upisOporavljen = true;
    }
}
