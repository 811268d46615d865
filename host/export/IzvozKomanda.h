#pragma once
// velmar-print FOLDER export (hl7|csv) [--out FILE] [--overwrite]: exports the working day
// of the program folder FOLDER with the settings of its DatotekaZaIzvoz.txt, so that a
// laboratory can schedule it.
#include <QStringList>

namespace Izvoz {
// `args` without the program's name: FOLDER, "export", the format and the options.
// Exit codes: 0 written, or nothing to export; 1 failed; 2 wrong arguments; 3 the file
// exists and --overwrite was not given.
int runExportCommand(const QStringList& args);
QString upotrebaKomande();
} // namespace Izvoz
