// Zelvan: the serial receiver. No window; only error dialogs.
#include "ProgramFolder.h"
#include "Unit1.h"
#include "YUDlgForm.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvan"));
    // Closing an error dialog must not end the receiver.
    QApplication::setQuitOnLastWindowClosed(false);

    // Test hook: with LABHOST_DIALOGS_TO_STDERR set, every dialog is written to standard
    // error as one line "YUMessageDlg <kind> <buttons>: <text>" and answered with its
    // cancel choice, so end-to-end tests can run the real program without a screen.
    if (qEnvironmentVariableIsSet("LABHOST_DIALOGS_TO_STDERR")) {
        YUDlg::setHandler([](const YUDlg::Request& r) {
            std::fprintf(stderr, "YUMessageDlg %d %d: %s\n", int(r.kind), int(r.buttons),
                         r.text.toUtf8().constData());
            std::fflush(stderr);
            const int cancel = YUDlg::cancelButton(r.buttons);
            return cancel < 0 ? int(mrCancel) : YUDlg::buttonResult(cancel);
        });
    } else {
        YUDlg::installWidgetDialogs();
    }

    auto* port = new TMyComPort(&app);
    ZelvanSettings::Port settings;
    ZelvanSettings::loadIni(ProgramFolder::file(QStringLiteral("ComPodesavanja.Ini")), settings);
    port->ApplySettings(settings);

    TForm1 form(port);
    form.FormCreate();
    return app.exec();
}
