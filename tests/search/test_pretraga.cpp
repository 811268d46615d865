// The search window on a real working database: each criterion, their combinations, text
// that looks like SQL or LIKE patterns, Serbian letters in either case, invalid dates, and
// the items of the focused header.
#include "DbConnection.h"
#include "RegionalFormat.h"
#include "Schema.h"
#include "TestSupport.h"
#include "day/UModeliDana.h"
#include "day/URezultatiDelegate.h"
#include "search/UPretraga.h"

#include <QAction>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

namespace {
// Prepares the statement on the test database's connection and binds the values in order to its
// "?" placeholders. A failed prepare or exec stops the whole run with qFatal, so no test goes on
// against a half-filled database.
void izvrsi(const QString& sql, const QVariantList& vrednosti = {})
{
    QSqlQuery q(Db::connection(QStringLiteral("Zirevor902.mdb")));
    if (!q.prepare(sql))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    for (const QVariant& v : vrednosti)
        q.addBindValue(v);
    if (!Db::exec(q))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
}

// Dates as the user types them: the regional short format; "" leaves the field empty.
QString datum(const char* iso)
{
    // Checks the first character, so "" gives a null QString and leaves the field empty. Any other
    // text is parsed as an ISO date and written back in the regional short format, which is what a
    // user would type into the date fields.
    return *iso ? kratakDatum(QDate::fromString(QLatin1String(iso), Qt::ISODate)) : QString();
}
} // namespace

// Every test function gets its own database, scripted dialogs and window, built in init and torn
// down in cleanup. No state carries over from one test to the next.
class TestPretraga : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void criteria_data();
    void criteria();
    void invalidDateStopsTheSearch_data();
    void invalidDateStopsTheSearch();
    void clearKeepsTheHeadersAndReopeningKeepsTheSearch();
    void itemsOfTheFocusedHeader();
    void enterMovesToTheNextField();

private:
    // Looks up a line edit of the window by its object name. All field access in the tests goes
    // through here rather than through members of the window.
    QLineEdit* polje(const char* ime) const { return prozor->findChild<QLineEdit*>(QLatin1String(ime)); }
    // Triggers the window's action of that object name, the same path a menu item or shortcut
    // would take.
    void akcija(const char* ime) const { prozor->findChild<QAction*>(QLatin1String(ime))->trigger(); }
    QStringList nadjeni() const;

    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TfrmPretraga> prozor;
};

void TestPretraga::initTestCase()
{
    // Putting the process id in the application name gives each run of this test its own name,
    // even when two runs happen at once.
    QCoreApplication::setApplicationName(QStringLiteral("VelmarPretraga%1").arg(QCoreApplication::applicationPid()));
}

void TestPretraga::init()
{
    folder = std::make_unique<TestFolder>();
    // A fresh database is created from the schema for each test, so rows inserted by one test are
    // never seen by another.
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    dialogs = std::make_unique<ScriptedDialogs>();
    // The five patients are picked to hit every criterion. Three idents contain "12" and one is
    // made of letters. The names use Serbian letters in both cases and contain %, _ and an
    // apostrophe. Two birth dates fall a day apart, 1965-03-06 and 1965-03-07, to test whether the
    // date bounds include their own day.
    const struct {
        const char *ident, *ime, *prezime, *pol, *rodjen;
    } pacijenti[] = {
        {"112", "Marko", "Marković", "muški", "1965-03-07"},
        {"120", "Čedomir", "Đorđević", "muški", "1980-01-01"},
        {"5123", "Ana%", "D'Arco", "ženski", "1990-06-15"},
        {"777", "Ana_Marija", "Šćepanović", "ženski", "2000-12-31"},
        {"ABC9", "žarko", "Žižić", "muški", "1965-03-06"},
    };
    for (const auto& p : pacijenti) {
        izvrsi(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol,"
                              " PAC_VldDatumRodjenja) VALUES (?, ?, ?, ?, ?)"),
               {QString::fromUtf8(p.ident), QString::fromUtf8(p.ime), QString::fromUtf8(p.prezime),
                QString::fromUtf8(p.pol), QString::fromUtf8(p.rodjen)});
    }
    // One header per patient, and one whose identification number has no patient.
    for (const char* ident : {"112", "120", "5123", "777", "ABC9", "999"})
        izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES (?)"),
               {QLatin1String(ident)});
    // The window is created only after all rows are in place.
    prozor = std::make_unique<TfrmPretraga>();
    prozor->show();
}

void TestPretraga::cleanup()
{
    // Teardown runs in reverse order. The window goes first, then the connection is closed, and
    // only then is the folder that holds the database file released.
    prozor.reset();
    dialogs.reset();
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

// Reads the ident column of the header model, looked up by name, row by row in model order.
// Comparing this list therefore checks the order of the results as well as their content.
QStringList TestPretraga::nadjeni() const
{
    QStringList out;
    const QSqlQueryModel* m = prozor->Zaglavlja();
    const int c = m->record().indexOf(QStringLiteral("ZRT_CosIdentNo"));
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

void TestPretraga::criteria_data()
{
    QTest::addColumn<QString>("identBr");
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QString>("prezime");
    QTest::addColumn<QString>("od");
    QTest::addColumn<QString>("do_");
    QTest::addColumn<QStringList>("idents");

    // All six headers in insertion order, including "999", which has no patient, so the search
    // must not need a matching patient row.
    const QStringList sve{"112", "120", "5123", "777", "ABC9", "999"};
    QTest::newRow("nothing: every header") << "" << "" << "" << "" << "" << sve;
    // Matches anywhere in the ident: 112, 120 and 5123 contain "12", while 777, ABC9 and 999 do
    // not.
    QTest::newRow("ident is a substring") << "12" << "" << "" << "" << "" << QStringList{"112", "120", "5123"};
    QTest::newRow("ident ignores case") << "abc" << "" << "" << "" << "" << QStringList{"ABC9"};
    QTest::newRow("ident of a header without patient") << "999" << "" << "" << "" << "" << QStringList{"999"};
    QTest::newRow("first name, small letters") << "" << "marko" << "" << "" << "" << QStringList{"112"};
    QTest::newRow("č finds Č") << "" << "čed" << "" << "" << "" << QStringList{"120"};
    QTest::newRow("ČED finds Čed") << "" << "ČED" << "" << "" << "" << QStringList{"120"};
    QTest::newRow("ĐORĐ finds Đorđ") << "" << "" << "ĐORĐ" << "" << "" << QStringList{"120"};
    QTest::newRow("šć finds Šć") << "" << "" << "šćep" << "" << "" << QStringList{"777"};
    QTest::newRow("Ž finds ž") << "" << "Ž" << "" << "" << "" << QStringList{"ABC9"};
    // Marković, Đorđević and Šćepanović contain "vić". Žižić does not, which shows the whole typed
    // text is matched and not just its last letter.
    QTest::newRow("ć in the middle of a word") << "" << "" << "VIĆ" << "" << "" << QStringList{"112", "120", "777"};
    // Taken literally, % appears only in "Ana%". As a LIKE wildcard it would match every first
    // name.
    QTest::newRow("% is a percent sign") << "" << "%" << "" << "" << "" << QStringList{"5123"};
    QTest::newRow("_ is an underscore") << "" << "a_m" << "" << "" << "" << QStringList{"777"};
    QTest::newRow("apostrophe is searched for") << "" << "" << "D'A" << "" << "" << QStringList{"5123"};
    // Finds nothing. The patient count checked after the search shows the table was left
    // unchanged.
    QTest::newRow("quote that would end the text") << "" << "" << "' OR '1'='1" << "" << "" << QStringList{};
    QTest::newRow("double quote") << "\"" << "" << "" << "" << "" << QStringList{};
    // Patient 112, born on the bound itself, is included. ABC9, born the day before, is left out.
    QTest::newRow("from a birth date, the day included")
        << "" << "" << "" << datum("1965-03-07") << "" << QStringList{"112", "120", "5123", "777"};
    // A closing date on its own keeps everyone born on or before it: ABC9 on 1965-03-06 and 112 on
    // 1965-03-07.
    QTest::newRow("up to a birth date alone") << "" << "" << "" << "" << datum("1965-03-07")
                                              << QStringList{"112", "ABC9"};
    QTest::newRow("birth date range") << "" << "" << "" << datum("1980-01-01") << datum("1990-06-15")
                                      << QStringList{"120", "5123"};
    QTest::newRow("first name and surname") << "" << "ana" << "d'" << "" << "" << QStringList{"5123"};
    // The ident "12" keeps 112, 120 and 5123. Only 5123, born 1990, is on or after 1985, since 112
    // was born in 1965 and 120 in 1980.
    QTest::newRow("ident and a date") << "12" << "" << "" << datum("1985-01-01") << "" << QStringList{"5123"};
    QTest::newRow("all five") << "5" << "A" << "o" << datum("1990-06-15") << datum("1990-06-15")
                              << QStringList{"5123"};
    QTest::newRow("nothing matches") << "" << "x" << "" << "" << "" << QStringList{};
    // The surrounding blanks are trimmed before matching, so " 777 " behaves as "777".
    QTest::newRow("blanks around are not part of the text") << " 777 " << "" << "" << "" << ""
                                                            << QStringList{"777"};
}

void TestPretraga::criteria()
{
    QFETCH(QString, identBr);
    QFETCH(QString, ime);
    QFETCH(QString, prezime);
    QFETCH(QString, od);
    QFETCH(QString, do_);
    QFETCH(QStringList, idents);
    polje("edtIdentBr")->setText(identBr);
    polje("edtIme")->setText(ime);
    polje("edtPrezime")->setText(prezime);
    polje("meDatumPocetni")->setText(od);
    polje("meDatumKrajnji")->setText(do_);
    akcija("actPretraga");
    // On failure the message lists the texts of any dialogs shown, so an unexpected warning can be
    // seen in the test output.
    QVERIFY2(dialogs->shown.isEmpty(), qPrintable(dialogs->texts().join(u'|')));
    QCOMPARE(nadjeni(), idents);
    // Nothing was changed by the text.
    QCOMPARE(queryValue(folder->file(QStringLiteral("Zirevor902.mdb")),
                        QStringLiteral("SELECT COUNT(*) FROM tblPacijenti")).toInt(), 5);
}

void TestPretraga::invalidDateStopsTheSearch_data()
{
    QTest::addColumn<QString>("od");
    QTest::addColumn<QString>("do_");
    QTest::addColumn<QString>("field");
    // The third column names the field that must hold focus after the warning.
    QTest::newRow("letters as the first date") << "abc" << "" << "meDatumPocetni";
    QTest::newRow("month 13 as the last date") << "" << "32.13.2020" << "meDatumKrajnji";
    // The format is right but the date does not exist. The last date is valid, so focus goes to
    // the first field.
    QTest::newRow("30 February") << "30.02.2020" << datum("2000-01-01") << "meDatumPocetni";
    // Text with no year is rejected even though the first date is valid.
    QTest::newRow("valid first, invalid last") << datum("1960-01-01") << "1.1." << "meDatumKrajnji";
}

void TestPretraga::invalidDateStopsTheSearch()
{
    QFETCH(QString, od);
    QFETCH(QString, do_);
    QFETCH(QString, field);
    // A valid search runs first, so there is an earlier result for the failed search to leave
    // untouched.
    polje("edtIdentBr")->setText(QStringLiteral("12"));
    akcija("actPretraga");
    QCOMPARE(nadjeni().size(), 3);

    polje("edtIdentBr")->clear();
    polje("meDatumPocetni")->setText(od);
    polje("meDatumKrajnji")->setText(do_);
    // The focus check at the end needs the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(prozor.get()));
    akcija("actPretraga");
    QCOMPARE(dialogs->shown.size(), 1);
    // Exactly one plain message with this text.
    QCOMPARE(dialogs->shown.first().type, YUDlg::Request::Plain);
    QCOMPARE(dialogs->shown.first().text, QStringLiteral("Datum nije valjano unesen!"));
    // No search ran: the headers and the statement in force are those of the search before.
    QCOMPARE(nadjeni(), (QStringList{"112", "120", "5123"}));
    // The criteria in force still hold the ident "12" of the earlier search.
    QCOMPARE(prozor->KriterijumiNaSnazi().identBr, QStringLiteral("12"));
    QCOMPARE(QApplication::focusWidget(), polje(field.toLatin1().constData()));
}

void TestPretraga::clearKeepsTheHeadersAndReopeningKeepsTheSearch()
{
    polje("edtPrezime")->setText(QStringLiteral("ić"));
    akcija("actPretraga");
    const QStringList posle = nadjeni();
    // Matching ignores case: "ić" finds Marković, Đorđević, Šćepanović and Žižić.
    QCOMPARE(posle, (QStringList{"112", "120", "777", "ABC9"}));
    prozor->hide();
    // A header is added while the window is hidden. Showing the window again must keep the typed
    // text and the old results without searching again.
    izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES ('112')"));
    prozor->show();
    QCOMPARE(polje("edtPrezime")->text(), QStringLiteral("ić"));
    QCOMPARE(nadjeni(), posle);
    // Clearing empties all five fields but does not refresh the results.
    akcija("actOcisti");
    for (const char* p : {"edtIdentBr", "edtIme", "edtPrezime", "meDatumPocetni", "meDatumKrajnji"})
        QVERIFY(polje(p)->text().isEmpty());
    QCOMPARE(nadjeni(), posle);
    akcija("actPretraga");
    // The empty search now returns the six original headers plus the one added above, seven in
    // all.
    QCOMPARE(nadjeni().size(), 7);
}

void TestPretraga::itemsOfTheFocusedHeader()
{
    // Two code-table rows share channel '5' but differ in SFK_OpiDisketa. Only the disk-1 row,
    // Glukoza, belongs to the items. Joining on channel alone would list each item twice.
    izvrsi(QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal, SFK_CosSkracenica,"
                          " SFK_DssNaziv) VALUES (1, '5', 'GLU', 'Glukoza'), (2, '5', 'ALT', 'Alanin')"));
    // Two items go to header key 2 and one to key 1. The counts below assume these keys are the
    // second and first headers inserted, 120 and 112.
    izvrsi(QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal,"
                          " SRT_CosRezultat, SRT_CosAlarm, SRT_CosPatVred, SRT_OpiDisketa, SRT_DssPrioritet)"
                          " VALUES (2, '5', '9.9', '', 'p', 1, 'Normalan'), (2, '5', '7.1', 'A', 'H', 1, 'Hitan'),"
                          " (1, '5', '1.0', '', '', 1, 'Normalan')"));
    polje("edtIdentBr")->setText(QStringLiteral("120"));
    akcija("actPretraga");
    const QSqlQueryModel* s = prozor->Stavke();
    // Each item once, with the channel of its own disk set.
    QCOMPARE(s->rowCount(), 2);
    // Row 1 is the item with alarm 'A', shown as "Alarm A", and priority "Hitan".
    const QSqlRecord r = s->record(1);
    QCOMPARE(r.value(QStringLiteral("Ident br")).toString(), QStringLiteral("120"));
    QCOMPARE(r.value(QStringLiteral("Naziv")).toString(), QStringLiteral("Glukoza"));
    QCOMPARE(r.value(QStringLiteral("Alarm")).toString(), QStringLiteral("Alarm A"));
    QCOMPARE(r.value(QStringLiteral("Prioritet")).toString(), QStringLiteral("Hitan"));
    // The column name with ć is found and shown unchanged as the header text.
    const int c = s->record().indexOf(QStringLiteral("Skraćenica"));
    QCOMPARE(s->headerData(c, Qt::Horizontal).toString(), QStringLiteral("Skraćenica"));

    // Flagged rows in colour, as in the main window: "p" and "H" bold red.
    auto* grid = prozor->findChild<QTableView*>(QStringLiteral("dbgSifrarnik"));
    // Builds the style option the delegate would use to paint column 1 of the given row, and
    // returns whether its font is bold and its text colour.
    const auto izgled = [grid, s](int row) {
        QStyleOptionViewItem o;
        o.initFrom(grid);
        qobject_cast<TRezultatiDelegate*>(grid->itemDelegate())->initStyleOption(&o, s->index(row, 1));
        return std::make_pair(o.font.bold(), o.palette.color(QPalette::Text));
    };
    // Row 0 is flagged by "p" and row 1 by "H", so both are painted bold red.
    QCOMPARE(izgled(0), std::make_pair(true, QColor(255, 0, 0)));
    QCOMPARE(izgled(1), std::make_pair(true, QColor(255, 0, 0)));

    // Moving to the next header shows its items.
    polje("edtIdentBr")->clear();
    akcija("actPretraga");
    // With empty criteria the first header, 112, is current, and it has one item.
    QCOMPARE(s->rowCount(), 1); // the first header, 112
    // Moving to the next header, 120, shows its two items, and moving back shows one again.
    akcija("actSledeci");
    QCOMPARE(s->rowCount(), 2);
    akcija("actPrethodni");
    QCOMPARE(s->rowCount(), 1);
}

void TestPretraga::enterMovesToTheNextField()
{
    // Keyboard focus can only be checked once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(prozor.get()));
    polje("edtIdentBr")->setFocus();
    // Both Return and the keypad Enter move focus to the next field.
    QTest::keyClick(polje("edtIdentBr"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), polje("edtIme"));
    QTest::keyClick(polje("edtIme"), Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), polje("edtPrezime"));
    // F7 runs the search from the keyboard.
    polje("edtPrezime")->insert(QStringLiteral("šĆ"));
    QTest::keyClick(polje("edtPrezime"), Qt::Key_F7);
    QCOMPARE(nadjeni(), QStringList{"777"});
}

QTEST_MAIN(TestPretraga)
#include "test_pretraga.moc"
