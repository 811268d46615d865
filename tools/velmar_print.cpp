// velmar-print FOLDER COMMAND [options]: the reports of a program folder as PDF files,
// prepared by the same code as the window runs (print marks are never changed).
//   results   the result report of the patients to print (PodesavanjeStampe.txt decides the
//             template and whether all patients print; --all prints every patient)
//   protocol  the run protocol
//   codelist  the channel code list with its reference ranges
//   audit     the audit trail of a period (--from and --to, dates as YYYY-MM-DD)
//   cumulative  the cumulative report of the patient of a sample of the day (--ident)
//   export    the day for the hospital system (HL7 or CSV), with its own options
// An existing PDF is replaced only with --overwrite. A further report is one more entry in
// commands().
#include "DbConnection.h"
#include "DbQuery.h"
#include "UKumulativniIzvestaj.h"
#include "RadnaBaza.h"
#include "ReportRender.h"
#include "database/UDataModule.h"
#include "export/IzvozKomanda.h"
#include "export/IzvozPodataka.h"
#include "printing/UStampa.h"
#include "users/URevizijaPregled.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <functional>

namespace {
QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// What a command was given: its folder, the options with values and the flags.
struct Args {
    QString folder;
    QHash<QString, QString> values;
    QSet<QString> flags;
};

struct Command {
    const char* name;
    const char* usage;          // options after the command name
    QStringList valueOptions;   // options that take a value, all required
    QStringList flagOptions;    // options without value
    std::function<int(const Args&)> run;
};

enum Exit { kOk = 0, kFailed = 1, kUsage = 2, kNothing = 3, kExists = 4 };

const QString kOverwrite = QStringLiteral("--overwrite");

int exists(const QString& pdf)
{
    err() << QStringLiteral("%1 already exists; nothing written (--overwrite replaces it)\n")
                 .arg(QDir::toNativeSeparators(pdf));
    return kExists;
}

// The PDF goes to its name as the export's file does: complete or not at all, and over an
// existing file only when the caller said so.
int writeReport(const Stampa::Priprema& p, const QString& pdf, bool overwrite)
{
    if (!p.ok) {
        err() << p.greska << '\n';
        return kFailed;
    }
    if (p.prazno) {
        err() << "nothing to print: the report has no page\n";
        return kNothing;
    }
    QString greska;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!Report::writePdf(p.izvestaj, &buffer, pdf, &greska)) {
        err() << greska << '\n';
        return kFailed;
    }
    bool postoji = false;
    if (!Izvoz::ZapisiAtomski(pdf, buffer.data(), overwrite, &postoji, &greska)) {
        if (postoji)
            return exists(pdf);
        err() << greska << '\n';
        return kFailed;
    }
    QTextStream(stdout) << pdf << ": " << p.izvestaj.pageCount() << " page(s)\n";
    return kOk;
}

int results(const Args& a)
{
    QString greska;
    const auto podesavanje = Stampa::PodesavanjeStampe::Procitaj(a.folder, &greska);
    if (!podesavanje) {
        err() << greska << '\n';
        return kFailed;
    }
    const bool sve = podesavanje->Sve || a.flags.contains(QStringLiteral("--all"));
    return writeReport(Stampa::PripremiRezultate(Stampa::SablonRezultata(a.folder, podesavanje->JedanList), sve),
                       a.values.value(QStringLiteral("--pdf")), a.flags.contains(kOverwrite));
}

int protocol(const Args& a)
{
    return writeReport(Stampa::PripremiProtokol(a.folder), a.values.value(QStringLiteral("--pdf")),
                       a.flags.contains(kOverwrite));
}

int codelist(const Args& a)
{
    return writeReport(Stampa::PripremiSifrarnik(a.folder), a.values.value(QStringLiteral("--pdf")),
                       a.flags.contains(kOverwrite));
}

int audit(const Args& a)
{
    RevizijaPregled::Filter f;
    f.od = QDate::fromString(a.values.value(QStringLiteral("--from")), Qt::ISODate);
    f.do_ = QDate::fromString(a.values.value(QStringLiteral("--to")), Qt::ISODate);
    if (!f.od.isValid() || !f.do_.isValid() || f.do_ < f.od) {
        err() << "velmar-print: --from and --to are dates as YYYY-MM-DD, --from not after --to\n";
        return kUsage;
    }
    return writeReport(RevizijaPregled::Pripremi(a.folder, f), a.values.value(QStringLiteral("--pdf")),
                       a.flags.contains(kOverwrite));
}

int cumulative(const Args& a)
{
    const QString identNo = a.values.value(QStringLiteral("--ident"));
    Identitet::Pacijent pacijent;
    Prethodni::Nalaz nalaz;
    try {
        QSqlDatabase dan = DataModule1->ADOConnection1();
        pacijent = Prethodni::PacijentDana(dan, identNo);
        nalaz = Prethodni::Istorija(dan, Db::readOnlyConnection(QStringLiteral("Arhiva.mdb")), identNo,
                                    QDate::currentDate());
    } catch (const Db::Error& e) {
        err() << e.message() << '\n';
        return kFailed;
    }
    const KumulativniIzvestaj::Priprema p =
        KumulativniIzvestaj::Pripremi(QDir(a.folder).filePath(KumulativniIzvestaj::Sablon()),
                                      KumulativniIzvestaj::OpisPacijenta(pacijent, identNo), nalaz);
    return writeReport(Stampa::Priprema{p.ok, p.prazno, p.greska, p.izvestaj}, a.values.value(QStringLiteral("--pdf")),
                       a.flags.contains(kOverwrite));
}

const QList<Command>& commands()
{
    static const QList<Command> list = {
        {"results", "--pdf FILE [--all] [--overwrite]", {QStringLiteral("--pdf")}, {QStringLiteral("--all"), kOverwrite},
         results},
        {"protocol", "--pdf FILE [--overwrite]", {QStringLiteral("--pdf")}, {kOverwrite}, protocol},
        {"codelist", "--pdf FILE [--overwrite]", {QStringLiteral("--pdf")}, {kOverwrite}, codelist},
        {"audit", "--from YYYY-MM-DD --to YYYY-MM-DD --pdf FILE [--overwrite]",
         {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--pdf")}, {kOverwrite}, audit},
        {"cumulative", "--ident ID --pdf FILE [--overwrite]", {QStringLiteral("--ident"), QStringLiteral("--pdf")},
         {kOverwrite}, cumulative},
    };
    return list;
}

// Asked for (--help), on standard output; after a wrong argument, on standard error.
int usage(const QString& problem = QString(), bool asked = false)
{
    static QTextStream standardOutput(stdout);
    QTextStream& out = asked ? standardOutput : err();
    if (!problem.isEmpty())
        out << "velmar-print: " << problem << '\n';
    out << "usage:\n";
    for (const Command& c : commands())
        out << "  velmar-print FOLDER " << c.name << ' ' << c.usage << '\n';
    out << Izvoz::upotrebaKomande();
    out << "FOLDER is a program folder (Zirevor902.mdb and the report templates).\n"
           "An existing PDF is replaced only with --overwrite.\n"
           "Exit status: 0 written, 1 failed, 2 wrong arguments, 3 nothing to print, 4 the PDF exists.\n";
    out.flush();
    return asked ? 0 : kUsage;
}

// Options of the command: each known once, values present, nothing else.
bool parseOptions(const Command& c, const QStringList& rest, Args& a, QString* problem)
{
    for (int i = 0; i < rest.size(); ++i) {
        const QString& o = rest[i];
        if (c.valueOptions.contains(o)) {
            if (i + 1 >= rest.size() || a.values.contains(o)) {
                *problem = QStringLiteral("%1 needs one value").arg(o);
                return false;
            }
            a.values.insert(o, rest[++i]);
        } else if (c.flagOptions.contains(o)) {
            a.flags.insert(o);
        } else {
            *problem = QStringLiteral("unknown option %1 for %2").arg(o, QLatin1String(c.name));
            return false;
        }
    }
    for (const QString& o : c.valueOptions) {
        if (!a.values.contains(o)) {
            *problem = QStringLiteral("%1 %2 needs %3").arg(QLatin1String(c.name), c.usage, o);
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    // Fonts need a GUI application, but no screen: scripts run it on servers too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h")))
        return usage({}, true);
    if (args.size() < 3)
        return usage();
    // The folder's Baza.ini may put its databases on a server; a folder that names one it
    // cannot use prints nothing rather than the local files.
    if (const QFileInfo folder(args[1]); folder.isDir()) {
        RadnaBaza::Ishod baza = RadnaBaza::Postavi(folder.absoluteFilePath());
        if (baza.ok)
            baza = RadnaBaza::Proveri(folder.absoluteFilePath());
        if (!baza.ok) {
            err() << baza.poruka.replace(QLatin1Char('\r'), QLatin1Char('\n')) << '\n';
            return kFailed;
        }
    }
    if (args[2] == QLatin1String("export"))
        return Izvoz::runExportCommand(args.mid(1));
    const Command* command = nullptr;
    for (const Command& c : commands())
        if (args[2] == QLatin1String(c.name))
            command = &c;
    if (!command)
        return usage(QStringLiteral("unknown command %1").arg(args[2]));
    Args a;
    a.folder = QFileInfo(args[1]).absoluteFilePath();
    QString problem;
    if (!parseOptions(*command, args.mid(3), a, &problem))
        return usage(problem);
    // The PDF's path before the current folder changes; the other values are no paths.
    const QString pdfOption = QStringLiteral("--pdf");
    a.values[pdfOption] = QFileInfo(a.values.value(pdfOption)).absoluteFilePath();

    if (!QFileInfo(a.folder).isDir()) {
        err() << a.folder << " is not a folder\n";
        return kFailed;
    }
    // Refused before the work of preparing; the write refuses a file that appears meanwhile.
    const QString pdf = a.values.value(QStringLiteral("--pdf"));
    if (!a.flags.contains(kOverwrite) && (QFileInfo::exists(pdf) || QFileInfo(pdf).isSymLink()))
        return exists(pdf);
    // As in the program: databases open by bare name in the program folder.
    QDir::setCurrent(a.folder);
    if (!DataModule1->ADOConnection1().isOpen()) {
        err() << QDir(a.folder).filePath(TDataModule1::fileName()) << " cannot be opened\n";
        return kFailed;
    }
    const int rc = command->run(a);
    err().flush();
    return rc;
}
