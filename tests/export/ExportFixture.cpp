/*
 * Seeds a test database with one fixed working day (channels, patients, result headers and their
 * items) and finds and runs a python3 interpreter, so the export tests can read the written files
 * back with parsers that share no code with the exporter. Each insert helper wraps
 * ArchiveFixture::insert with positional placeholders. napraviDan must call zaglavlje before the
 * stavka calls for that header, because each item takes the value zaglavlje returned. Item
 * timestamps join dan() with a time of day, so headers and items share one date. Birth dates are
 * computed from today's date, so tests must derive expected birth dates the same way.
 */
#include "ExportFixture.h"

#include "ArchiveFixture.h"
#include "DbConnection.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

namespace ExportFixture {

namespace {
// Inserts one patient row. The birth date is bound as ISO text and the print-birth-date flag as 1
// or 0, in the column order of the statement.
void pacijent(QSqlDatabase db, const QString& ident, const QString& ime, const QString& prezime, const QString& pol,
              const QDate& rodjen, bool stampajDatRodj)
{
    ArchiveFixture::insert(db,
          QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol, "
                         "PAC_VldDatumRodjenja, PAC_StampajDatRodj) VALUES (?, ?, ?, ?, ?, ?)"),
          {ident, ime, prezime, pol, rodjen.toString(Qt::ISODate), stampajDatRodj ? 1 : 0});
}

// Builds an item timestamp as the fixed day in ISO form, a space, then the given time of day. For
// example "08:15:32.100" becomes the ISO day followed by " 08:15:32.100".
QString vreme(const QString& doba)
{
    return dan().toString(Qt::ISODate) + QLatin1Char(' ') + doba;
}
} // namespace

// Comes from this fixed value rather than the clock, so file names and observation times in the
// expected outputs never change between runs.
QDate dan()
{
    return QDate(2026, 12, 10);
}

// Tests compare against this same function rather than repeating the literal, so the hard surname
// is defined in one place.
QString tezakPrezime()
{
    return QStringLiteral("O|Brien^&~\\ \"Mala\", Ćirić");
}

// Frame, position and result count are literals in the SQL; only the date, function, sample number
// and patient ident vary. The value returned by ArchiveFixture::insert is what napraviDan passes
// to stavka as the header reference.
qint64 zaglavlje(QSqlDatabase db, const QString& ident, const QString& uzorak, const QString& funkcija)
{
    return ArchiveFixture::insert(db,
                 QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_VldDatum, ZRT_CosFrame, "
                                "ZRT_CosFunctionChr, ZRT_CosSampleNo, ZRT_CosPositionNo, ZRT_CosIdentNo, "
                                "ZRT_CosResultCount) VALUES (?, '1', ?, ?, '7', ?, '3')"),
                 {dan().toString(Qt::ISODate), funkcija, uzorak, ident});
}

// Alarm is always empty and priority always 'Rutina'. `disketa` chooses the disk set the channel
// is looked up in, and `zaStampu` is the printable flag; the tests expect items with the flag
// cleared to stay out of the export.
qint64 stavka(QSqlDatabase db, qint64 zaglavlje, const QString& kanal, const QString& rezultat, const QString& patVred,
              const QString& doba, int disketa, bool zaStampu)
{
    return ArchiveFixture::insert(db,
                 QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, "
                                "SRT_CosKanal, SRT_CosRezultat, SRT_CosAlarm, SRT_CosPatVred, SRT_OpiDisketa, "
                                "SRT_DssPrioritet, SRT_OplZaStampu, SRT_VltVreme) VALUES (?, ?, ?, '', ?, ?, 'Rutina', ?, ?)"),
                 {zaglavlje, kanal, rezultat, patVred, disketa, zaStampu ? 1 : 0, vreme(doba)});
}

void napraviDan(QSqlDatabase db)
{
    using ArchiveFixture::kanal;
    // GLU on disk set 1 has two age bands, split at 18 years, with separate limits for women and
    // men. This is what lets the HL7 test tell an age-based range from a range chosen without age.
    kanal(db, 1, QStringLiteral("10"), QStringLiteral("GLU"), 2,
          {{0, 18, 3.0, 5.0, 3.1, 5.1}, {18, 120, 3.9, 6.1, 4.0, 6.2}});
    kanal(db, 1, QStringLiteral("11"), QStringLiteral("WBC"), 1, {{0, 120, 4, 10, 4.5, 11}}, QStringLiteral("10^9/L"));
    // CRP gets an empty range list, so its exported reference range stays empty.
    kanal(db, 1, QStringLiteral("12"), QStringLiteral("CRP"), 3, {}, QStringLiteral("mg/L"));
    // The display names are set afterwards, by abbreviation. The CRP name contains a comma to
    // exercise CSV quoting and HL7 text.
    Db::exec(db, QStringLiteral("UPDATE tblSifrarnikKanala SET SFK_DssNaziv = 'Glukoza' WHERE SFK_CosSkracenica = 'GLU'"));
    Db::exec(db, QStringLiteral("UPDATE tblSifrarnikKanala SET SFK_DssNaziv = 'Leukociti' WHERE SFK_CosSkracenica = 'WBC'"));
    Db::exec(db, QStringLiteral("UPDATE tblSifrarnikKanala SET SFK_DssNaziv = 'C-reaktivni protein, hs' "
                                "WHERE SFK_CosSkracenica = 'CRP'"));

    // Birth dates are relative to today, so the ages stay exactly 40, 10, 30 and 50 whenever the
    // test runs. The extra -3 days put P1 and P2 just past a birthday; hl7Datum and isoDatum in
    // the tests repeat this arithmetic.
    const QDate danas = QDate::currentDate();
    pacijent(db, QStringLiteral("P1"), QStringLiteral("Marko"), QStringLiteral("Petrović"), QStringLiteral("muški"),
             danas.addYears(-40).addDays(-3), true);
    pacijent(db, QStringLiteral("P2"), QStringLiteral("Ana"), tezakPrezime(), QStringLiteral("ženski"),
             danas.addYears(-10).addDays(-3), false);
    // A patient whose header below uses function "F " instead of the default "N ", marking a
    // control sample that the export leaves out.
    pacijent(db, QStringLiteral("Kontrola1"), QStringLiteral("Kontrola1"), QStringLiteral("Kontrola1"),
             QStringLiteral("muški"), danas.addYears(-30), false);
    // An empty sex, which the HL7 test expects to go out as "U".
    pacijent(db, QStringLiteral("P3"), QStringLiteral("Jovan"), QStringLiteral("Jović"), QString(),
             danas.addYears(-50), false);

    // P1 gets three printable disk-set-1 results at distinct times, then an unprintable GLU and a
    // GLU on disk set 2, which has no channel. Only the first three are expected in the export,
    // each carrying its own time.
    const qint64 h1 = zaglavlje(db, QStringLiteral("P1"), QStringLiteral("0001"));
    stavka(db, h1, QStringLiteral("10"), QStringLiteral("6.5"), QStringLiteral("H"), QStringLiteral("08:15:32.100"));
    // The spaces around the value are there so the tests can check it is trimmed to "7.2".
    stavka(db, h1, QStringLiteral("11"), QStringLiteral(" 7.2 "), QString(), QStringLiteral("08:15:30.500"));
    stavka(db, h1, QStringLiteral("12"), QStringLiteral("<0.1"), QString(), QStringLiteral("08:15:31.000"));
    stavka(db, h1, QStringLiteral("10"), QStringLiteral("9.9"), QStringLiteral("H"), QStringLiteral("08:10:00.000"), 1, false);
    stavka(db, h1, QStringLiteral("10"), QStringLiteral("3.3"), QString(), QStringLiteral("08:00:00.000"), 2);
    const qint64 h2 = zaglavlje(db, QStringLiteral("P2"), QStringLiteral("0002"));
    stavka(db, h2, QStringLiteral("10"), QStringLiteral("2.9"), QStringLiteral("L"), QStringLiteral("09:00:00.000"));
    stavka(db, h2, QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("p"), QStringLiteral("09:00:01.000"));
    // X9 has no patient row, so this header is expected to be skipped.
    const qint64 h3 = zaglavlje(db, QStringLiteral("X9"), QStringLiteral("0003"));
    stavka(db, h3, QStringLiteral("10"), QStringLiteral("5.0"), QString(), QStringLiteral("09:30:00.000"));
    const qint64 h4 = zaglavlje(db, QStringLiteral("Kontrola1"), QStringLiteral("0004"), QStringLiteral("F "));
    stavka(db, h4, QStringLiteral("10"), QStringLiteral("5.0"), QString(), QStringLiteral("10:00:00.000"));
    // P3's only item has zaStampu false. Its header is still expected out, with no result
    // segments.
    const qint64 h5 = zaglavlje(db, QStringLiteral("P3"), QStringLiteral("0005"));
    stavka(db, h5, QStringLiteral("10"), QStringLiteral("5.0"), QString(), QStringLiteral("11:00:00.000"), 1, false);
}

// Tries the system interpreter path first, then python3 from PATH. A candidate is returned only if
// `import modul` exits with 0 within 30 seconds. *imaPython turns true as soon as any executable
// candidate exists, so callers can skip when there is no python3 at all but fail when python3
// exists without the module. Returns an empty string when no candidate imports it.
QString python(const QString& modul, bool* imaPython)
{
    *imaPython = false;
    // Debian's own interpreter first: python3-hl7 is installed for it.
    for (const QString& kandidat : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
        // findExecutable yields an empty string when python3 is not on PATH; such a candidate and
        // non-executable files are passed over.
        if (kandidat.isEmpty() || !QFileInfo(kandidat).isExecutable())
            continue;
        *imaPython = true;
        QProcess p;
        p.start(kandidat, {QStringLiteral("-c"), QStringLiteral("import ") + modul});
        // A timeout, a crash or a nonzero exit counts as the module missing, and the loop moves on
        // to the next candidate.
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return kandidat;
    }
    return {};
}

// Runs the script with -c, so `argumenti` appear as sys.argv[1] onward. A timeout after 60
// seconds, a crash or a nonzero exit logs the script's standard error and returns an empty array.
// QJsonDocument::fromJson then yields an empty array, and the caller's size comparison fails.
QByteArray pokreniPython(const QString& python, const QString& skripta, const QStringList& argumenti)
{
    QProcess p;
    p.start(python, QStringList{QStringLiteral("-c"), skripta} + argumenti);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << "python failed:" << p.readAllStandardError();
        return {};
    }
    return p.readAllStandardOutput();
}

} // namespace ExportFixture
