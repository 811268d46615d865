#include "app/USamoJednaInstanca.h"

#include "LokalnaVeza.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {
// A peer that sends more than this without a line end is not one of ours.
constexpr qsizetype kNajduzaLinija = 256;
} // namespace

TSamoJednaInstanca::TSamoJednaInstanca(const QString& naslov, QObject* parent)
    : QObject(parent)
    , naslov(naslov)
{
}

TSamoJednaInstanca::~TSamoJednaInstanca()
{
    if (server)
        server->close();
    if (lock)
        lock->unlock();
}

QString TSamoJednaInstanca::LockFile(const QString& naslov)
{
    return LokalnaVeza::LockFile(naslov);
}

QString TSamoJednaInstanca::ImeServera(const QString& naslov)
{
    return LokalnaVeza::ImeServera(naslov);
}

bool TSamoJednaInstanca::SamoJednaInstanca()
{
    if (server)
        return true;
    lock = std::make_unique<QLockFile>(LockFile(naslov));
    // A lock is stale only when its process is gone, never by age: Velmar runs for days.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        const bool drugaKopija = lock->error() == QLockFile::LockFailedError;
        lock.reset();
        if (drugaKopija) {
            // The other copy may be between taking the lock and listening.
            Posalji(naslov, kAktiviraj, 3000);
            return false;
        }
        // The runtime folder is not usable: rather run unguarded than not at all.
        qWarning("single-instance lock unavailable; running without it");
        return true;
    }
    const QString name = ImeServera(naslov);
    // A socket left by a crashed copy: the lock says nobody else owns it now.
    QLocalServer::removeServer(name);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name))
        qWarning("single-instance socket %s: %s", qPrintable(name), qPrintable(server->errorString()));
    connect(server, &QLocalServer::newConnection, this, &TSamoJednaInstanca::NovaVeza);
    return true;
}

void TSamoJednaInstanca::NovaVeza()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine())
                Primljeno(socket->readLine().trimmed());
            if (socket->bytesAvailable() > kNajduzaLinija)
                socket->abort();
        });
    }
}

void TSamoJednaInstanca::Primljeno(const QByteArray& linija)
{
    if (linija == kAktiviraj)
        emit Aktiviraj();
    else if (linija == kOurBroadcastMessage)
        emit OurBroadcastMessage();
}

bool TSamoJednaInstanca::Posalji(const QString& naslov, const QByteArray& poruka, int cekajMs)
{
    return LokalnaVeza::Posalji(naslov, poruka, cekajMs);
}
