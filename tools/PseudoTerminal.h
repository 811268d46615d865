#pragma once
// The analyser's end of the serial line on Linux: a pseudo-terminal master (or a serial
// device) in raw mode, with blocking writes and reads bounded by a timeout.
#include <QByteArray>

namespace PseudoTerminal {

// Opens a pseudo-terminal in raw mode and gives its slave path (the receiver's port).
// The slave has been opened and closed once, so peerOpen() is false until someone opens
// it. Returns -1 with `error` set on failure.
int open(QByteArray& slavePath, QByteArray& error);
// Opens a serial device in raw mode at `baud` (a standard rate). -1 with `error` on failure.
int openDevice(const QByteArray& path, int baud, QByteArray& error);
// Whether the other end of the pseudo-terminal `master` is open.
bool peerOpen(int master);
// Waits until the other end is open; false after `timeoutMs`.
bool waitPeerOpen(int master, int timeoutMs);
bool writeAll(int fd, const QByteArray& bytes);
// Reads until `want` bytes have come or `timeoutMs` has passed.
QByteArray readFor(int fd, qsizetype want, int timeoutMs);
// What is waiting to be read now, without waiting.
QByteArray drain(int fd);
void close(int fd);

} // namespace PseudoTerminal
