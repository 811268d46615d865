#pragma once
// Records of an ASTM E1394 (LIS2-A2) message as the analyser sends them: H, P, O, R, C, Q,
// L, each ended by CR. The delimiters are the ones the H record declares. Pure: the same
// bytes always give the same records; used by Velmar's decoding, the simulator and the
// receiver (to see where a message ends).
#include <QByteArray>
#include <QByteArrayList>
#include <QList>

namespace AstmE1394 {

struct Delimiters {
    char field = '|';
    char repeat = '\\';
    char component = '^';
    char escape = '&';
};

// One record: its fields split by the field delimiter, escape sequences left in place.
// fields[0] is the record type ("R"); field n of the standard is fields[n - 1].
struct Record {
    QByteArrayList fields;
    char type() const { return fields.isEmpty() || fields[0].isEmpty() ? '\0' : fields[0][0]; }
    // Field `n` as the standard numbers it (1 is the type); empty when absent.
    QByteArray field(int n) const { return n >= 1 && n <= fields.size() ? fields[n - 1] : QByteArray(); }
};

// A text that opens with an H record ("H" and four delimiter characters): an E1394 message,
// not a Hitachi 902 one.
bool isMessage(const QByteArray& text);
// The delimiters the H record at the start of `text` declares; the defaults when there is none.
Delimiters delimitersOf(const QByteArray& text);

// The records of `text` (CR or CR LF between them); empty lines are skipped.
QList<Record> records(const QByteArray& text);

// The escape sequences &F& &S& &R& &E& turned back into the delimiters they stand for;
// other sequences (&H& highlighting, &X..& hexadecimal, &Z..& local) are dropped whole.
QByteArray unescape(const QByteArray& value, const Delimiters& d);
// The delimiters in `value` written as escape sequences.
QByteArray escape(const QByteArray& value, const Delimiters& d);

// Splits a field into its repeats, and a repeat into its components, unescaping each part.
QByteArrayList repeats(const QByteArray& field, const Delimiters& d);
QByteArrayList components(const QByteArray& field, const Delimiters& d);
// Component `n` (from 1) of the first repeat of a field, unescaped; empty when absent.
QByteArray component(const QByteArray& field, int n, const Delimiters& d);

// What Velmar takes from a message. Fields are unescaped text.
struct Result {
    QByteArray testId;         // the universal test ID as sent (R 3)
    QByteArray channel;        // the manufacturer's code (4th component), else the first one given
    QByteArray value;          // R 4, first component
    QByteArray units;          // R 5
    QByteArray referenceRange; // R 6
    QByteArray abnormalFlags;  // R 7
    QByteArray status;         // R 9
    QByteArrayList comments;   // C records that follow it
};

struct Order {
    QByteArray specimenId;   // O 3: the sample number
    QByteArray instrumentId; // O 4
    QByteArray priority;     // O 6: S stat, A as soon as possible, R routine
    QByteArray actionCode;   // O 12: Q quality control
    QList<Result> results;
    QByteArrayList comments;
};

struct Patient {
    QByteArray practiceId;   // P 3
    QByteArray laboratoryId; // P 4
    QByteArray name;         // P 6, components joined by a blank
    QList<Order> orders;
    QByteArrayList comments;
    // The patient's identification: the practice's ID, else the laboratory's.
    QByteArray id() const { return practiceId.isEmpty() ? laboratoryId : practiceId; }
};

struct Message {
    bool ok = false;        // opens with an H record and ends with an L record
    bool terminated = false; // an L record came
    Delimiters delimiters;
    QByteArray sender;       // H 5
    QList<Patient> patients;
    QByteArrayList comments; // C records before any P
    int results() const;
};

// Parses a whole message. Results without an order, orders without a patient get an empty
// one, so that nothing that came is dropped.
Message parse(const QByteArray& text);

// Whether `record` (a complete record, without its CR) is an L record of a message whose
// field delimiter is `field`.
bool isTerminator(const QByteArray& record, char field);

// A message built from records (fields already escaped), each ended by CR; for the
// simulator and the tests.
QByteArray join(const QList<QByteArrayList>& records, char field = '|');

} // namespace AstmE1394
