#pragma once
// The analyser's end of the serial line on Linux: a pseudo-terminal master (or a serial
// device) in raw mode, with blocking writes and reads bounded by a timeout.
#include <QByteArray>

namespace PseudoTerminal {

// The analyser's end of an opened line: `fd` is -1 when it could not be opened, and
// `error` then says why. `slavePath` is the receiver's port of a pseudo-terminal.
struct Line {
    int fd = -1;
    QByteArray slavePath;
    QByteArray error;
    bool ok() const { return fd >= 0; }
};

// Opens a pseudo-terminal in raw mode. The slave has been opened and closed once, so
// peerOpen() is false until someone opens it.
Line openPty();
// Opens a serial device in raw mode at `baud` (a standard rate).
Line openSerial(const QByteArray& path, int baud);
// The same, as a descriptor (-1 on failure) with the rest given back through the arguments.
int open(QByteArray& slavePath, QByteArray& error);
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
