/*
 * Parses the export command line into a Zahtev and checks that the folder and its working database
 * exist. It then runs IzveziDan and turns the resulting Ishod into a message and an exit code.
 */
#include "export/IzvozKomanda.h"

#include "Schema.h"
#include "export/IzvozPodataka.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace Izvoz {

QString upotrebaKomande()
{
    return QStringLiteral(
        "usage: velmar-print FOLDER export (hl7|csv) [--out FILE] [--overwrite]\n"
        "Exports the working day of the program folder FOLDER (its Zirevor902.mdb): one HL7 v2.5 "
        "ORU^R01 message per result header with a patient, or CSV with one row per result item.\n"
        "Without --out the file goes to the folder and name set in FOLDER/DatotekaZaIzvoz.txt.\n"
        "An existing file is replaced only with --overwrite. Every export is logged in "
        "FOLDER/DnevnikIzvoza.txt.\n"
        "Exit codes: 0 written or nothing to export, 1 failed, 2 wrong arguments, 3 file exists.\n");
}

int runExportCommand(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    Zahtev zahtev;
    // The syntax is checked before the folder, so wrong arguments give exit 2 before any file is
    // looked at. The format word may be in any case and may carry blanks.
    bool ok = args.size() >= 3 && args[1] == QLatin1String("export") && procitajFormat(args[2], zahtev.format);
    for (qsizetype i = 3; ok && i < args.size(); ++i) {
        // --out takes the next argument and skips over it; a missing or empty file name, or any
        // unknown option, is a usage error. Given twice, the last --out wins.
        if (args[i] == QLatin1String("--out") && i + 1 < args.size() && !args[i + 1].isEmpty())
            zahtev.izlaz = args[++i];
        else if (args[i] == QLatin1String("--overwrite"))
            zahtev.prepisi = true;
        else
            ok = false;
    }
    if (!ok) {
        err << upotrebaKomande();
        return 2;
    }
    const QFileInfo folder(args[0]);
    if (!folder.isDir()) {
        err << QStringLiteral("%1 is not a folder\n").arg(args[0]);
        return 1;
    }
    zahtev.programFolder = folder.absoluteFilePath();
    zahtev.baza = QDir(zahtev.programFolder).filePath(Schema::fileName(Schema::File::Zirevor902));
    // Marks the export as a command-line one in the export log.
    zahtev.nacin = Nacin::KomandnaLinija;
    if (!QFileInfo(zahtev.baza).isFile()) {
        err << QStringLiteral("%1 does not exist\n").arg(zahtev.baza);
        return 1;
    }

    const Ishod ishod = IzveziDan(zahtev);
    switch (ishod.status) {
    case Ishod::Zapisano:
        out << QStringLiteral("%1: %2 messages, %3 items\n").arg(ishod.putanja).arg(ishod.poruka).arg(ishod.stavki);
        if (ishod.neizdatih > 0)
            out << QStringLiteral("%1 headers not released yet were left out\n").arg(ishod.neizdatih);
        if (!ishod.greska.isEmpty())
            err << QStringLiteral("the export log was not written: %1\n").arg(ishod.greska);
        // A log that could not be written is only a warning, because the export file exists; the
        // exit code stays 0.
        return 0;
    case Ishod::Prazno:
        out << QStringLiteral("nothing to export: no result header with a patient\n");
        return 0;
    case Ishod::Postoji:
        err << QStringLiteral("%1 already exists; nothing written (--overwrite replaces it)\n").arg(ishod.putanja);
        return 3;
    // Greska falls through to the shared failure message and exit code 1.
    case Ishod::Greska:
        break;
    }
    err << QStringLiteral("export failed: %1\n").arg(ishod.greska);
    return 1;
}

} // namespace Izvoz
