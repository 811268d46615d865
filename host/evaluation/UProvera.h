#pragma once
// The re-evaluation run: the flag of every result item of the working day computed again
// from the patient's sex and age and the channel's reference ranges, when either may have
// changed (the code list or the patients window closed).
#include <QString>

#include <functional>

namespace Provera {

struct Ishod {
    bool ok = false;
    int stavki = 0;  // items judged (a flag that stays as it was is not written again)
    QString greska;  // why the run failed; nothing was written then
};

// Runs on the calling thread's connection. All writes go in one transaction committed at
// the end, so a run that fails leaves the earlier flags as they were and the decoding
// worker never sees half a day re-flagged. Items without a patient, or whose channel is
// not in the code list of their disk set, are left alone; a result that is not a number
// gets no flag. `napredak` gets the share done, 0 to 100, each time it grows.
// A failure is also written to Greska.txt (Greska1.txt when a write of the sex-only
// branch failed) in the program folder.
Ishod PonovnaProvera(const std::function<void(int procenat)>& napredak = {});

} // namespace Provera
