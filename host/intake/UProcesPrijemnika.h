#pragma once
// The receiver process Zelvan as Velmar starts and ends it: one process, known by its id
// and the moment it started, never looked up by name. Zelvan is started in its own
// session, so it outlives Velmar when Velmar closes without stopping it (or is killed);
// the next Velmar of the same program folder then takes that receiver over through the
// record Zelvan.pid in the folder.
#include <QString>

#include <memory>

#include <sys/types.h>

class QLocalSocket;

class TProcesPrijemnika
{
public:
    // Zelvan from the program folder, else installed (ProgramFolder::executable).
    TProcesPrijemnika();
    // Another executable (tests).
    explicit TProcesPrijemnika(const QString& program);
    // Leaves the process running: only StopReceiver ends it.
    ~TProcesPrijemnika();
    TProcesPrijemnika(const TProcesPrijemnika&) = delete;
    TProcesPrijemnika& operator=(const TProcesPrijemnika&) = delete;

    // Starts the receiver in the current folder, without arguments when it lies in the
    // program folder (else told the folder with --folder), and records it. False,
    // with the reason in `greska` when given, when the process cannot be created. While the
    // process this object started or took over still runs, nothing is started and the
    // answer is true.
    bool StartReceiver(QString* greska = nullptr);
    // At start-up: when the folder's record names a receiver that still runs (left by a
    // Velmar that was killed), it becomes this object's, and true.
    bool Preuzmi();
    // Ends the process this object started or took over last, and waits until it is gone.
    // Before any start, or again after the process has ended, nothing visible happens.
    void StopReceiver();
    // Holds the receiver between two texts: it stores and answers nothing new until
    // Nastavi, for at most kPauzaMs, or until this program's process is gone. True once
    // the receiver has confirmed; false when none answered (nothing to hold).
    bool Zaustavi();
    void Nastavi();
    static constexpr int kPauzaMs = 5000;

    // Id of the process started or taken over and not yet stopped; 0 when there is none.
    pid_t Pid() const { return pid; }
    // Whether that process still runs (reaps it when it is this program's child and has
    // ended on its own).
    bool Radi();
    // The record of the folder's receiver.
    static QString Zapis();

private:

    QString program;
    pid_t pid = 0;
    // When the process started (clock ticks since boot): with the id, what makes the
    // process this one and not a later one that got the same number.
    quint64 pocetak = 0;
    // Taken over from an earlier Velmar: not a child of this process.
    bool preuzet = false;
    std::unique_ptr<QLocalSocket> pauza;
};
