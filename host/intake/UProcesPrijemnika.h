#pragma once
// The receiver processes Zelvan as Velmar starts and ends them: one process per configured
// analyser, each known by its id and the moment it started, never looked up by name.
// Zelvan is started in its own session, so it outlives Velmar when Velmar closes without stopping it (or is killed);
// the next Velmar of the same program folder then takes that receiver over through its
// record (Zelvan.pid, ZelvanN.pid for analyser N) in the folder.
#include <QString>

#include <memory>
#include <vector>

#include <sys/types.h>

class QLocalSocket;

class TProcesPrijemnika
{
public:
    // Zelvan from the program folder, else installed (ProgramFolder::executable).
    TProcesPrijemnika();
    // Another executable (tests).
    explicit TProcesPrijemnika(const QString& program);
    // Leaves the processes running: only StopReceiver ends them.
    ~TProcesPrijemnika();
    TProcesPrijemnika(const TProcesPrijemnika&) = delete;
    TProcesPrijemnika& operator=(const TProcesPrijemnika&) = delete;

    // Starts one receiver per configured analyser (Analizatori::Konfigurisani) in the
    // current folder, without arguments for analyser 1 when it lies in the program folder
    // (else told the folder with --folder; the others also --analyser N), and records each.
    // A receiver this object started or took over that still runs is left as it is, so a
    // second call starts only those that have ended. False, with the reason in `greska`
    // when given, when a process cannot be created.
    bool StartReceiver(QString* greska = nullptr);
    // At start-up: each receiver whose record names a process that still runs (left by a
    // Velmar that was killed) becomes this object's; true when every configured analyser's
    // receiver was taken over.
    bool Preuzmi();
    // Ends every process this object started or took over, and waits until they are gone.
    // Before any start, or again after the processes have ended, nothing visible happens.
    void StopReceiver();
    // Holds the receivers between two texts: they store and answer nothing new until
    // Nastavi, for at most kPauzaMs, or until this program's process is gone. True once
    // every running receiver has confirmed; false when one did not (or none runs).
    bool Zaustavi();
    void Nastavi();
    static constexpr int kPauzaMs = 5000;

    // Id of the process of `analizator` started or taken over and not yet stopped; 0 when
    // there is none.
    pid_t Pid(int analizator = 1) const;
    // Whether that process still runs (reaps it when it is this program's child and has
    // ended on its own).
    bool Radi(int analizator = 1);
    // The record of the folder's receiver of `analizator`: Zelvan.pid, ZelvanN.pid.
    static QString Zapis(int analizator = 1);

private:
    struct Proces {
        int analizator = 1;
        pid_t pid = 0;
        // When the process started (clock ticks since boot): with the id, what makes the
        // process this one and not a later one that got the same number.
        quint64 pocetak = 0;
        // Taken over from an earlier Velmar: not a child of this process.
        bool preuzet = false;
        std::unique_ptr<QLocalSocket> pauza;
    };
    Proces& proces(int analizator);
    bool radi(Proces& p);
    bool preuzmi(Proces& p);
    bool pokreni(Proces& p, QString* greska);
    void zaustavi(Proces& p);
    bool pauziraj(Proces& p);
    void nastavi(Proces& p);

    QString program;
    std::vector<std::unique_ptr<Proces>> procesi;
};
