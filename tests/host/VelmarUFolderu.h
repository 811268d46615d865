#pragma once
// Velmar as main.cpp builds it (TProgramVelmar), in a folder laid out by velmar-folder as a
// laboratory gets it, without the programs (Arhiva is not started); every dialog scripted.
#include "ArchiveFixture.h"
#include "DbConnection.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "VelmarFolder.h"
#include "app/UProgramVelmar.h"
#include "app/UVelmar.h"
#include "users/UPrijava.h"
#include "users/USesija.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace VelmarUFolderu {

// The user every folder of these tests has besides velmar-folder's "admin".
inline const QString kTestSifra = QStringLiteral("test");
inline const QString kTestPin = QStringLiteral("test-1234");

// The folder, made current, with one channel (GLU, 1 on disk set 1) in its code list.
inline void Pripremi(const char* program, std::unique_ptr<TestFolder>& folder,
                     std::unique_ptr<ScriptedDialogs>& dialogs)
{
    QCoreApplication::setApplicationName(QLatin1String(program) + QString::number(QCoreApplication::applicationPid()));
    folder = std::make_unique<TestFolder>();
    QTemporaryDir bezPrograma;
    const VelmarFolder::Result r = VelmarFolder::layOut(folder->path(), bezPrograma.path());
    QVERIFY2(r.ok, qPrintable(r.lines.join(QLatin1Char('\n'))));
    ProgramFolder::setPathForTesting(folder->path());
    dialogs = std::make_unique<ScriptedDialogs>();
    ArchiveFixture::kanal(Db::connection(QStringLiteral("Zirevor902.mdb")), 1, QStringLiteral("1"),
                          QStringLiteral("GLU"), 1, {{0, 120, 3.9, 6.1, 3.9, 6.1}});
    Korisnici::Postavi(Db::connection(QStringLiteral("Zirevor902.mdb")),
                       {0, kTestSifra, QStringLiteral("Test Testić"), Korisnici::Uloga::Administrator, true}, kTestPin,
                       QStringLiteral("test"));
}

// Types the code and the PIN into the login window on screen and presses "Prijavi se".
inline void Prijavi(TfrmPrijava* prijava, const QString& sifra, const QString& pin)
{
    QVERIFY(prijava);
    QTRY_VERIFY(prijava->isVisible());
    auto* edtSifra = prijava->findChild<QLineEdit*>(QStringLiteral("edtSifra"));
    auto* edtPin = prijava->findChild<QLineEdit*>(QStringLiteral("edtPin"));
    QVERIFY(edtSifra && edtPin);
    edtSifra->clear();
    QTest::keyClicks(edtSifra, sifra);
    QTest::keyClicks(edtPin, pin);
    QTest::mouseClick(prijava->findChild<QPushButton*>(QStringLiteral("btnPrijava")), Qt::LeftButton);
}

// Opens the drop-down of the main window's button `dugme` and clicks its entry `akcija`.
inline void IzMenija(TfrmMain& glavni, const char* dugme, const char* akcija)
{
    auto* b = glavni.findChild<QToolButton*>(QLatin1String(dugme));
    QVERIFY2(b, dugme);
    QTest::mouseClick(b, Qt::LeftButton);
    QMenu* meni = nullptr;
    QTRY_VERIFY((meni = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
    QAction* a = nullptr;
    for (QAction* x : meni->actions())
        if (x->objectName() == QLatin1String(akcija))
            a = x;
    QVERIFY2(a, akcija);
    QVERIFY(a->isEnabled());
    QTest::mouseClick(meni, Qt::LeftButton, {}, meni->actionGeometry(a).center());
}

// The main window with the program around it, shown.
inline void Pokreni(std::unique_ptr<TfrmMain>& glavni, std::unique_ptr<TProgramVelmar>& program)
{
    glavni = std::make_unique<TfrmMain>();
    QVERIFY(!glavni->DrugaInstanca());
    program = std::make_unique<TProgramVelmar>(*glavni);
    glavni->show();
    QVERIFY(QTest::qWaitForWindowExposed(glavni.get()));
    // The folder has users: the program asks who works, and the test user signs in.
    Prijavi(program->radnoMesto.Prijava(), kTestSifra, kTestPin);
    QVERIFY(TSesija::Trenutna().Korisnik());
    QCOMPARE(TSesija::Trenutna().Korisnik()->sifra, kTestSifra);
}

// Closes the main window (No to the archive question), then the database files and the folder.
inline void Zatvori(std::unique_ptr<TestFolder>& folder, std::unique_ptr<ScriptedDialogs>& dialogs,
                    std::unique_ptr<TfrmMain>& glavni, std::unique_ptr<TProgramVelmar>& program)
{
    dialogs->answer(mrNo);
    if (glavni)
        glavni->close();
    program.reset();
    glavni.reset();
    dialogs.reset();
    TSesija::Trenutna().Odjavi();
    TSesija::Trenutna().PostaviBezKorisnika(true);
    for (const char* f : {"Zirevor902.mdb", "Buffer.mdb", "Arhiva.mdb"})
        Db::close(QLatin1String(f));
    folder.reset();
}

} // namespace VelmarUFolderu
