// Zelvan end to end: the real program on a pseudo-terminal, in a program folder of its own
// with a real Buffer.mdb. The test plays the analyser (itself, or through analyser-sim).
#include "AnalyserMessage.h"
#include "Cp1250.h"
#include "DbConnection.h"
#include "LokalnaVeza.h"
#include "PseudoTerminal.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <unistd.h>

namespace {
// The bytes of the default tokens [ETX][CR][LF]. message() frames texts with them, and the
// simulator test strips them off each stored text.
const QByteArray kEndCode("\x03\r\n");
// fromRawData wraps the literal without copying; the length is given as 5 explicitly.
const QByteArray kAnswer(QByteArray::fromRawData("\x02\x3e\x03\x0d\x0a", 5)); // 2, 62, 3, 13, 10
// The whole dialog line Zelvan prints on standard error when the port will not open. It is matched
// byte for byte, and its \\r is the two characters backslash and r.
const QByteArray kPortDialog("DIALOG kind=Information buttons=OK answer=OK text=Ne mogu da otvorim serijski port!\\rMolim vas promenite parametre.");
constexpr int kWaitMs = 10000; // generous: the machine is shared; nothing here asserts speed

// The tests call message(1) again to compare with what was sent, so the same n and items must give
// the same bytes each time.
QByteArray message(int n, int items = 2)
{
    AnalyserMessage::Generator g;
    g.items = items;
    return AnalyserMessage::frame(g.message(n), kEndCode);
}

// Every byte value from 0 to 255 once, between STX and the end code. 03 is followed by 04 in this
// run and never by 0D 0A, so the text still ends only at the end code appended after it.
QByteArray allByteValues()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return '\x02' + bytes + kEndCode;
}

// False when the file cannot be opened or not every byte is written; the callers check it with
// QVERIFY.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// A program folder with Zelvan in it, the line to it, and the running process.
class Receiver
{
public:
    // Bit flags combined with |. NoBuffer leaves Buffer.mdb out, and NoEndCodeFile leaves
    // EndOfDataCode.txt out.
    enum Options { Plain = 0, NoBuffer = 1, NoEndCodeFile = 2 };

    // Copies the built Zelvan into the folder and makes it owner-executable. If that copy or the
    // end-code file fails, ready stays false and start() refuses. The tokens are written with a
    // CRLF line end.
    explicit Receiver(int options = Plain, const QByteArray& endCodeTokens = "[ETX][CR][LF]")
    {
        const QString zelvan = folder.file(QStringLiteral("Zelvan"));
        ready = QFile::copy(binDir() + QStringLiteral("/Zelvan"), zelvan) &&
                QFile::setPermissions(zelvan, QFile::permissions(zelvan) | QFile::ExeOwner);
        if (!(options & NoBuffer))
            folder.createDatabase(QStringLiteral("Buffer.mdb"), int(Schema::File::Buffer));
        if (!(options & NoEndCodeFile))
            ready = ready && writeFile(folder.file(QStringLiteral("EndOfDataCode.txt")), endCodeTokens + "\r\n");
    }

    // Stops the process before closing the master side, then drops the Buffer.mdb connection that
    // rows() opens.
    ~Receiver()
    {
        stop();
        PseudoTerminal::close(master);
        Db::close(QStringLiteral("Buffer.mdb"));
    }

    // Opens a pseudo-terminal for the port unless `portName` names another one, starts
    // Zelvan, and with a pseudo-terminal waits until Zelvan has it open.
    // `keepIni`: the port settings file is left as the test laid it out.
    bool start(const QByteArray& portName = {}, bool keepIni = false)
    {
        QByteArray port = portName;
        if (port.isEmpty()) {
            const PseudoTerminal::Line line = PseudoTerminal::openPty();
            if (!line.ok()) {
                qWarning() << line.error;
                return false;
            }
            master = line.fd;
            port = line.slavePath;
        }
        // The settings file is written after the pseudo-terminal exists, so it can name the slave
        // path. keepIni leaves a file the test put there, such as a link or a pipe.
        if (!ready || (!keepIni && !writeFile(folder.file(QStringLiteral("ComPodesavanja.Ini")),
                                 "[ComPort1]\r\nPort=" + port + "\r\nBaudRate=9600\r\nStopBits=1\r\n"
                                 "DataBits=8\r\nParity=None\r\nFlowControl=None\r\n")))
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets Zelvan run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LABHOST_AUTO_DIALOGS"), QString());
        process.setProcessEnvironment(env);
        // The working directory is the folder, which holds Zelvan's settings files and Buffer.mdb.
        process.setWorkingDirectory(folder.path());
        process.start(folder.file(QStringLiteral("Zelvan")), {});
        if (!process.waitForStarted(kWaitMs))
            return false;
        // When the test gave its own port name and set no master, there is no peer to wait for.
        return master < 0 || PseudoTerminal::waitPeerOpen(master, kWaitMs);
    }

    void stop()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill(); // as Velmar ends it
            process.waitForFinished(kWaitMs);
        }
        // Collects whatever standard error remains, so dialog counts see all of it. Called again
        // from the destructor, it adds only new output.
        errors += process.readAllStandardError();
    }

    bool send(const QByteArray& bytes) { return PseudoTerminal::writeAll(master, bytes); }
    // The tests treat an empty result within the timeout as no answer, for example answers(1, 300)
    // after the last expected answer.
    QByteArray answers(qsizetype size, int timeoutMs = kWaitMs)
    {
        return PseudoTerminal::readFor(master, size, timeoutMs);
    }

    // Zelvan's standard error up to now, waiting up to kWaitMs for `expected` to appear.
    QByteArray stderrWith(const QByteArray& expected)
    {
        // Polls standard error in steps of up to 100 ms. It returns when the expected text
        // appears, after kWaitMs, or once Zelvan has exited. An empty expected value matches at
        // once and returns what has come so far.
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            errors += process.readAllStandardError();
            if (errors.contains(expected) || clock.elapsed() > kWaitMs || process.state() == QProcess::NotRunning)
                return errors;
            process.waitForReadyRead(100);
        }
    }

    QByteArrayList rows()
    {
        QByteArrayList out;
        // An absent Buffer.mdb gives no rows and is not opened here.
        if (!QFile::exists(folder.file(QStringLiteral("Buffer.mdb"))))
            return out;
        QSqlQuery q(Db::connection(QStringLiteral("Buffer.mdb")));
        // Rows come in BUF_CdiBuffer order, which the tests compare with the order of sending.
        if (!q.exec(QStringLiteral("SELECT BUF_DssCode FROM Buffer ORDER BY BUF_CdiBuffer")))
            qWarning() << q.lastError().text();
        while (q.next())
            out << Cp1250::fromUnicode(q.value(0).toString());
        return out;
    }

    // CPU time Zelvan has used, in clock ticks.
    qint64 cpuTicks() const
    {
        // The command name in /proc/<pid>/stat sits in parentheses and may contain blanks, so the
        // fields are split after the last ')'. Counted from the state field as 0, index 11 is user
        // time and index 12 is system time.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        const QByteArrayList fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // -1 when the file cannot be read or has too few fields, for example once the process has
        // ended.
        return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
    }

    TestFolder folder;
    QProcess process;
    // -1 while no master side of a pseudo-terminal is held; set by start() or directly by a test.
    int master = -1;
    bool ready = false;
    // All of Zelvan's standard error read so far; stderrWith and stop() append to it.
    QByteArray errors;
};
} // namespace

class TestZelvanEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    // Every test runs the built Zelvan from binDir(), so the whole case fails early without it.
    void initTestCase() { QVERIFY2(QFile::exists(binDir() + QStringLiteral("/Zelvan")), "Zelvan is not built"); }

    // Each element of `chunks` is one write on the line, a little apart, so that Zelvan
    // mostly reads them one by one; the rows do not depend on how they are read.
    void textsBecomeRows_data()
    {
        // endCode goes into EndOfDataCode.txt, and answer is what Zelvan sends back once for each
        // stored row.
        QTest::addColumn<QByteArray>("endCode");
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QByteArrayList>("rows");
        QTest::addColumn<QByteArray>("answer");

        const QByteArray m1 = message(1), m2 = message(2);
        QTest::newRow("one message") << QByteArray("[ETX][CR][LF]") << QByteArrayList{m1} << QByteArrayList{m1} << kAnswer;
        // With m1 of size s the pieces are 1, 30, s-33 and 2 bytes, s in all. The last piece is
        // the CR LF of the end code.
        QTest::newRow("split over four reads")
            << QByteArray("[ETX][CR][LF]") << QByteArrayList{m1.left(1), m1.mid(1, 30), m1.mid(31, m1.size() - 33), m1.right(2)}
            << QByteArrayList{m1} << kAnswer;
        // chopped(2) ends the first read on ETX, and the CR LF arrive in the next read.
        QTest::newRow("end code split between reads")
            << QByteArray("[ETX][CR][LF]") << QByteArrayList{m1.chopped(2), m1.right(2)} << QByteArrayList{m1} << kAnswer;
        QTest::newRow("two texts in one read make two rows")
            << QByteArray("[ETX][CR][LF]") << QByteArrayList{m1 + m2} << QByteArrayList{m1, m2} << kAnswer;
        QTest::newRow("second begins in the read that ends the first")
            << QByteArray("[ETX][CR][LF]") << QByteArrayList{m1 + m2.left(20), m2.mid(20)} << QByteArrayList{m1, m2}
            << kAnswer;
        // 25 bytes of m1 with no end code are not stored alone. They are joined to m2 in one row,
        // and that row gets one answer.
        QTest::newRow("a fragment cut by a line drop stays before the next message")
            << QByteArray("[ETX][CR][LF]") << QByteArrayList{m1.left(25), m2} << QByteArrayList{m1.left(25) + m2}
            << kAnswer;
        // Bytes before STX are not dropped; they lead the stored row.
        QTest::newRow("bytes before STX are kept")
            << QByteArray("[ETX][CR][LF]") << QByteArrayList{QByteArray("\r\n\x15noise"), m1}
            << QByteArrayList{QByteArray("\r\n\x15noise") + m1} << kAnswer;
        QTest::newRow("all 256 byte values come back")
            << QByteArray("[ETX][CR][LF]") << QByteArrayList{allByteValues()} << QByteArrayList{allByteValues()} << kAnswer;
        // With [ETX] alone the answer is STX, '>' and ETX, with no CR LF, so the answer is framed
        // by the end code in force.
        QTest::newRow("end code ETX alone")
            << QByteArray("[ETX]") << QByteArrayList{QByteArray("\x02" "1\x03")} << QByteArrayList{QByteArray("\x02" "1\x03")}
            << QByteArray::fromRawData("\x02\x3e\x03", 3);
        // Blanks around the code in the file are not part of it.
        QTest::newRow("end code with blanks around")
            << QByteArray(" [ETX][CR][LF] \t") << QByteArrayList{m1} << QByteArrayList{m1} << kAnswer;
        // The two bytes in the places of [CKSH] and [CKSL] come back unchanged after ETX in the
        // answer, followed by CR.
        QTest::newRow("end code with fixed check characters")
            << QByteArray("[ETX][CKSH][CKSL][CR]") << QByteArrayList{QByteArray("\x02:A\x03" "3E\r")}
            << QByteArrayList{QByteArray("\x02:A\x03" "3E\r")} << QByteArray("\x02>\x03" "3E\r");
    }

    void textsBecomeRows()
    {
        QFETCH(QByteArray, endCode);
        QFETCH(QByteArrayList, chunks);
        QFETCH(QByteArrayList, rows);
        QFETCH(QByteArray, answer);
        Receiver r(Receiver::Plain, endCode);
        QVERIFY(r.start());
        for (const QByteArray& chunk : chunks) {
            QVERIFY(r.send(chunk));
            // 40 ms between writes, so Zelvan mostly reads each chunk on its own.
            QTest::qWait(40);
        }
        QByteArray expected;
        for (int i = 0; i < rows.size(); ++i)
            expected += answer;
        QCOMPARE(r.answers(expected.size()), expected);
        // The answer leaves only once the text is stored: no waiting for the rows.
        const QByteArrayList stored = r.rows();
        if (stored != rows)
            qWarning().noquote() << "Zelvan said:" << r.stderrWith(QByteArray());
        QCOMPARE(stored, rows);
        // 300 ms of silence afterwards: no answer beyond one per row.
        QCOMPARE(r.answers(1, 300), QByteArray());
    }

    // Each message waits for its own answer before the next is sent, so the rows must match the
    // sending order one for one.
    void answeredMessagesEachMakeARow()
    {
        Receiver r;
        QVERIFY(r.start());
        QByteArrayList sent;
        for (int n = 1; n <= 4; ++n) {
            sent << message(n, 5);
            QVERIFY(r.send(sent.last()));
            QCOMPARE(r.answers(kAnswer.size()), kAnswer);
        }
        QCOMPARE(r.rows(), sent);
    }

    void answerWaitsForTheDelay()
    {
        Receiver r;
        // 250 ms in VremeOdziva.txt is the delay before Zelvan answers.
        QVERIFY(writeFile(r.folder.file(QStringLiteral("VremeOdziva.txt")), "250\r\n"));
        QVERIFY(r.start());
        QVERIFY(r.send(message(1)));
        QElapsedTimer sinceWrite;
        sinceWrite.start();
        QCOMPARE(r.answers(kAnswer.size()), kAnswer);
        // Zelvan reads the text after the write returned; the answer may not come sooner
        // than 250 ms after that read.
        QVERIFY2(sinceWrite.elapsed() >= 250, qPrintable(QString::number(sinceWrite.elapsed())));
        // message(1) is built again and must equal the bytes sent earlier.
        QCOMPARE(r.rows(), QByteArrayList{message(1)});
    }

    // Settings that would hold every message back, or never see one end, are replaced by
    // their defaults with a dialog; the messages are answered and stored.
    void badSettingsGiveADialogAndTheDefault_data()
    {
        QTest::addColumn<QByteArray>("delayFile");
        QTest::addColumn<QByteArray>("endCodeLine");
        QTest::addColumn<QByteArray>("dialog");
        // delay and delayEnd surround the bad value, which the dialog quotes as it stands in the
        // file.
        const QByteArray delay = "DIALOG kind=Warning buttons=OK answer=OK text=Vreme odziva u datoteci VremeOdziva.txt (\"";
        const QByteArray delayEnd = "\") nije ispravno, dozvoljeno je od 0 do 10000 ms!\\rKoristi se 100 ms.";
        QTest::newRow("ten minutes") << QByteArray("600000\r\n") << QByteArray("[ETX]") << delay + "600000" + delayEnd;
        QTest::newRow("largest number") << QByteArray("2147483647\r\n") << QByteArray("[ETX]")
                                        << delay + "2147483647" + delayEnd;
        QTest::newRow("not a number") << QByteArray("brzo\r\n") << QByteArray("[ETX]") << delay + "brzo" + delayEnd;
        const QByteArray code = "ne sadrži ispravan kod kraja podataka (\"";
        QTest::newRow("unclosed bracket") << QByteArray("100\r\n") << QByteArray("[ETX][CR") << code + "[ETX][CR\")! Koristi se [ETX].";
        QTest::newRow("lone bracket") << QByteArray("100\r\n") << QByteArray("[") << code + "[\")! Koristi se [ETX].";
        QTest::newRow("unknown token") << QByteArray("100\r\n") << QByteArray("[XYZ]") << code + "[XYZ]\")! Koristi se [ETX].";
        QTest::newRow("ETX without brackets") << QByteArray("100\r\n") << QByteArray("ETX") << code + "ETX\")! Koristi se [ETX].";
        QTest::newRow("angle brackets") << QByteArray("100\r\n") << QByteArray("<ETX>") << code + "<ETX>\")! Koristi se [ETX].";
        // Each of the four bytes outside printable ASCII shows as '?', three before [ETX] and one
        // after it.
        QTest::newRow("binary") << QByteArray("100\r\n") << QByteArray("\x01\xfe\x7f[ETX]\x1b") << code + "???[ETX]?\")! Koristi se [ETX].";
        // Blanks around the code are trimmed, but a blank between tokens makes the code invalid.
        QTest::newRow("blank inside") << QByteArray("100\r\n") << QByteArray("[ETX] [CR][LF]") << code + "[ETX] [CR][LF]\")! Koristi se [ETX].";
    }

    void badSettingsGiveADialogAndTheDefault()
    {
        QFETCH(QByteArray, delayFile);
        QFETCH(QByteArray, endCodeLine);
        QFETCH(QByteArray, dialog);
        Receiver r(Receiver::Plain, endCodeLine);
        QVERIFY(writeFile(r.folder.file(QStringLiteral("VremeOdziva.txt")), delayFile));
        QVERIFY(r.start());
        // Waits until the dialog has appeared before sending, so the messages meet the default
        // settings.
        const QByteArray errors = r.stderrWith(dialog);
        QVERIFY2(errors.contains(dialog), errors.constData());
        // Texts ended by ETX alone work with the default end code [ETX].
        const QByteArray m1 = "\x02:N1\x03", m2 = "\x02:N2\x03";
        QVERIFY(r.send(m1));
        QCOMPARE(r.answers(3), QByteArray("\x02>\x03"));
        QVERIFY(r.send(m2));
        QCOMPARE(r.answers(3), QByteArray("\x02>\x03"));
        QCOMPARE(r.rows(), (QByteArrayList{m1, m2}));
        r.stop();
        // After stop() all standard error is in errors. Each row has one bad file and one valid
        // one, so exactly one dialog is allowed.
        QCOMPARE(r.errors.count("DIALOG kind="), 1);
    }

    // A link, a pipe, a folder or a huge file in place of a settings file: Zelvan names it,
    // neither follows nor blocks on it, and goes on with the default.
    void settingsFileThatIsNoFileIsNamedNotFollowed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("place");
        // Three files times four kinds of replacement gives twelve rows.
        for (const char* file : {"VremeOdziva.txt", "EndOfDataCode.txt", "ComPodesavanja.Ini"}) {
            for (const char* place : {"link", "pipe", "folder", "huge"})
                QTest::addRow("%s %s", file, place) << QString::fromLatin1(file) << QString::fromLatin1(place);
        }
    }

    void settingsFileThatIsNoFileIsNamedNotFollowed()
    {
        QFETCH(QString, file);
        QFETCH(QString, place);
        const bool ini = file == QStringLiteral("ComPodesavanja.Ini");
        // The end code in force is [ETX] in every row: the default, or the file's own.
        Receiver r(file == QStringLiteral("EndOfDataCode.txt") ? Receiver::NoEndCodeFile : Receiver::Plain, "[ETX]");
        QTemporaryDir outside;
        const QString secret = outside.filePath(QStringLiteral("tajna"));
        // A marker text outside the folder. It must never appear on standard error, and the file
        // must stay unchanged.
        const QByteArray secretText = "TAJNA root:$6$x:19000\n";
        QVERIFY(writeFile(secret, secretText));
        const QString path = r.folder.file(file);
        if (place == QStringLiteral("link"))
            QVERIFY(QFile::link(secret, path));
        else if (place == QStringLiteral("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (place == QStringLiteral("folder"))
            QVERIFY(QDir().mkdir(path));
        else {
            QFile huge(path);
            // Writes the marker and then grows the file to 50 MiB; resize fills the added length
            // with zeros.
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.write(secretText) > 0 && huge.resize(50 * 1024 * 1024));
        }
        // The port settings are left where they stand: the port is then the default one.
        QVERIFY(r.start(ini ? QByteArray("/dev/ttyNoSuchPort7") : QByteArray(), ini));
        const QByteArray named = file.toUtf8();
        // Reaching the port's dialog means every file was read past; the pipe held nothing up.
        const QByteArray errors = ini ? r.stderrWith(kPortDialog) : r.stderrWith(named);
        QVERIFY2(errors.contains("DIALOG kind=Warning") && errors.contains(named), errors.constData());
        if (ini)
            QVERIFY2(errors.contains(kPortDialog), errors.constData());
        QVERIFY2(!errors.contains("TAJNA"), errors.constData());
        // Zelvan must keep running after naming the file.
        QCOMPARE(r.process.state(), QProcess::Running);
        if (!ini) {
            const QByteArray m1 = "\x02:N1\x03";
            QVERIFY(r.send(m1));
            QCOMPARE(r.answers(3), QByteArray("\x02>\x03"));
            QCOMPARE(r.rows(), QByteArrayList{m1});
        }
        r.stop();
        // The .Ini rows give two dialogs, one naming the file and one for the port; the other rows
        // give one.
        QCOMPARE(r.errors.count("DIALOG kind="), ini ? 2 : 1);
        QFile s(secret);
        QVERIFY(s.open(QIODevice::ReadOnly));
        // The file outside is read back to show nothing was written through the link.
        QCOMPARE(s.readAll(), secretText);
    }

    // Three names that cannot be opened as a serial port here: a Windows name, a device path that
    // does not exist, and /dev/null.
    void unavailablePortShowsTheDialogOnce_data()
    {
        QTest::addColumn<QByteArray>("port");
        QTest::newRow("Windows name") << QByteArray("COM1");
        QTest::newRow("missing device") << QByteArray("/dev/ttyNoSuchPort7");
        QTest::newRow("not a serial device") << QByteArray("/dev/null");
    }

    void unavailablePortShowsTheDialogOnce()
    {
        QFETCH(QByteArray, port);
        Receiver r;
        QVERIFY(r.start(port));
        const QByteArray errors = r.stderrWith(kPortDialog);
        QVERIFY2(errors.contains(kPortDialog), errors.constData());
        QCOMPARE(r.process.state(), QProcess::Running); // it keeps running without a port
        r.stop();
        QCOMPARE(r.errors.count("DIALOG kind="), 1);
        // No line was ever opened, so Buffer.mdb stays empty.
        QCOMPARE(r.rows(), QByteArrayList());
    }

    void portInUseOrForbiddenSaysWhichAndWhy_data()
    {
        QTest::addColumn<QString>("drzi");
        QTest::addColumn<QByteArray>("razlog");
        QTest::newRow("held by the folder's receiver") << "receiver" << QByteArray("Port je zauzet: koristi ga drugi program");
        QTest::newRow("held by another program") << "program" << QByteArray("Port je zauzet: koristi ga drugi program");
        QTest::newRow("no right to the device") << "permission" << QByteArray("korisnik mora biti u grupi dialout");
    }

    // Zelvan started by hand while the port is taken, or not the user's to open: the one
    // dialog names the port and the cause.
    void portInUseOrForbiddenSaysWhichAndWhy()
    {
        QFETCH(QString, drzi);
        QFETCH(QByteArray, razlog);
        if (drzi == QLatin1String("permission") && ::geteuid() == 0)
            QSKIP("the superuser has the right to every device");
        const PseudoTerminal::Line line = PseudoTerminal::openPty();
        QVERIFY2(line.ok(), line.error.constData());
        // The guard closes the master side on every exit, a failed QVERIFY included.
        const auto zatvori = qScopeGuard([&] { PseudoTerminal::close(line.fd); });
        // prvi is started only in the 'receiver' row; in the others it is built but never started.
        Receiver prvi;
        QSerialPort program;
        if (drzi == QLatin1String("receiver")) {
            QVERIFY(prvi.start(line.slavePath));
            QVERIFY(PseudoTerminal::waitPeerOpen(line.fd, kWaitMs));
        } else if (drzi == QLatin1String("program")) {
            program.setPortName(QString::fromLatin1(line.slavePath));
            QVERIFY2(program.open(QIODevice::ReadWrite), qPrintable(program.errorString()));
        } else {
            // Clears every permission bit on the slave device, so an open by a user other than the
            // superuser is refused.
            QVERIFY(QFile::setPermissions(QString::fromLatin1(line.slavePath), QFileDevice::Permissions()));
        }

        Receiver drugi;
        QVERIFY(drugi.start(line.slavePath));
        // Unlike kPortDialog, this dialog names the port before '!' and is matched only up to the
        // \\r; the cause follows after it.
        const QByteArray dialog = "DIALOG kind=Information buttons=OK answer=OK text=Ne mogu da otvorim serijski port " +
                                  line.slavePath + "!\\r";
        const QByteArray errors = drugi.stderrWith(razlog);
        QVERIFY2(errors.contains(dialog) && errors.contains(razlog), errors.constData());
        QCOMPARE(drugi.process.state(), QProcess::Running);
        drugi.stop();
        QCOMPARE(drugi.errors.count("DIALOG kind="), 1);
        // The second receiver's failure must leave the first one answering on the line.
        if (drzi == QLatin1String("receiver")) {
            // The first one still has the line and answers on it (once it has stored the text).
            QVERIFY(PseudoTerminal::writeAll(line.fd, message(1)));
            QCOMPARE(PseudoTerminal::readFor(line.fd, kAnswer.size(), kWaitMs), kAnswer);
        }
    }

    void pauseHoldsNewTextsUntilItEnds_data()
    {
        QTest::addColumn<QString>("kraj");
        QTest::newRow("Velmar resumes it") << "resume";
        QTest::newRow("Velmar's process is gone") << "gone";
        QTest::newRow("the limit runs out") << "limit";
    }

    // Velmar holds the receiver while it moves a held set: a text that arrives meanwhile is
    // kept, neither stored nor answered, and goes through once the hold ends, however it
    // ends, and the process is never stopped.
    void pauseHoldsNewTextsUntilItEnds()
    {
        QFETCH(QString, kraj);
        Receiver r;
        QVERIFY(r.start());
        QLocalSocket velmar;
        QElapsedTimer sat;
        sat.start();
        // Retries in 200 ms attempts until Zelvan's local server accepts the connection or kWaitMs
        // passes.
        do {
            velmar.connectToServer(LokalnaVeza::ImeServeraPrijemnika(r.folder.path()));
        } while (!velmar.waitForConnected(200) && sat.elapsed() < kWaitMs);
        QCOMPARE(velmar.state(), QLocalSocket::ConnectedState);
        // The 'limit' row asks for 1500 ms so the hold ends by itself within the answer wait; the
        // other rows ask for kNajduzaPauzaMs.
        const int granica = kraj == QLatin1String("limit") ? 1500 : LokalnaVeza::kNajduzaPauzaMs;
        // A command line of kPauza, a blank, the limit in ms and a newline. Zelvan must reply with
        // a kPauzirano line before any message is sent.
        velmar.write(QByteArray(LokalnaVeza::kPauza) + ' ' + QByteArray::number(granica) + '\n');
        QVERIFY(velmar.waitForReadyRead(kWaitMs));
        QCOMPARE(velmar.readLine().trimmed(), QByteArray(LokalnaVeza::kPauzirano));

        const QByteArray m = message(1);
        QVERIFY(r.send(m));
        if (kraj != QLatin1String("limit")) {
            // Held: nothing answered, nothing stored, the process running.
            QCOMPARE(r.answers(kAnswer.size(), 400), QByteArray());
            QCOMPARE(r.rows(), QByteArrayList());
        }
        // The 'limit' row sends nothing here; the hold runs out by itself.
        if (kraj == QLatin1String("resume")) {
            velmar.write(QByteArray(LokalnaVeza::kNastavi) + '\n');
            velmar.flush();
        } else if (kraj == QLatin1String("gone")) {
            // abort() drops the connection at once, ending the hold from Zelvan's side.
            velmar.abort();
        }
        // The held text is answered only after the hold ends, however it ended.
        QCOMPARE(r.answers(kAnswer.size()), kAnswer);
        QCOMPARE(r.rows(), QByteArrayList{m});
        QCOMPARE(r.process.state(), QProcess::Running);
        // Later texts are not held.
        const QByteArray m2 = message(2);
        QVERIFY(r.send(m2));
        QCOMPARE(r.answers(kAnswer.size()), kAnswer);
        QCOMPARE(r.rows(), (QByteArrayList{m, m2}));
    }

    void missingEndCodeFileAnswersEveryRead()
    {
        // Without EndOfDataCode.txt every read is a text of its own.
        Receiver r(Receiver::NoEndCodeFile);
        QVERIFY(r.start());
        const QByteArray dialog = "DIALOG kind=Warning buttons=OK answer=OK text=Datoteka " +
                                  QDir(QFileInfo(r.folder.path()).canonicalFilePath()).filePath(QStringLiteral("EndOfDataCode.txt")).toUtf8() +
                                  " ne postoji!";
        QVERIFY2(r.stderrWith(dialog).contains(dialog), r.errors.constData());
        // Half a message still gets an answer of STX and '>' only, two bytes, and becomes a row of
        // its own.
        QVERIFY(r.send("\x02:N"));
        QCOMPARE(r.answers(2), QByteArray("\x02>"));
        QVERIFY(r.send("12\x03"));
        QCOMPARE(r.answers(2), QByteArray("\x02>"));
        QCOMPARE(r.rows(), (QByteArrayList{"\x02:N", "12\x03"}));
    }

    void lockedDatabaseDelaysButLosesNothing()
    {
        Receiver r;
        QVERIFY(r.start());
        const QString lockName = QStringLiteral("locker");
        {
            QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
            locker.setDatabaseName(r.folder.file(QStringLiteral("Buffer.mdb")));
            QVERIFY(locker.open());
            QSqlQuery lock(locker);
            // The exclusive transaction keeps Zelvan from writing to Buffer.mdb until COMMIT.
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

            QVERIFY(r.send(message(1)));
            // Not stored yet, so not answered yet.
            QCOMPARE(r.answers(1, 1000), QByteArray());
            // A second text arriving while the first waits for the database.
            QVERIFY(r.send(message(2)));
            QCOMPARE(r.answers(1, 1000), QByteArray());
            QCOMPARE(r.process.state(), QProcess::Running);

            QVERIFY(lock.exec(QStringLiteral("COMMIT")));
            locker.close();
        }
        QSqlDatabase::removeDatabase(lockName);
        // Both answers arrive after the commit, in order, and both texts are stored.
        QCOMPARE(r.answers(2 * kAnswer.size()), kAnswer + kAnswer);
        QCOMPARE(r.rows(), (QByteArrayList{message(1), message(2)}));
    }

    void missingDatabaseIsWaitedForNotCreated()
    {
        Receiver r(Receiver::NoBuffer);
        QVERIFY(r.start());
        QVERIFY(r.send(message(1)));
        // 800 ms without an answer while Buffer.mdb is still absent show that Zelvan waits instead
        // of creating the file.
        QCOMPARE(r.answers(1, 800), QByteArray());
        QVERIFY(!QFile::exists(r.folder.file(QStringLiteral("Buffer.mdb"))));
        r.folder.createDatabase(QStringLiteral("Buffer.mdb"), int(Schema::File::Buffer));
        // Once the file exists, the waiting text is stored and answered.
        QCOMPARE(r.answers(kAnswer.size()), kAnswer);
        QCOMPARE(r.rows(), QByteArrayList{message(1)});
    }

    // The port is a link to the line, so the line can come back under the same name (as a
    // USB adapter plugged in again does).
    void lostPortNeitherEndsNorSpinsAndIsReopened()
    {
        Receiver r;
        // The link lives inside the folder, and Zelvan opens the port by the link's name.
        const QString link = r.folder.file(QStringLiteral("line"));
        PseudoTerminal::Line line = PseudoTerminal::openPty();
        QVERIFY2(line.ok(), line.error.constData());
        // Set before start(). Given a port name, start() opens no pseudo-terminal of its own, but
        // because master is set it still waits for the peer.
        r.master = line.fd;
        QVERIFY(QFile::link(QString::fromLocal8Bit(line.slavePath), link));
        QVERIFY(r.start(link.toLocal8Bit()));
        QVERIFY(PseudoTerminal::waitPeerOpen(r.master, kWaitMs));
        QVERIFY(r.send(message(1)));
        QCOMPARE(r.answers(kAnswer.size()), kAnswer);

        // Closing the master side takes the line away while Zelvan has it open.
        PseudoTerminal::close(r.master); // the line goes away under Zelvan
        r.master = -1;
        // 300 ms first, so the counting window starts after the line is gone.
        QTest::qWait(300);
        const qint64 before = r.cpuTicks();
        QTest::qWait(1500);
        const qint64 used = r.cpuTicks() - before;
        QCOMPARE(r.process.state(), QProcess::Running);
        QVERIFY(before >= 0);
        // A process spinning on the dead line would use about all of the 1.5 s.
        QVERIFY2(used * 1000 / sysconf(_SC_CLK_TCK) < 500, qPrintable(QString::number(used)));

        line = PseudoTerminal::openPty();
        QVERIFY2(line.ok(), line.error.constData());
        r.master = line.fd;
        // The link is pointed at the new slave under the same name.
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(QString::fromLocal8Bit(line.slavePath), link));
        // Zelvan must open the line again by itself.
        QVERIFY(PseudoTerminal::waitPeerOpen(r.master, kWaitMs));
        QVERIFY(r.send(message(2)));
        QCOMPARE(r.answers(kAnswer.size()), kAnswer);
        // Texts from before and after the loss are both stored, in order.
        QCOMPARE(r.rows(), (QByteArrayList{message(1), message(2)}));
    }

    // analyser-sim against Zelvan: what it says it sent is what is stored.
    void simulatorMessagesAreStoredAsSent_data()
    {
        // args go to analyser-sim, and rowCount is the number of rows expected in Buffer.mdb.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("rowCount");
        QTest::newRow("five messages") << QStringList{"--count", "5", "--items", "4"} << 5;
        QTest::newRow("split in chunks") << QStringList{"--count", "3", "--split", "4", "--split-gap-ms", "20"} << 3;
        QTest::newRow("in pairs") << QStringList{"--count", "4", "--pair", "--ident-prefix", "Pac"} << 4;
        QTest::newRow("bursts of five") << QStringList{"--count", "10", "--burst", "5"} << 10;
    }

    void simulatorMessagesAreStoredAsSent()
    {
        QFETCH(QStringList, args);
        QFETCH(int, rowCount);
        Receiver r;
        QProcess sim;
        // The simulator prints its PTY line, then waits for 'go' on standard input, so Zelvan can
        // open the port before any message is sent.
        sim.start(binDir() + QStringLiteral("/analyser-sim"), args + QStringList{"--print-sent", "--wait-start"});
        QVERIFY(sim.waitForStarted(kWaitMs));
        QVERIFY(sim.waitForReadyRead(kWaitMs));
        const QByteArray first = sim.readLine().trimmed();
        // mid(4) drops 'PTY ' and leaves the device path.
        QVERIFY2(first.startsWith("PTY /dev/"), first.constData());
        QVERIFY(r.start(first.mid(4)));
        sim.write("go\n");
        QVERIFY(sim.waitForFinished(30000));
        const QByteArray out = sim.readAllStandardOutput();
        QCOMPARE(sim.exitCode(), 0);
        // The simulator's summary must count every message as ok, with none bad and none timed
        // out.
        QVERIFY2(out.contains("ok=" + QByteArray::number(rowCount) + " bad=0 timeout=0"), out.constData());

        // Decode the stored rows by the fixed layout and compare with the SENT lines.
        QByteArrayList decoded;
        const QByteArrayList rows = r.rows();
        QCOMPARE(rows.size(), rowCount);
        int n = 0;
        for (const QByteArray& row : rows) {
            // A row can hold more than one text. Splitting at STX gives one piece per text, and
            // the empty piece before the first STX is skipped.
            for (const QByteArray& text : row.split('\x02')) {
                if (text.isEmpty())
                    continue;
                QVERIFY(text.endsWith(kEndCode));
                const QByteArray p = text.chopped(kEndCode.size());
                const int count = p.mid(40, 3).trimmed().toInt();
                // The fixed layout is 43 bytes plus 10 for each item. With count 4, for example,
                // the text must be 83 bytes.
                QCOMPARE(p.size(), 43 + 10 * count);
                QByteArrayList items;
                for (int i = 0; i < count; ++i) {
                    const QByteArray item = p.mid(43 + 10 * i, 10);
                    items << item.left(3).trimmed() + ':' + item.mid(3, 6).trimmed() + ':' + item.mid(9, 1).trimmed();
                }
                // Rebuilds the simulator's SENT line from the fixed positions, numbering texts
                // across all rows in the order stored.
                decoded << "SENT " + QByteArray::number(++n) + " function=" + p.mid(1, 2).trimmed() +
                               " sample=" + p.mid(3, 6).trimmed() + " ident=" + p.mid(12, 13).trimmed() +
                               " count=" + QByteArray::number(count) + " items=" + items.join(',');
            }
        }
        QByteArrayList sentLines;
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("SENT "))
                sentLines << line;
        }
        // Equal lists mean every text was stored byte for byte, in sending order.
        QCOMPARE(decoded, sentLines);
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because TestZelvanEndToEnd is a Q_OBJECT
// class declared in this .cpp file.
QTEST_MAIN(TestZelvanEndToEnd)
#include "test_zelvan_e2e.moc"
