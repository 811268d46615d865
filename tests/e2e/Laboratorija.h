#pragma once
// The real programs in a program folder of their own, for the end-to-end runs and the
// latency benchmark: analyser-sim plays the analyser on a pseudo-terminal, Velmar runs
// offscreen with its dialogs answered on standard error and starts Zelvan, and the
// working database holds channels, reference ranges and a few patients, so that results
// get their H and L flags.
#include "BazaPodesavanja.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace e2e {

struct Stavka {
    QString kanal;
    QString rezultat;
    QString alarm;
    QString patVred;
    bool operator==(const Stavka&) const = default;
};

// A message as analyser-sim reports it sent ("SENT n ... ident=... items=k:r:a,...").
struct Poslato {
    int n = 0;
    QString ident;
    QString sample;
    QList<Stavka> stavke; // patVred: the flag the fixture's ranges give
};

// analyser-sim as a process; its report lines are read as they come.
class Analizator
{
public:
    explicit Analizator(const QString& program);
    ~Analizator();
    bool Pokreni(const QStringList& args);
    // The pseudo-terminal's slave path ("PTY /dev/pts/N"); empty when it did not come.
    QByteArray Pty(int cekajMs = 10000);
    bool Zavrsen();
    bool Cekaj(int cekajMs);
    QMap<int, Poslato> poslato;
    QMap<int, QString> odgovori; // n -> "ok", "timeout", "bad ..."
    QStringList linije;

private:
    void Citaj();
    QProcess proces;
    QByteArray ostatak;
};

class Laboratorija
{
public:
    // Lays out `folder` with velmar-folder from `binDir`, the end code [ETX][CR][LF], the
    // answer delay and the fixture of channels, ranges and patients.
    // With `server` the working day lives in that server's database (velmar-folder
    // --postgres), and this process reads it there too.
    Laboratorija(const QString& folder, const QString& binDir, int kasnjenjeMs,
                 const std::optional<Baza::Podesavanja>& server = std::nullopt);
    ~Laboratorija();
    bool ok() const { return greska.isEmpty(); }
    QString greska;
    QString fajl(const QString& name) const;

    // ComPodesavanja.Ini (analyser N: ComPodesavanjaN.Ini) for the port, and the analyser's
    // protocol when one is given.
    bool PostaviPort(const QByteArray& port, const QByteArray& protokol = {}, int analizator = 1);

    // Velmar from the program folder, offscreen; its output goes to velmar.log. Dialogs
    // with a choice take `odgovori` in turn (e.g. "No"), then their default button.
    bool PokreniVelmar(const QString& odgovori = {});
    void UbijVelmar();
    // SIGTERM: Velmar closes as by Esc. Its exit code, or -1 when it did not end in time.
    int ZatvoriVelmar(int cekajMs);
    bool VelmarRadi();
    // Zelvan processes that run the program folder's copy (found by their executable).
    QList<pid_t> Zelvani() const;
    void UbijZelvane();
    // Everything started here ends.
    void Ugasi();
    QByteArray Log() const;

    // Reads from the folder's databases through a connection of the calling thread;
    // ZatvoriVeze closes them (a file replaced meanwhile is then read anew).
    void ZatvoriVeze();
    QVariant Vrednost(const QString& file, const QString& sql) const;
    int BrojZaglavlja() const;
    int RedovaUBufferu() const;
    // Headers stored per ident number, and the items of each in the order stored.
    QMap<QString, int> ZaglavljaPoIdentu() const;
    QMap<QString, QList<Stavka>> StavkePoIdentu() const;
    // The analyser recorded with each ident number's header.
    QMap<QString, int> AnalizatorPoIdentu() const;

    // The flag that the fixture's ranges give a result of this ident number and channel.
    static QString OcekivanFlag(const QString& ident, const QString& kanal, const QString& rezultat);

private:
    bool Fixture();
    // The first column of `sql` (an ident number) to its second, on Zirevor902.mdb.
    QMap<QString, int> BrojPoIdentu(const QString& sql) const;
    QString folder;
    std::unique_ptr<QProcess> velmar;
};

// Lets the event loop run until `uslov` holds; false when it did not within `cekajMs` (the
// default only a guard against a hang).
bool CekajUslov(const std::function<bool()>& uslov, int cekajMs = 120000);

// Parses "SENT n function=N sample=1 ident=ID1 count=3 items=1:12.3:,2:45.6:H".
bool ParsirajSent(const QByteArray& line, Poslato& p);

} // namespace e2e
