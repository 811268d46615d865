/*
 * Keeps the export settings as a key=value text file in the program folder. Ucitaj parses it
 * leniently into a PodesavanjaIzvoza, and sadrzaj renders every field back under the same keys.
 * Snimi writes that text through AtomicFile::write, and its second form wraps the write in a
 * revision record of the change. The key constants below are shared by reading and writing, so
 * what sadrzaj writes, Ucitaj reads back. folderIzvoza resolves the configured export folder
 * against the program folder.
 */
#include "export/PodesavanjaIzvoza.h"

#include "AtomicFile.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "RegularFile.h"
#include "RevizijaOpis.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace Izvoz {

namespace {
const QString kPutanja = QStringLiteral("Putanja");
const QString kImeDokumenta = QStringLiteral("ImeDokumenta");
const QString kFiksnoIme = QStringLiteral("FiksnoIme");
const QString kFormat = QStringLiteral("Format");
const QString kPriZatvaranju = QStringLiteral("IzvozPriZatvaranjuDana");
const QString kAplikacija = QStringLiteral("AplikacijaPosiljaoca");
const QString kUstanova = QStringLiteral("UstanovaPosiljaoca");
const QString kDatum = QStringLiteral("Datum");
const QString kFiksno = QStringLiteral("Fiksno");

// Accepts da/ne, 1/0 and true/false in any case. Anything else returns false and leaves vrednost
// as it was, so an unreadable value keeps the default.
bool procitajDaNe(const QString& tekst, bool& vrednost)
{
    const QString t = tekst.trimmed().toLower();
    if (t == QLatin1String("da") || t == QLatin1String("1") || t == QLatin1String("true")) {
        vrednost = true;
        return true;
    }
    if (t == QLatin1String("ne") || t == QLatin1String("0") || t == QLatin1String("false")) {
        vrednost = false;
        return true;
    }
    return false;
}

// A value is one line: a line break typed into a field would split the file.
QString jednaLinija(const QString& s)
{
    QString out = s;
    // CR and LF each become a space, so Ucitaj, which splits at LF, reads the value back as one
    // line.
    out.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}
} // namespace

QString imeFormata(Format format)
{
    return format == Format::CSV ? QStringLiteral("CSV") : QStringLiteral("HL7");
}

bool procitajFormat(const QString& tekst, Format& format)
{
    // Trimmed and case-insensitive, so " csv " reads as CSV. On failure, format is left as it was.
    const QString t = tekst.trimmed().toUpper();
    if (t == QLatin1String("HL7")) {
        format = Format::HL7;
        return true;
    }
    if (t == QLatin1String("CSV")) {
        format = Format::CSV;
        return true;
    }
    return false;
}

QString ekstenzija(Format format)
{
    return format == Format::CSV ? QStringLiteral(".csv") : QStringLiteral(".hl7");
}

PodesavanjaIzvoza PodesavanjaIzvoza::Ucitaj(const QString& folder, QString* greska)
{
    PodesavanjaIzvoza p;
    const RegularFile::Contents f =
        RegularFile::read(QDir(folder).filePath(QString::fromLatin1(kDatoteka)), RegularFile::kSettingsMax);
    // The file's error text is handed to the caller. Without a successful read, every field keeps
    // its default.
    if (greska)
        *greska = f.error;
    if (!f.read())
        return p;
    const QString tekst = QString::fromUtf8(f.bytes);
    // Splitting at LF and chopping a trailing CR reads files with either line ending.
    for (QString linija : tekst.split(QLatin1Char('\n'))) {
        if (linija.endsWith(QLatin1Char('\r')))
            linija.chop(1);
        if (linija.trimmed().isEmpty() || linija.trimmed().startsWith(QLatin1Char('#')))
            continue;
        // The line is split at the first =, so a value may itself contain =; lines without one are
        // skipped.
        const qsizetype jednako = linija.indexOf(QLatin1Char('='));
        if (jednako < 0)
            continue;
        const QString kljuc = linija.left(jednako).trimmed();
        const QString vrednost = linija.mid(jednako + 1).trimmed();
        // Keys match in any case; unknown keys are ignored, and a key given twice keeps its last
        // value. ImeDokumenta means a fixed name only for Fiksno, so any other value, empty
        // included, names the file by date. An unreadable Format or yes/no value keeps its
        // default.
        if (kljuc.compare(kPutanja, Qt::CaseInsensitive) == 0)
            p.putanja = vrednost;
        else if (kljuc.compare(kImeDokumenta, Qt::CaseInsensitive) == 0)
            p.imePoDatumu = vrednost.compare(kFiksno, Qt::CaseInsensitive) != 0;
        else if (kljuc.compare(kFiksnoIme, Qt::CaseInsensitive) == 0)
            p.fiksnoIme = vrednost;
        else if (kljuc.compare(kFormat, Qt::CaseInsensitive) == 0)
            procitajFormat(vrednost, p.format);
        else if (kljuc.compare(kPriZatvaranju, Qt::CaseInsensitive) == 0)
            procitajDaNe(vrednost, p.izvozPriZatvaranjuDana);
        else if (kljuc.compare(kAplikacija, Qt::CaseInsensitive) == 0)
            p.aplikacijaPosiljaoca = vrednost;
        else if (kljuc.compare(kUstanova, Qt::CaseInsensitive) == 0)
            p.ustanovaPosiljaoca = vrednost;
    }
    return p;
}

QByteArray PodesavanjaIzvoza::sadrzaj() const
{
    const QStringList linije = {
        QStringLiteral("# Izvoz podataka (Velmar)"),
        kPutanja + QLatin1Char('=') + jednaLinija(putanja),
        kImeDokumenta + QLatin1Char('=') + (imePoDatumu ? kDatum : kFiksno),
        kFiksnoIme + QLatin1Char('=') + jednaLinija(fiksnoIme),
        kFormat + QLatin1Char('=') + imeFormata(format),
        kPriZatvaranju + QLatin1Char('=') + (izvozPriZatvaranjuDana ? QStringLiteral("da") : QStringLiteral("ne")),
        kAplikacija + QLatin1Char('=') + jednaLinija(aplikacijaPosiljaoca),
        kUstanova + QLatin1Char('=') + jednaLinija(ustanovaPosiljaoca),
    };
    // Every line, the last included, ends in CR LF. All fields are written, so a saved file lists
    // each key even when it holds its default.
    return (linije.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

bool PodesavanjaIzvoza::Snimi(const QString& folder, QString* greska) const
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(kDatoteka));
    QString razlog;
    // On failure, the error names the file and gives the reason from AtomicFile::write in
    // parentheses.
    if (AtomicFile::write(path, sadrzaj(), &razlog))
        return true;
    if (greska)
        *greska = QDir::toNativeSeparators(path) + QStringLiteral(" (") + razlog + QLatin1Char(')');
    return false;
}

bool PodesavanjaIzvoza::Snimi(const QString& folder, const QString& ko, QString* greska) const
{
    const QString ime = QString::fromLatin1(kDatoteka);
    const QString path = QDir(folder).filePath(ime);
    // The current file is read before anything is written, so the record compares the old settings
    // with the new text from sadrzaj.
    const auto zapis = Revizija::Razlika(
        ko, QStringLiteral("podešavanja"), QStringLiteral("izvoz podataka"),
        Revizija::PoljaDatoteke(ime, RegularFile::read(path, RegularFile::kSettingsMax).bytes),
        Revizija::PoljaDatoteke(ime, sadrzaj()));
    try {
        // The plain Snimi runs as the callback of Revizija::SaDatotekom together with the record.
        // A Db::Error from that call becomes the error text, in the same path (reason) form.
        return Revizija::SaDatotekom(Db::connection(Schema::fileName(Schema::File::Zirevor902)), zapis,
                                     [&] { return Snimi(folder, greska); });
    } catch (const Db::Error& e) {
        if (greska)
            *greska = QDir::toNativeSeparators(path) + QStringLiteral(" (") + e.message() + QLatin1Char(')');
        return false;
    }
}

QString PodesavanjaIzvoza::folderIzvoza(const QString& programFolder) const
{
    const QDir program(programFolder);
    // An empty or blank path means the Izvoz subfolder of the program folder.
    if (putanja.trimmed().isEmpty())
        return program.filePath(QStringLiteral("Izvoz"));
    // A relative path is taken from the program folder and an absolute one is kept. cleanPath
    // folds .. parts, so ../out from /opt/lab gives /opt/out.
    return QDir::cleanPath(program.absoluteFilePath(putanja.trimmed()));
}

} // namespace Izvoz
