#pragma once
// The re-evaluation run: the flag of every result item of the working day computed again
// from the patient's sex and age and the channel's reference ranges, when either may have
// changed (the code list or the patients window closed).
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace Provera {

struct Ishod {
    bool ok = false;
    int stavki = 0;  // items judged (a flag that stays as it was is not written again)
    QString greska;  // why the run failed; nothing was written then
    int promenjeno = 0; // flags that changed
};

// Runs on the calling thread's connection. All writes go in one transaction committed at
// the end, so a run that fails leaves the earlier flags as they were and the decoding
// worker never sees half a day re-flagged. Items without a patient, or whose channel is
// not in the code list of their disk set, are left alone; a result that is not a number
// gets no flag. `napredak` gets the share done, 0 to 100, each time it grows.
// A failure is also written to Greska.txt (Greska1.txt when the write that failed was of
// an item judged without the patient's age) in the program folder.
// A run that changes flags writes one audit row, signed `ko`, with how many changed.
Ishod PonovnaProvera(const QString& ko, const std::function<void(int procenat)>& napredak = {});

// The same judgement inside the caller's transaction on `db`, for the items whose key is
// above `odKljuca` (the items a held-set move has just added). Reads the headers, the
// patients and the ranges once and writes, in one statement in the table's order, only
// the flags that change. Returns the number of items judged and of flags changed; throws
// Db::Error.
struct Oceneno {
    int stavki = 0;
    int promenjeno = 0;
};
Oceneno OceniStavke(QSqlDatabase db, qint64 odKljuca, const std::function<void(int procenat)>& napredak = {});

} // namespace Provera
