#pragma once
// Decoding of one Hitachi 902 result message into its header fields and result items.
// Pure: no database, no files; the same bytes always give the same answer.
#include "intake/UGlobal.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class TObradaPrimljenogKoda;

struct DekodiranaPoruka {
    enum class Ishod {
        Preuzeta,       // taken: the fields below are filled
        LosOkvir,       // not STX ... end code
        NijeDvotacka,   // empty payload or a frame character other than ":"
        LosaFunkcija,   // function characters not one of A, N, D, Q, F
        LosBrojRezultata // result count not a whole number of 0 or more
    };
    Ishod ishod = Ishod::LosOkvir;

    QString Frame;
    QString FunctionChr; // trimmed, letter case kept
    QString SampleNo;    // trimmed
    QString PositionNo;  // as received, spaces included
    QString IdentNo;     // trimmed
    QString ResultCount; // trimmed text
    QList<TResult> Rezultati;
    // The analyser that sent it (its number in the program folder).
    int Analizator = 1;

    bool preuzeta() const { return ishod == Ishod::Preuzeta; }
    // Function character "F" in either case: a control sample.
    bool kontrola() const;
};

namespace Dekodiranje {
// Header layout: 43 characters, then items of 10 characters.
constexpr int kDuzinaZaglavlja = 43;
constexpr int kDuzinaStavke = 10;

// Decodes `poruka` with `codeReader`: its Received and DisplayText are set to the message
// and to its token form, and its ExtractPayload does the framing check against its
// EndCode. Positions missing from a short payload read as spaces; of the items only the
// complete ones are taken (a cut item could carry a cut result value).
DekodiranaPoruka Dekodiraj(TObradaPrimljenogKoda& codeReader, const QByteArray& poruka);
// The same with an explicit end code, on a reader of the calling thread.
DekodiranaPoruka Dekodiraj(const QByteArray& poruka, const QByteArray& endCode);

// An ASTM E1394 message (a Buffer row that opens with an H record) as the same header and
// items: the sample number from the order (O), the ident number from the patient (P: the
// practice's patient ID, else the laboratory's), one item per result (R) with the analyser's test code as the
// channel, its value and its abnormal flags ("N" is no flag) as the alarm. The priority S
// or A is urgent ("D"), an order marked Q is a control sample ("F"). A message that does
// not end with its L record is not taken (LosOkvir). The test codes are taken as channel
// numbers of the code list as they come.
DekodiranaPoruka DekodirajAstm(const QByteArray& poruka);
// The messages of one Buffer row, by the protocol it holds: an E1394 message whole, else
// the Hitachi 902 messages framed by `codeReader`'s end code.
QList<DekodiranaPoruka> DekodirajRed(TObradaPrimljenogKoda& codeReader, const QByteArray& red);

// An analyser's test codes that are not the channel numbers of the code list: test code
// (upper case, no blanks around it) to channel.
using Mapiranje = QHash<QString, QString>;
QString KljucMapiranja(const QString& testKod);
// The channel of `testKod`: its mapping, else the code itself as a channel number.
QString Kanal(const Mapiranje& mapiranje, const QString& testKod);

// "Normalan" for A and N, "Hitan" for D and Q, "Nepoznat" for anything else
// (trimmed, letter case ignored).
QString Prioritet(const QString& functionChr);
} // namespace Dekodiranje
