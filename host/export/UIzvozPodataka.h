#pragma once
// The export as the user meets it: on demand from the main window's print menu and at the
// day close; asks before an existing file is replaced and reports the outcome.
#include "archiving/UDMPrebacivanjeUArhivu.h"
#include "export/IzvozPodataka.h"

#include <QObject>

class TIzvozPodataka : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The transfer's hook (TDMPrebacivanjeUArhivu::izvozDana): exports exactly the rows that
    // the close archives when "export at every day close" is set; true when nothing is to
    // be exported. An existing file is replaced only when the user agrees. The failure says
    // why (also written into GreskaIzvoz.txt).
    static std::optional<Db::Error> IzvozPriZatvaranjuDana(const GraniceDana& granice);

public slots:
    // The working day in `format` into the export folder of the settings.
    void Izvezi(Izvoz::Format format);
};
