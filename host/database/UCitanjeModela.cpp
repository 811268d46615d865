/*
 * Runs the query first, then hands it to the model and reads every fetch batch.
 */
#include "database/UCitanjeModela.h"

#include "DbConnection.h"

#include <QSqlError>

bool UcitajSve(QSqlQueryModel* model, QSqlQuery query, QString* greska)
{
    if (!Db::exec(query)) {
        if (greska)
            *greska = Db::describeFailure(query);
        model->clear();
        return false;
    }
    model->setQuery(std::move(query));
    // The model fetches in batches, so looping until canFetchMore is false reaches the last row.
    while (model->canFetchMore())
        model->fetchMore();
    if (model->lastError().isValid()) {
        if (greska)
            *greska = model->lastError().text();
        return false;
    }
    return true;
}
