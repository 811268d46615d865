// Code page 1250 and the error-log files that the laboratory reads on Windows.
#include "AtomicFile.h"
#include "Cp1250.h"
#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "RegularFile.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>

class TestFiles : public QObject
{
    Q_OBJECT
private slots:
    void everyByteSurvivesTheRoundTrip();
    void serbianLettersMapToTheCodePage_data();
    void serbianLettersMapToTheCodePage();
    void errorLogIsCp1250WithCrLfAndReplaced();
    void emptyErrorLogRecordsOnlyTheFailure();
    void readIsBoundedAtTheLimit_data();
    void readIsBoundedAtTheLimit();
    void replacedFileKeepsItsPermissions();
};

void TestFiles::everyByteSurvivesTheRoundTrip()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = Cp1250::toUnicode(all);
    // One character per byte. The exact round trip below also means no two bytes decode to the
    // same character.
    QCOMPARE(text.size(), 256);
    QCOMPARE(Cp1250::fromUnicode(text), all);
}

void TestFiles::serbianLettersMapToTheCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("š ž") << QString::fromUtf8("šž") << QByteArray("\x9A\x9E");
    QTest::newRow("Š Ž") << QString::fromUtf8("ŠŽ") << QByteArray("\x8A\x8E");
    QTest::newRow("č ć đ") << QString::fromUtf8("čćđ") << QByteArray("\xE8\xE6\xF0");
    QTest::newRow("Č Ć Đ") << QString::fromUtf8("ČĆĐ") << QByteArray("\xC8\xC6\xD0");
    // A character the code page lacks becomes '?' on the way out.
    QTest::newRow("outside the code page") << QString::fromUtf8("Ω") << QByteArray("?");
}

void TestFiles::serbianLettersMapToTheCodePage()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Cp1250::fromUnicode(text), bytes);
    // A '?' cannot decode back to the character it replaced, so only the lossless rows are checked
    // in both directions.
    if (!bytes.contains('?'))
        QCOMPARE(Cp1250::toUnicode(bytes), text);
}

void TestFiles::errorLogIsCp1250WithCrLfAndReplaced()
{
    // ErrorLog::write takes only a file name, yet the file is found in the TestFolder, so the logs
    // go there for as long as the folder lives.
    TestFolder folder;
    QVERIFY(ErrorLog::write("Greska12.txt", {"stari red", "drugi"}));
    // The second write replaces the first one's lines instead of appending, so only its one line
    // is left.
    QVERIFY(ErrorLog::write("Greska12.txt", {QString::fromUtf8("Greška u proc")}));
    QFile f(folder.file("Greska12.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // š is a single code-page byte, and the line ends with CR LF.
    QCOMPARE(f.readAll(), QByteArray("Gre\x9Aka u proc\r\n"));
    // readFile decodes the bytes back and drops the line ending.
    QCOMPARE(ErrorLog::readFile(folder.file("Greska12.txt")),
             QStringList{QString::fromUtf8("Greška u proc")});
}

void TestFiles::emptyErrorLogRecordsOnlyTheFailure()
{
    TestFolder folder;
    // Even with no lines the file is created, empty, so its presence alone records the failure.
    QVERIFY(ErrorLog::write("OsveziPrazanIdentNoIPredjiNaZadnji.txt"));
    QFile f(folder.file("OsveziPrazanIdentNoIPredjiNaZadnji.txt"));
    QVERIFY(f.exists());
    QCOMPARE(f.size(), 0);
    // A folder that cannot be written reports failure instead of throwing.
    ProgramFolder::setPathForTesting(folder.file("no/such/folder"));
    QVERIFY(!ErrorLog::write("Greska1.txt", {"x"}));
}

void TestFiles::readIsBoundedAtTheLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("state");
    QTest::newRow("empty") << qint64(0) << int(RegularFile::Contents::State::Read);
    QTest::newRow("at the limit") << RegularFile::kSettingsMax << int(RegularFile::Contents::State::Read);
    QTest::newRow("one byte over") << RegularFile::kSettingsMax + 1 << int(RegularFile::Contents::State::Refused);
    QTest::newRow("missing") << qint64(-1) << int(RegularFile::Contents::State::Missing);
}

void TestFiles::readIsBoundedAtTheLimit()
{
    QFETCH(qint64, size);
    QFETCH(int, state);
    TestFolder folder;
    const QString path = folder.file("VremeOdziva.txt");
    // qMax keeps the missing row's -1 from sizing the buffer, so that row's expected content stays
    // empty.
    const QByteArray content(qMax<qint64>(size, 0), '7');
    // The missing row writes no file at all.
    if (size >= 0) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
    }
    // kSettingsMax is both the limit and, in the at-the-limit row, the file's exact size.
    const RegularFile::Contents c = RegularFile::read(path, RegularFile::kSettingsMax);
    QCOMPARE(int(c.state), state);
    // Bytes come back only when the file was read; refused and missing files bring none.
    QCOMPARE(c.bytes, c.read() ? content : QByteArray());
    // Only a refusal carries error text. A missing file is not an error here.
    QCOMPARE(c.error.isEmpty(), c.state != RegularFile::Contents::State::Refused);
}

void TestFiles::replacedFileKeepsItsPermissions()
{
    // The access code's file is for its owner only: a new code must not open it to others.
    TestFolder folder;
    const QString path = folder.file("PristupDizajnu.txt");
    QVERIFY(AtomicFile::write(path, "prvi\r\n"));
    // The file is made owner-only before the second write, which must keep that mode.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(AtomicFile::write(path, "drugi\r\n"));
    // Group and others still cannot read the replaced file.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("drugi\r\n"));
}

// No widgets are used here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
