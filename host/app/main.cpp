// Velmar: the laboratory's program.
#include "app/UPovezivanjeProzora.h"
#include "app/UVelmar.h"
#include "archiving/UArhiviranjeProgress.h"
#include "archiving/UPorukaPriZatvaranju.h"
#include "database/UDatotekeBaze.h"
#include "printing/ULogin.h"
#include "printing/UPodesavanjeStampe.h"
#include "printing/UPregledStampe.h"
#include "printing/UStampanje.h"
#include "evaluation/UProgressProveraPatVred.h"
#include "reference/USifrarnikKanala.h"
#include "intake/UProcesPrijemnika.h"
#include "patients/UDupliraniIdentNo.h"
#include "patients/UPrazanId.h"
#include "patients/UUnosPodataka.h"
#include "FormWorker.h"
#include "reference/UAnalize.h"
#include "search/UPretraga.h"
#include "settings/UDialogSnimanje.h"
#include "settings/UPodesavanjaKomunikacije.h"
#include "qc/UKontrolaKvaliteta.h"
#include "qc/UKontrolniMaterijali.h"
#include "qc/UUpozorenjeKontrole.h"
#include "export/UIzvozPodataka.h"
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
            AppException(QStringLiteral("Nepoznata greška"));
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
    TVelmarApplication app(argc, argv);
    QCoreApplication::processEvents();
    QCoreApplication::setApplicationName(QString::fromLatin1(kNaslov));
    QCoreApplication::setApplicationVersion(TfrmMain::Verzija());
    // Every fixed name resolves in the program folder, and the databases open by bare name.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    // Real dialogs, or the test hook of YUDlg::installDialogsFromEnvironment.
    YUDlg::installDialogsFromEnvironment();

    // The main window ends the program, also while another window (the closing notice)
    // is still on screen.
    app.setQuitOnLastWindowClosed(false);

    TfrmMain glavni;
    if (glavni.DrugaInstanca())
        return 0;
    TfrmProgressArhiviranje progressArhiviranje;
    TfrmPorukaPriZatvaranju porukaPriZatvaranju;
    TfrmPodesavanjeStampe podesavanjeStampe;
    TfrmPregledStampe pregledStampe;
    TfrmLogin login;
    TStampanje stampanje(&glavni, &pregledStampe);
    podesavanjeStampe.Stampanje = &stampanje;
    QObject::connect(&glavni, &TfrmMain::StampanjeRezultata, &stampanje, &TStampanje::lstStampanjeExecute);
    QObject::connect(&glavni, &TfrmMain::StampanjeProtokola, &stampanje, &TStampanje::tampanjeprotokola1Click);
    TfrmProgressProveraPatVred progressProveraPatVred;
    TfrmSifrarnikKanala sifrarnikKanala(&glavni);
    QObject::connect(&glavni, &TfrmMain::PrikaziSifrarnikKanala, &sifrarnikKanala, &TfrmSifrarnikKanala::Prikazi);
    QObject::connect(&sifrarnikKanala, &TfrmSifrarnikKanala::StampajSifrarnik, &stampanje, &TStampanje::StampajSifrarnik);
    // Closing the code list judges the day again, with polling off meanwhile.
    QObject::connect(&sifrarnikKanala, &TfrmSifrarnikKanala::Zatvoren, &progressProveraPatVred,
                     &TfrmProgressProveraPatVred::Pokreni);
    TKontrolerPrijema* kontroler = glavni.Kontroler();
    QObject::connect(&progressProveraPatVred, &TfrmProgressProveraPatVred::Pocinje, kontroler,
                     &TKontrolerPrijema::IskljuciTajmere);
    QObject::connect(&progressProveraPatVred, &TfrmProgressProveraPatVred::Zavrsena, &glavni, [&glavni, kontroler] {
        kontroler->UkljuciTajmere();
        glavni.OsveziRezultate();
    });

    // Patient entry and the held sets: they switch the intake off and on around their work.
    TfrmUnosPodataka unosPodataka;
    TfrmDupliraniIdentNo dupliraniIdentNo;
    TfrmPrazanId prazanId;
    PoveziUnosIDrzaneSkupove(glavni, unosPodataka, dupliraniIdentNo, prazanId);
    // Closing patient entry judges the day again (directly: the timers are off meanwhile).
    QObject::connect(&unosPodataka, &TfrmUnosPodataka::PonovnaProveraPotrebna, &progressProveraPatVred,
                     &TfrmProgressProveraPatVred::Pokreni);
    // exit, not quit: quit asks every window again, and the held-set windows refuse while a
    // held set remains, which the main window's own question has already settled.
    QObject::connect(&glavni, &TfrmMain::Zatvoren, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    TfrmDialogSnimanje dialogSnimanje;
    TfrmPodesavanjaKomunikacije podesavanjaKomunikacije(&glavni, &dialogSnimanje);
    QObject::connect(&glavni, &TfrmMain::PrikaziPodesavanjaKomunikacije, &podesavanjaKomunikacije,
                     &QDialog::exec);
    TfrmPretraga pretraga;
    QObject::connect(&glavni, &TfrmMain::PrikaziPretragu, &pretraga, &QDialog::exec);
    TfrmAnalize analize;
    PoveziAnalize(glavni, analize);
    TfrmKontrolaKvaliteta kontrolaKvaliteta;
    TfrmKontrolniMaterijali kontrolniMaterijali;
    // The warning of rejected control runs sits in the main window's free band beside the
    // disk-set buttons.
    auto* upozorenjeKontrole = new TfrmUpozorenjeKontrole(&glavni);
    upozorenjeKontrole->setGeometry(2, 70, 410, 36);
    QObject::connect(&glavni, &TfrmMain::PrikaziKontroluKvaliteta, &kontrolaKvaliteta, &TfrmKontrolaKvaliteta::Prikazi);
    QObject::connect(&glavni, &TfrmMain::PrikaziKontrolneMaterijale, &kontrolniMaterijali,
                     &TfrmKontrolniMaterijali::Prikazi);
    QObject::connect(&kontrolaKvaliteta, &TfrmKontrolaKvaliteta::PrikaziKontrolneMaterijale, &kontrolniMaterijali,
                     &TfrmKontrolniMaterijali::Prikazi);
    QObject::connect(&kontrolniMaterijali, &TfrmKontrolniMaterijali::Promenjeno, &kontrolaKvaliteta,
                     &TfrmKontrolaKvaliteta::OsveziMaterijale);
    TIzvozPodataka izvozPodataka;
    QObject::connect(&glavni, &TfrmMain::IzvozPodataka, &izvozPodataka, &TIzvozPodataka::Izvezi);
    DMPrebacivanjeUArhivu->izvozDana = &TIzvozPodataka::IzvozPriZatvaranjuDana;
    closeOnSignals(&glavni);
    QCoreApplication::processEvents();

    glavni.show();
    const int rc = app.exec();
    // A job of a data window still running (a signal closed the program) ends before its window.
    FormWorker::waitForAll();
    return rc;
}
