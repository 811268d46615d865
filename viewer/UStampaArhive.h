#pragma once
// The print of the archive's current filter through frArhiva.frf: the filter's headers as
// frDBDataSet1, each with its own items as frDBDataSet2.
#include "ReportEngine.h"
#include "UDataModule.h"

#include <QHash>

namespace Arhiva {

class TStampaArhive
{
public:
    TStampaArhive();
    // Reads every header of the current filter with its items; false with the reason when
    // the archive cannot be read.
    bool Pripremi(const TDataModule1& dm, QString* greska);
    const Report::Data& Podaci() const { return podaci; }
    int BrojZaglavlja() const { return zaglavlja.rowCount(); }

private:
    // The items of the master's current header.
    class StavkeZaglavlja : public Report::DataSource
    {
    public:
        QHash<qint64, QList<QVariantList>> poZaglavlju;
        bool open(const Report::DataSource* master, QString* error) override;
    };

    Report::MemoryDataSource zaglavlja;
    StavkeZaglavlja stavke;
    Report::Data podaci;
};

} // namespace Arhiva
