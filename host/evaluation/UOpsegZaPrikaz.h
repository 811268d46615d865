#pragma once
// The reference range shown beside a result: the range the result's flag is judged by, for
// the patient who carries the identification number. This is the one place the windows ask
// for it; the rule that picks the range (sex, age, a patient without them) is RefOpseg's.
#include "DbQuery.h"
#include "evaluation/UReferentniOpseg.h"

#include <QString>

namespace OpsegZaPrikaz {

// Reads the patient of `identNo` on the calling thread's connection; empty fields when no
// patient has the number. Both readers throw Db::Error when the database fails them.
RefOpseg::Pacijent ProcitajPacijenta(const QString& identNo);

// The range of channel `kanal` on disk set `disketa` for the patient, as text with the
// point as decimal separator: "3.9 - 6.1", "≥ 3.9" or "≤ 6.1"; empty when no range applies.
QString Tekst(const RefOpseg::Pacijent& pacijent, int disketa, const QString& kanal);

// Where a range that could not be read is recorded: the result is still shown, without it.
inline QString DatotekaGreske() { return QStringLiteral("OpsegZaPrikaz.txt"); }
void ZapisiGresku(const Db::Error& e);

} // namespace OpsegZaPrikaz
