#pragma once
// The client half of the local socket on which the running Velmar listens (its server half
// is Velmar's single-instance guard): one line of text per message. A second Velmar asks the
// first to come to the front; the archive viewer tells Velmar that it has closed.
#include <QByteArray>
#include <QString>

namespace LokalnaVeza {
// What the socket carries.
inline constexpr char kAktiviraj[] = "activate";
inline constexpr char kOurBroadcastMessage[] = "Our broadcast message";
// The title of the program that listens (Velmar's application title).
inline constexpr char kNaslovVelmara[] = "Velmar";

// Where the lock file and the socket of a program with the title `naslov` lie: the user's
// runtime folder, so copies run by other users never meet.
QString LockFile(const QString& naslov);
QString ImeServera(const QString& naslov);
// The receiver's pause: Velmar holds Zelvan between two texts while it rewrites what those
// texts must not overtake. "pause <ms>" asks for a pause of at most <ms>; the receiver
// answers "paused" once no text is half stored or unanswered; "resume", the limit or the
// asker's connection closing (its process gone) ends it.
inline constexpr char kPauza[] = "pause";
inline constexpr char kPauzirano[] = "paused";
inline constexpr char kNastavi[] = "resume";
inline constexpr int kNajduzaPauzaMs = 10000;
// Where the receiver of analyser `analizator` of the program folder `folder` listens: one
// per analyser of a folder, whatever the program is called.
QString ImeServeraPrijemnika(const QString& folder, int analizator = 1);

// Sends one message to the copy that runs under `naslov`, waiting at most `cekajMs` for it
// to listen; false when none listens.
bool Posalji(const QString& naslov, const QByteArray& poruka, int cekajMs = 2000);
} // namespace LokalnaVeza
