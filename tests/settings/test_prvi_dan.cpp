// The first-day setup in a freshly laid-out folder: it is offered on an empty code list,
// "Snimi" writes the report headers into both result templates, the port and the end code
// through the communication settings' writer, and the standard code list; "Odustani" and a
// refused port leave every file as it was.
#include "DbConnection.h"
#include "Schema.h"
#include "TestSupport.h"
#include "VelmarFolder.h"
#include "ReportTemplate.h"
#include "database/UDataModule.h"
#include "printing/UStampa.h"
#include "reference/UDMSifrarnik.h"
#include "settings/UPrviDan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Returns empty when the file cannot be opened, so an unreadable file hashes the same as an empty
// one in snapshot.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of the folder but the database's journal files, with its content.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keeps each file's SHA-256 hash, not its bytes, keyed by full path, so two snapshots
        // compare equal only if the same files exist with the same content.
        if (!path.endsWith(QLatin1String("-wal")) && !path.endsWith(QLatin1String("-shm")))
            files.insert(path, QCryptographicHash::hash(read(path), QCryptographicHash::Sha256));
    }
    return files;
}

// Joins the three header texts with '|'; a failed load returns the error text and an unreadable
// header returns empty, so either makes the comparison fail with something to show.
QString header(const QString& templatePath)
{
    Report::Template t;
    QString error;
    if (!Report::load(templatePath, t, &error))
        return error;
    const auto s = Stampa::ProcitajSablon(t);
    return s ? s->Tekst1 + QLatin1Char('|') + s->Tekst2 + QLatin1Char('|') + s->Tekst3 : QString();
}

int channels()
{
    int n = 0;
    // Counts channels over disks 1 to 4; a fresh folder gives 0, which the cancel and refused-port
    // tests rely on.
    for (int disk = 1; disk <= 4; ++disk)
        n += int(DMSifrarnik::ADOQSifKanFilPoDis(disk).size());
    return n;
}
} // namespace

class TestPrviDan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void savesWhatItShows_data();
    void savesWhatItShows();
    void cancelLeavesEverythingAsItWas();
    void aPortItCannotWriteIsRefusedBeforeAnyFile();

private:
    void fill(TfrmPrviDan& form, const QString& port, bool standard);

    // Recreated in init for every test function and reset in cleanup after the database is closed.
    std::unique_ptr<TestFolder> folder;
};

void TestPrviDan::init()
{
    folder = std::make_unique<TestFolder>();
    // Each test starts from a freshly laid-out folder that must still need the first-day setup.
    const VelmarFolder::Result r = VelmarFolder::layOut(folder->path(), QString());
    QVERIFY2(r.ok, qPrintable(r.lines.join('\n')));
    QVERIFY(PrviDan::Potreban());
}

void TestPrviDan::cleanup()
{
    // Closes the database before the folder is reset, so its file is released before the folder
    // goes away.
    Db::close(TDataModule1::fileName());
    folder.reset();
}

void TestPrviDan::fill(TfrmPrviDan& form, const QString& port, bool standard)
{
    form.findChild<QLineEdit*>(QStringLiteral("edtLaboratorija"))->setText(QStringLiteral("Biohemijska laboratorija Šabac"));
    form.findChild<QLineEdit*>(QStringLiteral("edtUstanova"))->setText(QStringLiteral("Opšta bolnica"));
    form.findChild<QPlainTextEdit*>(QStringLiteral("memAdresa"))->setPlainText(QStringLiteral("Pop Lukina 52\nTel. 015 123"));
    // Port and end code are set as combo texts, so a port not in the list, like "/dev/tty]S0", can
    // still be entered.
    form.findChild<QComboBox*>(QStringLiteral("cbxPort"))->setCurrentText(port);
    form.findChild<QComboBox*>(QStringLiteral("cbxEndCode"))->setCurrentText(QStringLiteral("[ETX][CR][LF]"));
    form.findChild<QCheckBox*>(QStringLiteral("cbxStandardniSifrarnik"))->setChecked(standard);
}

void TestPrviDan::savesWhatItShows_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<int>("kanala");
    // The expected channel count is the size of the standard list when it is chosen, and zero
    // without it.
    QTest::newRow("with the standard code list") << true << int(PrviDan::StandardniSifrarnik().size());
    QTest::newRow("without it") << false << 0;
}

void TestPrviDan::savesWhatItShows()
{
    QFETCH(bool, standard);
    QFETCH(int, kanala);
    ScriptedDialogs dialogs;
    TfrmPrviDan form;
    // What a fresh folder has, shown to be changed.
    QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("edtLaboratorija"))->text(),
             QStringLiteral("BIOHEMIJSKA LABORATORIJA"));
    fill(form, QStringLiteral("/dev/ttyUSB0"), standard);
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnSnimi")), Qt::LeftButton);

    QCOMPARE(form.result(), int(QDialog::Accepted));
    const QString expected = QStringLiteral("Biohemijska laboratorija Šabac|Opšta bolnica|Pop Lukina 52\nTel. 015 123");
    for (const QString& name : {QStringLiteral("StampanjeRezultata.frf"), QStringLiteral("StampanjeRezultata1.frf")})
        QCOMPARE(header(folder->file(name)), expected);
    const QByteArray ini = read(folder->file(QStringLiteral("ComPodesavanja.Ini")));
    // BaudRate=9600 is expected even though the form fills in only the port and end code.
    QVERIFY2(ini.contains("[ComPort1]\r\n") && ini.contains("Port=/dev/ttyUSB0\r\n") && ini.contains("BaudRate=9600\r\n"),
             ini.constData());
    QCOMPARE(read(folder->file(QStringLiteral("EndOfDataCode.txt"))).trimmed(), QByteArray("[ETX][CR][LF]"));
    QCOMPARE(channels(), kanala);
    if (standard) {
        const QList<DMSifrarnik::Kanal> disk1 = DMSifrarnik::ADOQSifKanFilPoDis(1);
        QCOMPARE(disk1.first().skracenica, QStringLiteral("GLU"));
        QCOMPARE(disk1.first().jedinice, QStringLiteral("mmol/L"));
        QCOMPARE(DMSifrarnik::ADOQMaxMinVrednosti(disk1.first().sfk).size(), 1); // its base range
    }
    // The setup is still needed after Snimi exactly when the standard code list was not written.
    QCOMPARE(PrviDan::Potreban(), !standard);
    // One message, naming what was written.
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().kind, mtInformation);
    for (const QString& name : {QStringLiteral("ComPodesavanja.Ini"), QStringLiteral("EndOfDataCode.txt"),
                                QStringLiteral("StampanjeRezultata.frf")})
        QVERIFY2(dialogs.shown.first().text.contains(name), qPrintable(dialogs.shown.first().text));
}

void TestPrviDan::cancelLeavesEverythingAsItWas()
{
    ScriptedDialogs dialogs;
    const QMap<QString, QByteArray> before = snapshot(folder->path());
    TfrmPrviDan form;
    fill(form, QStringLiteral("/dev/ttyUSB0"), true);
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnOdustani")), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(snapshot(folder->path()), before);
    QCOMPARE(channels(), 0);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestPrviDan::aPortItCannotWriteIsRefusedBeforeAnyFile()
{
    ScriptedDialogs dialogs;
    const QMap<QString, QByteArray> before = snapshot(folder->path());
    TfrmPrviDan form;
    // A "]" in the port name makes it one that cannot be written, so Snimi must warn, keep the
    // form open, and leave every file and the channel count unchanged.
    fill(form, QStringLiteral("/dev/tty]S0"), true);
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnSnimi")), Qt::LeftButton);
    QVERIFY(form.isVisible()); // still open, to be corrected
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().kind, mtWarning);
    QVERIFY2(dialogs.shown.first().text.contains(QStringLiteral("/dev/tty]S0")), qPrintable(dialogs.shown.first().text));
    QCOMPARE(snapshot(folder->path()), before);
    QCOMPARE(channels(), 0);
}

QTEST_MAIN(TestPrviDan)
#include "test_prvi_dan.moc"
