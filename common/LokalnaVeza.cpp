/*
 * Builds the lock-file and socket paths that the programs on one machine use to reach each other,
 * and sends a single line over a QLocalSocket. Every path lies in the user's runtime folder, or in
 * the temp folder when there is none. The names come either from a program's title or from a hash
 * of a program folder plus an analyser number.
 */
#include "LokalnaVeza.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {
QString folder()
{
    // An empty result means the platform gives no runtime location, so the temp folder is used
    // instead.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

// The marker's name, as the atom "OnlyOne" + the first 20 characters of the title was;
// characters that do not belong in a file name become '_'.
QString ime(const QString& naslov)
{
    // For example, the title "Lab 2.0" gives "OnlyOneLab_2_0".
    QString s = QStringLiteral("OnlyOne") + naslov.left(20);
    for (QChar& c : s) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return s;
}
} // namespace

QString LokalnaVeza::LockFile(const QString& naslov)
{
    return QDir(folder()).filePath(ime(naslov) + QStringLiteral(".lock"));
}

QString LokalnaVeza::ImeServera(const QString& naslov)
{
    return QDir(folder()).filePath(ime(naslov) + QStringLiteral(".socket"));
}

QString LokalnaVeza::ImeServeraPrijemnika(const QString& folder, int analizator)
{
    // canonicalFilePath resolves links but is empty for a missing folder; in that case the path as
    // given is hashed.
    const QString kanonski = QFileInfo(folder).canonicalFilePath();
    // Sixteen hex characters of the SHA-1 keep the name short; analyser 1 gets no suffix and
    // analyser 2 gets "-2".
    const QByteArray kljuc = QCryptographicHash::hash((kanonski.isEmpty() ? folder : kanonski).toUtf8(),
                                                     QCryptographicHash::Sha1)
                                 .toHex()
                                 .left(16);
    const QString broj = analizator > 1 ? QStringLiteral("-%1").arg(analizator) : QString();
    return QDir(::folder()).filePath(QStringLiteral("Zelvan-%1%2.socket").arg(QLatin1String(kljuc), broj));
}

bool LokalnaVeza::Posalji(const QString& naslov, const QByteArray& poruka, int cekajMs)
{
    QElapsedTimer sat;
    sat.start();
    do {
        QLocalSocket socket;
        socket.connectToServer(ImeServera(naslov));
        // Each attempt waits only for what is left of cekajMs, and never less than 1 ms.
        if (socket.waitForConnected(qMax<qint64>(1, cekajMs - sat.elapsed()))) {
            // The newline ends the message, since the receiver reads one line per message.
            socket.write(poruka + '\n');
            const bool ok = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return ok;
        }
        // A failed connection is retried every 50 ms until cekajMs has passed; with cekajMs at 0
        // there is still one attempt.
        QThread::msleep(50);
    } while (sat.elapsed() < cekajMs);
    return false;
}
