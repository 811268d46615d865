// Velmar: the laboratory's program.
#include "app/UProgramVelmar.h"
#include "app/UVelmar.h"
#include "CommandLine.h"
#include "database/UDatotekeBaze.h"
#include "settings/UPrviDan.h"
#include "FormWorker.h"
#include "Jezik.h"
#include "ProgramFolder.h"
#include "RadnaBaza.h"
#include "YUDlg.h"
#include "YUDlgForm.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>

#include <exception>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {
// The application title: caption of the plain message boxes and of the task bar button,
// and the name under which the single-instance check finds the copy that runs.
constexpr char kNaslov[] = "Velmar";

// Qt has no application-wide handler of uncaught errors: every event passes through
// notify, so an error that a handler lets escape is caught here, reported, and the
// program goes on.
class TVelmarApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            AppException(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            AppException(QCoreApplication::translate("Velmar", "Nepoznata greška"));
        }
        return false;
    }

private:
    static void AppException(const QString& message)
    {
        DatotekeBaze::AppException(message, frmMain ? frmMain->TekstPrijema() : QString());
    }
};
// SIGTERM and SIGINT (the session ending, a service manager, Ctrl+C) close the window as
// the user does, so the closing sequence runs; the handler only wakes the event loop.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    if (::write(signalPipe[1], &c, 1) < 0) {
        // Nothing can be done here; a second signal tries again.
    }
}

void closeOnSignals(QWidget* window)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        window->close();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    CommandLine::beforeApplication(argc, argv);
    TVelmarApplication app(argc, argv);
    QCoreApplication::processEvents();
    QCoreApplication::setApplicationName(QString::fromLatin1(kNaslov));
    QCoreApplication::setApplicationVersion(TfrmMain::Verzija());

    // Real dialogs, or the test hook of YUDlg::installDialogsFromEnvironment.
    YUDlg::installDialogsFromEnvironment();
    // Every fixed name resolves in the program folder, and the databases open by bare name.
    const CommandLine::Outcome komanda = CommandLine::start(
        QStringLiteral("Velmar: the laboratory's program of the Hitachi 902 host (results, patients, code list, "
                       "reports, archive). It starts the receiver Zelvan and the archive viewer Arhiva."));
    if (komanda.exitCode) {
        if (!komanda.message.isEmpty())
            ShowMessage(komanda.message);
        return *komanda.exitCode;
    }
    // The language after the folder: Jezik.txt lies in it.
    QString jezikNijeUcitan;
    if (!Jezik::Postavi(Jezik::Izaberi(komanda.options.language, Jezik::IzPodesavanja(), QLocale::system()),
                        &jezikNijeUcitan))
        YUMessageDlg(jezikNijeUcitan, mtWarning, mbOK, 0);
    // Before anything opens a database: the folder may name a server instead of its files.
    if (const RadnaBaza::Ishod baza = RadnaBaza::Postavi(ProgramFolder::path()); !baza.ok) {
        ShowMessage(baza.poruka);
        return 1;
    }

    // The main window ends the program, also while another window (the closing notice)
    // is still on screen.
    app.setQuitOnLastWindowClosed(false);

    TfrmMain glavni;
    if (glavni.DrugaInstanca())
        return 0;
    if (const QString baza = RadnaBaza::Opis(); !baza.isEmpty())
        glavni.setWindowTitle(glavni.windowTitle() + QStringLiteral(" \u2014 ") + baza);
    // A server that does not answer is said, and the program goes on: the receiver still
    // answers the analyser into its local buffer, and the intake waits for the server.
    if (const RadnaBaza::Ishod server = RadnaBaza::Proveri(ProgramFolder::path()); !server.ok)
        YUMessageDlg(server.poruka, mtWarning, mbOK, 0);
    TProgramVelmar program(glavni);
    // exit, not quit: quit asks every window again, and the held-set windows refuse while a
    // held set remains, which the main window's own question has already settled.
    QObject::connect(&glavni, &TfrmMain::Zatvoren, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    closeOnSignals(&glavni);
    QCoreApplication::processEvents();

    // The first day, before the receiver starts and the settings are read, so they are the
    // ones written here. The test hook shows no window, so it is not offered there.
    if (!qEnvironmentVariableIsSet("LABHOST_AUTO_DIALOGS") && PrviDan::Potreban()) {
        TfrmPrviDan prviDan;
        prviDan.exec();
    }

    glavni.show();
    const int rc = app.exec();
    // A job of a data window still running (a signal closed the program) ends before its window.
    FormWorker::waitForAll();
    return rc;
}
