#pragma once
// Hitachi 902 result messages as the analyser sends them: a 43-character header and
// 10-character result items between STX and the end-of-data code. Used by analyser-sim
// and by the tests that compare what was sent with what was stored.
#include <QByteArray>
#include <QList>

namespace AnalyserMessage {

struct Item {
    QByteArray kanal;    // channel code, up to 3 characters
    QByteArray rezultat; // result value, up to 6 characters
    QByteArray alarm;    // alarm code, 0 or 1 character
};

struct Fields {
    char frame = ':';
    QByteArray function = "N"; // function characters, up to 2
    QByteArray sample;         // sample number, up to 6
    QByteArray position;       // position number, up to 3
    QByteArray ident;          // identification number, up to 13
    QList<Item> items;         // their number is the result count
};

inline constexpr int kHeaderLength = 43;
inline constexpr int kItemLength = 10;

// The fixed-width payload: frame, function (left-aligned), sample, position (right-aligned),
// ident (left-aligned), 15 unused blanks, count (right-aligned), then the items (channel and
// result right-aligned, alarm). Longer values are cut to their field.
QByteArray payload(const Fields& fields);
// STX, the payload and the end code.
QByteArray frame(const Fields& fields, const QByteArray& endCode);

struct Generator {
    QByteArray function = "N";
    int items = 3;
    // Ident of message n: `ident` when set, else `identPrefix` followed by n; empty when
    // `emptyIdent`.
    QByteArray ident;
    QByteArray identPrefix = "ID";
    bool emptyIdent = false;
    // Message n (from 1) with reproducible result values and alarm codes.
    Fields message(int n) const;
};

// Control samples ("F") of two levels run one after the other: control message n (from 1)
// is level 1 for odd n and level 2 for even n, identified by its sample number
// (kControlSample1, kControlSample2). Channel c of level L has the target mean
// controlMean(c, L) and SD controlSd(c, L); the values walk a fixed pattern of z-scores in
// which the third run lies beyond +3 SD, so that a run is rejected.
inline constexpr char kControlSample1[] = "9001";
inline constexpr char kControlSample2[] = "9002";
double controlMean(int channel, int level);
double controlSd(int channel, int level);
double controlZ(int run);
Fields control(int n, int items);

// The same message as ASTM E1394 records (H, P, O, R per item, a C after the first R, L),
// each ended by CR: the ident as the patient ID, the sample number as the specimen ID, the
// position in the instrument specimen ID, the channel as the universal test ID's code, the
// alarm as the abnormal flag ("N" when there is none). Function D or Q is a stat order,
// F a control (action code Q).
QByteArray astm(const Fields& fields);

// One line naming what message n holds, in the form the decoder yields (trimmed):
// "SENT n function=N sample=1 ident=ID1 count=2 items=1:12.3:,2:45.6:H".
QByteArray sentLine(int n, const Fields& fields);

} // namespace AnalyserMessage
