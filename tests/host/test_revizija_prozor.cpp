// The audit trail as the laboratory reads it: the window opened from the main window's
// "Korisnik" popup filters by period, patient, user and kind, checks the hash chain and
// prints; velmar-print writes the same trail as a PDF.
#include "VelmarUFolderu.h"
#include "../intake/IntakeFixtures.h"

#include "ReportEngine.h"
#include "Revizija.h"
#include "users/URevizija.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>

namespace {
// Each caller gets the connection registered under this name, so every write in trag goes to the
// same database.
QSqlDatabase zirevor()
{
    return Db::connection(QStringLiteral("Zirevor902.mdb"));
}

// The result is a local time on the given day of March 2026. trag converts it to UTC before
// storing, and the window is expected to show it back as local time: day 2 at hour 9 appears as
// "02.03.2026 09:00:00".
QDateTime lokalno(int dan, int sat)
{
    return QDateTime(QDate(2026, 3, dan), QTime(sat, 0));
}

// Four changes over three days in March, oldest first.
void trag()
{
    // The fields of each Zapis are user, kind, subject, old value and new value, in the order the
    // window shows them in columns 1 to 5. A QVariant() stands for a value that did not exist,
    // such as the old value of a newly added patient or the new value of a deletion.
    const QList<std::pair<QDateTime, Revizija::Zapis>> redovi = {
        {lokalno(1, 10), {"ana", "pacijent", "pacijent 12 Petrović Marko", QVariant(), "Petrović Marko (M)"}},
        {lokalno(2, 9), {"lek", "rezultat", "uzorak 15 Jovanović Ana GLU", "5.5", "6.1"}},
        {lokalno(2, 11), {"ana", "brisanje", "pacijent 12 Petrović Marko", "Petrović Marko (M)", QVariant()}},
        {lokalno(3, 8), {"admin", "sifrarnik", "kanal 1 GLU", "3.9 - 6.1", "4.1 - 6.4"}},
    };
    // Rows are written in list order, so the stored chain runs oldest first.
    for (const auto& [vreme, z] : redovi)
        Revizija::Upisi(zirevor(), z, vreme.toUTC());
}
} // namespace

// The four owned objects are filled by Pripremi and Pokreni in initTestCase and handed back to
// Zatvori in cleanupTestCase. Slots run in declaration order, which matters because the last slot
// tampers with the table.
class TestRevizijaProzor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void filter_data();
    void filter();
    void rowShowsWhenWhoKindSubjectOldAndNew();
    void printThroughTheReportEngine();
    void velmarPrintAudit();
    void chainCheckSaysTheResult();

private:
    QStringList predmeti() const;
    void primeni(const QDate& od, const QDate& do_, const QString& pacijent, const QString& korisnik, const QString& vrsta);

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TfrmMain> glavni;
    std::unique_ptr<TProgramVelmar> program;
};

void TestRevizijaProzor::initTestCase()
{
    VelmarUFolderu::Pripremi("VelmarRevizija", folder, dialogs);
    // The trail is written after the folder is prepared but before the program starts, so the
    // window's first query already finds all four rows.
    trag();
    VelmarUFolderu::Pokreni(glavni, program);
    // Opened as a person opens it: the "Korisnik" button, then "Revizija".
    VelmarUFolderu::IzMenija(*glavni, "btnKorisnik", "lstRevizija");
    // QTRY_VERIFY polls until the window is shown, since opening it from the menu does not finish
    // synchronously.
    QTRY_VERIFY(program->revizija.isVisible());
}

void TestRevizijaProzor::cleanupTestCase()
{
    // The window is closed before Zatvori tears down the program that owns it.
    program->revizija.close();
    VelmarUFolderu::Zatvori(folder, dialogs, glavni, program);
}

// Each row becomes "kind:subject", built from columns 2 and 3. This is the same form as the
// expected lists in filter_data, and rows stay in model order.
QStringList TestRevizijaProzor::predmeti() const
{
    const QAbstractItemModel* m = program->revizija.findChild<QTableView*>(QStringLiteral("tvRevizija"))->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 2).data().toString() + QLatin1Char(':') + m->index(r, 3).data().toString();
    return out;
}

// The combos are matched by item data, not by visible text. An empty value therefore has to be
// offered as an item's data, otherwise the QVERIFY2 fails. The patient field is cleared first so
// text from an earlier call cannot carry over.
void TestRevizijaProzor::primeni(const QDate& od, const QDate& do_, const QString& pacijent, const QString& korisnik,
                                 const QString& vrsta)
{
    TfrmRevizija& w = program->revizija;
    w.findChild<QDateEdit*>(QStringLiteral("dtOd"))->setDate(od);
    w.findChild<QDateEdit*>(QStringLiteral("dtDo"))->setDate(do_);
    auto* edt = w.findChild<QLineEdit*>(QStringLiteral("edtPacijent"));
    edt->clear();
    edt->setText(pacijent);
    for (const auto& [ime, vrednost] : {std::pair{"cbKorisnik", korisnik}, std::pair{"cbVrsta", vrsta}}) {
        auto* cb = w.findChild<QComboBox*>(QLatin1String(ime));
        const int i = cb->findData(vrednost);
        QVERIFY2(i >= 0, qPrintable(vrednost + QStringLiteral(" is not offered")));
        cb->setCurrentIndex(i);
    }
    // Nothing is filtered until Primeni is clicked; changing the inputs alone is not enough.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnPrimeni")), Qt::LeftButton);
}

void TestRevizijaProzor::filter_data()
{
    // od and do_ are days of March 2026, and both ends are inclusive. For example, "one day" with
    // 2..2 keeps the 09:00 and 11:00 changes from 2 March.
    QTest::addColumn<int>("od");
    QTest::addColumn<int>("do_");
    QTest::addColumn<QString>("pacijent");
    QTest::addColumn<QString>("korisnik");
    QTest::addColumn<QString>("vrsta");
    QTest::addColumn<QStringList>("vidi");
    const QStringList sve = {"pacijent:pacijent 12 Petrović Marko", "rezultat:uzorak 15 Jovanović Ana GLU",
                             "brisanje:pacijent 12 Petrović Marko", "sifrarnik:kanal 1 GLU"};
    QTest::newRow("the whole period") << 1 << 3 << "" << "" << "" << sve;
    QTest::newRow("one day") << 2 << 2 << "" << "" << "" << QStringList{sve[1], sve[2]};
    QTest::newRow("a day without changes") << 4 << 9 << "" << "" << "" << QStringList{};
    // The match ignores case even for non-ASCII letters: "petrović" finds subjects written
    // "Petrović".
    QTest::newRow("patient by name, any case") << 1 << 3 << "petrović" << "" << "" << QStringList{sve[0], sve[2]};
    QTest::newRow("patient by sample number") << 1 << 3 << "uzorak 15" << "" << "" << QStringList{sve[1]};
    // Text shaped like SQL must be matched literally and find nothing, rather than widening the
    // query to every row.
    QTest::newRow("a text that is SQL") << 1 << 3 << "' OR 1=1 --" << "" << "" << QStringList{};
    QTest::newRow("user") << 1 << 3 << "" << "ana" << "" << QStringList{sve[0], sve[2]};
    QTest::newRow("kind") << 1 << 3 << "" << "" << "brisanje" << QStringList{sve[2]};
    QTest::newRow("user and kind that never met") << 1 << 3 << "" << "lek" << "brisanje" << QStringList{};
}

void TestRevizijaProzor::filter()
{
    QFETCH(int, od);
    QFETCH(int, do_);
    QFETCH(QString, pacijent);
    QFETCH(QString, korisnik);
    QFETCH(QString, vrsta);
    QFETCH(QStringList, vidi);
    primeni(QDate(2026, 3, od), QDate(2026, 3, do_), pacijent, korisnik, vrsta);
    QCOMPARE(predmeti(), vidi);
    // The counter label must agree with the number of rows shown, including "Izmena: 0" for an
    // empty result.
    QCOMPARE(program->revizija.findChild<QLabel*>(QStringLiteral("lblBroj"))->text(),
             QStringLiteral("Izmena: %1").arg(vidi.size()));
}

void TestRevizijaProzor::rowShowsWhenWhoKindSubjectOldAndNew()
{
    primeni(QDate(2026, 3, 2), QDate(2026, 3, 2), QString(), QString(), QString());
    const QAbstractItemModel* m = program->revizija.findChild<QTableView*>(QStringLiteral("tvRevizija"))->model();
    QCOMPARE(m->rowCount(), 2);
    QStringList prvi, drugi;
    // The six columns are time, user, kind, subject, old value and new value. The time is
    // formatted as dd.MM.yyyy hh:mm:ss.
    for (int c = 0; c < 6; ++c) {
        prvi << m->index(0, c).data().toString();
        drugi << m->index(1, c).data().toString();
    }
    QCOMPARE(prvi, (QStringList{"02.03.2026 09:00:00", "lek", "rezultat", "uzorak 15 Jovanović Ana GLU", "5.5", "6.1"}));
    // A value removed shows as a dash.
    QCOMPARE(drugi, (QStringList{"02.03.2026 11:00:00", "ana", "brisanje", "pacijent 12 Petrović Marko",
                                 "Petrović Marko (M)", "–"}));
}

void TestRevizijaProzor::printThroughTheReportEngine()
{
    primeni(QDate(2026, 3, 1), QDate(2026, 3, 3), QStringLiteral("petrović"), QString(), QString());
    QStringList tekst;
    // Replacing PrikaziStampu captures the prepared report's text page by page instead of opening
    // a preview.
    program->revizija.PrikaziStampu = [&tekst](const Report::PreparedReport& r) {
        for (int p = 0; p < r.pageCount(); ++p)
            tekst << r.texts(p);
    };
    QTest::mouseClick(program->revizija.findChild<QPushButton*>(QStringLiteral("btnStampaj")), Qt::LeftButton);
    const QString sve = tekst.join(QLatin1Char('\n'));
    // The heading has to repeat the period and the patient filter as typed. The excluded patient
    // must not appear anywhere in the printed text.
    for (const char* s : {"Revizija izmena", "01.03.2026 – 03.03.2026, pacijent: petrović", "01.03.2026 10:00:00",
                          "brisanje", "Petrović Marko (M)"})
        QVERIFY2(sve.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + QLatin1Char('\n') + sve));
    QVERIFY(!sve.contains(QStringLiteral("Jovanović")));
    // Nothing to print: said, and no preview.
    tekst.clear();
    // Clearing earlier dialogs means only the message from this click is counted.
    dialogs->shown.clear();
    // April has no changes, so printing must show the message and never call PrikaziStampu.
    primeni(QDate(2026, 4, 1), QDate(2026, 4, 2), QString(), QString(), QString());
    QTest::mouseClick(program->revizija.findChild<QPushButton*>(QStringLiteral("btnStampaj")), Qt::LeftButton);
    QVERIFY(tekst.isEmpty());
    QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Nema izmena za izabrane uslove.")});
}

void TestRevizijaProzor::velmarPrintAudit()
{
    const QString pdf = folder->file(QStringLiteral("revizija.pdf"));
    // velmar-print receives the folder path and the "audit" command, followed by the options. Its
    // exit code is what is compared.
    const auto pokreni = [this](const QStringList& args) {
        return runProgram(binDir() + QStringLiteral("/velmar-print"),
                          QStringList{folder->path(), QStringLiteral("audit")} + args);
    };
    // An exit code of 0 with only 2 March in range means the 1 March change and the 3 March "kanal
    // 1 GLU" change must both be absent from the PDF.
    QCOMPARE(pokreni({"--from", "2026-03-02", "--to", "2026-03-02", "--pdf", pdf}), 0);
    const QString tekst = pdfText(pdf);
    for (const char* s : {"Revizija izmena", "uzorak 15 Jovanović Ana GLU", "02.03.2026 09:00:00", "brisanje",
                          "strana 1 od 1"})
        QVERIFY2(tekst.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + QLatin1Char('\n') + tekst));
    QVERIFY(!tekst.contains(QStringLiteral("kanal 1 GLU")));
    QVERIFY(!tekst.contains(QStringLiteral("01.03.2026 10:00:00")));
    // A period without changes writes nothing; dates not as YYYY-MM-DD are refused.
    const QString prazan = folder->file(QStringLiteral("prazan.pdf"));
    // Exit code 3 marks an empty period, and no file may be left behind.
    QCOMPARE(pokreni({"--from", "2026-04-01", "--to", "2026-04-02", "--pdf", prazan}), 3);
    QVERIFY(!QFile::exists(prazan));
    // Exit code 2 covers both a date not written as YYYY-MM-DD and a start date after the end
    // date.
    QCOMPARE(pokreni({"--from", "02.03.2026", "--to", "2026-03-02", "--pdf", prazan}), 2);
    QCOMPARE(pokreni({"--from", "2026-03-03", "--to", "2026-03-02", "--pdf", prazan}), 2);
    QVERIFY(!QFile::exists(prazan));
}

void TestRevizijaProzor::chainCheckSaysTheResult()
{
    auto* proveri = program->revizija.findChild<QPushButton*>(QStringLiteral("btnProveri"));
    // The success message must name the current row count of tblRevizija.
    const int redova = intake::broj(QStringLiteral("SELECT COUNT(*) FROM tblRevizija"));
    dialogs->shown.clear();
    QTest::mouseClick(proveri, Qt::LeftButton);
    QCOMPARE(dialogs->texts(), QStringList{QStringLiteral("Lanac revizije je ispravan (%1 zapisa).").arg(redova)});
    // A value edited outside the programs, as with the sqlite3 shell.
    const qint64 kljuc = intake::jedna(QStringLiteral("SELECT REV_CdiRevizija FROM tblRevizija WHERE REV_DssNovo = '6.1'")).toLongLong();
    // The trigger is dropped first so that the UPDATE can change the stored row, as a direct shell
    // edit could. That edit stays in place for the rest of the run, which is why this slot is
    // declared last.
    intake::izvrsi(QStringLiteral("DROP TRIGGER trRevizijaBezIzmene"));
    intake::izvrsi(QStringLiteral("UPDATE tblRevizija SET REV_DssNovo = '5.9' WHERE REV_CdiRevizija = ?"), {kljuc});
    dialogs->shown.clear();
    QTest::mouseClick(proveri, Qt::LeftButton);
    QCOMPARE(dialogs->shown.size(), 1);
    // The message must name the key of the edited row as the first record where the chain breaks.
    QVERIFY2(dialogs->texts().first().startsWith(QStringLiteral("Lanac revizije je prekinut od zapisa %1:").arg(kljuc)),
             qPrintable(dialogs->texts().first()));
}

// QTEST_MAIN supplies main, and the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestRevizijaProzor)
#include "test_revizija_prozor.moc"
