// Languages. The command line and the setting choose the language; every text of the forms and
// of tr() has its English; Qt's own dialogs speak Serbian from the project's translation; a
// window built in English shows English, while what it stores stays as it was.
#include "Jezik.h"
#include "PadajuceListe.h"
#include "CommandLine.h"
#include "ProgramFolder.h"
#include "YUDlg.h"
#include "patients/UUnosPodataka.h"
#include "printing/ULogin.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QXmlStreamReader>
#include <QtTest>

namespace {
// One message read from a .ts file: the context it belongs to, its source text, its translation
// text and the translation's type attribute, which lupdate sets to "unfinished" when no
// translation is done.
struct Poruka {
    QString kontekst;
    QString izvor;
    QString prevod;
    QString tip;
};

// The messages of a .ts file.
QList<Poruka> poruke(const QString& ts)
{
    // Start elements are walked in document order: a name element sets the context for the
    // messages after it, a message element starts a fresh record, and a translation element
    // completes that record and appends it. A message without a translation element is therefore
    // never added, and a file that cannot be opened gives an empty list.
    QList<Poruka> out;
    QFile f(ts);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    QString kontekst;
    Poruka p;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            kontekst = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // The record is reset here so that a source or translation left over from the previous
            // message cannot carry into this one.
            p = Poruka{kontekst, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            // A carriage return is kept as a <byte> element inside the text.
            p.izvor = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("translation")) {
            // The type attribute is read before the text, because readElementText moves the reader
            // to the end element, whose attributes are empty.
            p.tip = xml.attributes().value(QLatin1String("type")).toString();
            p.prevod = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // Appending happens here because in a .ts message the source comes before the
            // translation.
            out << p;
        }
    }
    // A file that cannot be read to its end counts as having no messages.
    return xml.hasError() ? QList<Poruka>() : out;
}

// The project's source directory as a compiled-in macro; the .ts file and the lupdate working
// directory are found relative to it.
QString izvor()
{
    return QStringLiteral(LABHOST_SOURCE_DIR);
}
} // namespace

// Each private slot is a Qt Test function, and each name ending in _data supplies the rows for the
// function of the same name. The temporary folder member is the only state the test functions
// share.
class TestPrevodi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void commandLine_data();
    void commandLine();
    void choiceOfTheLanguage_data();
    void choiceOfTheLanguage();
    void settingInTheProgramFolder_data();
    void settingInTheProgramFolder();
    void everyTextHasItsEnglish();
    void qtDialogsSpeakSerbian_data();
    void qtDialogsSpeakSerbian();
    void qtFileDialogInSerbian();
    void windowInEnglish();
    void storedChoicesStayAsStored();
    void storedWordsShowInTheLanguage_data();
    void storedWordsShowInTheLanguage();

private:
    // One temporary directory for the whole run. init makes it the program folder, so the language
    // setting file is read from and written to it.
    QTemporaryDir folder;
};

// Qt Test runs this before every test function. The program folder is pointed at the temporary
// directory and the setting file is deleted, so no test sees a setting left by another. Serbian is
// set again because several tests switch to English.
void TestPrevodi::init()
{
    QVERIFY(folder.isValid());
    ProgramFolder::setPathForTesting(folder.path());
    QFile::remove(folder.filePath(QLatin1String(Jezik::kDatoteka)));
    QVERIFY(Jezik::Postavi(QStringLiteral("sr")));
}

// Leaves the language on Serbian once the last test has run.
void TestPrevodi::cleanupTestCase()
{
    Jezik::Postavi(QStringLiteral("sr"));
}

// An empty jezik means the command line chose no language, and an empty greska means parsing
// succeeded. Locale-style values are reduced to the language alone, so "en_US.UTF-8" yields "en"
// and "sr-Latn-RS" yields "sr". An unsupported language is an error whose text lists the known
// codes.
void TestPrevodi::commandLine_data()
{
    QTest::addColumn<QStringList>("argumenti");
    QTest::addColumn<QString>("jezik");
    QTest::addColumn<QString>("greska");
    QTest::newRow("nothing") << QStringList{} << "" << "";
    QTest::newRow("english") << QStringList{"--lang", "en"} << "en" << "";
    QTest::newRow("with =") << QStringList{"--lang=sr"} << "sr" << "";
    QTest::newRow("a locale name") << QStringList{"--lang", "en_US.UTF-8"} << "en" << "";
    QTest::newRow("serbian latin by name") << QStringList{"--lang", "sr-Latn-RS"} << "sr" << "";
    QTest::newRow("a language not there") << QStringList{"--lang", "de"} << "" << "Nepoznat jezik: \"de\" (poznati: sr, en).";
    QTest::newRow("no value") << QStringList{"--lang"} << "" << "Missing value after '--lang'.";
    QTest::newRow("unknown option") << QStringList{"--jezik", "en"} << "" << "Unknown option 'jezik'.";
    QTest::newRow("stray argument") << QStringList{"en"} << "" << "Nepoznat argument: en";
}

void TestPrevodi::commandLine()
{
    QFETCH(QStringList, argumenti);
    QFETCH(QString, jezik);
    QFETCH(QString, greska);
    // The program name is put in front as the first argument, the way a real command line arrives.
    const CommandLine::Outcome ishod =
        CommandLine::parse(QStringList{QStringLiteral("Velmar")} + argumenti, QStringLiteral("Velmar"));
    QCOMPARE(ishod.message, greska);
    QCOMPARE(ishod.options.language, jezik);
    // An exit code is expected exactly when there is an error message, so every rejected command
    // line ends the program and every accepted one lets it run.
    QCOMPARE(ishod.exitCode.has_value(), !greska.isEmpty());
}

// The order of preference is the option, then the setting, then the system locale. A system locale
// that is neither English nor Serbian, including "C", gives Serbian, the language of the sources.
// A setting that is not understood is skipped, so the English system wins in the last row.
void TestPrevodi::choiceOfTheLanguage_data()
{
    QTest::addColumn<QString>("opcija");
    QTest::addColumn<QString>("podesavanje");
    QTest::addColumn<QString>("sistem");
    QTest::addColumn<QString>("jezik");
    QTest::newRow("option before all") << "en" << "sr" << "sr_RS" << "en";
    QTest::newRow("setting before the system") << "" << "sr" << "en_GB" << "sr";
    QTest::newRow("english system") << "" << "" << "en_US" << "en";
    QTest::newRow("serbian system") << "" << "" << "sr_Latn_RS" << "sr";
    QTest::newRow("another system speaks the sources' serbian") << "" << "" << "de_DE" << "sr";
    QTest::newRow("C locale") << "" << "" << "C" << "sr";
    QTest::newRow("setting not understood") << "" << "klingonski" << "en_US" << "en";
}

void TestPrevodi::choiceOfTheLanguage()
{
    QFETCH(QString, opcija);
    QFETCH(QString, podesavanje);
    QFETCH(QString, sistem);
    QFETCH(QString, jezik);
    QCOMPARE(Jezik::Izaberi(opcija, podesavanje, QLocale(sistem)), jezik);
}

// Only the first line of the setting file counts, so text after it is ignored. An unknown code or
// an empty file gives the empty string, meaning no setting.
void TestPrevodi::settingInTheProgramFolder_data()
{
    QTest::addColumn<QByteArray>("sadrzaj");
    QTest::addColumn<QString>("jezik");
    QTest::newRow("english") << QByteArray("en\r\n") << "en";
    QTest::newRow("serbian, a comment after") << QByteArray("sr\r\nostalo se ne čita\r\n") << "sr";
    QTest::newRow("unknown") << QByteArray("fr\r\n") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestPrevodi::settingInTheProgramFolder()
{
    QFETCH(QByteArray, sadrzaj);
    QFETCH(QString, jezik);
    // init deleted this file, so each row starts from a file holding only its own bytes.
    QFile f(folder.filePath(QLatin1String(Jezik::kDatoteka)));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(sadrzaj);
    f.close();
    QCOMPARE(Jezik::IzPodesavanja(), jezik);
}

// The English translation is brought up to the sources as they are now; not one text may be
// left without its English.
void TestPrevodi::everyTextHasItsEnglish()
{
    // lupdate rewrites the .ts file it is given, so it works on a copy in a scratch directory and
    // the file in the source tree stays untouched.
    QTemporaryDir rad;
    QVERIFY(rad.isValid());
    const QString ts = rad.filePath(QStringLiteral("labhost_en.ts"));
    QVERIFY(QFile::copy(izvor() + QStringLiteral("/translations/labhost_en.ts"), ts));
    // Gives the owner write access, so that lupdate can rewrite the copy even when the source file
    // is read-only.
    QFile::setPermissions(ts, QFile::ReadOwner | QFile::WriteOwner);

    QProcess lupdate;
    lupdate.setWorkingDirectory(izvor());
    // The sources are Serbian Latin and the target is English. Locations are left out and obsolete
    // entries dropped, so only texts still in the five source directories remain; those
    // directories are resolved from the working directory.
    lupdate.start(QStringLiteral(LABHOST_LUPDATE),
                  {QStringLiteral("-source-language"), QStringLiteral("sr_Latn"), QStringLiteral("-target-language"),
                   QStringLiteral("en"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral("-no-obsolete"), QStringLiteral("common"), QStringLiteral("host"),
                   QStringLiteral("viewer"), QStringLiteral("receiver"), QStringLiteral("report"),
                   QStringLiteral("-ts"), ts});
    // Scanning every source directory can take long, hence a four-minute limit.
    QVERIFY(lupdate.waitForFinished(240000));
    QCOMPARE(lupdate.exitCode(), 0);

    const QList<Poruka> sve = poruke(ts);
    // A lower bound of more than 300 messages makes sure lupdate actually found the sources. An
    // empty or unreadable file would otherwise pass the check below trivially.
    QVERIFY2(sve.size() > 300, qPrintable(QString::number(sve.size())));
    QStringList bez;
    for (const Poruka& p : sve) {
        // A translation counts as missing when it is marked unfinished or when its text is empty.
        if (p.tip == QLatin1String("unfinished") || p.prevod.isEmpty())
            bez << p.kontekst + QStringLiteral(": ") + p.izvor;
    }
    QVERIFY2(bez.isEmpty(), qPrintable(QStringLiteral("\nwithout English:\n") + bez.join(QLatin1Char('\n'))));

    QProcess lrelease;
    // As a second check, lrelease compiles the updated file, and the report it prints must count
    // zero unfinished translations.
    lrelease.start(QStringLiteral(LABHOST_LRELEASE), {ts, QStringLiteral("-qm"), rad.filePath(QStringLiteral("en.qm"))});
    QVERIFY(lrelease.waitForFinished(60000));
    const QString izvestaj = QString::fromLocal8Bit(lrelease.readAllStandardOutput());
    QVERIFY2(izvestaj.contains(QStringLiteral(" 0 unfinished")), qPrintable(izvestaj));
}

// Each row is a text from Qt's own dialogs and widgets, given by its Qt context, with the Serbian
// expected from the project's translation.
void TestPrevodi::qtDialogsSpeakSerbian_data()
{
    QTest::addColumn<QString>("kontekst");
    QTest::addColumn<QString>("izvor");
    QTest::addColumn<QString>("srpski");
    QTest::newRow("message box button") << "QPlatformTheme" << "Cancel" << "Otkaži";
    QTest::newRow("message box yes") << "QPlatformTheme" << "&Yes" << "&Da";
    QTest::newRow("file dialog folder") << "QFileDialog" << "Look in:" << "Traži u:";
    QTest::newRow("file dialog save") << "QFileDialog" << "&Save" << "&Sačuvaj";
    QTest::newRow("file dialog type") << "QFileDialog" << "Files of type:" << "Vrsta datoteka:";
    QTest::newRow("print dialog") << "QPrintDialog" << "&Print" << "Š&tampaj";
    QTest::newRow("printer") << "QPrintWidget" << "Printer" << "Štampač";
    QTest::newRow("copies") << "QPrintSettingsOutput" << "Copies:" << "Broj kopija:";
    QTest::newRow("colour picker") << "QColorDialog" << "Select Color" << "Izbor boje";
    QTest::newRow("font picker") << "QFontDialog" << "Font st&yle" << "&Stil fonta";
    QTest::newRow("context menu") << "QLineEdit" << "&Paste" << "&Nalepi";
}

void TestPrevodi::qtDialogsSpeakSerbian()
{
    QFETCH(QString, kontekst);
    QFETCH(QString, izvor);
    QFETCH(QString, srpski);
    // init has set Serbian, so the lookup must return the Serbian text.
    QCOMPARE(QCoreApplication::translate(qPrintable(kontekst), qPrintable(izvor)), srpski);
    // In English Qt's own texts stay its own.
    QVERIFY(Jezik::Postavi(QStringLiteral("en")));
    // After switching to English, the lookup must return the source text unchanged.
    QCOMPARE(QCoreApplication::translate(qPrintable(kontekst), qPrintable(izvor)), izvor);
}

// Qt's file dialog as the program shows it (not the platform's): its labels and buttons in Serbian.
void TestPrevodi::qtFileDialogInSerbian()
{
    // The non-native dialog is built from Qt widgets, so its labels and buttons are child objects
    // that findChildren can reach.
    QFileDialog d(nullptr, QString(), folder.path());
    d.setOption(QFileDialog::DontUseNativeDialog);
    // Save mode is used, in which the dialog shows a Cancel button.
    d.setAcceptMode(QFileDialog::AcceptSave);
    QStringList labele;
    for (const QLabel* l : d.findChildren<QLabel*>())
        labele << l->text();
    QVERIFY2(labele.contains(QStringLiteral("Traži u:")), qPrintable(labele.join(u'|')));
    QVERIFY2(labele.contains(QStringLiteral("Vrsta datoteka:")), qPrintable(labele.join(u'|')));
    const auto* dugmad = d.findChild<QDialogButtonBox*>();
    QVERIFY(dugmad);
    QCOMPARE(dugmad->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Otkaži"));

    // Message box buttons take their texts from the standard buttons, which the QPlatformTheme
    // rows above also cover.
    QMessageBox m(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(m.button(QMessageBox::Yes)->text(), QStringLiteral("&Da"));
    QCOMPARE(m.button(QMessageBox::No)->text(), QStringLiteral("&Ne"));
}

// A window built after English was chosen: title, label and buttons in English; the message
// dialogs' captions too.
void TestPrevodi::windowInEnglish()
{
    // English is set before the window is constructed, because the window takes its texts when it
    // is built.
    QVERIFY(Jezik::Postavi(QStringLiteral("en")));
    QCOMPARE(Jezik::Tekuci(), QStringLiteral("en"));
    TfrmLogin prijava;
    QCOMPARE(prijava.windowTitle(), QStringLiteral("Password"));
    QCOMPARE(prijava.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Password:"));
    QCOMPARE(YUDlg::kindCaption(mtWarning), QStringLiteral("Warning"));
    // Button index 3 must be the Cancel caption.
    QCOMPARE(YUDlg::buttonCaption(3), QStringLiteral("&Cancel"));

    // Back in Serbian, a window built now speaks Serbian again.
    QVERIFY(Jezik::Postavi(QStringLiteral("sr")));
    // A new window is constructed after the switch, and its title must be Serbian again.
    TfrmLogin opet;
    QCOMPARE(opet.windowTitle(), QStringLiteral("Lozinka"));
    QCOMPARE(YUDlg::kindCaption(mtWarning), QStringLiteral("Upozorenje"));
}

// What a list stores (the patient's sex) is the same in every language.
void TestPrevodi::storedChoicesStayAsStored()
{
    // The data entry form is built in English, so its title, list items and headers must all come
    // out in English.
    QVERIFY(Jezik::Postavi(QStringLiteral("en")));
    TfrmUnosPodataka unos;
    QCOMPARE(unos.windowTitle(), QStringLiteral("Patient data entry"));
    const auto* pol = unos.findChild<QComboBox*>(QStringLiteral("cbxPol"));
    QVERIFY(pol);
    // The list speaks the language; what it stores stays the Serbian word.
    QCOMPARE(pol->itemText(0), QStringLiteral("male"));
    QCOMPARE(pol->itemText(1), QStringLiteral("female"));
    // The item data keeps the Serbian word that is stored, whatever text the list shows.
    QCOMPARE(pol->itemData(0).toString(), QStringLiteral("muški"));
    QCOMPARE(pol->itemData(1).toString(), QStringLiteral("ženski"));
    // The grid's column headers speak the language.
    const auto* tabela = unos.findChild<QTableView*>(QStringLiteral("tvPacijenti"));
    QVERIFY(tabela);
    // Only the header of the first column is checked.
    QCOMPARE(tabela->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("First name"));
}

// The sex and the age units are stored as Serbian words: a list shows them in the language,
// gives back the stored word and finds the item by it.
void TestPrevodi::storedWordsShowInTheLanguage_data()
{
    // Each row gives a language, a stored word and the text the list must show for it. In Serbian
    // the shown text equals the stored word.
    QTest::addColumn<QString>("jezik");
    QTest::addColumn<QString>("rec");
    QTest::addColumn<QString>("prikaz");
    QTest::newRow("en muški") << "en" << QString::fromUtf8("muški") << "male";
    QTest::newRow("en ženski") << "en" << QString::fromUtf8("ženski") << "female";
    QTest::newRow("en dana") << "en" << "dana" << "days";
    QTest::newRow("en nedelja") << "en" << "nedelja" << "weeks";
    QTest::newRow("en meseci") << "en" << "meseci" << "months";
    QTest::newRow("en godina") << "en" << "godina" << "years";
    QTest::newRow("sr ženski") << "sr" << QString::fromUtf8("ženski") << QString::fromUtf8("ženski");
    QTest::newRow("sr godina") << "sr" << "godina" << "godina";
    // A word that is no stored word shows as it is.
    QTest::newRow("en other") << "en" << "mmol/L" << "mmol/L";
}

void TestPrevodi::storedWordsShowInTheLanguage()
{
    QFETCH(QString, jezik);
    QFETCH(QString, rec);
    QFETCH(QString, prikaz);
    QVERIFY(Jezik::Postavi(jezik));
    QComboBox lista;
    // "prva" takes index 0 so that the stored word sits at index 1, and the index checks can tell
    // the two items apart.
    lista.addItems({QStringLiteral("prva"), rec});
    PrevediSacuvaneStavke(&lista);
    // The second call meets already shown text such as "male", and it must leave that text
    // unchanged.
    PrevediSacuvaneStavke(&lista); // a second call on the same list changes nothing
    QCOMPARE(lista.itemText(1), prikaz);
    // The item is found by its stored word, not by the text shown.
    IzaberiSacuvanuStavku(&lista, rec);
    QCOMPARE(lista.currentIndex(), 1);
    QCOMPARE(SacuvanaStavka(&lista), rec);
    // A word that is not in the list must leave no item selected, that is, index -1.
    IzaberiSacuvanuStavku(&lista, QStringLiteral("nema"));
    QCOMPARE(lista.currentIndex(), -1);
}

// QTEST_MAIN creates the application object and runs the test functions in the order they are
// declared.
QTEST_MAIN(TestPrevodi)
#include "test_prevodi.moc"
