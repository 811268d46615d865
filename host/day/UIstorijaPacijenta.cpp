/*
 * Opens the history of the patient of one sample of the working day. A blank number gets a hint
 * and nothing is read. Otherwise the patient is read from the working database, and his earlier
 * results from it and from the read-only archive, up to today. A Db::Error from either read ends
 * in a warning, and the window is not shown.
 */
#include "day/UIstorijaPacijenta.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "YUDlg.h"

void TfrmIstorijaPacijenta::Prikazi(const QString& identNo)
{
    if (identNo.trimmed().isEmpty()) {
        YUMessageDlg(tr("Izaberite pacijenta čiju istoriju želite da vidite."), mtInformation, mbOK, 0);
        return;
    }
    Identitet::Pacijent pacijent;
    Prethodni::Nalaz nalaz;
    try {
        QSqlDatabase dan = Db::connection(QStringLiteral("Zirevor902.mdb"));
        pacijent = Prethodni::PacijentDana(dan, identNo);
        nalaz = Prethodni::Istorija(dan, Db::readOnlyConnection(QStringLiteral("Arhiva.mdb")), identNo,
                                    QDate::currentDate());
    } catch (const Db::Error& e) {
        YUMessageDlg(tr("Ne mogu da pročitam ranije rezultate pacijenta.\r") + e.message(), mtWarning, mbOK, 0);
        return;
    }
    TfrmIstorijaRezultata::Prikazi(pacijent, identNo, nalaz);
}
