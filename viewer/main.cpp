// Arhiva: the archive viewer.
#include "CommandLine.h"
#include "Jezik.h"
#include "LokalnaVeza.h"
#include "ProgramFolder.h"
#include "RadnaBaza.h"
#include "UDataModule.h"
#include "UMain.h"
#include "UPretraga.h"
#include "USplashScreen.h"
#include "YUDlg.h"
#include "YUDlgForm.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    CommandLine::beforeApplication(argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Arhiva - Velmar"));
    YUDlg::installDialogsFromEnvironment();
    // The archive opens by bare name in the program folder.
    const CommandLine::Outcome komanda = CommandLine::start(
        QStringLiteral("Arhiva: the archive viewer of the Hitachi 902 host; reads Arhiva.mdb of the program folder."));
    if (komanda.exitCode) {
        if (!komanda.message.isEmpty()) {
            // As on each failed start below, the host window is sent the broadcast, because it
            // waits for the viewer to close.
            ShowMessage(komanda.message);
            LokalnaVeza::Posalji(QString::fromLatin1(LokalnaVeza::kNaslovVelmara), LokalnaVeza::kOurBroadcastMessage, 500);
        }
        // A set exit code ends the program before any window or database is opened.
        return *komanda.exitCode;
    }
    // The splash screen already speaks the language.
    QString jezikNijeUcitan;
    // The language is chosen from the command-line option, the saved setting and the system
    // locale. It is set before the splash screen is created so that the splash already shows
    // translated text.
    const bool jezikUcitan = Jezik::Postavi(
        Jezik::Izaberi(komanda.options.language, Jezik::IzPodesavanja(), QLocale::system()), &jezikNijeUcitan);
    auto splash = std::make_unique<Arhiva::TfrmSplashScreen>();
    splash->show();
    // repaint and processEvents make the splash appear before the slower work that follows.
    splash->repaint();
    QCoreApplication::processEvents();
    if (!jezikUcitan)
        YUMessageDlg(jezikNijeUcitan, mtWarning, mbOK, 0);

    // The archive may stand on the server the folder's Baza.ini names; a viewer without it
    // has nothing to show.
    RadnaBaza::Ishod baza = RadnaBaza::Postavi(ProgramFolder::path());
    // Proveri runs only when Postavi succeeded; otherwise the message from Postavi is kept.
    if (baza.ok)
        baza = RadnaBaza::Proveri(ProgramFolder::path());
    if (!baza.ok) {
        // The on-top splash is removed first so it cannot cover the message box.
        splash.reset();
        ShowMessage(baza.poruka);
        LokalnaVeza::Posalji(QString::fromLatin1(LokalnaVeza::kNaslovVelmara), LokalnaVeza::kOurBroadcastMessage, 500);
        return 1;
    }
    Arhiva::TDataModule1 dataModule;
    const Arhiva::TDataModule1::Otvaranje ishod = dataModule.Otvori();
    if (ishod != Arhiva::TDataModule1::Otvaranje::Otvorena) {
        splash.reset();
        ShowMessage(Arhiva::TDataModule1::PorukaOtvaranja(ishod));
        // Velmar waits in the tray for the viewer to close.
        LokalnaVeza::Posalji(QString::fromLatin1(LokalnaVeza::kNaslovVelmara), LokalnaVeza::kOurBroadcastMessage, 500);
        return 1;
    }
    Arhiva::TfrmMain glavni(&dataModule);
    // When a description of the working database exists, it is appended to the window title after
    // an em dash.
    if (const QString opis = RadnaBaza::Opis(); !opis.isEmpty())
        glavni.setWindowTitle(glavni.windowTitle() + QStringLiteral(" \u2014 ") + opis);
    // Declared after glavni, so it is destroyed first and its parent never deletes a stack object.
    Arhiva::TfrmPretraga pretraga(&dataModule, &glavni);
    glavni.PostaviPretragu(&pretraga);
    // Queued, so quitting happens only after the code that emits Zatvoren has returned.
    QObject::connect(&glavni, &Arhiva::TfrmMain::Zatvoren, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    splash.reset();
    // Lets the splash's removal take effect before the main window shows.
    QCoreApplication::processEvents();
    glavni.show();
    return app.exec();
}
