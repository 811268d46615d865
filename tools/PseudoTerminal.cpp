/*
 * Opens the analyser's end of a line, either a new pseudo-terminal pair or a serial device, and
 * puts it in raw mode. The open() and openDevice() wrappers reduce the resulting Line to a
 * descriptor, handing the rest back through out-arguments. With a descriptor in hand, writeAll
 * pushes a whole buffer through interrupts and a full output queue, readFor gathers up to a byte
 * count within one deadline, and drain takes only what is already queued. peerOpen and
 * waitPeerOpen use POLLHUP on the master to tell whether a receiver holds the slave open.
 */
#include "PseudoTerminal.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
// VMIN 1 with VTIME 0 makes a read return as soon as one byte is there, with no inter-byte timer.
// A speed of 0 leaves the line's speed alone, which is how the pseudo-terminal is set up. Only
// tcgetattr and tcsetattr decide the result; the speed calls are not checked.
bool makeRaw(int fd, speed_t speed)
{
    termios t {};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (speed) {
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
    }
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// Any other rate, for example 14400, gives 0, and openSerial reports that as unsupported.
speed_t speedOf(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
    }
}

// Reads errno, so it must be called straight after the failing call, before anything else can
// change errno.
QByteArray systemError(const QByteArray& what)
{
    return what + ": " + std::strerror(errno);
}
} // namespace

PseudoTerminal::Line PseudoTerminal::openPty()
{
    Line line;
    // Close-on-exec: a receiver started from here must not hold the analyser's end too.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave can be opened only after both grantpt and unlockpt succeed. On any failure the
    // master, if it was opened, is closed so that no descriptor leaks.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        line.error = systemError("cannot open a pseudo-terminal");
        if (master >= 0)
            ::close(master);
        return line;
    }
    // ptsname points to static storage, so its text is copied into the QByteArray at once.
    line.slavePath = ptsname(master);
    // Raw before anyone reads: a cooked line would turn CR into LF and echo the bytes back.
    const int slave = ::open(line.slavePath.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        line.error = systemError("cannot open " + line.slavePath);
        ::close(master);
        return line;
    }
    // Closing the slave again leaves nobody on the other end, so the master reports POLLHUP until
    // a receiver opens slavePath.
    makeRaw(slave, 0);
    ::close(slave);
    makeRaw(master, 0);
    line.fd = master;
    return line;
}

PseudoTerminal::Line PseudoTerminal::openSerial(const QByteArray& path, int baud)
{
    Line line;
    const speed_t speed = speedOf(baud);
    // Checked before opening, so an unsupported rate never touches the device.
    if (!speed) {
        line.error = "unsupported baud rate " + QByteArray::number(baud);
        return line;
    }
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        line.error = systemError("cannot open " + path);
        return line;
    }
    // The descriptor is closed on failure, so the caller gets only -1 and the message.
    if (!makeRaw(fd, speed)) {
        line.error = systemError("cannot set up " + path);
        ::close(fd);
        return line;
    }
    line.fd = fd;
    return line;
}

int PseudoTerminal::open(QByteArray& slavePath, QByteArray& error)
{
    const Line line = openPty();
    slavePath = line.slavePath;
    error = line.error;
    return line.fd;
}

int PseudoTerminal::openDevice(const QByteArray& path, int baud, QByteArray& error)
{
    const Line line = openSerial(path, baud);
    error = line.error;
    return line.fd;
}

bool PseudoTerminal::peerOpen(int master)
{
    // No events are requested: POLLHUP is reported anyway, and on a master it means no one holds
    // the slave open. A poll error also counts as not open.
    pollfd p {master, 0, 0};
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

bool PseudoTerminal::waitPeerOpen(int master, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // Polls every 10 ms against elapsed time, so the total wait can pass timeoutMs by up to one
    // sleep.
    while (!peerOpen(master)) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool PseudoTerminal::writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take only part of the buffer, and the loop advances by what was taken. For
        // example, 10000 bytes taken as 4096 then 5904 ends with done at 10000.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A full queue on a non-blocking descriptor gives EAGAIN; waiting up to 100 ms for
            // POLLOUT avoids a busy loop. Any other error returns false, and the bytes already
            // sent stay sent.
            if (errno == EAGAIN) {
                pollfd p {fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return false;
        }
        done += n;
    }
    return true;
}

QByteArray PseudoTerminal::readFor(int fd, qsizetype want, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < want) {
        // Recomputed on every turn, so interruptions and partial reads all count against the same
        // deadline.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            break;
        pollfd p {fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        // A timeout (0) or a poll error ends the read with whatever has arrived so far.
        if (r <= 0)
            break;
        if (p.revents & POLLIN) {
            char buf[4096];
            // Never asks for more than is still wanted, so the result never exceeds want. For
            // example, want 10 with 6 already read asks for at most 4.
            const ssize_t n = ::read(fd, buf, size_t(std::min<qsizetype>(want - got.size(), sizeof buf)));
            if (n > 0) {
                got.append(buf, n);
                continue;
            }
        }
        // The other end is closed (POLLHUP, EIO): it may come back; no spinning meanwhile.
        QThread::msleep(20);
    }
    return got;
}

QByteArray PseudoTerminal::drain(int fd)
{
    QByteArray got;
    char buf[4096];
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        // Stops at the first poll that shows nothing readable, so only bytes already queued are
        // returned. A hangup or a failed read also ends it.
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    return got;
}

void PseudoTerminal::close(int fd)
{
    // A negative descriptor, as a failed open gives, is ignored.
    if (fd >= 0)
        ::close(fd);
}
