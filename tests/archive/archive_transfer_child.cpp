// Runs one transfer to the archive on the program folder given as the first argument,
// with the question about headers without patient answered Yes; the crash test kills it. With "--ubij N" it kills itself
// (SIGKILL) at point N of the transfer; with "--pripremi P H I K B" it only prepares a
// day of P patients with I items each over K channels and B headers without patient.
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "ProgramFolder.h"
#include "Schema.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"
#include "YUDlg.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [--ubij N | --pripremi P I K B]\n", argv[0]);
        return 2;
    }
    const QString folder = args[1];
    QDir::setCurrent(folder);
    ProgramFolder::setPathForTesting(folder);

    if (args.size() == 7 && args[2] == QLatin1String("--pripremi")) {
        for (Schema::File file : {Schema::File::Zirevor902, Schema::File::Arhiva}) {
            const Schema::Result r = Schema::createFile(QDir(folder).filePath(Schema::fileName(file)), file);
            if (!r) {
                std::fprintf(stderr, "%s\n", qPrintable(r.error));
                return 2;
            }
        }
        ArchiveFixture::velikiDan(Db::connection(Schema::fileName(Schema::File::Zirevor902)), args[3].toInt(),
                                  args[4].toInt(), args[5].toInt(), args[6].toInt());
        return 0;
    }

    YUDlg::setHandler([](const YUDlg::Request&) { return int(mrYes); });
    TDMPrebacivanjeUArhivu dm;
    if (args.size() == 4 && args[2] == QLatin1String("--ubij")) {
        const int tacka = args[3].toInt();
        dm.tackaZaTest = [tacka](TDMPrebacivanjeUArhivu::Tacka t) {
            if (int(t) == tacka)
                std::raise(SIGKILL);
            return true;
        };
    }
    const auto ishod = dm.PrebaciUArhivu({}, TDMPrebacivanjeUArhivu::Potvrda::Data);
    if (!(ishod == TDMPrebacivanjeUArhivu::Ishod::Prebaceno)) {
        std::fprintf(stderr, "%s\n", ishod.greska ? qPrintable(ishod.greska->message()) : "");
        return 1;
    }
    return 0;
}
