#pragma once
// Only one copy of Velmar runs for a user at a time. The first copy holds a lock file and
// listens on a local socket, both in the user's runtime folder; a lock left by a copy that
// crashed is recognised as stale (its process is gone) and taken over. A second copy asks
// the first to come to the front and ends without a window. The same socket carries the
// notice of the archive viewer that it has closed.
#include "LokalnaVeza.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

class TSamoJednaInstanca : public QObject
{
    Q_OBJECT
public:
    // What the socket carries: one line of text per message.
    static constexpr const char* kAktiviraj = LokalnaVeza::kAktiviraj;
    static constexpr const char* kOurBroadcastMessage = LokalnaVeza::kOurBroadcastMessage;

    // `naslov` is the application's title; every copy of the program uses the same one.
    explicit TSamoJednaInstanca(const QString& naslov, QObject* parent = nullptr);
    // Gives the lock up and stops listening.
    ~TSamoJednaInstanca() override;

    // True: this is the only copy, it now holds the lock and listens. False: another copy
    // runs; it has been asked to come to the front (as far as it answers) and this copy
    // should end without showing a window.
    bool SamoJednaInstanca();

    // Sends one message to the copy that runs under `naslov`; false when none listens.
    static bool Posalji(const QString& naslov, const QByteArray& poruka, int cekajMs = 2000);
    // Where the lock file and the socket of a title lie.
    static QString LockFile(const QString& naslov);
    static QString ImeServera(const QString& naslov);

signals:
    // A second copy was started: restore the window from the tray and bring it forward.
    void Aktiviraj();
    // The archive viewer has closed: restore the window.
    void OurBroadcastMessage();

private:
    void NovaVeza();
    void Primljeno(const QByteArray& linija);

    QString naslov;
    std::unique_ptr<QLockFile> lock;
    QLocalServer* server = nullptr;
};
