// Files the programs read and write by a fixed name in their folder, with something else in
// their place: a link to a file outside, a named pipe, a folder, a file far too large, binary
// junk, a trailing blank, a full disk. Each is named in a message, never followed, never
// blocks, and never shows what it holds.
#include "ErrorLog.h"
#include "PristupniKod.h"
#include "ProgramFolder.h"
#include "RegularFile.h"
#include "ReportTemplate.h"
#include "TestSupport.h"
#include "UObradaPrimljenogKoda.h"
#include "ZelvanSettings.h"
#include "export/PodesavanjaIzvoza.h"
#include "intake/UKontrolerPrijema.h"
#include "printing/UStampa.h"
#include "reference/UProveraUnosa.h"
#include "settings/USnimanjePodesavanja.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// What stands in the file's place.
enum class Place { LinkOutside, Fifo, Folder, Huge, Binary, TrailingBlank, FullDisk };
} // namespace
// Registers Place with Qt's meta-type system so it can be a QTest data column and be read back
// with QFETCH in both test functions.
Q_DECLARE_METATYPE(Place)

namespace {
// A read or write that blocks ends the test here (SIGALRM's default action) instead of
// holding it for ever: a hang check, not a measure of speed.
constexpr unsigned kHangSeconds = 60;

// Written to the file outside the program folder; every case checks that its marker word "TAJNA"
// never turns up in a message and that this file still holds exactly these bytes afterwards.
const QByteArray kSecret = "TAJNA root:$6$sakriveno:19000:0:99999:7:::\nTAJNA druga linija\n";
// The old content laid out for the full-disk case; after the failed write it must still be there
// byte for byte, which verifyUntouched compares.
const QByteArray kOld = "stari sadržaj\r\n";

// What one read or write produced: whether the value was taken or the write reported success, and
// the text the checks scan for the file's name, the marker word, control characters and length.
struct Outcome {
    bool used = false; // the file's value was taken
    QString message;   // every message shown or logged about it
};

// Warnings go to the standard error (the error logs' last resort); a test reads them here.
class Warnings
{
public:
    // Installs its own handler and keeps the one it replaced, so the destructor restores it when
    // the case's scope ends; the object must live across the whole call whose warnings are
    // collected.
    Warnings() { previous = qInstallMessageHandler(&Warnings::handle); }
    ~Warnings() { qInstallMessageHandler(previous); }
    // A function-local static list shared by the static handler, which has no object to write to;
    // each case clears it first so lines from earlier cases do not count.
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Debug output is dropped, so only warnings and worse count as messages about the file.
        if (type != QtDebugMsg)
            lines() << text;
    }
    QtMessageHandler previous = nullptr;
};

using Reader = std::function<Outcome()>;
using Writer = std::function<Outcome()>;

QString inFolder(const QString& name)
{
    return ProgramFolder::file(name);
}

// Runs body with scripted dialogs in place; body's result becomes used, and every dialog text it
// produced, joined by '|', becomes the message.
Outcome withDialogs(const std::function<bool()>& body)
{
    ScriptedDialogs dialogs;
    Outcome o;
    o.used = body();
    o.message = dialogs.texts().join(u'|');
    return o;
}

// Pairs a folder file name with valid content ending in a blank and a function that reads the file
// and reports whether the expected value came through.
struct ReaderCase {
    QString file;
    QByteArray trailingBlank; // a valid content with blanks after its values
    Reader read;
};

QList<ReaderCase> readers()
{
    // Each reader compares against the value in its own trailingBlank content, e.g. baud rate
    // 19200 for "BaudRate=19200 ", so the TrailingBlank place passes only if the trailing blank is
    // tolerated.
    return {
        {QStringLiteral("ComPodesavanja.Ini"), "[ComPort1]\r\nBaudRate=19200 \r\n",
         [] {
             ZelvanSettings::Port p;
             Outcome o;
             o.used = ZelvanSettings::loadIni(inFolder(QStringLiteral("ComPodesavanja.Ini")), p, &o.message) &&
                      p.baudRate == 19200;
             return o;
         }},
        {QStringLiteral("VremeOdziva.txt"), "250 \r\n",
         [] {
             const auto d = ZelvanSettings::loadDelay(inFolder(QStringLiteral("VremeOdziva.txt")));
             return Outcome{d.valid && d.ms == 250, d.valid ? QString() : ZelvanSettings::delayWarning(d)};
         }},
        {QStringLiteral("EndOfDataCode.txt"), "[ETX][CR][LF] \r\n",
         [] {
             return withDialogs([] {
                 // A static flag outlives one object, so it is reset before each construction.
                 TObradaPrimljenogKoda::NeispravanKodPrijavljen = false;
                 TObradaPrimljenogKoda kod(TObradaPrimljenogKoda::Variant::Velmar);
                 // "[ETX][CR][LF]" must come out as the three bytes 0x03, CR, LF for the value to
                 // count as used.
                 return kod.EndCode == QByteArray("\x03\r\n");
             });
         }},
        {QStringLiteral("PodesavanjeStampe.txt"), "0 \r\n-1 \r\n0 \r\n-1 \r\n",
         [] {
             Outcome o;
             const auto p = Stampa::PodesavanjeStampe::Procitaj(ProgramFolder::path(), &o.message);
             // The expected flags, false, true, false, true, follow the four values "0", "-1",
             // "0", "-1" in the trailingBlank content.
             o.used = p && !p->JedanList && p->Footer && !p->Sve && p->GranicneVrednosti;
             return o;
         }},
        {QStringLiteral("DatotekaZaIzvoz.txt"), "Putanja=/srv/izvoz \r\n",
         [] {
             Outcome o;
             o.used = Izvoz::PodesavanjaIzvoza::Ucitaj(ProgramFolder::path(), &o.message).putanja ==
                      QStringLiteral("/srv/izvoz");
             return o;
         }},
        {QStringLiteral("Jedinice.txt"), "mmol/L \r\nU/L\r\n",
         [] {
             Outcome o;
             const auto j = ProveraUnosa::UcitajJedinice(inFolder(QStringLiteral("Jedinice.txt")), &o.message);
             o.used = j && j->contains(QStringLiteral("U/L"));
             return o;
         }},
        {QStringLiteral("PristupDizajnu.txt"), PristupniKod::Zapis(QStringLiteral("kod-1"), 1000) + " \r\n",
         [] {
             Outcome o;
             o.used = PristupniKod::Proveri(ProgramFolder::path(), QStringLiteral("kod-1"), &o.message);
             return o;
         }},
        {QStringLiteral("StampanjeRezultata.frf"), Report::toXml(Report::Template{}) + " \r\n",
         [] {
             Report::Template t;
             Outcome o;
             o.used = Report::load(inFolder(QStringLiteral("StampanjeRezultata.frf")), t, &o.message);
             return o;
         }},
        {QStringLiteral("Greska.txt"), "stari red \r\n",
         [] {
             // The error log reports problems as warnings rather than dialogs, so this case
             // collects them through Warnings.
             Warnings w;
             Warnings::lines().clear();
             const QString path = inFolder(QStringLiteral("Greska.txt"));
             Outcome o;
             // The old line comes back with its trailing blank; used needs both the append to
             // succeed and the old and new lines to read back in that order.
             o.used = ErrorLog::appendFile(path, {QStringLiteral("novi red")}) &&
                      ErrorLog::readFile(path) == QStringList({QStringLiteral("stari red "), QStringLiteral("novi red")});
             o.message = Warnings::lines().join(u'|');
             return o;
         }},
    };
}

struct WriterCase {
    QString file;
    Writer write;
};

// Builds one selection with port, default texts, end code and delay and saves it; upisane lists
// the paths written and neupisane the failures.
SnimanjePodesavanja::Upis upisiPodesavanja()
{
    SnimanjePodesavanja::Izbor izbor;
    izbor.port = QStringLiteral("/dev/ttyS0");
    izbor.tekstovi = ZelvanSettings::textsOf(ZelvanSettings::Port{});
    izbor.endCode = "[ETX]";
    izbor.vremeOdziva = QStringLiteral("100");
    return SnimanjePodesavanja::Upisi(izbor, {}, QStringLiteral("test"));
}

// Each dialog case runs the whole save and then checks only whether its own file is among the
// written paths; the failure list becomes the message, so it must name that file.
Writer izDijaloga(const QString& file)
{
    return [file] {
        const SnimanjePodesavanja::Upis u = upisiPodesavanja();
        return Outcome{u.upisane.contains(inFolder(file)), u.neupisane.join(u'|')};
    };
}

QList<WriterCase> writers()
{
    // ComPodesavanja.Ini appears twice, once through the settings dialog's save and once through
    // the port's own save, so both paths meet every place.
    return {
        {QStringLiteral("ComPodesavanja.Ini"), izDijaloga(QStringLiteral("ComPodesavanja.Ini"))},
        {QStringLiteral("EndOfDataCode.txt"), izDijaloga(QStringLiteral("EndOfDataCode.txt"))},
        {QStringLiteral("VremeOdziva.txt"), izDijaloga(QStringLiteral("VremeOdziva.txt"))},
        // The port settings stored again when Velmar closes.
        {QStringLiteral("ComPodesavanja.Ini"),
         [] {
             TComPort1 port;
             Outcome o;
             o.used = port.Snimi(inFolder(QStringLiteral("ComPodesavanja.Ini")), &o.message);
             return o;
         }},
        {QStringLiteral("PodesavanjeStampe.txt"),
         [] {
             Outcome o;
             o.used = Stampa::PodesavanjeStampe{}.Snimi(ProgramFolder::path(), &o.message);
             return o;
         }},
        {QStringLiteral("DatotekaZaIzvoz.txt"),
         [] {
             Outcome o;
             o.used = Izvoz::PodesavanjaIzvoza{}.Snimi(ProgramFolder::path(), &o.message);
             return o;
         }},
        {QStringLiteral("PristupDizajnu.txt"),
         [] {
             Outcome o;
             o.used = PristupniKod::Snimi(ProgramFolder::path(), QStringLiteral("novi-kod"), &o.message);
             return o;
         }},
        {QStringLiteral("StampanjeRezultata.frf"),
         [] {
             Outcome o;
             o.used = Report::save(Report::Template{}, inFolder(QStringLiteral("StampanjeRezultata.frf")), &o.message);
             return o;
         }},
        {QStringLiteral("Greska3.txt"),
         [] {
             Warnings w;
             Warnings::lines().clear();
             Outcome o;
             // Passed a bare file name; used is whatever write returns.
             o.used = ErrorLog::write(QStringLiteral("Greska3.txt"), {QStringLiteral("lstUnosPacijenataExecute")});
             o.message = Warnings::lines().join(u'|');
             return o;
         }},
        {QStringLiteral("DnevnikIzvoza.txt"),
         [] {
             Outcome o;
             o.used = RegularFile::append(inFolder(QStringLiteral("DnevnikIzvoza.txt")), "red\r\n", &o.message);
             return o;
         }},
    };
}

// Only control characters other than CR and LF fail, so line breaks are allowed in a message but
// an echoed NUL or other binary byte is rejected.
bool onlyPrintable(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != u'\r' && c != u'\n')
            return false;
    }
    return true;
}

QByteArray binaryJunk()
{
    // A fixed seed lays out the same 4096 bytes on every run, so a failing row can be repeated.
    QRandomGenerator random(902);
    QByteArray junk(4096, '\0');
    for (char& c : junk)
        c = char(random.bounded(256));
    return junk;
}

QByteArray readBack(const QString& path)
{
    QFile f(path);
    // Returns a marker text when the file cannot be opened, so a comparison with expected content
    // fails visibly instead of matching an empty read.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

struct Stand {
    // Declared before secret because members are initialised in declaration order and secret's
    // initializer calls filePath on it.
    QTemporaryDir outside;
    QString secret;
    QString path;

    Stand(const QString& name, Place place, const QByteArray& valid)
        : secret(outside.filePath(QStringLiteral("tajna.txt"))), path(inFolder(name))
    {
        QFile s(secret);
        // Any failure to lay out a place aborts the run with qFatal instead of letting a case pass
        // against a missing layout.
        if (!s.open(QIODevice::WriteOnly) || s.write(kSecret) != kSecret.size())
            qFatal("cannot write %s", qPrintable(secret));
        s.close();
        bool ok = true;
        switch (place) {
        // The link points at secret, so a reader or writer that followed it would read or
        // overwrite kSecret.
        case Place::LinkOutside: ok = QFile::link(secret, path); break;
        case Place::Fifo: ok = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; break;
        case Place::Folder: ok = QDir().mkdir(path); break;
        case Place::Huge: {
            QFile f(path);
            // kSecret comes first, then resize extends the file to 50 MiB (52,428,800 bytes); a
            // reader that loaded it and echoed its start would leak the marker.
            ok = f.open(QIODevice::WriteOnly) && f.write(kSecret) == kSecret.size() && f.resize(50 * 1024 * 1024);
            break;
        }
        // Binary, TrailingBlank and FullDisk are all regular files; only their content differs.
        case Place::Binary: ok = write(binaryJunk()); break;
        case Place::TrailingBlank: ok = write(valid); break;
        case Place::FullDisk: ok = write(kOld); break;
        }
        if (!ok)
            qFatal("cannot lay out %s", qPrintable(path));
    }

    bool write(const QByteArray& content) const
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }

    // Still what the test put there, and the file outside untouched.
    void verifyUntouched(Place place) const
    {
        QCOMPARE(readBack(secret), kSecret);
        const QFileInfo info(path);
        switch (place) {
        case Place::LinkOutside: QVERIFY(info.isSymLink()); break;
        case Place::Fifo: {
            struct stat st {};
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
            break;
        }
        case Place::Folder: QVERIFY(info.isDir() && !info.isSymLink()); break;
        // Still exactly 50 MiB, so nothing truncated or rewrote it.
        case Place::Huge: QCOMPARE(info.size(), qint64(50 * 1024 * 1024)); break;
        case Place::FullDisk: QCOMPARE(readBack(path), kOld); break;
        default: break;
        }
    }
};

// Adds one row per file and place, labelled e.g. "0 ComPodesavanja.Ini: named pipe"; the index,
// not the name, selects the case because a file name can appear twice among the writers.
void addPlaces(const QList<QString>& files, const QList<std::pair<const char*, Place>>& places)
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Place>("place");
    for (int i = 0; i < files.size(); ++i) {
        for (const auto& [label, place] : places)
            QTest::addRow("%d %s: %s", i, qPrintable(files[i]), label) << i << place;
    }
}
} // namespace

class TestProgramFolderFiles : public QObject
{
    Q_OBJECT
private slots:
    void readersNameTheFileAndNeitherFollowNorBlock_data();
    void readersNameTheFileAndNeitherFollowNorBlock();
    void writersReplaceOnlyARegularFileAndReportFailure_data();
    void writersReplaceOnlyARegularFileAndReportFailure();
};

void TestProgramFolderFiles::readersNameTheFileAndNeitherFollowNorBlock_data()
{
    QList<QString> files;
    for (const ReaderCase& r : readers())
        files << r.file;
    addPlaces(files, {{"link to a file outside", Place::LinkOutside},
                      {"named pipe", Place::Fifo},
                      {"folder", Place::Folder},
                      {"50 MB", Place::Huge},
                      {"binary", Place::Binary},
                      {"trailing blank", Place::TrailingBlank}});
}

void TestProgramFolderFiles::readersNameTheFileAndNeitherFollowNorBlock()
{
    QFETCH(int, index);
    QFETCH(Place, place);
    TestFolder folder;
    // The list is rebuilt here in the same order as in the _data function, so the row's index
    // picks the same case.
    const ReaderCase reader = readers().at(index);
    Stand stand(reader.file, place, reader.trailingBlank);

    ::alarm(kHangSeconds);
    // Runs between alarm(kHangSeconds) and alarm(0); if the read blocks, e.g. opening the named
    // pipe with no writer, SIGALRM ends the process.
    const Outcome o = reader.read();
    ::alarm(0);

    // Nothing of what stands there reaches a message beyond a short printable excerpt.
    QVERIFY2(!o.message.contains(QStringLiteral("TAJNA")), qPrintable(o.message));
    QVERIFY2(onlyPrintable(o.message), qPrintable(o.message));
    // The limit of 400 characters keeps naming the file from turning into dumping the 50 MB or
    // binary content.
    QVERIFY2(o.message.size() < 400, qPrintable(o.message.left(400)));
    stand.verifyUntouched(place);
    switch (place) {
    case Place::TrailingBlank:
        // Valid content with a trailing blank must be taken, with nothing reported.
        QVERIFY2(o.used, qPrintable(o.message));
        QVERIFY2(o.message.isEmpty(), qPrintable(o.message));
        break;
    case Place::Binary:
        // Binary junk may be taken or refused; only if something is reported must the report name
        // the file.
        if (!o.message.isEmpty())
            QVERIFY2(o.message.contains(reader.file), qPrintable(o.message));
        break;
    default:
        // A link, pipe, folder or 50 MB file must be refused and reported by name.
        QVERIFY(!o.used);
        QVERIFY2(o.message.contains(reader.file), qPrintable(o.message));
        break;
    }
}

void TestProgramFolderFiles::writersReplaceOnlyARegularFileAndReportFailure_data()
{
    QList<QString> files;
    for (const WriterCase& w : writers())
        files << w.file;
    addPlaces(files, {{"link to a file outside", Place::LinkOutside},
                      {"named pipe", Place::Fifo},
                      {"folder", Place::Folder},
                      {"full disk", Place::FullDisk}});
}

void TestProgramFolderFiles::writersReplaceOnlyARegularFileAndReportFailure()
{
    QFETCH(int, index);
    QFETCH(Place, place);
    TestFolder folder;
    const WriterCase writer = writers().at(index);
    // Writers need no valid content, so an empty array is passed; TrailingBlank is not among the
    // writer places.
    Stand stand(writer.file, place, {});

    Outcome o;
    {
        // Built only for the full-disk place and destroyed when the block ends, before the checks
        // read files back.
        std::optional<FullDisk> full;
        if (place == Place::FullDisk)
            full.emplace();
        ::alarm(kHangSeconds);
        o = writer.write();
        ::alarm(0);
    }
    // Every place must make the write fail, with a message naming the file and holding nothing of
    // the outside file.
    QVERIFY(!o.used);
    QVERIFY2(o.message.contains(writer.file), qPrintable(o.message));
    QVERIFY2(!o.message.contains(QStringLiteral("TAJNA")), qPrintable(o.message));
    stand.verifyUntouched(place);
    // A failed write leaves no temporary file behind.
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestProgramFolderFiles)
#include "test_program_folder_files.moc"
