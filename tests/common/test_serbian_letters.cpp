// No text of the programs loses a Serbian letter: the forms' texts, the string literals of
// the sources, the report templates and the text files a laboratory gets are read for words
// written without their diacritics ("Datum rodenja" for "Datum rođenja", "Sledeci" for
// "Sledeći") and for punctuation left over ("arhivu?.").
// A failure names the file and the line. A literal that is a name in a data format, not a
// text a person reads, carries the comment "field name, not a text" on its line.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {
const char* const kMarkerImena = "field name, not a text";

// Each written as the text would be without its letters; the first one found is reported.
QRegularExpression bezSlova()
{
    return QRegularExpression(
        QStringLiteral("\\b(rodenja|rodj|skracenica|patolosk[aeiou]|postojec[aeiu]m?|o[ce]isti|slede[ca]i|vec|ciji|nece|vise|"
                       "najvise|doslo|greske|moguce|moze|mozete|nista|kaze|c?ete|hocete|sacekajte|pokusajte|zapisite|"
                       "izadjem|izadjite|udjite|ucitajte|kucica|otkacena|stampacete|inace|nacelnika|velicina|"
                       "izvestaj|podesavanja|tacka|pocetnu|pocinjem|pocinju|preskacu|odredenu|odredeni|"
                       "padajuci|muskarce|upise|salje|granicne)\\b|arhivu\\?\\."),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

struct Tekst {
    int linija;
    QString tekst;
};

// The string literals of a C++ source, each with the line it starts on. Comments and
// character literals are skipped; adjacent pieces stay separate, each is checked alone.
QList<Tekst> literali(const QString& s)
{
    QList<Tekst> out;
    int linija = 1;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\n')) {
            ++linija;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('/')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            --i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            i += 2;
            while (i + 1 < n && !(s[i] == QLatin1Char('*') && s[i + 1] == QLatin1Char('/'))) {
                if (s[i] == QLatin1Char('\n'))
                    ++linija;
                ++i;
            }
            ++i;
        } else if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n && s[i] != QLatin1Char('\'')) {
                if (s[i] == QLatin1Char('\\'))
                    ++i;
                ++i;
            }
        } else if (c == QLatin1Char('"')) {
            Tekst t{linija, {}};
            ++i;
            while (i < n && s[i] != QLatin1Char('"') && s[i] != QLatin1Char('\n')) {
                if (s[i] == QLatin1Char('\\') && i + 1 < n) {
                    ++i;
                    // \" inside SQL is still part of the text; other escapes end a word.
                    t.tekst += s[i] == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(' ');
                } else {
                    t.tekst += s[i];
                }
                ++i;
            }
            out << t;
        }
    }
    return out;
}

// The texts of a report template: what stands between its tags, without the [field]
// references, which name data, not texts.
QList<Tekst> tekstoviSablona(const QString& s)
{
    QList<Tekst> out;
    static const QRegularExpression tekst(QStringLiteral(">([^<>]+)<"));
    static const QRegularExpression polje(QStringLiteral("\\[[^\\]]*\\]"));
    for (auto m = tekst.globalMatch(s); m.hasNext();) {
        const QRegularExpressionMatch x = m.next();
        out << Tekst{int(s.left(x.capturedStart()).count(QLatin1Char('\n'))) + 1,
                     x.captured(1).replace(polje, QStringLiteral(" "))};
    }
    return out;
}

// A text file a laboratory reads: every line.
QList<Tekst> redovi(const QString& s)
{
    QList<Tekst> out;
    int linija = 0;
    for (const QString& red : s.split(QLatin1Char('\n')))
        out << Tekst{++linija, red};
    return out;
}

// The texts of a form: every <string> element.
QList<Tekst> tekstoviForme(const QString& s)
{
    QList<Tekst> out;
    static const QRegularExpression string(QStringLiteral("<string[^>]*>([^<]*)</string>"));
    for (auto m = string.globalMatch(s); m.hasNext();) {
        const QRegularExpressionMatch x = m.next();
        out << Tekst{int(s.left(x.capturedStart()).count(QLatin1Char('\n'))) + 1, x.captured(1)};
    }
    return out;
}

// "file:line: word in «text»" for every text without its letters in the files under `koreni`.
QStringList nalazi(const QString& izvor, const QStringList& koreni)
{
    const QRegularExpression re = bezSlova();
    QStringList out;
    for (const QString& koren : koreni) {
        QDirIterator it(izvor + QLatin1Char('/') + koren, {QStringLiteral("*.cpp"), QStringLiteral("*.h"),
                                                            QStringLiteral("*.ui"), QStringLiteral("*.frf"),
                                                            QStringLiteral("*.txt")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString putanja = it.next();
            QFile f(putanja);
            if (!f.open(QIODevice::ReadOnly)) {
                out << putanja + QStringLiteral(": cannot be read");
                continue;
            }
            const QString sadrzaj = QString::fromUtf8(f.readAll());
            const QStringList linije = sadrzaj.split(QLatin1Char('\n'));
            // CMakeLists.txt holds no text a person reads.
            if (putanja.endsWith(QLatin1String("/CMakeLists.txt")))
                continue;
            const QList<Tekst> tekstovi = putanja.endsWith(QLatin1String(".ui"))    ? tekstoviForme(sadrzaj)
                                          : putanja.endsWith(QLatin1String(".frf")) ? tekstoviSablona(sadrzaj)
                                          : putanja.endsWith(QLatin1String(".txt")) ? redovi(sadrzaj)
                                                                                   : literali(sadrzaj);
            for (const Tekst& t : tekstovi) {
                const QRegularExpressionMatch m = re.match(t.tekst);
                if (!m.hasMatch() || linije.value(t.linija - 1).contains(QLatin1String(kMarkerImena)))
                    continue;
                out << QStringLiteral("%1:%2: \"%3\" in \"%4\"")
                           .arg(putanja.mid(izvor.size() + 1))
                           .arg(t.linija)
                           .arg(m.captured(0), t.tekst);
            }
        }
    }
    return out;
}

QString pisi(const QString& path, const QByteArray& sadrzaj)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(sadrzaj) != sadrzaj.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
} // namespace

class TestSerbianLetters : public QObject
{
    Q_OBJECT
private slots:
    void findsWordsWithoutTheirLetters_data();
    void findsWordsWithoutTheirLetters();
    void productTextsKeepTheirLetters();
};

// The check itself, on small files: what it must find, where, and what it must let pass.
void TestSerbianLetters::findsWordsWithoutTheirLetters_data()
{
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QByteArray>("sadrzaj");
    QTest::addColumn<QStringList>("ocekivano");
    QTest::newRow("form label") << "a.ui" << QByteArray("<ui>\n<property name=\"text\"><string>Datum rodenja:</string>"
                                                      "</property>\n</ui>\n")
                                << QStringList{"a.ui:2: \"rodenja\" in \"Datum rodenja:\""};
    QTest::newRow("form with the letters") << "b.ui"
                                           << QByteArray("<ui><string>Datum rođenja</string><string>Sledeći&#10;[F6]"
                                                         "</string><string>Očisti [F9]</string></ui>")
                                           << QStringList{};
    QTest::newRow("literal over two lines")
        << "c.cpp"
        << QByteArray("int a;\nconst char* t = \"Kanal na toj disketi \"\n    \"vec postoji!\";\n")
        << QStringList{"c.cpp:3: \"vec\" in \"vec postoji!\""};
    QTest::newRow("word inside a longer word passes") << "d.cpp"
                                                      << QByteArray("auto x = \"SFK_CosSkracenica vector visestruki\";")
                                                      << QStringList{};
    QTest::newRow("identifiers and comments pass")
        << "e.h" << QByteArray("// Sledeci red, vise puta\nvoid Ocisti(); /* nece */ int vec = 'v';\n")
        << QStringList{};
    QTest::newRow("stray punctuation") << "f.cpp" << QByteArray("q(\"Da li želite da prebacim podatke u arhivu?.\");")
                                       << QStringList{"f.cpp:1: \"arhivu?.\" in \"Da li želite da prebacim podatke u "
                                                      "arhivu?.\""};
    QTest::newRow("capitals and an escaped quote")
        << "g.cpp" << QByteArray("s = \"x AS \\\"Skracenica\\\", y\"; t = \"PATOLOSKE\";")
        << QStringList{"g.cpp:1: \"Skracenica\" in \"x AS \"Skracenica\", y\"", "g.cpp:1: \"PATOLOSKE\" in \"PATOLOSKE\""};
    QTest::newRow("report template text") << "i.frf"
                                          << QByteArray("<Report>\n  <Text name=\"Nacelnik\">Nacelnika laboratorije</Text>\n"
                                                        "  <Text name=\"Velicina\">Veličina [Potvrdjeno]</Text>\n</Report>\n")
                                          << QStringList{"i.frf:2: \"Nacelnika\" in \"Nacelnika laboratorije\""};
    QTest::newRow("text file for the laboratory")
        << "j.txt" << QByteArray("Alarmi\n\nLaboratorija moze da upise svoje nazive.\n")
        << QStringList{"j.txt:3: \"moze\" in \"Laboratorija moze da upise svoje nazive.\""};
    QTest::newRow("messages mended since") << "k.cpp"
                                           << QByteArray("a(\"Doslo je do greske\");\nb(\"Ovim cete obrisati kanal\");\n"
                                                         "c(\"Ovim ćete, došlo je do greške\");\n")
                                           << QStringList{"k.cpp:1: \"Doslo\" in \"Doslo je do greske\"",
                                                          "k.cpp:2: \"cete\" in \"Ovim cete obrisati kanal\""};
    QTest::newRow("a field name marked as such")
        << "h.cpp" << QByteArray("QStringList{\"Skracenica\", \"Naziv\"}; // field name, not a text\n")
        << QStringList{};
}

void TestSerbianLetters::findsWordsWithoutTheirLetters()
{
    QFETCH(QString, ime);
    QFETCH(QByteArray, sadrzaj);
    QFETCH(QStringList, ocekivano);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("src"));
    pisi(dir.path() + QStringLiteral("/src/") + ime, sadrzaj);
    const QStringList nadjeno = nalazi(dir.path(), {QStringLiteral("src")});
    QStringList bezPutanje;
    for (const QString& n : nadjeno)
        bezPutanje << n.mid(QStringLiteral("src/").size());
    QCOMPARE(bezPutanje, ocekivano);
}

void TestSerbianLetters::productTextsKeepTheirLetters()
{
    const QString izvor = QStringLiteral(LABHOST_SOURCE_DIR);
    const QStringList koreni{QStringLiteral("common"), QStringLiteral("host"),   QStringLiteral("receiver"),
                             QStringLiteral("viewer"), QStringLiteral("report"), QStringLiteral("tools"),
                             QStringLiteral("templates")};
    for (const QString& k : koreni)
        QVERIFY2(QDir(izvor + QLatin1Char('/') + k).exists(), qPrintable(k));
    const QStringList nadjeno = nalazi(izvor, koreni);
    QVERIFY2(nadjeno.isEmpty(), qPrintable(QLatin1Char('\n') + nadjeno.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestSerbianLetters)
#include "test_serbian_letters.moc"
