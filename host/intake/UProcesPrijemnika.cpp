#include "intake/UProcesPrijemnika.h"

#include "Analizatori.h"
#include "AtomicFile.h"
#include "Jezik.h"
#include "LokalnaVeza.h"
#include "ProgramFolder.h"

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLocale>
#include <QThread>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
struct StanjeProcesa {
    char stanje = '?';
    quint64 pocetak = 0;
};

// Fields 3 (state) and 22 (start time) of /proc/PID/stat; the name before them may hold
// blanks and parentheses, so counting starts after its last ')'.
std::optional<StanjeProcesa> procitaj(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray s = f.readAll();
    const qsizetype kraj = s.lastIndexOf(')');
    if (kraj < 0)
        return std::nullopt;
    const QList<QByteArray> polja = s.mid(kraj + 2).split(' ');
    if (polja.size() < 20 || polja[0].isEmpty())
        return std::nullopt;
    bool ok = false;
    const quint64 pocetak = polja[19].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return StanjeProcesa{polja[0][0], pocetak};
}

// The process `pid` that started at `pocetak` still runs (a zombie has let its port go).
bool isti(pid_t pid, quint64 pocetak)
{
    const std::optional<StanjeProcesa> s = procitaj(pid);
    return s && s->pocetak == pocetak && s->stanje != 'Z' && s->stanje != 'X';
}

QString kanonskiFolder()
{
    const QString folder = ProgramFolder::path();
    const QString kanonski = QFileInfo(folder).canonicalFilePath();
    return kanonski.isEmpty() ? folder : kanonski;
}
} // namespace

TProcesPrijemnika::TProcesPrijemnika()
    : TProcesPrijemnika(ProgramFolder::executable(QStringLiteral("Zelvan")))
{
}

TProcesPrijemnika::TProcesPrijemnika(const QString& program)
    : program(program)
{
}

TProcesPrijemnika::~TProcesPrijemnika() = default;

QString TProcesPrijemnika::Zapis(int analizator)
{
    return Analizatori::Fajl(QStringLiteral("Zelvan.pid"), analizator);
}

TProcesPrijemnika::Proces& TProcesPrijemnika::proces(int analizator)
{
    for (const std::unique_ptr<Proces>& p : procesi) {
        if (p->analizator == analizator)
            return *p;
    }
    procesi.push_back(std::make_unique<Proces>());
    procesi.back()->analizator = analizator;
    return *procesi.back();
}

pid_t TProcesPrijemnika::Pid(int analizator) const
{
    for (const std::unique_ptr<Proces>& p : procesi) {
        if (p->analizator == analizator)
            return p->pid;
    }
    return 0;
}

bool TProcesPrijemnika::Radi(int analizator)
{
    return radi(proces(analizator));
}

bool TProcesPrijemnika::radi(Proces& p)
{
    if (p.pid <= 0)
        return false;
    if (p.preuzet) {
        if (isti(p.pid, p.pocetak))
            return true;
        p.pid = 0;
        return false;
    }
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(p.pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return true;
    // Ended (now reaped) or not our child any more: the id must not be used again.
    p.pid = 0;
    return false;
}

bool TProcesPrijemnika::Preuzmi()
{
    bool svi = true;
    for (const int n : Analizatori::Konfigurisani()) {
        Proces& p = proces(n);
        if (!radi(p) && !preuzmi(p))
            svi = false;
    }
    return svi;
}

// The record holds the id, the start time and the canonical program folder; a record
// copied with the folder, or left by a process whose id has since been given to another,
// names nothing that runs here.
bool TProcesPrijemnika::preuzmi(Proces& p)
{
    QFile f(Zapis(p.analizator));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> polja = f.read(4096).trimmed().split('\n');
    const QList<QByteArray> broj = polja.value(0).split(' ');
    bool okPid = false;
    bool okPocetak = false;
    const pid_t stari = pid_t(broj.value(0).toInt(&okPid));
    const quint64 stariPocetak = broj.value(1).toULongLong(&okPocetak);
    if (!okPid || !okPocetak || stari <= 0 || stari == ::getpid() ||
        QString::fromUtf8(polja.value(1)) != kanonskiFolder() || !isti(stari, stariPocetak))
        return false;
    p.pid = stari;
    p.pocetak = stariPocetak;
    p.preuzet = true;
    // A receiver held by the stop signal of an older Velmar would never answer again.
    ::kill(p.pid, SIGCONT);
    qWarning("took over the receiver %d of analyser %d left running by an earlier Velmar of this folder",
             int(p.pid), p.analizator);
    return true;
}

bool TProcesPrijemnika::StartReceiver(QString* greska)
{
    bool svi = true;
    for (const int n : Analizatori::Konfigurisani()) {
        Proces& p = proces(n);
        if (!radi(p) && !pokreni(p, greska))
            svi = false;
    }
    return svi;
}

bool TProcesPrijemnika::pokreni(Proces& p, QString* greska)
{
    const QByteArray path = QFile::encodeName(program);
    QByteArrayList argumenti{path};
    for (const QString& a : ProgramFolder::arguments(program))
        argumenti << QFile::encodeName(a);
    if (p.analizator != Analizatori::kPrvi)
        argumenti << "--analyser" << QByteArray::number(p.analizator);
    // The receiver's messages in the language the workstation was started in, where it
    // would not choose that one by itself.
    const QString jezik = Jezik::Tekuci();
    if (!jezik.isEmpty() && jezik != Jezik::Izaberi(QString(), Jezik::IzPodesavanja(), QLocale::system()))
        argumenti << "--lang" << jezik.toLatin1();
    std::vector<char*> argv;
    for (QByteArray& a : argumenti)
        argv.push_back(a.data());
    argv.push_back(nullptr);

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
    const int rc = ::posix_spawn(&child, path.constData(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        if (greska)
            *greska = QString::fromLocal8Bit(std::strerror(rc));
        return false;
    }
    p.pid = child;
    p.preuzet = false;
    // Until it is reaped the child's entry stays, so its start time can be read.
    const std::optional<StanjeProcesa> s = procitaj(child);
    p.pocetak = s ? s->pocetak : 0;
    QString razlog;
    const QString zapis = Zapis(p.analizator);
    if (!s || !AtomicFile::write(zapis, QByteArray::number(child) + ' ' + QByteArray::number(p.pocetak) + '\n' +
                                            kanonskiFolder().toUtf8() + '\n',
                                 &razlog))
        qWarning().noquote() << "cannot record the receiver in" << zapis << razlog;
    return true;
}

void TProcesPrijemnika::StopReceiver()
{
    for (const std::unique_ptr<Proces>& p : procesi)
        zaustavi(*p);
}

void TProcesPrijemnika::zaustavi(Proces& p)
{
    p.pauza.reset();
    if (p.pid <= 0)
        return;
    if (p.preuzet) {
        // Not ours to reap: it is gone once its entry is, or is only a zombie. Its id is
        // checked with its start time before the signal, so no stranger gets it.
        if (isti(p.pid, p.pocetak))
            ::kill(p.pid, SIGKILL);
        QElapsedTimer sat;
        sat.start();
        while (isti(p.pid, p.pocetak) && sat.elapsed() < 10000)
            QThread::msleep(10);
    } else {
        // The id stays ours until the child is reaped, so the signal cannot reach a
        // stranger that got the same number.
        ::kill(p.pid, SIGKILL);
        int status = 0;
        while (::waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // The record goes with its process (another object's process keeps its own).
    QFile zapis(Zapis(p.analizator));
    if (zapis.open(QIODevice::ReadOnly) && zapis.readLine().split(' ').value(0).toInt() == int(p.pid)) {
        zapis.close();
        zapis.remove();
    }
    p.pid = 0;
    p.preuzet = false;
}

bool TProcesPrijemnika::Zaustavi()
{
    bool svi = false;
    for (const std::unique_ptr<Proces>& p : procesi) {
        if (p->pid <= 0)
            continue;
        if (!pauziraj(*p))
            return false;
        svi = true;
    }
    return svi;
}

bool TProcesPrijemnika::pauziraj(Proces& p)
{
    p.pauza.reset();
    if (!radi(p))
        return false;
    auto veza = std::make_unique<QLocalSocket>();
    veza->connectToServer(LokalnaVeza::ImeServeraPrijemnika(ProgramFolder::path(), p.analizator));
    if (!veza->waitForConnected(1000))
        return false;
    veza->write(QByteArray(LokalnaVeza::kPauza) + ' ' + QByteArray::number(kPauzaMs) + '\n');
    veza->flush();
    // The text the receiver is storing and answering now goes first.
    QElapsedTimer sat;
    sat.start();
    while (!veza->canReadLine() && veza->state() == QLocalSocket::ConnectedState && sat.elapsed() < kPauzaMs)
        veza->waitForReadyRead(int(qMax<qint64>(1, kPauzaMs - sat.elapsed())));
    const bool potvrdjeno = veza->canReadLine() && veza->readLine().trimmed() == LokalnaVeza::kPauzirano;
    if (!potvrdjeno)
        qWarning("the receiver of analyser %d did not confirm the pause", p.analizator);
    p.pauza = std::move(veza);
    return potvrdjeno;
}

void TProcesPrijemnika::Nastavi()
{
    for (const std::unique_ptr<Proces>& p : procesi)
        nastavi(*p);
}

void TProcesPrijemnika::nastavi(Proces& p)
{
    if (!p.pauza)
        return;
    if (p.pauza->state() == QLocalSocket::ConnectedState) {
        p.pauza->write(QByteArray(LokalnaVeza::kNastavi) + '\n');
        p.pauza->flush();
        p.pauza->waitForBytesWritten(1000);
        p.pauza->disconnectFromServer();
    }
    p.pauza.reset();
}
