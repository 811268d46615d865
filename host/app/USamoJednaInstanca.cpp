#include "app/USamoJednaInstanca.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {
// A peer that sends more than this without a line end is not one of ours.
constexpr qsizetype kNajduzaLinija = 256;

QString folder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

// The marker's name, as the atom "OnlyOne" + the first 20 characters of the title was;
// characters that do not belong in a file name become '_'.
QString ime(const QString& naslov)
{
    QString s = QStringLiteral("OnlyOne") + naslov.left(20);
    for (QChar& c : s) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return s;
}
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
    return QDir(folder()).filePath(ime(naslov) + QStringLiteral(".lock"));
}

QString TSamoJednaInstanca::ImeServera(const QString& naslov)
{
    return QDir(folder()).filePath(ime(naslov) + QStringLiteral(".socket"));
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
    QElapsedTimer sat;
    sat.start();
    do {
        QLocalSocket socket;
        socket.connectToServer(ImeServera(naslov));
        if (socket.waitForConnected(qMax<qint64>(1, cekajMs - sat.elapsed()))) {
            socket.write(poruka + '\n');
            const bool ok = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return ok;
        }
        QThread::msleep(50);
    } while (sat.elapsed() < cekajMs);
    return false;
}
