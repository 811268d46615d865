/*
 * Turns a DanZaIzvoz into export bytes. NapisiHl7 builds one ORU^R01 message per header from MSH,
 * PID, OBR and one OBX per item, and NapisiCsv writes a header row and then one row per item. Both
 * classify each result with tipRezultata and share the helpers for sex, abnormal flag and
 * reference range, so the two formats agree on them. HL7 values pass through hl7Tekst and CSV
 * cells through csvPolje. Each output is built as a QString and encoded as UTF-8 at the end, and
 * each carries the analyser's number only when viseAnalizatora holds.
 */
#include "export/FormatiIzvoza.h"

#include <QRegularExpression>
#include <QStringList>

namespace Izvoz {

namespace {
const QString kZenski = QStringLiteral("ženski");
const QString kMuski = QStringLiteral("muški");

// A segment: field n of the standard at index n (index 0 is the segment's name).
class Segment
{
public:
    // The list starts with the name alone, so a segment with no fields set still prints as its
    // name and a CR.
    explicit Segment(const QString& ime) : polja{ime} {}
    Segment& polje(int n, const QString& vrednost)
    {
        // Pads with empty fields up to index n, so fields can be set in any order and skipped ones
        // print as empty between bars: setting only field 3 gives NAME|||value.
        while (polja.size() <= n)
            polja.append(QString());
        polja[n] = vrednost;
        return *this;
    }
    QString tekst() const { return polja.join(QLatin1Char('|')) + QLatin1Char('\r'); }

private:
    QStringList polja;
};

// Escapes each part, then drops trailing empty parts so no dangling ^ is left. A surname with an
// empty first name gives just the escaped surname. An empty surname with a first name keeps the
// empty leading component, as ^name.
QString komponente(std::initializer_list<QString> delovi)
{
    QStringList out;
    for (const QString& d : delovi)
        out << hl7Tekst(d);
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out.join(QLatin1Char('^'));
}

// ISO date or date and time to the HL7 form, as far as it is given.
QString hl7Vreme(const QString& iso)
{
    // Keeps only the digits of the first 19 characters, which drops anything after the seconds.
    // YYYY-MM-DD gives 8 digits and YYYY-MM-DDTHH:MM:SS gives 14; any other count yields empty
    // rather than a partial time.
    QString cifre;
    for (const QChar c : iso.left(19)) {
        if (c.isDigit())
            cifre += c;
    }
    return cifre.size() == 8 || cifre.size() == 14 ? cifre : QString();
}

// Up to fifteen significant digits with no trailing zeros: 3.5 prints as 3.5 and 100 as 100.
QString broj(double d)
{
    return QString::number(d, 'g', 15);
}

// The moment of the header's first result, or its date.
QString vremeOpservacije(const PorukaIzvoza& p)
{
    // The digit strings are compared as text, which orders HL7 times of equal length by time. A
    // header with no usable item time falls back to the date part of its header date.
    QString najranije;
    for (const StavkaIzvoza& s : p.stavke) {
        const QString v = hl7Vreme(s.vreme);
        if (!v.isEmpty() && (najranije.isEmpty() || v < najranije))
            najranije = v;
    }
    return najranije.isEmpty() ? hl7Vreme(p.datum.left(10)) : najranije;
}
} // namespace

QString hl7Tekst(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\E\\"); break;
        case '|': out += QStringLiteral("\\F\\"); break;
        case '^': out += QStringLiteral("\\S\\"); break;
        case '&': out += QStringLiteral("\\T\\"); break;
        case '~': out += QStringLiteral("\\R\\"); break;
        case '\r': out += QStringLiteral("\\X0D\\"); break;
        case '\n': out += QStringLiteral("\\X0A\\"); break;
        default: out += c;
        }
    }
    return out;
}

bool jeNM(const QString& rezultat)
{
    // Needs at least one digit, an optional sign and at most one point. So 5., .5 and +3 pass,
    // while 1e3, 1,5 and a lone point do not.
    static const QRegularExpression nm(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return nm.match(rezultat).hasMatch();
}

TipRezultata tipRezultata(const QString& rezultat)
{
    // Also matches the empty string, so an empty result counts as not obtained. This test runs
    // first, so a lone - never reaches the number checks.
    static const QRegularExpression crtice(QStringLiteral("^-*$"));
    // A comparator, then a single word that must itself pass jeNM. So <0.1 is SN, but <abc stays
    // ST.
    static const QRegularExpression sn(QStringLiteral("^(<=|>=|<>|<|>|=)\\s*(\\S+)$"));
    if (crtice.match(rezultat).hasMatch())
        return TipRezultata::Nedobijen;
    if (jeNM(rezultat))
        return TipRezultata::NM;
    if (const QRegularExpressionMatch m = sn.match(rezultat); m.hasMatch() && jeNM(m.captured(2)))
        return TipRezultata::SN;
    return TipRezultata::ST;
}

QString imeTipa(TipRezultata tip)
{
    switch (tip) {
    case TipRezultata::NM: return QStringLiteral("NM");
    case TipRezultata::SN: return QStringLiteral("SN");
    case TipRezultata::ST: return QStringLiteral("ST");
    case TipRezultata::Nedobijen: break;
    }
    // Nedobijen falls through to an empty type, which leaves OBX-2 and the CSV type cell empty.
    return {};
}

QString oznakaAbnormalnosti(const QString& patVred)
{
    // Compared exactly, so a lowercase h or l gives no flag.
    if (patVred == QLatin1String("H") || patVred == QLatin1String("L") || patVred == QLatin1String("HH") ||
        patVred == QLatin1String("LL"))
        return patVred;
    if (patVred == QLatin1String("p"))
        return QStringLiteral("A");
    return {};
}

QString polHl7(const QString& pol)
{
    // Case-insensitive, so MUŠKI also gives M; empty or any other text gives U.
    if (pol.compare(kZenski, Qt::CaseInsensitive) == 0)
        return QStringLiteral("F");
    if (pol.compare(kMuski, Qt::CaseInsensitive) == 0)
        return QStringLiteral("M");
    return QStringLiteral("U");
}

QString referentniOpseg(const StavkaIzvoza& s)
{
    if (!s.donja || !s.gornja)
        return {};
    // A negative lower limit gets spaces around the dash so the range stays readable. Limits -1
    // and 2 give -1 - 2, while 3.5 and 5.1 give 3.5-5.1.
    const QString crta = *s.donja < 0 ? QStringLiteral(" - ") : QStringLiteral("-");
    return broj(*s.donja) + crta + broj(*s.gornja);
}

QString csvPolje(const QString& s)
{
    static const QRegularExpression navodnici(QStringLiteral("[\",\r\n]"));
    static const QRegularExpression formula(QStringLiteral("^[=+\\-@\t\r]"));
    QString out = s;
    // The apostrophe goes in before quoting, so it ends up inside the quotes: =A1,B1 becomes
    // "'=A1,B1". Numbers such as -1.5 or +3 match jeNM and stay unprefixed.
    if (out.contains(formula) && !jeNM(out))
        out.prepend(QLatin1Char('\''));
    if (!out.contains(navodnici))
        return out;
    // Inner quotes are doubled per RFC 4180: a"b becomes "a""b".
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray NapisiHl7(const DanZaIzvoz& dan, const Posiljalac& posiljalac, const QDateTime& sada)
{
    const QString vremePoruke = sada.toString(QStringLiteral("yyyyMMddHHmmss"));
    // At most 20 characters (MSH-10); unique per export and per millisecond of exports.
    const QString osnovaId = sada.toString(QStringLiteral("yyMMddHHmmsszzz"));
    QString out;
    int redni = 0;
    const bool analizator = dan.viseAnalizatora();
    for (const PorukaIzvoza& p : dan.poruke) {
        // redni counts headers across the whole export, so each message of one export gets its own
        // control id.
        ++redni;
        // MSH-1 is the field separator itself, so MSH-2 sits at index 1 of the list.
        out += Segment(QStringLiteral("MSH"))
                   .polje(1, QStringLiteral("^~\\&"))
                   .polje(2, hl7Tekst(posiljalac.aplikacija))
                   .polje(3, hl7Tekst(posiljalac.ustanova))
                   .polje(6, vremePoruke)
                   .polje(8, QStringLiteral("ORU^R01^ORU_R01"))
                   .polje(9, osnovaId + QString::number(redni).rightJustified(5, QLatin1Char('0')))
                   .polje(10, QStringLiteral("P"))
                   .polje(11, QStringLiteral("2.5"))
                   .polje(17, QStringLiteral("UNICODE UTF-8"))
                   .tekst();
        out += Segment(QStringLiteral("PID"))
                   .polje(1, QStringLiteral("1"))
                   .polje(3, hl7Tekst(p.identNo))
                   .polje(5, komponente({p.prezime, p.ime}))
                   .polje(7, hl7Vreme(p.datumRodjenja))
                   .polje(8, polHl7(p.pol))
                   .tekst();
        // OBR-7 takes the earliest item time and OBR-22 the export time; OBR-25 F marks the
        // results as final.
        out += Segment(QStringLiteral("OBR"))
                   .polje(1, QStringLiteral("1"))
                   .polje(2, hl7Tekst(p.identNo))
                   .polje(3, hl7Tekst(p.brojUzorka))
                   .polje(4, QStringLiteral("H902^Hitachi 902"))
                   .polje(7, vremeOpservacije(p))
                   .polje(22, vremePoruke)
                   .polje(25, QStringLiteral("F"))
                   .tekst();
        // OBX set ids restart at 1 in each message.
        int obx = 0;
        for (const StavkaIzvoza& s : p.stavke) {
            const TipRezultata tip = tipRezultata(s.rezultat);
            // Escaping comes before the comparator split, so the ^ added below stays a component
            // separator and is not escaped. Thus <0.1 goes out as <^0.1 and >= 500 as >=^500.
            QString vrednost = hl7Tekst(s.rezultat);
            if (tip == TipRezultata::SN) {
                static const QRegularExpression poredjenje(QStringLiteral("^([<>=]+)\\s*"));
                vrednost.replace(poredjenje, QStringLiteral("\\1^"));
            }
            const bool dobijen = tip != TipRezultata::Nedobijen;
            // Without a value OBX-2 and OBX-5 stay empty, as status X requires.
            Segment segment(QStringLiteral("OBX"));
            segment.polje(1, QString::number(++obx))
                       .polje(2, imeTipa(tip))
                       .polje(3, komponente({s.skracenica, s.naziv}))
                       .polje(5, dobijen ? vrednost : QString())
                       .polje(6, hl7Tekst(s.jedinica))
                       .polje(7, referentniOpseg(s))
                       .polje(8, dobijen ? oznakaAbnormalnosti(s.patVred) : QString())
                       .polje(11, dobijen ? QStringLiteral("F") : QStringLiteral("X"))
                       .polje(14, hl7Vreme(s.vreme));
            // Equipment instance: the analyser's number in the laboratory.
            if (analizator)
                segment.polje(18, QString::number(p.analizator));
            out += segment.tekst();
        }
    }
    return out.toUtf8();
}

QByteArray NapisiCsv(const DanZaIzvoz& dan)
{
    static const QStringList kolone = {
        QStringLiteral("IdentNo"), QStringLiteral("Prezime"), QStringLiteral("Ime"),
        QStringLiteral("DatumRodjenja"), QStringLiteral("Pol"), QStringLiteral("BrojUzorka"),
        QStringLiteral("Skracenica"), QStringLiteral("Naziv"), QStringLiteral("Rezultat"), // field name, not a text
        QStringLiteral("TipVrednosti"), QStringLiteral("Jedinica"), QStringLiteral("ReferentniOpseg"),
        QStringLiteral("Oznaka"), QStringLiteral("Status"), QStringLiteral("VremeOpservacije")};
    const bool analizator = dan.viseAnalizatora();
    // The Analizator column is added exactly when each data row adds its analyser cell below, so
    // the header and the rows have the same number of cells.
    QString out = (analizator ? QStringList(kolone) << QStringLiteral("Analizator") : kolone).join(QLatin1Char(',')) +
                  QStringLiteral("\r\n");
    for (const PorukaIzvoza& p : dan.poruke) {
        for (const StavkaIzvoza& s : p.stavke) {
            // Unlike HL7, the result goes out as stored, with no comparator split. Status is X for
            // a result not obtained and F otherwise, as in OBX-11. The time keeps its ISO text,
            // cut after the seconds.
            QStringList red = {
                p.identNo, p.prezime, p.ime, p.datumRodjenja, polHl7(p.pol), p.brojUzorka,
                s.skracenica, s.naziv, s.rezultat, imeTipa(tipRezultata(s.rezultat)),
                s.jedinica, referentniOpseg(s), oznakaAbnormalnosti(s.patVred),
                tipRezultata(s.rezultat) == TipRezultata::Nedobijen ? QStringLiteral("X") : QStringLiteral("F"),
                s.vreme.left(19)};
            if (analizator)
                red << QString::number(p.analizator);
            QStringList polja;
            for (const QString& v : red)
                polja << csvPolje(v);
            out += polja.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        }
    }
    return out.toUtf8();
}

} // namespace Izvoz
