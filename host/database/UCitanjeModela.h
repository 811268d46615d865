#pragma once
// Reading a whole result into a grid's model.
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QString>

// Runs the query and reads all of its rows into the model; an empty model when it fails,
// with the failed statement and the driver's text in `greska` when given. All rows at once:
// the statement is then finished and holds no read lock that would keep the worker's
// commits from being checkpointed.
bool UcitajSve(QSqlQueryModel* model, QSqlQuery query, QString* greska = nullptr);
