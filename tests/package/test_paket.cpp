// The Debian package as a newcomer installs it: CPack packs the built programs, the .deb is
// unpacked into a scratch root (dpkg -x), and the programs installed there run: velmar-folder
// lays out a folder (without copying programs into it), every tool answers --help without
// a display, and the package names what it needs and that the port needs dialout.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Outcome of one program run; exitCode stays -1 when the program failed to start, ran past its
// time limit or crashed, so any check for 0 fails in those cases.
struct Run {
    int exitCode = -1;
    QString out, err;
};

// Starts the program with the given environment and waits for it to finish; the default limit is
// one minute. Output and error text are decoded as UTF-8 and read only after the program has
// ended.
Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
        int timeoutMs = 60000)
{
    Run r;
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // If the start fails or the timeout passes, the process is killed and reaped before returning.
    // The result then has empty output and an error text naming the program and Qt's reason.
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("%1 did not run to its end: %2").arg(program, p.errorString());
        return r;
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    // A crash keeps exitCode at -1, even though QProcess still reports some exit code for it.
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    return r;
}
} // namespace

class TestPaket : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void installsUnderTheUsualPaths_data();
    void installsUnderTheUsualPaths();
    void namesWhatItNeeds();
    void tellsAboutDialout();
    void velmarFolderLaysOutAFolder();
    void velmarFolderDefaultsToTheUsersDataFolder();
    void everyProgramAnswersHelpWithoutADisplay_data();
    void everyProgramAnswersHelpWithoutADisplay();

private:
    // A user of their own: no display, settings and data in the test's folders.
    QProcessEnvironment user(const QString& home) const;

    // Scratch area for the unpacked package; it is removed when the test object is destroyed.
    QTemporaryDir work;
    // Path of the newest .deb, read again by the dependency and postinst checks.
    QString deb;
    // Unpacked root that the installed paths are resolved against, as if it were /.
    QString root;
};

void TestPaket::initTestCase()
{
    // Every later path depends on the scratch directory, so the test stops here if it could not be
    // made.
    QVERIFY(work.isValid());
    // As a person makes it; the programs are built already, so CPack mostly packs.
    const Run packed = run(QStringLiteral(LABHOST_CMAKE),
                           {QStringLiteral("--build"), QStringLiteral(LABHOST_BUILD_DIR), QStringLiteral("--target"),
                            QStringLiteral("package")},
                           QProcessEnvironment::systemEnvironment(), 840000);
    // The package target gets 840000 ms (14 minutes), because a stale build may still have to
    // compile before CPack runs.
    QVERIFY2(packed.exitCode == 0, qPrintable(packed.out + packed.err));
    const QDir build(QStringLiteral(LABHOST_BUILD_DIR));
    // QDir::Time sorts newest first, so an older velmar_*.deb left in the build directory is not
    // picked up.
    const QStringList debs = build.entryList({QStringLiteral("velmar_*.deb")}, QDir::Files, QDir::Time);
    QVERIFY(!debs.isEmpty());
    deb = build.filePath(debs.first());
    root = work.filePath(QStringLiteral("root"));
    // dpkg -x only extracts the data files; it runs no maintainer scripts and needs no root.
    const Run unpacked = run(QStringLiteral("dpkg"), {QStringLiteral("-x"), deb, root});
    QVERIFY2(unpacked.exitCode == 0, qPrintable(unpacked.err));
}

void TestPaket::installsUnderTheUsualPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    // Each program becomes its own row, named after it, and must be an executable file under
    // usr/bin.
    for (const char* program : {"Velmar", "Zelvan", "Arhiva", "velmar-folder", "velmar-print", "analyser-sim"})
        QTest::newRow(program) << QStringLiteral("usr/bin/") + QLatin1String(program) << true;
    QTest::newRow("desktop entry") << "usr/share/applications/velmar.desktop" << false;
    QTest::newRow("desktop entry of Arhiva") << "usr/share/applications/velmar-arhiva.desktop" << false;
    QTest::newRow("icon") << "usr/share/icons/hicolor/64x64/apps/velmar.png" << false;
    QTest::newRow("icon of Arhiva") << "usr/share/icons/hicolor/32x32/apps/velmar-arhiva.png" << false;
    QTest::newRow("README") << "usr/share/doc/velmar/README.md" << false;
}

void TestPaket::installsUnderTheUsualPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo f(QDir(root).filePath(path));
    QVERIFY2(f.isFile(), qPrintable(f.filePath()));
    // The desktop entries, icons and README must not carry the executable bit.
    QCOMPARE(f.isExecutable(), executable);
    // Nothing of a build or a laboratory's data in the package.
    QDirIterator all(root, QDir::Files, QDirIterator::Subdirectories);
    // This scan of the whole tree runs again for every data row.
    while (all.hasNext()) {
        const QString name = all.next();
        QVERIFY2(!name.endsWith(QLatin1String(".mdb")) && !name.contains(QLatin1String("/tests/")), qPrintable(name));
    }
}

void TestPaket::namesWhatItNeeds()
{
    // dpkg-deb -f prints only the Depends field of the control file, so the checks below match
    // package names within that text.
    const Run depends = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    QCOMPARE(depends.exitCode, 0);
    // Qt's SQLite driver is a plugin no library names; the others the programs link.
    for (const char* package : {"libqt6sql6-sqlite", "qt6-qpa-plugins", "libqt6serialport6", "libqt6charts6",
                                "libqt6widgets6", "libqt6printsupport6", "libsqlite3-0"})
        QVERIFY2(depends.out.contains(QLatin1String(package)), qPrintable(package + (": " + depends.out)));
}

void TestPaket::tellsAboutDialout()
{
    // dpkg-deb -I with a member name prints that control script, here postinst, without installing
    // anything.
    const Run postinst = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), deb, QStringLiteral("postinst")});
    QCOMPARE(postinst.exitCode, 0);
    QVERIFY2(postinst.out.contains(QLatin1String("adduser USER dialout")), qPrintable(postinst.out));
    QFile desktop(QDir(root).filePath(QStringLiteral("usr/share/applications/velmar.desktop")));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    const QByteArray entry = desktop.readAll();
    // The newlines around Exec and Icon make each one match a whole line, so a value with extra
    // arguments fails.
    QVERIFY(entry.contains("\nExec=Velmar\n") && entry.contains("\nIcon=velmar\n") && entry.contains("dialout"));
}

QProcessEnvironment TestPaket::user(const QString& home) const
{
    // The display variables are removed so Qt finds no display. The XDG variables are removed so
    // data and settings paths fall back to ones derived from HOME.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

void TestPaket::velmarFolderLaysOutAFolder()
{
    QTemporaryDir home;
    const QString lab = home.filePath(QStringLiteral("laboratorija"));
    // The folder does not exist yet; velmar-folder has to create it.
    const Run r = run(QDir(root).filePath(QStringLiteral("usr/bin/velmar-folder")), {lab}, user(home.path()));
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    for (const char* file : {"Zirevor902.mdb", "Buffer.mdb", "Prazne/Buffer.mdb", "Arhiva.mdb", "StampanjeRezultata.frf",
                             "PristupDizajnu.txt", "Jedinice.txt"})
        QVERIFY2(QFileInfo(QDir(lab).filePath(QLatin1String(file))).isFile(), file);
    // Installed, the programs stay in /usr/bin; they are pointed at this folder instead.
    for (const char* program : {"Velmar", "Zelvan", "Arhiva"})
        QVERIFY2(!QFileInfo::exists(QDir(lab).filePath(QLatin1String(program))), program);
    // The program's output must give the command that opens this folder, with the path exactly as
    // passed.
    QVERIFY2(r.out.contains(QStringLiteral("Velmar --folder ") + lab), qPrintable(r.out));
}

void TestPaket::velmarFolderDefaultsToTheUsersDataFolder()
{
    QTemporaryDir home;
    // With no argument, the folder falls back to HOME's .local/share/velmar, because user()
    // removed XDG_DATA_HOME.
    const Run r = run(QDir(root).filePath(QStringLiteral("usr/bin/velmar-folder")), {}, user(home.path()));
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY(QFileInfo(home.filePath(QStringLiteral(".local/share/velmar/Zirevor902.mdb"))).isFile());
    QVERIFY2(!r.out.contains(QLatin1String("--folder")), qPrintable(r.out)); // found without being named
}

void TestPaket::everyProgramAnswersHelpWithoutADisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("says");
    // The second column is text that must appear on standard output for --help.
    QTest::newRow("Zelvan") << "Zelvan" << "--folder <DIR>";
    QTest::newRow("Velmar") << "Velmar" << "--folder <DIR>";
    QTest::newRow("Arhiva") << "Arhiva" << "--folder <DIR>";
    QTest::newRow("velmar-folder") << "velmar-folder" << "usage: velmar-folder [DIR]";
    QTest::newRow("velmar-print") << "velmar-print" << "velmar-print FOLDER results";
    QTest::newRow("analyser-sim") << "analyser-sim" << "--device <path>";
}

void TestPaket::everyProgramAnswersHelpWithoutADisplay()
{
    QFETCH(QString, program);
    QFETCH(QString, says);
    QTemporaryDir home;
    // Each row gets a fresh HOME, so settings written by one program cannot affect the next.
    const Run r = run(QDir(root).filePath(QStringLiteral("usr/bin/") + program), {QStringLiteral("--help")},
                      user(home.path()));
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    // Help text written only to standard error fails this check.
    QVERIFY2(r.out.contains(says), qPrintable(r.out));
}

// QCoreApplication is used, so the test process itself needs no display either.
QTEST_GUILESS_MAIN(TestPaket)
#include "test_paket.moc"
