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

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace VelmarUFolderu {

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
}

// The main window with the program around it, shown.
inline void Pokreni(std::unique_ptr<TfrmMain>& glavni, std::unique_ptr<TProgramVelmar>& program)
{
    glavni = std::make_unique<TfrmMain>();
    QVERIFY(!glavni->DrugaInstanca());
    program = std::make_unique<TProgramVelmar>(*glavni);
    glavni->show();
    QVERIFY(QTest::qWaitForWindowExposed(glavni.get()));
}

// Closes the main window (No to the archive question), then the database files and the folder.
inline void Zatvori(std::unique_ptr<TestFolder>& folder, std::unique_ptr<ScriptedDialogs>& dialogs,
                    std::unique_ptr<TfrmMain>& glavni, std::unique_ptr<TProgramVelmar>& program)
{
    dialogs->answer(mrNo);
    glavni->close();
    program.reset();
    glavni.reset();
    dialogs.reset();
    for (const char* f : {"Zirevor902.mdb", "Buffer.mdb", "Arhiva.mdb"})
        Db::close(QLatin1String(f));
    folder.reset();
}

} // namespace VelmarUFolderu
