// Zelvan: the serial receiver. No window; only error dialogs.
#include "Analizatori.h"
#include "CommandLine.h"
#include "Jezik.h"
#include "Unit1.h"
#include "YUDlg.h"
#include "YUDlgForm.h"

#include <QCoreApplication>
#include <QApplication>


// Starts the receiver without a main window. It reads the command line, sets the analyser and the
// language, loads the port settings and the protocol from the analyser's ComPodesavanja.Ini, then
// builds the port and the form and runs the event loop. A settings problem is shown as a warning,
// and the receiver goes on with whatever was loaded. Only a command-line outcome that carries an
// exit code ends it before the loop.
int main(int argc, char* argv[])
{
    CommandLine::beforeApplication(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvan"));
    // Closing an error dialog must not end the receiver.
    QApplication::setQuitOnLastWindowClosed(false);

    // Real dialogs, or the test hook of YUDlg::installDialogsFromEnvironment.
    YUDlg::installDialogsFromEnvironment();
    const CommandLine::Outcome komanda = CommandLine::start(QStringLiteral(
        "Zelvan: the serial receiver of the Hitachi 902 host. It opens the port of ComPodesavanja.Ini, "
        "answers the analyser and stores each complete text in Buffer.mdb of the program folder. "
        "Velmar starts and ends it; it shows no window, only error messages. The port needs the "
        "user in the group that owns the device (dialout)."),
        {CommandLine::analyserOption()});
    if (komanda.exitCode) {
        // The message is shown only when it is not empty; the exit code is returned either way.
        if (!komanda.message.isEmpty())
            YUMessageDlg(komanda.message, mtError, mbOK, 0);
        return *komanda.exitCode;
    }
    // Before any settings file is read: each names the analyser's own.
    Analizatori::PostaviTekuci(komanda.options.analyser);
    QString jezikNijeUcitan;
    if (!Jezik::Postavi(Jezik::Izaberi(komanda.options.language, Jezik::IzPodesavanja(), QLocale::system()),
                        &jezikNijeUcitan))
        YUMessageDlg(jezikNijeUcitan, mtWarning, mbOK, 0);

    auto* port = new TMyComPort(&app);
    ZelvanSettings::Port settings;
    QString problem;
    // The note about default port parameters is added only when loading failed and gave a reason.
    // A problem reported by a load that succeeded is shown without it.
    if (!ZelvanSettings::loadIni(Analizatori::Fajl(QStringLiteral("ComPodesavanja.Ini")), settings, &problem) &&
        !problem.isEmpty())
        problem += QCoreApplication::translate("Zelvan", "\rKoriste se podrazumevani parametri porta.");
    if (!problem.isEmpty())
        YUMessageDlg(problem, mtWarning, mbOK, 0);
    port->ApplySettings(settings);
    QString protocolProblem;
    const ZelvanSettings::Protocol protocol =
        ZelvanSettings::loadProtocol(Analizatori::Fajl(QStringLiteral("ComPodesavanja.Ini")), &protocolProblem);
    if (!protocolProblem.isEmpty())
        YUMessageDlg(protocolProblem, mtWarning, mbOK, 0);

    // The form lives on main's stack, so it is destroyed when main returns, before `app` and
    // therefore before the port that `app` owns.
    TForm1 form(port, nullptr, protocol);
    form.FormCreate();
    return app.exec();
}
