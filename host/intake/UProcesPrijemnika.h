#pragma once
// The receiver process Zelvan as Velmar starts and ends it: one process, known by the id
// this program got when it started it, never looked up by name. Zelvan is started in its
// own session, so it outlives Velmar when Velmar closes without stopping it.
#include <QString>

#include <sys/types.h>

class TProcesPrijemnika
{
public:
    // Zelvan from the program folder.
    TProcesPrijemnika();
    // Another executable (tests).
    explicit TProcesPrijemnika(const QString& program);
    // Leaves the process running: only StopReceiver ends it.
    ~TProcesPrijemnika() = default;
    TProcesPrijemnika(const TProcesPrijemnika&) = delete;
    TProcesPrijemnika& operator=(const TProcesPrijemnika&) = delete;

    // Starts the receiver without arguments in the current folder. False, with the reason
    // in `greska` when given, when the process cannot be created. While the process this
    // object started last still runs, nothing is started and the answer is true.
    bool StartReceiver(QString* greska = nullptr);
    // Ends the process this object started last and reaps it. Before any start, or again
    // after the process has ended, nothing visible happens.
    void StopReceiver();
    // Holds the receiver's execution and lets it go on (SIGSTOP, SIGCONT).
    void Zaustavi();
    void Nastavi();

    // Id of the process started last and not yet stopped; 0 when there is none.
    pid_t Pid() const { return pid; }
    // Whether that process still runs (reaps it when it has ended on its own).
    bool Radi();

private:
    QString program;
    pid_t pid = 0;
};
