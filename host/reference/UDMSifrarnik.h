#pragma once
// The statements of the channel code list and of the reference ranges. Each call runs on
// the calling thread's connection to the working database (a form worker has its own);
// every change runs in one transaction, with its audit row signed `ko` ("sifrarnik" for a
// channel or the test-code mapping, "opseg" for a range; only the fields changed, a save
// that changes nothing writes none). A statement that fails throws Db::Error with
// the name of the statement and the driver's error.
#include "evaluation/UProveraPatVred.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace DMSifrarnik {

// A channel as the window shows it: every value as text.
struct Kanal {
    qint64 sfk = 0; // SFK_CdiSifrarnikKanala
    int disketa = 1;
    QString kanal, skracenica, naziv, jedinice, redosledStampe, komentar;
    // The delta limit and its period in days, empty for none; the kind 'A' (absolute) or '%'.
    QString deltaGranica, deltaVrsta = QStringLiteral("A"), deltaDani;
};

// A range row, its values as text; the limits and ages travel as numbers, an empty
// field as NULL.
struct Opseg {
    qint64 maxCdi = 0; // MAX_CdiMaxMin
    qint64 sfk = 0;    // MAX_CdiSifrarnikKanala
    QString starostOd, vremeOd = QStringLiteral("dana"), starostDo, vremeDo = QStringLiteral("dana");
    QString zeneOd, zeneDo, muskarciOd, muskarciDo;
    // Critical limits; empty is none. Only the ranges window edits them, so a change of
    // the base range from the code list keeps them.
    QString kriticnoZeneOd, kriticnoZeneDo, kriticnoMuskarciOd, kriticnoMuskarciDo;
};

enum class Ishod {
    Upisano,
    Duplikat,      // the number exists on the disk set: nothing written
    BezRedosleda,  // the print order is empty: nothing written
    NePostoji,     // the channel or range is gone: nothing written
    PoslednjiOpseg // the channel's only range: not deleted
};

// ADOQSifKanFilPoDis: the channels of one disk set, in the order they were entered.
QList<Kanal> ADOQSifKanFilPoDis(int disketa);
// One row of an analyser's test-code mapping (tblMapiranjeTestova): the analyser's code
// `testKod` is stored as channel `kanal` of the code list.
struct Mapiranje {
    int analizator = 1;
    QString testKod, kanal;
    bool operator==(const Mapiranje&) const = default;
};
// Every mapping, by analyser and code.
QList<Mapiranje> MapiranjeTestova();
// Why `redovi` cannot be stored (empty: they can): a row without code or channel, an
// analyser out of range, or a code twice for one analyser (letter case ignored). `red`
// receives the index of the first row at fault.
QString ProveriMapiranje(const QList<Mapiranje>& redovi, int* red = nullptr);
// Replaces the whole mapping by `redovi` (checked by ProveriMapiranje), in one transaction.
void SnimiMapiranje(const QString& ko, const QList<Mapiranje>& redovi);

// ADOQMaxMinVrednosti: the ranges of one channel, the base range first.
QList<Opseg> ADOQMaxMinVrednosti(qint64 sfk);

// Add: duplicate check (ADOQSFKFilPoDisIKanalu), the channel (ADOQAppendSFK, today's
// date) and its base range under the key the insert returned (ADOQAppendMAX), together
// or not at all. `noviKljuc` receives the new channel's key.
Ishod DodajKanal(const QString& ko, const Kanal& k, const Opseg& bazni, qint64* noviKljuc = nullptr);
// Change of channel `k.sfk`: duplicate check without the channel itself
// (ADOQSFKFilPoDisIKanaluBezKan), the channel (ADOQUpdateSFK) and its base range
// (ADOQUpdateMAX; a channel without range rows gets one), together or not at all.
Ishod IzmeniKanal(const QString& ko, const Kanal& k, const Opseg& bazni);
// ADOQBrisanjeKanala: the channel and its range rows; results keep their channel number.
void BrisiKanal(const QString& ko, qint64 sfk);
// The working day's results on channel `sfk` (its number on its disk set), which the
// delete leaves where they are.
qint64 BrojRezultata(qint64 sfk);

// ADOQAppendMAX for channel `o.sfk`.
Ishod DodajOpseg(const QString& ko, const Opseg& o);
// ADOQUpdateMAX of range `o.maxCdi`.
Ishod IzmeniOpseg(const QString& ko, const Opseg& o);
// ADOQDeleteMAX; a channel keeps at least one range.
Ishod BrisiOpseg(const QString& ko, qint64 maxCdi);

} // namespace DMSifrarnik
