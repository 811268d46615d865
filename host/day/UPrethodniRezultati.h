#pragma once
// The delta check of the day's results against the patient's earlier results; it runs after
// the results are stored, never inside the intake's transaction.
#include "URanijiRezultati.h"

namespace Prethodni {

struct Provereno {
    int stavki = 0;
    int oznaceno = 0;
};

// Checks the day's items that wait for it and whose channel has a delta limit, and writes
// each one's mark, previous value, its date and the match used. `ispocetka` checks every
// item again (after limits or patients changed). Throws Db::Error.
Provereno ProveriDan(QSqlDatabase dan, QSqlDatabase arhiva, bool ispocetka);
// The same on this thread's connections to Zirevor902.mdb and (read only, its journal left
// as the transfer wants it) Arhiva.mdb; a failure goes to the error file and the items
// stay unchecked, for the next pass.
Provereno ProveriRadniDan(bool ispocetka);
inline QString DatotekaGreske()
{
    return QStringLiteral("DeltaProvera.txt");
}

} // namespace Prethodni
