// Arhiva: the archive viewer.
#include "Jezik.h"
#include "KomandnaLinija.h"
#include "LokalnaVeza.h"
#include "UDataModule.h"
#include "UMain.h"
#include "UPretraga.h"
#include "USplashScreen.h"
#include "YUDlg.h"
#include "YUDlgForm.h"

#include <QApplication>
#include <QDir>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const KomandnaLinija::Opcije opcije =
        KomandnaLinija::ProcitajIliZavrsi(QCoreApplication::arguments(), QStringLiteral("Arhiva: pregled arhive rezultata."));
    // The splash screen already speaks the language.
    QString jezikNijeUcitan;
    const bool jezikUcitan =
        Jezik::Postavi(Jezik::Izaberi(opcije.jezik, Jezik::IzPodesavanja(), QLocale::system()), &jezikNijeUcitan);
    auto splash = std::make_unique<Arhiva::TfrmSplashScreen>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();
    QCoreApplication::setApplicationName(QStringLiteral("Arhiva - Velmar"));
    // The archive opens by bare name in the program folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    YUDlg::installDialogsFromEnvironment();
    if (!jezikUcitan)
        YUMessageDlg(jezikNijeUcitan, mtWarning, mbOK, 0);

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
    Arhiva::TfrmPretraga pretraga(&dataModule, &glavni);
    glavni.PostaviPretragu(&pretraga);
    QObject::connect(&glavni, &Arhiva::TfrmMain::Zatvoren, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    splash.reset();
    QCoreApplication::processEvents();
    glavni.show();
    return app.exec();
}
