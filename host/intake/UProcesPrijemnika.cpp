#include "intake/UProcesPrijemnika.h"

#include "ProgramFolder.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

TProcesPrijemnika::TProcesPrijemnika()
    : TProcesPrijemnika(ProgramFolder::file(QStringLiteral("Zelvan")))
{
}

TProcesPrijemnika::TProcesPrijemnika(const QString& program)
    : program(program)
{
}

bool TProcesPrijemnika::Radi()
{
    if (pid <= 0)
        return false;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return true;
    // Ended (now reaped) or not our child any more: the id must not be used again.
    pid = 0;
    return false;
}

bool TProcesPrijemnika::StartReceiver(QString* greska)
{
    if (Radi())
        return true;

    const QByteArray path = QFile::encodeName(program);
    char* const argv[] = {const_cast<char*>(path.constData()), nullptr};

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);

    // A session of its own, as a new console was: closing Velmar's terminal or pressing
    // Ctrl+C there does not reach the receiver. It starts with default signal handling.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Handles are not inherited: only the standard streams go along.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t child = 0;
    const int rc = ::posix_spawn(&child, path.constData(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        if (greska)
            *greska = QString::fromLocal8Bit(std::strerror(rc));
        return false;
    }
    pid = child;
    return true;
}

void TProcesPrijemnika::StopReceiver()
{
    if (pid <= 0)
        return;
    // The id stays ours until the child is reaped, so the signal cannot reach a stranger
    // that got the same number.
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = 0;
}

void TProcesPrijemnika::Zaustavi()
{
    if (Radi())
        ::kill(pid, SIGSTOP);
}

void TProcesPrijemnika::Nastavi()
{
    if (Radi())
        ::kill(pid, SIGCONT);
}
