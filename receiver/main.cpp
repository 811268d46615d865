// Zelvan: the serial receiver. No window; only error dialogs.
#include "Jezik.h"
#include "KomandnaLinija.h"
#include "ProgramFolder.h"
#include "Unit1.h"
#include "YUDlg.h"
#include "YUDlgForm.h"

#include <QCoreApplication>
#include <QApplication>


int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvan"));
    // Closing an error dialog must not end the receiver.
    QApplication::setQuitOnLastWindowClosed(false);

    // Real dialogs, or the test hook of YUDlg::installDialogsFromEnvironment.
    YUDlg::installDialogsFromEnvironment();
    const KomandnaLinija::Opcije opcije = KomandnaLinija::ProcitajIliZavrsi(
        QCoreApplication::arguments(), QStringLiteral("Zelvan: prijem poruka analizatora sa serijskog porta."));
    QString jezikNijeUcitan;
    if (!Jezik::Postavi(Jezik::Izaberi(opcije.jezik, Jezik::IzPodesavanja(), QLocale::system()), &jezikNijeUcitan))
        YUMessageDlg(jezikNijeUcitan, mtWarning, mbOK, 0);

    auto* port = new TMyComPort(&app);
    ZelvanSettings::Port settings;
    QString problem;
    if (!ZelvanSettings::loadIni(ProgramFolder::file(QStringLiteral("ComPodesavanja.Ini")), settings, &problem) &&
        !problem.isEmpty())
        problem += QCoreApplication::translate("Zelvan", "\rKoriste se podrazumevani parametri porta.");
    if (!problem.isEmpty())
        YUMessageDlg(problem, mtWarning, mbOK, 0);
    port->ApplySettings(settings);
    QString protocolProblem;
    const ZelvanSettings::Protocol protocol =
        ZelvanSettings::loadProtocol(ProgramFolder::file(QStringLiteral("ComPodesavanja.Ini")), &protocolProblem);
    if (!protocolProblem.isEmpty())
        YUMessageDlg(protocolProblem, mtWarning, mbOK, 0);

    TForm1 form(port, nullptr, protocol);
    form.FormCreate();
    return app.exec();
}
