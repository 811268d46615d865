// analyser-sim: plays the Hitachi 902 on a pseudo-terminal (or a serial device), sends
// result messages, checks each answer (STX, '>', end code) and measures its latency.
#include "AnalyserMessage.h"
#include "AstmE1381.h"
#include "PseudoTerminal.h"
#include "UObradaPrimljenogKoda.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
// Plays the instrument end of a line: it builds result messages from a token file or from
// generated fields (plus control samples), opens a pseudo-terminal or a serial device, sends them
// and judges every answer. Two paths share the counters: the Hitachi path groups messages into
// write units (burst, pair, cut halves, split chunks) and expects STX, '>' and the end code per
// message, while the ASTM path hands each message to an AstmE1381::Veza link in runAstm, with
// faults injected once each. Every event is one flushed stdout line via say, so a reader can take
// the PTY path from the first line; setup errors go through fail with exit code 2. main parses
// options, builds messages, opens the line, optionally waits for stdin and for the peer to open
// the pseudo-terminal, then sends and ends with a SUMMARY whose p50 and p99 come from percentile.
void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Exit code 2 keeps usage and setup errors apart from exit code 1, which main returns when some
// answer was not right.
[[noreturn]] void fail(const QByteArray& why)
{
    std::fprintf(stderr, "analyser-sim: %s\n", why.constData());
    std::exit(2);
}

// Writes each byte as its unsigned decimal value, comma-joined, so control bytes show in the
// report: STX, '>' and CR give "2,62,13".
QByteArray visible(const QByteArray& bytes)
{
    QByteArrayList out;
    for (const char c : bytes)
        out << QByteArray::number(int(static_cast<unsigned char>(c)));
    return out.join(',');
}

// Nearest rank with rounding on a sorted copy, so the caller's list keeps its order: for 4 values
// and p 0.5 the index is 1.5 + 0.5 = 2, the third smallest; for p 0.99 it is 2.97 + 0.5, truncated
// to 3, the largest. An empty list gives 0.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = qsizetype(p * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Parses a comma list of message numbers for an option. Empty pieces are skipped, so an unset
// option gives an empty set, and duplicates collapse. Any piece that is not a number of at least 1
// ends the program through fail.
QSet<int> numbersOf(const QString& list, const char* option)
{
    QSet<int> out;
    for (const QString& c : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool isNumber = false;
        const int n = c.trimmed().toInt(&isNumber);
        if (!isNumber || n < 1)
            fail(QByteArray("--") + option + " wants message numbers");
        out.insert(n);
    }
    return out;
}

// What the ASTM run does wrong on purpose, per message number.
struct AstmFaults {
    QSet<int> badChecksum; // its last frame goes once with a wrong checksum
    QSet<int> dropAck;     // the ACK of its last frame is taken as garbled once: the frame goes again
    QSet<int> contention;  // before it, an ENQ is answered as if the host's ENQ had crossed ours
};

// Plays the instrument of ASTM E1381: each message in its own transfer (ENQ, frames, EOT);
// one that is given up (no answer in time, NAK after six repeats) is tried again from its
// ENQ, up to `attempts` times. Reports "ANSWER n ok latency_ms=X" (from the last frame to
// its ACK), "NAK n" for each refused frame, and "GAVEUP n" for each attempt given up.
struct AstmResult {
    // ok counts transfers the link reported as sent, each with one latency; timedOut counts
    // messages given up `attempts` times.
    int ok = 0, timedOut = 0;
    QList<double> latencies;
};

// Each message gets its own link in the Instrument role and its own loop. The loop sends whatever
// the link wants sent, handles its events, then waits for input until the link's deadline and
// feeds in either the bytes or, on silence, the time. The frames are computed here only to
// recognise the last frame when it goes out.
AstmResult runAstm(int fd, const QByteArrayList& messages, int frameText, int answerTimeoutMs, int retryMs,
                   int attempts, int intervalMs, const AstmFaults& faults)
{
    AstmResult result;
    QElapsedTimer clock;
    clock.start();
    AstmE1381::Vremena vremena;
    vremena.odgovorMs = answerTimeoutMs;
    vremena.posleOdustajanjaMs = retryMs;
    vremena.posleNakMs = retryMs;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const int n = int(i + 1);
        const QByteArray nb = QByteArray::number(n);
        const QByteArrayList frames = AstmE1381::Okviri(messages[i], frameText);
        const QByteArray lastFrame = frames.last();
        AstmE1381::Veza veza(AstmE1381::Veza::Uloga::Instrument, vremena);
        veza.PostaviNajviseTeksta(frameText);
        // Local copies of the fault flags are cleared on first use, so each fault fires once per
        // message, not on every repeat.
        bool corrupt = faults.badChecksum.contains(n);
        bool drop = faults.dropAck.contains(n);
        bool cross = faults.contention.contains(n);
        // True once the current attempt has sent its last frame; the drop-ack fault waits for it
        // so it hits that frame's ACK, not an earlier one.
        bool lastFrameOut = false;
        QElapsedTimer latency;
        int gaveUp = 0;
        bool done = false;
        // Bytes left on the line, such as a late answer to an earlier message, are drained before
        // the new transfer so its link never sees them; only their count is reported.
        const QByteArray stray = PseudoTerminal::drain(fd);
        if (!stray.isEmpty())
            say("STRAY bytes=" + QByteArray::number(stray.size()));
        veza.Posalji(messages[i], clock.elapsed());
        while (!done) {
            QByteArray out = veza.UzmiZaSlanje();
            if (!out.isEmpty()) {
                // The last frame may go out alone or at the end of a larger write. The latency
                // timer restarts on every sending of it, so a repeated frame is timed from its
                // final sending to the ACK.
                if (out == lastFrame || out.endsWith(lastFrame)) {
                    lastFrameOut = true;
                    latency.start();
                    if (corrupt) {
                        corrupt = false;
                        // One checksum digit off: the host must refuse the frame.
                        char& digit = out[out.size() - 4];
                        // The frame ends with two checksum characters, CR and LF, so size - 4 is
                        // the first checksum character. '0' becomes '1' and any other character
                        // becomes '0', so it always changes.
                        digit = digit == '0' ? '1' : '0';
                    }
                }
                PseudoTerminal::writeAll(fd, out);
            }
            for (const AstmE1381::Veza::Dogadjaj d : veza.UzmiDogadjaje()) {
                using D = AstmE1381::Veza::Dogadjaj;
                if (d == D::NakPrimljen) {
                    say("NAK " + nb);
                } else if (d == D::Sudar) {
                    say("CONTENTION " + nb);
                } else if (d == D::PorukaPoslata) {
                    const double ms = double(latency.nsecsElapsed()) / 1e6;
                    ++result.ok;
                    result.latencies << ms;
                    say("ANSWER " + nb + " ok latency_ms=" + QByteArray::number(ms, 'f', 1));
                    done = true;
                } else if (d == D::PorukaPrekinuta || d == D::EnqOdbijen) {
                    say("GAVEUP " + nb);
                    lastFrameOut = false;
                    if (++gaveUp >= attempts) {
                        ++result.timedOut;
                        say("ANSWER " + nb + " timeout");
                        done = true;
                    }
                }
            }
            if (done)
                break;
            const qint64 now = clock.elapsed();
            const qint64 due = veza.Rok();
            // A negative deadline means the link waits for nothing, so poll every 50 ms; otherwise
            // wait until the deadline, bounded to 1..50 ms. Due in 120 ms gives 50, while already
            // 5 ms late gives 1, so an overdue timer is handled on the next pass.
            const int wait = int(qBound(qint64(1), due < 0 ? qint64(50) : due - now, qint64(50)));
            QByteArray in = PseudoTerminal::readFor(fd, 1, wait);
            // Silence: telling the link the time lets its timers (answer timeout, retry delay)
            // fire.
            if (in.isEmpty()) {
                veza.Vreme(clock.elapsed());
                continue;
            }
            // Contention only replaces an ACK to our ENQ, and only once. The host receives an EOT
            // first, so it leaves the transfer it had started before the instrument asks again.
            if (cross && in == QByteArray(1, AstmE1381::ACK) &&
                veza.TrenutnoStanje() == AstmE1381::Veza::Stanje::CekaOdgovorNaEnq) {
                // As if the host's ENQ had crossed ours: the instrument waits and asks again.
                cross = false;
                in = QByteArray(1, AstmE1381::ENQ);
                // The host took our ENQ and waits for frames; it goes back to idle once our
                // next ENQ comes or its own timer runs out, so end its transfer first.
                PseudoTerminal::writeAll(fd, QByteArray(1, AstmE1381::EOT));
            } else if (drop && lastFrameOut && in == QByteArray(1, AstmE1381::ACK)) {
                // The ACK becomes an unexpected byte, so the link treats it as garbled and repeats
                // the frame.
                drop = false;
                in = "?";
            }
            veza.Primi(in, clock.elapsed());
        }
        // The pause comes between messages only, never after the last one.
        if (intervalMs > 0 && i + 1 < messages.size())
            QThread::msleep(intervalMs);
    }
    return result;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("analyser-sim"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "Plays the Hitachi 902: sends result messages on a pseudo-terminal (its slave path is the "
        "first output line, \"PTY /dev/pts/N\") or a serial device, checks each answer and reports "
        "\"ANSWER n ok latency_ms=X\", then a SUMMARY line. Exit code 0 when every answer was right."));
    cli.addHelpOption();
    const QCommandLineOption device("device", "Use this serial device instead of a pseudo-terminal.", "path");
    const QCommandLineOption baud("baud", "Baud rate of --device (default 9600).", "n", "9600");
    const QCommandLineOption file("file", "Send the messages of this file, one per line in token form "
                                          "([STX]:N ...[ETX][CR][LF]).", "file");
    const QCommandLineOption count("count", "Number of generated messages (default 1).", "n", "1");
    const QCommandLineOption controls("controls", "After the generated messages, N control samples (function F): "
                                                  "level 1 (sample 9001) and level 2 (sample 9002) in turn, the "
                                                  "third run beyond +3 SD (default 0).", "n", "0");
    const QCommandLineOption items("items", "Result items per generated message (default 3).", "n", "3");
    const QCommandLineOption interval("interval-ms", "Pause after each answer (default 0).", "ms", "0");
    const QCommandLineOption function("function", "Function character A, N, D, Q or F (default N).", "c", "N");
    const QCommandLineOption ident("ident", "The same ident number for every message.", "text");
    const QCommandLineOption emptyIdent("empty-ident", "Messages without ident number.");
    const QCommandLineOption identPrefix("ident-prefix", "Ident numbers P1, P2, ... (default ID).", "P", "ID");
    const QCommandLineOption endCode("end-code", "End-of-data code as tokens (default [ETX][CR][LF]).",
                                     "tokens", "[ETX][CR][LF]");
    const QCommandLineOption split("split", "Send each message in N chunks with small gaps.", "N", "1");
    const QCommandLineOption splitGap("split-gap-ms", "Gap between chunks (default 30).", "ms", "30");
    const QCommandLineOption pair("pair", "Send two messages in one write (as --burst 2).");
    const QCommandLineOption burst("burst", "Send N messages in one write, without waiting for the answers "
                                            "in between; then wait for their N answers.", "N", "1");
    const QCommandLineOption cut("cut", "Line drops: these messages (numbers, comma-separated) lose their "
                                        "second half and are never answered; reported as \"CUT n\".", "list");
    const QCommandLineOption waitStart("wait-start", "Wait for a line on standard input before sending.");
    const QCommandLineOption answerTimeout("answer-timeout-ms", "Wait this long for each answer (default 5000).",
                                           "ms", "5000");
    const QCommandLineOption openTimeout("open-timeout-ms",
                                         "Wait this long for the receiver to open the pseudo-terminal "
                                         "(default 30000).", "ms", "30000");
    const QCommandLineOption printSent("print-sent", "Print \"SENT n ident=... items=kanal:rezultat:alarm,...\" "
                                                     "for each message.");
    const QCommandLineOption protocol("protocol", "hitachi (default) or astm: E1394 records in E1381 frames, "
                                                  "each message in its own transfer, given up messages sent again.",
                                      "name", "hitachi");
    const QCommandLineOption frameText("frame-text", "ASTM: text per frame at most; a longer record goes on in "
                                                     "ETB frames (default 240).", "n", "240");
    const QCommandLineOption badChecksum("bad-checksum", "ASTM: these messages send their last frame once with "
                                                         "a wrong checksum.", "list");
    const QCommandLineOption dropAck("drop-ack", "ASTM: these messages take the ACK of their last frame as "
                                                 "garbled once and send the frame again.", "list");
    const QCommandLineOption contention("contention", "ASTM: these messages meet an ENQ in answer to their ENQ "
                                                      "(both ends want the line); the instrument asks again.", "list");
    const QCommandLineOption attempts("attempts", "ASTM: transfers of one message before it counts as "
                                                  "unanswered (default 5).", "n", "5");
    const QCommandLineOption retry("retry-ms", "ASTM: wait after a given-up transfer (default 10000).", "ms", "10000");
    // Options are listed in help in the order they are added, ASTM options first.
    for (const auto* o : {&protocol, &frameText, &badChecksum, &dropAck, &contention, &attempts, &retry})
        cli.addOption(*o);
    for (const auto* o : {&device, &baud, &file, &count, &controls, &items, &interval, &function, &ident, &emptyIdent,
                          &identPrefix, &endCode, &split, &splitGap, &pair, &burst, &cut, &waitStart, &answerTimeout,
                          &openTimeout, &printSent})
        cli.addOption(*o);
    cli.process(app);

    // Reads an option as an integer within [min, max] or ends the program, naming the option's
    // first name. It is called wherever the value is needed, so --items is parsed again for the
    // control samples.
    const auto number = [&](const QCommandLineOption& o, int min, int max) {
        bool ok = false;
        const int n = cli.value(o).toInt(&ok);
        if (!ok || n < min || n > max)
            fail("--" + o.names().first().toLatin1() + " wants a number from " + QByteArray::number(min) +
                 " to " + QByteArray::number(max));
        return n;
    };
    const QByteArray end = TObradaPrimljenogKoda::TokensToText(cli.value(endCode).toLatin1());
    // One answer per message is exactly these bytes; its size sets both how much the Hitachi path
    // reads and where it slices the answers apart.
    const QByteArray expected = QByteArray(1, TObradaPrimljenogKoda::STX) + '>' + end;

    // What to send: each message with its SENT line.
    QByteArrayList messages;
    QByteArrayList sentLines;
    // The protocol name is matched ignoring letter case; anything other than hitachi or astm ends
    // the program.
    const bool astm = cli.value(protocol).compare(QLatin1String("astm"), Qt::CaseInsensitive) == 0;
    if (!astm && cli.value(protocol).compare(QLatin1String("hitachi"), Qt::CaseInsensitive) != 0)
        fail("--protocol is hitachi or astm");
    if (astm) {
        // Options that shape Hitachi writes have no meaning in an ASTM transfer, so they are
        // refused rather than ignored.
        for (const auto* o : {&file, &split, &pair, &burst, &cut})
            if (cli.isSet(*o))
                fail("--" + o->names().first().toLatin1() + " is for the Hitachi 902 protocol");
    }
    // Filled only from generated and control fields; --file is refused under ASTM, so this list
    // never misses file messages that it should have.
    QByteArrayList astmMessages;
    if (cli.isSet(file)) {
        QFile in(cli.value(file));
        if (!in.open(QIODevice::ReadOnly))
            fail("cannot read " + cli.value(file).toLocal8Bit());
        // Each non-blank line is one message, numbered by its place among non-blank lines. A
        // trailing CR is stripped so CRLF files give the same bytes.
        for (QByteArray line : in.readAll().split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.trimmed().isEmpty())
                continue;
            messages << TObradaPrimljenogKoda::TokensToText(line);
            sentLines << "SENT " + QByteArray::number(messages.size()) + " tokens=" + line;
        }
    } else {
        AnalyserMessage::Generator gen;
        gen.function = cli.value(function).toLatin1();
        gen.items = number(items, 0, 999);
        gen.ident = cli.value(ident).toLatin1();
        gen.identPrefix = cli.value(identPrefix).toLatin1();
        gen.emptyIdent = cli.isSet(emptyIdent);
        const int n = number(count, 0, 1000000);
        for (int i = 1; i <= n; ++i) {
            const AnalyserMessage::Fields f = gen.message(i);
            messages << AnalyserMessage::frame(f, end);
            astmMessages << AnalyserMessage::astm(f);
            sentLines << AnalyserMessage::sentLine(i, f);
        }
    }
    // Control samples come after the other messages and are numbered on from them; each has at
    // least one item even with --items 0.
    const int controlCount = number(controls, 0, 100000);
    for (int i = 1; i <= controlCount; ++i) {
        const AnalyserMessage::Fields f = AnalyserMessage::control(i, std::max(1, number(items, 0, 999)));
        messages << AnalyserMessage::frame(f, end);
        astmMessages << AnalyserMessage::astm(f);
        // After the append, messages.size() is this control sample's message number.
        sentLines << AnalyserMessage::sentLine(int(messages.size()), f);
    }
    const QSet<int> cutNumbers = numbersOf(cli.value(cut), "cut");
    // Units of one write sequence: the messages in it that expect an answer, in order.
    struct Unit {
        QByteArray bytes;
        QList<int> numbers;
        QByteArrayList lines;
    };
    // --pair wins over --burst. A new unit starts at every multiple of perUnit, so 5 messages with
    // --burst 2 make units {1,2}, {3,4} and {5}.
    const int perUnit = cli.isSet(pair) ? 2 : number(burst, 1, 1000000);
    QList<Unit> units;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (i % perUnit == 0)
            units.append(Unit{});
        Unit& unit = units.last();
        const int n = int(i + 1);
        if (cutNumbers.contains(n)) {
            // A cut message sends only its first half (7 bytes give 3) and adds no number, so no
            // answer is awaited for it; its SENT line is relabelled CUT by dropping "SENT ".
            unit.bytes += messages[i].left(messages[i].size() / 2);
            unit.lines << "CUT " + sentLines[i].mid(5);
        } else {
            unit.bytes += messages[i];
            unit.numbers << n;
            unit.lines << sentLines[i];
        }
    }
    const int chunks = number(split, 1, 1000000);
    const int gapMs = number(splitGap, 0, 600000);
    const int timeoutMs = number(answerTimeout, 1, 3600000);
    const int intervalMs = number(interval, 0, 3600000);
    const int openTimeoutMs = number(openTimeout, 0, 3600000);

    // The baud rate is only read, and only checked, when --device is given.
    const PseudoTerminal::Line opened = cli.isSet(device)
        ? PseudoTerminal::openSerial(cli.value(device).toLocal8Bit(), number(baud, 1, 4000000))
        : PseudoTerminal::openPty();
    if (!opened.ok())
        fail(opened.error);
    const QByteArray slavePath = opened.slavePath;
    // This first line names the line, so a test harness can open the slave path before anything is
    // sent.
    say(cli.isSet(device) ? "DEVICE " + cli.value(device).toLocal8Bit() : "PTY " + slavePath);
    const int fd = opened.fd;

    // Blocks until one line arrives on stdin; at end of input the error is cleared and sending
    // goes on.
    if (cli.isSet(waitStart)) {
        char line[256];
        if (!std::fgets(line, sizeof line, stdin))
            std::clearerr(stdin);
    }
    if (!cli.isSet(device)) {
        // Bytes written before the receiver has the line open and raw would meet a cooked tty.
        if (!PseudoTerminal::waitPeerOpen(fd, openTimeoutMs))
            fail("nobody opened " + slavePath);
        say("OPENED " + slavePath);
    }

    QList<double> latencies;
    int ok = 0, bad = 0, timedOut = 0, sent = 0;
    // The ASTM path does all its sending in runAstm and prints all SENT lines first; clearing
    // units makes the Hitachi loop below do nothing.
    if (astm) {
        if (cli.isSet(printSent)) {
            for (const QByteArray& line : sentLines)
                say(line);
        }
        const AstmFaults faults{numbersOf(cli.value(badChecksum), "bad-checksum"), numbersOf(cli.value(dropAck), "drop-ack"),
                                numbersOf(cli.value(contention), "contention")};
        // Text per frame is capped at the link's own maximum.
        const AstmResult r = runAstm(fd, astmMessages, number(frameText, 1, AstmE1381::kNajviseTeksta), timeoutMs,
                                     number(retry, 0, 3600000), number(attempts, 1, 1000), intervalMs, faults);
        ok = r.ok;
        timedOut = r.timedOut;
        latencies = r.latencies;
        sent = int(astmMessages.size());
        units.clear();
    }
    for (qsizetype u = 0; u < units.size(); ++u) {
        const QByteArray stray = PseudoTerminal::drain(fd);
        if (!stray.isEmpty())
            say("STRAY bytes=" + visible(stray));
        const Unit& unit = units[u];
        // Ceiling division: 100 bytes in 3 chunks give 34, 34 and 32 bytes; with more chunks than
        // bytes, fewer chunks are written.
        const qsizetype perChunk = (unit.bytes.size() + chunks - 1) / chunks;
        bool written = true;
        // Writing stops at the first failed chunk.
        for (qsizetype at = 0; at < unit.bytes.size() && written; at += perChunk) {
            if (at > 0 && gapMs > 0)
                QThread::msleep(gapMs);
            written = PseudoTerminal::writeAll(fd, unit.bytes.mid(at, perChunk));
        }
        if (cli.isSet(printSent)) {
            for (const QByteArray& line : unit.lines)
                say(line);
        }
        // Only messages that expect an answer count as sent, so cut messages never make the exit
        // code fail.
        sent += int(unit.numbers.size());
        if (!written) {
            for (const int n : unit.numbers) {
                ++bad;
                say("ANSWER " + QByteArray::number(n) + " bad write-failed");
            }
            continue;
        }
        // A unit made only of cut messages waits for nothing.
        if (unit.numbers.isEmpty())
            continue;
        QElapsedTimer latency;
        latency.start();
        // All answers of a unit are read under one timeout, so every message in a burst reports
        // the same latency.
        const QByteArray answer =
            PseudoTerminal::readFor(fd, expected.size() * unit.numbers.size(), timeoutMs);
        const double ms = double(latency.nsecsElapsed()) / 1e6;
        // The answers look alike: the first ones that came belong to the first messages.
        for (qsizetype k = 0; k < unit.numbers.size(); ++k) {
            const QByteArray n = QByteArray::number(unit.numbers[k]);
            // Slice k is the k-th answer. A short read leaves later slices empty, which counts as
            // a timeout, while a partial or different slice counts as bad.
            const QByteArray one = answer.mid(k * expected.size(), expected.size());
            if (one == expected) {
                ++ok;
                latencies << ms;
                say("ANSWER " + n + " ok latency_ms=" + QByteArray::number(ms, 'f', 1));
            } else if (one.isEmpty()) {
                ++timedOut;
                say("ANSWER " + n + " timeout");
            } else {
                ++bad;
                say("ANSWER " + n + " bad got=" + visible(one) + " want=" + visible(expected));
            }
        }
        if (intervalMs > 0 && u + 1 < units.size())
            QThread::msleep(intervalMs);
    }
    say("SUMMARY sent=" + QByteArray::number(sent) + " ok=" + QByteArray::number(ok) +
        " bad=" + QByteArray::number(bad) + " timeout=" + QByteArray::number(timedOut) +
        " p50_ms=" + QByteArray::number(percentile(latencies, 0.50), 'f', 1) +
        " p99_ms=" + QByteArray::number(percentile(latencies, 0.99), 'f', 1));
    PseudoTerminal::close(fd);
    // Exit 0 only when every message that expected an answer got the right one; otherwise 1.
    return ok == sent ? 0 : 1;
}
