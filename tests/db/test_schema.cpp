// The three database files as the program relies on them: the values the database
// supplies, text columns, the views, the joins by identification number, and the
// datasets of the data modules on a small fixture.
#include "DbConnection.h"
#include "Schema.h"
#include "TestSupport.h"
#include "database/UDMBuffer.h"
#include "database/UDataModule.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {
// File name under which working() creates and opens the main database; the buffer tests spell
// their own file name instead.
const QString kZirevor = QStringLiteral("Zirevor902.mdb");

// Builds the main database with the Zirevor902 schema inside the given test folder, then returns
// the connection Db hands out for that file name.
QSqlDatabase working(const TestFolder& folder)
{
    folder.createDatabase(kZirevor, int(Schema::File::Zirevor902));
    return Db::connection(kZirevor);
}

// Executes `sql` with positional values; fails the test on an error.
QSqlQuery run(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    // qFatal ends the whole test process instead of failing one case, so a broken fixture
    // statement stops every test that follows.
    if (!q.prepare(sql))
        qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    // Values bind in order to the positional ? placeholders, so the list must match the
    // placeholders in both count and order.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("exec failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

// Returns the rowid of the new row. Later checks compare it with key columns such as
// PAC_CdiPacijenti, so those keys are expected to be the rowid.
qint64 insert(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    return run(db, sql, values).lastInsertId().toLongLong();
}

// Registers channel code `kanal` for disk set `disketa`. The name is built as the short name plus
// " naziv", and the unit is always 'mmol/L', which the archive range test reads back.
qint64 kanal(QSqlDatabase db, int disketa, const QString& kanal, const QString& skracenica)
{
    return insert(db,
                  "INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal, SFK_CosSkracenica,"
                  " SFK_DssNaziv, SFK_CosJedinice) VALUES (?, ?, ?, ?, 'mmol/L')",
                  {disketa, kanal, skracenica, skracenica + " naziv"});
}

// Adds one reference band for a channel key. Ages run from `od` in unit jedOd to `doo` in unit
// jedDo, each unit being text that qryDani converts to days. The band also holds the women's and
// men's limits.
qint64 opseg(QSqlDatabase db, qint64 kanalKey, double od, const QString& jedOd, double doo,
             const QString& jedDo, double zeneOd, double zeneDo, double muskarciOd, double muskarciDo)
{
    return insert(db,
                  "INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd,"
                  " MAX_VldVremeStarostOd, MAX_NusStarostDo, MAX_VldVremeStarostDo, MAX_NusZeneOd,"
                  " MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo) VALUES (?,?,?,?,?,?,?,?,?)",
                  {kanalKey, od, jedOd, doo, jedDo, zeneOd, zeneDo, muskarciOd, muskarciDo});
}

// Inserts a patient with a fixed surname and sex and the print-birth-date flag set to 1. The birth
// date is stored as ISO text yyyy-MM-dd, which is the form the age-based views compare against.
qint64 pacijent(QSqlDatabase db, const QString& ident, const QString& ime, const QDate& rodjen)
{
    return insert(db,
                  "INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_DssPol,"
                  " PAC_VldDatumRodjenja, PAC_StampajDatRodj) VALUES (?, ?, 'Prezime', 'ženski', ?, 1)",
                  {ident, ime, rodjen.toString(Qt::ISODate)});
}

// Inserts a result header for `ident` with sample number '1'. Its date is left to the column
// default.
qint64 zaglavlje(QSqlDatabase db, const QString& ident)
{
    return insert(db, "INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo, ZRT_CosSampleNo) VALUES (?, '1')",
                  {ident});
}

// Inserts one item under `header` with result '5.5', the given alarm code, an empty pathological
// value and priority 'Rutina'. Its time and print flag come from column defaults.
qint64 stavka(QSqlDatabase db, qint64 header, const QString& kanal, int disketa,
              const QString& alarm = QString(""))
{
    return insert(db,
                  "INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal,"
                  " SRT_CosRezultat, SRT_CosAlarm, SRT_CosPatVred, SRT_OpiDisketa, SRT_DssPrioritet)"
                  " VALUES (?, ?, '5.5', ?, '', ?, 'Rutina')",
                  {header, kanal, alarm, disketa});
}

// All rows of an executed query, each as column name -> value.
QList<QVariantMap> rows(QSqlQuery& q)
{
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord rec = q.record();
        // Keys are the field names the driver reports, so SELECT aliases such as v or k become the
        // map keys. A repeated name keeps the last value.
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i), q.value(i));
        out << row;
    }
    return out;
}

// Runs through run(), so a failing statement aborts the process instead of returning an empty
// list.
QList<QVariantMap> rows(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = run(db, sql, values);
    return rows(q);
}

// Binds named parameters such as :IdentNo on a query a data module has already prepared, executes
// it and collects its rows. It takes an rvalue so a query returned by a data module can be passed
// in directly.
QList<QVariantMap> execDataset(QSqlQuery&& q, const QVariantMap& params = {})
{
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec())
        qFatal("dataset failed: %s: %s", qPrintable(q.lastQuery()), qPrintable(q.lastError().text()));
    return rows(q);
}
} // namespace

// Each test builds its database in a fresh TestFolder. Each _data slot supplies the rows that
// QtTest feeds one by one to the slot of the same name without the suffix.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void defaultsTheProgramLeavesToTheDatabase_data();
    void defaultsTheProgramLeavesToTheDatabase();
    void everyTextColumnTakesTheEmptyString_data();
    void everyTextColumnTakesTheEmptyString();
    void columnNamesIgnoreCase();
    void qryDaniConvertsEveryUnitToDays_data();
    void qryDaniConvertsEveryUnitToDays();
    void firstBandByKeyDecidesTheArchivedRange_data();
    void firstBandByKeyDecidesTheArchivedRange();
    void headerWithoutPatientIsListedButNotArchived();
    void ageIndependentRangeIsOneRowPerChannel();
    void identNumbersIgnoreCase_data();
    void identNumbersIgnoreCase();
    void resultsKeepItemsWithEmptyOrUnknownAlarm();
    void deliveredAlarmsHaveOneRowPerCode();
    void printMarks();
    void heldSetsAndHeadersComeInKeyOrder();
    void bufferOldestFirstAndDeleteByKey();
    void databaseFilesAreOwnerOnly_data();
    void databaseFilesAreOwnerOnly();
    void datasetsNeverCreateAMissingFile();
};

void TestSchema::defaultsTheProgramLeavesToTheDatabase_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("kind"); // yes: flag 1; date: today; datetime: today with time to ms
    // Column values hold the Schema::File enum as int, because createDatabase and Schema::File()
    // take the integer form.
    const int z = int(Schema::File::Zirevor902);
    const int a = int(Schema::File::Arhiva);
    QTest::newRow("SRT_VltVreme") << z << "tblStavkeRezultataTestova" << "SRT_VltVreme" << "datetime";
    QTest::newRow("SRT_OplZaStampu") << z << "tblStavkeRezultataTestova" << "SRT_OplZaStampu" << "yes";
    QTest::newRow("PIZ_VldDatum") << z << "tblPrazanIdentNoZaglavlje" << "PIZ_VldDatum" << "date";
    QTest::newRow("PIS_VltVreme") << z << "tblPrazanIdentNoStavke" << "PIS_VltVreme" << "datetime";
    QTest::newRow("PIS_OplZaStampu") << z << "tblPrazanIdentNoStavke" << "PIS_OplZaStampu" << "yes";
    QTest::newRow("ZRT_VldDatum") << z << "tblZaglavljeRezultataTestova" << "ZRT_VldDatum" << "date";
    QTest::newRow("ArhivaZRT.ZRT_VldDatum") << a << "ArhivaZRT" << "ZRT_VldDatum" << "date";
    QTest::newRow("ArhivaSRT.SRT_VldDatum") << a << "ArhivaSRT" << "SRT_VldDatum" << "date";
}

void TestSchema::defaultsTheProgramLeavesToTheDatabase()
{
    QFETCH(int, file);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, kind);
    TestFolder folder;
    const QString name = Schema::fileName(Schema::File(file));
    folder.createDatabase(name, file);
    QSqlDatabase db = Db::connection(name);
    const QDate before = QDate::currentDate();
    // DEFAULT VALUES supplies no column at all, so whatever the column holds afterwards must come
    // from its declared default.
    const qint64 key = insert(db, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
    // The date is read before and after the insert so that an insert falling across midnight still
    // matches one of the two days.
    const QDate after = QDate::currentDate();
    const QVariant value =
        rows(db, QStringLiteral("SELECT %1 AS v FROM %2 WHERE rowid = ?").arg(column, table), {key}).value(0).value("v");
    if (kind == "yes") {
        QCOMPARE(value.toInt(), 1);
        return;
    }
    const QString text = value.toString();
    if (kind == "date") {
        // Only the date: the archive pairs headers and items by it.
        QCOMPARE(text.size(), 10);
    } else {
        // Expects text of the form YYYY-MM-DD hh:mm:ss.zzz: a space between date and time, and
        // exactly three digits of milliseconds.
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$").match(text).hasMatch(),
                 qPrintable(text));
    }
    // Both kinds of value begin with the ISO date, so the first ten characters are enough for the
    // day check.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    QVERIFY2(date == before || date == after, qPrintable(text));
}

void TestSchema::everyTextColumnTakesTheEmptyString_data()
{
    QTest::addColumn<int>("file");
    QTest::newRow("Zirevor902.mdb") << int(Schema::File::Zirevor902);
    QTest::newRow("Buffer.mdb") << int(Schema::File::Buffer);
    QTest::newRow("Arhiva.mdb") << int(Schema::File::Arhiva);
}

// For each user table, inserts one row that gives '' to every CHAR or TEXT column and 1 to every
// other NOT NULL column that has no default and is not a key. It then reads the text columns back
// by rowid.
void TestSchema::everyTextColumnTakesTheEmptyString()
{
    QFETCH(int, file);
    TestFolder folder;
    const QString name = Schema::fileName(Schema::File(file));
    folder.createDatabase(name, file);
    QSqlDatabase db = Db::connection(name);
    int textColumns = 0;
    for (const QVariantMap& t : rows(db, "SELECT name FROM sqlite_master WHERE type = 'table'"
                                         " AND name NOT LIKE 'sqlite_%'")) {
        const QString table = t.value("name").toString();
        QStringList columns;
        QVariantList values;
        QStringList text;
        for (const QVariantMap& c : rows(db, QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            // Uses the declared type, upper-cased, so VARCHAR(50), nvarchar and TEXT all count as
            // text.
            const QString type = c.value("type").toString().toUpper();
            const bool isText = type.contains("CHAR") || type.contains("TEXT");
            // A column is required only when it is NOT NULL and has no default. A default would
            // already satisfy the constraint.
            const bool required = c.value("notnull").toInt() == 1 && c.value("dflt_value").isNull();
            if (isText) {
                columns << c.value("name").toString();
                values << QString("");
                text << c.value("name").toString();
            } else if (required && c.value("pk").toInt() == 0) {
                columns << c.value("name").toString();
                values << 1;
            }
        }
        // Tables with no text column have nothing to check and are skipped before any insert.
        if (text.isEmpty())
            continue;
        textColumns += text.size();
        QSqlQuery q(db);
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, columns.join(", "), QStringList(columns.size(), "?").join(", "))));
        for (const QVariant& v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(table + ": " + q.lastError().text()));
        const QVariantMap back =
            rows(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(text.join(", "), table), {q.lastInsertId()})
                .value(0);
        for (const QString& column : text) {
            // The null check comes first because a null QVariant converts to an empty string, so
            // the comparison below alone would accept a NULL.
            QVERIFY2(!back.value(column).isNull(), qPrintable(table + "." + column));
            QCOMPARE(back.value(column).toString(), QString(""));
        }
    }
    // Guards against a catalog read that finds no text columns at all, which would let the test
    // pass without checking anything.
    QVERIFY(textColumns > 0);
}

void TestSchema::columnNamesIgnoreCase()
{
    TestFolder folder;
    QSqlDatabase db = working(folder);
    const qint64 k = kanal(db, 1, "12", "GLU");
    const qint64 r = opseg(db, k, 0, "godina", 100, "godina", 1, 2, 3, 4);
    // The column name is written in a different case than it was declared; SQLite matches column
    // names without regard to case.
    run(db, "UPDATE tblMaxMinVrednosti SET MAX_VldVremeStarostdO = 'meseci' WHERE MAX_CdiMaxMin = ?", {r});
    QCOMPARE(rows(db, "SELECT MAX_VldVremeStarostDo FROM tblMaxMinVrednosti").value(0).value("MAX_VldVremeStarostDo"),
             QVariant("meseci"));
    QCOMPARE(rows(db, "SELECT MAX_VldVremeStarostdO AS u FROM tblMaxMinVrednosti").value(0).value("u"),
             QVariant("meseci"));
    // qryDani must see the updated unit: an upper age of 100 'meseci' gives 100 × 30.4375 =
    // 3043.75 days.
    QCOMPARE(rows(db, "SELECT DanaDo FROM qryDani").value(0).value("DanaDo").toDouble(), 100 * 30.4375);
}

void TestSchema::qryDaniConvertsEveryUnitToDays_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QVariant>("dana"); // days per unit; null: the band covers no age
    QTest::newRow("dana") << "dana" << QVariant(1.0);
    QTest::newRow("nedelja") << "nedelja" << QVariant(7.0);
    QTest::newRow("meseci") << "meseci" << QVariant(30.4375);
    QTest::newRow("godina") << "godina" << QVariant(365.25);
    // Leading and trailing blanks and a capital letter must still resolve to years.
    QTest::newRow("case and blanks") << " Godina " << QVariant(365.25);
    // An unrecognised unit yields NULL days, so the band matches no age.
    QTest::newRow("unknown unit") << "sati" << QVariant();
}

void TestSchema::qryDaniConvertsEveryUnitToDays()
{
    QFETCH(QString, unit);
    QFETCH(QVariant, dana);
    TestFolder folder;
    QSqlDatabase db = working(folder);
    const qint64 k = kanal(db, 3, "7", "ALT");
    // A band from 2 to 4 of the unit: 'nedelja', for example, gives DanaOd 14 and DanaDo 28.
    opseg(db, k, 2, unit, 4, unit, 1, 2, 3, 4);
    const QList<QVariantMap> r = rows(db, "SELECT * FROM qryDani");
    // The view has one row per band and carries the channel's disk set and key with it.
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value("SFK_OpiDisketa").toInt(), 3);
    QCOMPARE(r[0].value("SFK_CdiSifrarnikKanala").toLongLong(), k);
    if (dana.isNull()) {
        QVERIFY(r[0].value("DanaOd").isNull());
        QVERIFY(r[0].value("DanaDo").isNull());
    } else {
        QCOMPARE(r[0].value("DanaOd").toDouble(), 2 * dana.toDouble());
        QCOMPARE(r[0].value("DanaDo").toDouble(), 4 * dana.toDouble());
    }
}

void TestSchema::firstBandByKeyDecidesTheArchivedRange_data()
{
    QTest::addColumn<bool>("wideFirst");
    QTest::addColumn<int>("ageYears");
    QTest::addColumn<QVariant>("zeneOd");
    // Wide band 0-100 years: women 1-2, men 3-4. Narrow band 18-65 years: women 5-6, men 7-8.
    QTest::newRow("wide band has the lower key") << true << 30 << QVariant(1.0);
    // The narrow band is inserted first and so holds the lower key; it wins at age 30, giving
    // women's low 5.
    QTest::newRow("narrow band has the lower key") << false << 30 << QVariant(5.0);
    // At age 10 only the wide band applies, whichever key is lower.
    QTest::newRow("only the wide band covers") << false << 10 << QVariant(1.0);
    // At 120 no band applies, and the archive row carries null limits.
    QTest::newRow("no band covers") << true << 120 << QVariant();
}

void TestSchema::firstBandByKeyDecidesTheArchivedRange()
{
    QFETCH(bool, wideFirst);
    QFETCH(int, ageYears);
    QFETCH(QVariant, zeneOd);
    TestFolder folder;
    QSqlDatabase db = working(folder);
    const qint64 k = kanal(db, 1, "12", "GLU");
    if (wideFirst) {
        opseg(db, k, 0, "godina", 100, "godina", 1, 2, 3, 4);
        opseg(db, k, 18, "godina", 65, "godina", 5, 6, 7, 8);
    } else {
        opseg(db, k, 18, "godina", 65, "godina", 5, 6, 7, 8);
        opseg(db, k, 0, "godina", 100, "godina", 1, 2, 3, 4);
    }
    // The birth date lies 20 days before the birthday, so age 30 means 30 years and 20 days. That
    // keeps the patient well inside a whole year of each band's edges.
    pacijent(db, "P1", "Ana", QDate::currentDate().addYears(-ageYears).addDays(-20));
    stavka(db, zaglavlje(db, "P1"), "12", 1);
    const QList<QVariantMap> r = rows(db, "SELECT * FROM qryZaArhiviranjeFinal");
    QCOMPARE(r.size(), 1); // overlapping bands never archive an item twice
    // Even when no band covers the age, the item is still archived once, with null limits.
    if (zeneOd.isNull()) {
        QVERIFY(r[0].value("MAX_NusZeneOd").isNull());
        return;
    }
    QCOMPARE(r[0].value("MAX_NusZeneOd").toDouble(), zeneOd.toDouble());
    // The bands' four limits are consecutive numbers, so women's low plus 1, 2 and 3 proves all
    // four come from the same band.
    QCOMPARE(r[0].value("MAX_NusZeneDo").toDouble(), zeneOd.toDouble() + 1);
    QCOMPARE(r[0].value("MAX_NusMuskarciOd").toDouble(), zeneOd.toDouble() + 2);
    QCOMPARE(r[0].value("MAX_NusMuskarciDo").toDouble(), zeneOd.toDouble() + 3);
}

void TestSchema::headerWithoutPatientIsListedButNotArchived()
{
    TestFolder folder;
    QSqlDatabase db = working(folder);
    kanal(db, 1, "12", "GLU");
    const qint64 pac = pacijent(db, "P1", "Ana", QDate(1980, 5, 1));
    // No patient has ident X9, so this header can only appear through an outer join.
    const qint64 bezPacijenta = zaglavlje(db, "X9");
    const qint64 saPacijentom = zaglavlje(db, "P1");
    stavka(db, bezPacijenta, "12", 1);
    const qint64 arhivira = stavka(db, saPacijentom, "12", 1);

    // The listing keeps the header that has no patient, with null patient columns, and returns
    // rows in header key order, so it comes first.
    const QList<QVariantMap> list = execDataset(DataModule1->ADOQPrikazRezultataPoPacijentima());
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].value("ZRT_CdiZaglavljeRezultataTestova").toLongLong(), bezPacijenta);
    QCOMPARE(list[0].value("ZRT_CosIdentNo").toString(), QString("X9"));
    QVERIFY(list[0].value("PAC_CdiPacijenti").isNull());
    // A null name and birth date read as empty strings through toString.
    QVERIFY(list[0].value("PAC_DssIme").toString().isEmpty());
    QVERIFY(list[0].value("PAC_VldDatumRodjenja").toString().isEmpty());
    QCOMPARE(list[1].value("PAC_CdiPacijenti").toLongLong(), pac);
    QCOMPARE(list[1].value("PAC_DssIme").toString(), QString("Ana"));
    // The header date comes from the column default, which holds only today's date.
    QCOMPARE(list[1].value("ZRT_VldDatum").toString(), QDate::currentDate().toString(Qt::ISODate));

    // Archiving needs a patient for the header's ident, so only the item under P1 qualifies.
    const QList<QVariantMap> archived = rows(db, "SELECT * FROM qryZaArhiviranjeFinal");
    QCOMPARE(archived.size(), 1);
    QCOMPARE(archived[0].value("SRT_CdiStavkeRezulataTestova").toLongLong(), arhivira);
}

void TestSchema::ageIndependentRangeIsOneRowPerChannel()
{
    TestFolder folder;
    QSqlDatabase db = working(folder);
    // Channel code 12 is registered twice, for disk sets 1 and 2, giving two separate keys and so
    // two separate rows.
    const qint64 threeBands = kanal(db, 1, "12", "GLU");
    const qint64 oneBand = kanal(db, 2, "12", "GLU");
    kanal(db, 1, "13", "UREA"); // no ranges: no row
    opseg(db, threeBands, 0, "dana", 30, "dana", 2, 5, 2.5, 5.5);
    opseg(db, threeBands, 30, "dana", 18, "godina", 3, 6, 3.5, 6.5);
    opseg(db, threeBands, 18, "godina", 120, "godina", 1, 4, 1.5, 7);
    opseg(db, oneBand, 0, "godina", 120, "godina", 10, 20, 11, 21);
    const QList<QVariantMap> r =
        rows(db, "SELECT * FROM qryMinMaxRefVredZaArhivu ORDER BY MAX_CdiSifrarnikKanala");
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0].value("MAX_CdiSifrarnikKanala").toLongLong(), threeBands);
    QCOMPARE(r[0].value("ZeneOd").toDouble(), 1.0);
    QCOMPARE(r[0].value("ZeneDo").toDouble(), 6.0);
    QCOMPARE(r[0].value("MuskarciOd").toDouble(), 1.5);
    QCOMPARE(r[0].value("MuskarciDo").toDouble(), 7.0);
    QCOMPARE(r[0].value("SFK_CosJedinice").toString(), QString("mmol/L"));
    QCOMPARE(r[1].value("MAX_CdiSifrarnikKanala").toLongLong(), oneBand);
    QCOMPARE(r[1].value("ZeneOd").toDouble(), 10.0);
}

void TestSchema::identNumbersIgnoreCase_data()
{
    QTest::addColumn<QString>("patient");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("asked");
    // Patient, header and lookup ident each differ in case, yet all three must match one another.
    QTest::newRow("lower patient, upper header") << "ab12c" << "AB12C" << "Ab12C";
    QTest::newRow("upper patient, lower header") << "XY7" << "xy7" << "XY7";
    QTest::newRow("same case") << "K55" << "K55" << "k55";
}

void TestSchema::identNumbersIgnoreCase()
{
    QFETCH(QString, patient);
    QFETCH(QString, header);
    QFETCH(QString, asked);
    TestFolder folder;
    QSqlDatabase db = working(folder);
    kanal(db, 1, "12", "GLU");
    const qint64 pac = pacijent(db, patient, "Ana", QDate(1980, 5, 1));
    const qint64 h = zaglavlje(db, header);
    stavka(db, h, "12", 1);

    // The listing joins patient and header although their idents differ in case.
    const QList<QVariantMap> list = execDataset(DataModule1->ADOQPrikazRezultataPoPacijentima());
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].value("PAC_CdiPacijenti").toLongLong(), pac);
    // A plain = comparison finds the row whichever case is asked, so the ident columns must
    // compare without regard to case.
    QCOMPARE(rows(db, "SELECT ZRT_CdiZaglavljeRezultataTestova AS k FROM tblZaglavljeRezultataTestova"
                      " WHERE ZRT_CosIdentNo = ?", {asked}).size(), 1);
    QCOMPARE(rows(db, "SELECT PAC_CdiPacijenti FROM tblPacijenti WHERE PAC_CosIdentNo = ?", {asked}).size(), 1);
    // The results dataset takes the ident as its :IdentNo parameter and must find the single item
    // under either case.
    QCOMPARE(execDataset(DataModule1->ADOQRezultati(), {{":IdentNo", asked}}).size(), 1);
    // The archive view's join by ident ignores case as well.
    QCOMPARE(rows(db, "SELECT * FROM qryZaArhiviranjeFinal").size(), 1);
}

void TestSchema::resultsKeepItemsWithEmptyOrUnknownAlarm()
{
    TestFolder folder;
    QSqlDatabase db = working(folder);
    kanal(db, 1, "12", "GLU");
    kanal(db, 2, "13", "UREA"); // channel 13 is registered for disk set 2 only
    const qint64 h = zaglavlje(db, "P1");
    const qint64 other = zaglavlje(db, "P2");
    const qint64 known = stavka(db, h, "12", 1, "H");
    const qint64 empty = stavka(db, h, "12", 1, "");
    const qint64 unknown = stavka(db, h, "12", 1, "#");
    stavka(db, h, "13", 1, "H"); // not in the code list of its disk set
    stavka(db, other, "12", 1, "");

    // Only P1's items are listed, in item key order. The item under P2 and the channel-13 item
    // recorded under disk set 1 drop out, which leaves 3 rows.
    const QList<QVariantMap> r = execDataset(DataModule1->ADOQRezultati(), {{":IdentNo", "P1"}});
    QCOMPARE(r.size(), 3);
    QCOMPARE(r[0].value("SRT_CdiStavkeRezulataTestova").toLongLong(), known);
    // Code H is turned into its name from tblAlarmi.
    QCOMPARE(r[0].value("Alarm").toString(), QString("Alarm H"));
    QCOMPARE(r[1].value("SRT_CdiStavkeRezulataTestova").toLongLong(), empty);
    QVERIFY(r[1].value("Alarm").toString().isEmpty());
    QCOMPARE(r[2].value("SRT_CdiStavkeRezulataTestova").toLongLong(), unknown);
    // '#' is not in tblAlarmi: the item stays in the list with an empty Alarm, as does the item
    // with no alarm code.
    QVERIFY(r[2].value("Alarm").toString().isEmpty());
    // The unit and the item's channel besides; the range is the model's to fill in.
    const QStringList columns{"SRT_CdiStavkeRezulataTestova", "Ident br", "Skraćenica", "Naziv", "Rezultat",
                              "Jedinice", "Referentni opseg", "Alarm", "Disketa",
                              QString::fromUtf8("Patološke vrednosti"), "Prioritet", QString::fromUtf8("Za štampu"),
                              "Vreme", "SRT_CosKanal", "Delta", "Prethodni", "SRT_CosDeltaPrethodni",
                              "SRT_VldDeltaPrethodni", "SRT_DssDeltaPodudaranje"};
    // Exact column count, so an extra column in the dataset fails the test just as a missing one
    // does.
    QCOMPARE(r[0].keys().size(), columns.size());
    for (const QString& c : columns)
        QVERIFY2(r[0].contains(c), qPrintable(c));
    QCOMPARE(r[0].value("Skraćenica").toString(), QString("GLU"));
    // The print flag shows its default of 1 for an item inserted without one.
    QCOMPARE(r[0].value(QString::fromUtf8("Za štampu")).toInt(), 1);
}

void TestSchema::deliveredAlarmsHaveOneRowPerCode()
{
    TestFolder folder;
    QSqlDatabase db = working(folder);
    const QList<QVariantMap> r = rows(db, "SELECT ARI_CdsAlarm, ARI_DssIme FROM tblAlarmi ORDER BY ARI_CdsAlarm");
    // A new file arrives with 26 alarms, codes A to Z, each named "Alarm " followed by its code.
    QCOMPARE(r.size(), 26);
    for (int i = 0; i < 26; ++i) {
        const QString code(QChar('A' + i));
        QCOMPARE(r[i].value("ARI_CdsAlarm").toString(), code);
        QCOMPARE(r[i].value("ARI_DssIme").toString(), "Alarm " + code);
    }
    QSqlQuery q(db);
    // Lower-case 'h' must be rejected next to the delivered 'H', so alarm codes are unique without
    // regard to case.
    QVERIFY(!q.exec("INSERT INTO tblAlarmi (ARI_CdsAlarm, ARI_DssIme) VALUES ('h', 'drugi H')"));
}

void TestSchema::printMarks()
{
    TestFolder folder;
    QSqlDatabase db = working(folder);
    const qint64 a = pacijent(db, "P1", "Ana", QDate(1980, 5, 1));
    const qint64 b = pacijent(db, "P2", "Bora", QDate(1970, 1, 2));
    const qint64 h = zaglavlje(db, "P1");
    const qint64 s1 = stavka(db, h, "12", 1);
    const qint64 s2 = stavka(db, h, "12", 1);

    // Clears the print flag on s1 only; s2 must then be the one item still flagged.
    QSqlQuery item = DataModule1->ADOQUpdateStavkeZaStampu();
    item.bindValue(":SRT_OplZaStampu", false);
    item.bindValue(":SRT_CdiStavkeRezulataTestova", s1);
    QVERIFY(Db::exec(item));
    QCOMPARE(rows(db, "SELECT SRT_CdiStavkeRezulataTestova AS k FROM tblStavkeRezultataTestova"
                      " WHERE SRT_OplZaStampu = 1").size(), 1);
    QCOMPARE(rows(db, "SELECT SRT_CdiStavkeRezulataTestova AS k FROM tblStavkeRezultataTestova"
                      " WHERE SRT_OplZaStampu = 1").value(0).value("k").toLongLong(), s2);

    // Marks each of the two patients for printing by key, one query each.
    for (qint64 key : {a, b}) {
        QSqlQuery mark = DataModule1->ADOQUpdateStampaj();
        mark.bindValue(":PAC_OplStampaj", true);
        mark.bindValue(":PAC_CdiPacijenti", key);
        QVERIFY(Db::exec(mark));
    }
    QCOMPARE(rows(db, "SELECT * FROM tblPacijenti WHERE PAC_OplStampaj = 1").size(), 2);
    // Runs with no bound values and clears the print mark on every patient.
    QSqlQuery clear = DataModule1->ADOQOdstiklirajZaStampu();
    QVERIFY(Db::exec(clear));
    QCOMPARE(rows(db, "SELECT * FROM tblPacijenti WHERE PAC_OplStampaj = 1").size(), 0);
}

void TestSchema::heldSetsAndHeadersComeInKeyOrder()
{
    TestFolder folder;
    QSqlDatabase db = working(folder);
    // Idents are inserted as C, A, B so that key order differs from ident order. A dataset sorted
    // by ident would then fail the key check.
    for (const char* ident : {"C", "A", "B"}) {
        insert(db, "INSERT INTO tblDupliraniIdentNoZaglavlje (DIZ_CosIdentNo) VALUES (?)", {QString(ident)});
        insert(db, "INSERT INTO tblPrazanIdentNoZaglavlje (PIZ_CosIdentNo) VALUES ('')");
        zaglavlje(db, ident);
        pacijent(db, ident, "Ime", QDate(1990, 1, 1));
    }
    // Pairs each dataset query with the key column its rows must be ordered by.
    struct {
        QSqlQuery query;
        const char* key;
    } datasets[] = {
        {DataModule1->ADODSDupliraniIdentNoZaglavlje(), "DIZ_CdiDupliraniIdentNoZaglavlje"},
        {DataModule1->ADOQPrazanIdentNoZaglavlje(), "PIZ_CdiZaglavljeRezultataTestova"},
        {DataModule1->ADODSZaglavljeRezultataTestova(), "ZRT_CdiZaglavljeRezultataTestova"},
        {DataModule1->ADODSPacijenti(), "PAC_CdiPacijenti"},
    };
    for (auto& d : datasets) {
        // Moved because execDataset takes its query as an rvalue.
        const QList<QVariantMap> r = execDataset(std::move(d.query));
        QCOMPARE(r.size(), 3);
        // Fresh tables assign keys 1, 2, 3, so row i must carry key i + 1.
        for (int i = 0; i < r.size(); ++i)
            QCOMPARE(r[i].value(d.key).toInt(), i + 1);
    }
}

void TestSchema::bufferOldestFirstAndDeleteByKey()
{
    TestFolder folder;
    folder.createDatabase("Buffer.mdb", int(Schema::File::Buffer));
    QSqlDatabase db = Db::connection("Buffer.mdb");
    QByteArray bytes;
    // Every byte from 1 to 255 as a Latin-1 character, checking that BUF_DssCode returns all of
    // them unchanged.
    for (int b = 1; b < 256; ++b)
        bytes.append(char(b));
    const QString everyByte = QString::fromLatin1(bytes);
    const qint64 first = insert(db, "INSERT INTO Buffer (BUF_DssCode) VALUES (?)", {everyByte});
    const qint64 second = insert(db, "INSERT INTO Buffer (BUF_DssCode) VALUES (?)", {QString("drugi")});
    // The buffer dataset returns rows oldest first, by key.
    QList<QVariantMap> r = execDataset(DMBuffer->ADOQBuffer());
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0].value("BUF_CdiBuffer").toLongLong(), first);
    QCOMPARE(r[0].value("BUF_DssCode").toString(), everyByte);
    QCOMPARE(r[1].value("BUF_CdiBuffer").toLongLong(), second);

    QSqlQuery del = DMBuffer->ADOQDeleteBUF();
    del.bindValue(":BUF_CdiBuffer", first);
    QVERIFY(Db::exec(del));
    // Deleting by key must remove exactly that one row.
    QCOMPARE(del.numRowsAffected(), 1);
    r = execDataset(DMBuffer->ADOQBuffer());
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value("BUF_DssCode").toString(), QString("drugi"));
}

void TestSchema::databaseFilesAreOwnerOnly_data()
{
    QTest::addColumn<int>("file");
    QTest::newRow("Zirevor902.mdb") << int(Schema::File::Zirevor902);
    QTest::newRow("Buffer.mdb") << int(Schema::File::Buffer);
    QTest::newRow("Arhiva.mdb") << int(Schema::File::Arhiva);
}

void TestSchema::databaseFilesAreOwnerOnly()
{
    QFETCH(int, file);
    TestFolder folder;
    const QString name = Schema::fileName(Schema::File(file));
    folder.createDatabase(name, file);
    // Only the nine owner, group and other bits are compared. Masking with everyone drops Qt's
    // separate user bits.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(folder.file(name)) & everyone, ownerOnly);
    // The write-ahead log holds the newest rows until a checkpoint: it must be as private.
    {
        // Writing through the connection is what makes the -wal and -shm companion files appear;
        // the test expects both to exist afterwards.
        QSqlQuery q(Db::connection(name));
        QVERIFY(q.exec("CREATE TABLE t (x)"));
        QVERIFY(q.exec("INSERT INTO t VALUES (1)"));
    }
    for (const char* companion : {"-wal", "-shm"}) {
        const QString path = folder.file(name + companion);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QCOMPARE(QFile::permissions(path) & everyone, ownerOnly);
    }
    // Releases the file's connection before the folder is torn down.
    Db::close(name);
}

void TestSchema::datasetsNeverCreateAMissingFile()
{
    // The folder is empty, so neither database file exists yet.
    TestFolder folder;
    QSqlQuery patients = DataModule1->ADODSPacijenti();
    // Without the file, executing a dataset must fail rather than open a new database.
    QVERIFY(!patients.exec());
    QSqlQuery buffer = DMBuffer->ADOQBuffer();
    QVERIFY(!buffer.exec());
    // The failed executions must not have left behind an empty file of either name.
    QVERIFY(!QFile::exists(folder.file("Zirevor902.mdb")));
    QVERIFY(!QFile::exists(folder.file("Buffer.mdb")));
}

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
