#pragma once
// The transfer of the working day from Zirevor902.mdb into Arhiva.mdb.
//
// Both files are in WAL mode, where SQLite does not commit one transaction across two
// files atomically, so the transfer is three transactions, each on one file, each
// repeatable after a crash:
//   1. Zirevor902.mdb: announce the transfer (tblPrenosUArhivu) with the highest keys of
//      the three day tables;
//   2. Arhiva.mdb: copy the day rows up to those keys and record the transfer
//      (ArhivaPrenos), in one transaction;
//   3. Zirevor902.mdb: delete the day rows up to those keys and mark the transfer
//      complete, in one transaction.
// A crash after 1 leaves the day untouched (the announcement is dropped later); a crash
// after 2 is finished by ZavrsiPrekinutiPrenos, which runs 3. Rows that arrive during the
// transfer get higher keys and stay for the next day.
#include "DbQuery.h"
#include "YUDlg.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

// What the window does while the rows move; every callback may be empty. They are called
// only between transactions, never while one is open on the shared connection.
struct PrenosHooks {
    std::function<void()> pocetakKopiranja; // close frmPorukaPriZatvaranju, show the progress
    std::function<void(int pozicija)> napredak; // 10, 50, 60, 70, 80 of 80
    std::function<void()> kraj; // close the progress window (also after a failure)
};

// The highest keys of the three day tables that one transfer covers.
struct GraniceDana {
    qint64 pacijenti = 0;
    qint64 zaglavlja = 0;
    qint64 stavke = 0;
};

class TDMPrebacivanjeUArhivu
{
public:
    // IzvozNeuspeo: the export of the day before it is archived failed; nothing changed.
    // TrebaPotvrda: samples without patient would be archived without one and the user has
    // not agreed yet;
    // nothing changed. Odbijeno: the user said no.
    enum class Ishod { Prebaceno, Odbijeno, Greska, IzvozNeuspeo, TrebaPotvrda };

    // Points of the transfer where a test may stop it as a crash would: the transaction
    // then open is rolled back and nothing is cleaned up.
    enum class Tacka {
        PosleNajave, // announcement committed
        PosleZaglavlja, // headers copied, copy not committed
        PosleKopije, // copy committed, day rows not deleted
        PosleBrisanjaPacijenata, // patients deleted, deletion not committed
    };

    static constexpr int kProgressMax = 80;

    // What a transfer came to; for Greska and IzvozNeuspeo, `greska` says which step failed
    // and in what state the day and the archive are.
    struct Rezultat {
        Ishod ishod = Ishod::Greska;
        std::optional<Db::Error> greska;
        bool operator==(Ishod i) const { return ishod == i; }
    };
    // Whether an interrupted transfer was finished (or none was pending); else why not.
    struct Zavrseno {
        std::optional<Db::Error> greska;
        explicit operator bool() const { return !greska; }
    };

    // The question when headers without patient would be lost is the caller's: Vrati stops
    // with TrebaPotvrda, the caller asks PitanjeBezPacijenta and on Yes calls again with Data.
    enum class Potvrda { Vrati, Data };

    // Finishes an interrupted transfer first, compares headers and patients (see Potvrda),
    // makes the backup, then moves the day.
    Rezultat PrebaciUArhivu(const PrenosHooks& hooks, Potvrda potvrda = Potvrda::Vrati);
    // The same with the question put to `potvrdi` (true for Yes) when the transfer needs it:
    // the caller decides who asks, the transfer never does.
    Rezultat PrebaciUArhivu(const PrenosHooks& hooks, const std::function<bool(const YUDlg::Request&)>& potvrdi);
    // The question behind TrebaPotvrda; Yes lets the transfer go on.
    static YUDlg::Request PitanjeBezPacijenta();

    // Run at start-up right after the working database is opened: deletes the day rows of
    // a transfer that the archive holds but that a crash kept from completing, and drops
    // announcements of transfers that never reached the archive. Nothing pending: does
    // nothing and succeeds.
    Zavrseno ZavrsiPrekinutiPrenos();

    // The export of the day at its close: called with the keys that the transfer then
    // covers, before anything is copied or deleted; a failure stops the transfer with
    // Ishod::IzvozNeuspeo and the day as it was. Empty: no export.
    std::function<std::optional<Db::Error>(const GraniceDana&)> izvozDana;

    // Test seams: called at each Tacka, returning false stops the transfer there; the date
    // of the transfer (today when empty).
    std::function<bool(Tacka)> tackaZaTest;
    std::function<QDate()> danasZaTest;

    // The statements, also for the query-plan check of the benchmark.
    static QString sqlAppendArhivaZaglavljeRezTest();
    static QString sqlAppendStavkeRezTest(bool postgres = false);
    static QString sqlBrojeviKaoBroj();

private:
    Ishod prebaci(const PrenosHooks& hooks, QString* greska, Potvrda potvrda);
    bool zavrsi(QString* greska);
    bool stani(Tacka tacka) const { return tackaZaTest && !tackaZaTest(tacka); }
    bool radi = false;
};

extern TDMPrebacivanjeUArhivu* const DMPrebacivanjeUArhivu;
