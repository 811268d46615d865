#pragma once
// The two export formats of a day: HL7 v2.5 ORU^R01 messages and CSV.
#include "export/DanZaIzvoz.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace Izvoz {

struct Posiljalac {
    QString aplikacija; // MSH-3
    QString ustanova; // MSH-4
};

// HL7 text: the delimiters | ^ & ~ and the escape character become the escapes F, S, T, R
// and E between escape characters; CR and LF, which would end the segment, become the hex
// escapes \X0D\ and \X0A\, so the receiver gets the line breaks back.
QString hl7Tekst(const QString& s);

// "5.1", "-2", ".5": the result goes out as NM.
bool jeNM(const QString& rezultat);

// How a result goes out: NM a number; SN a number behind a comparator ("<0.1", ">=500"), as
// comparator^number; ST any other text ("1,5" stays as written); Nedobijen: no value, empty
// or only dashes ("------", the analyser's failed test), which goes out with status X.
enum class TipRezultata { NM, SN, ST, Nedobijen };
TipRezultata tipRezultata(const QString& rezultat);
// "NM", "SN", "ST", or empty for a result not obtained.
QString imeTipa(TipRezultata tip);

// "H", "L", "HH", "LL" as they are (HL7 table 0078); "p" (flagged by hand) as "A", abnormal; anything else empty.
QString oznakaAbnormalnosti(const QString& patVred);
// PID-8 from PAC_DssPol: F, M, or U when the sex is not given.
QString polHl7(const QString& pol);
// "3.5-5.1"; empty when either limit is missing.
QString referentniOpseg(const StavkaIzvoza& s);

// One ORU^R01 per header: MSH, PID, OBR, one OBX per item; every segment ends in CR; UTF-8.
// `sada` is the time of the export (MSH-7, control ids).
QByteArray NapisiHl7(const DanZaIzvoz& dan, const Posiljalac& posiljalac, const QDateTime& sada);

// UTF-8, CR LF, a header row, one row per item; fields quoted where RFC 4180 needs it. A cell
// that a spreadsheet would take for a formula (it begins with = + - @, a tab or a CR) and is no
// number gets a leading apostrophe, so it shows as text; -1.5 stays a number.
QByteArray NapisiCsv(const DanZaIzvoz& dan);
// One CSV cell as NapisiCsv writes it.
QString csvPolje(const QString& s);

} // namespace Izvoz
