/*
 * Turns a failed statement's QSqlError into an AppError, reporting a connection found lost as
 * lost.
 */
#include "data/StoreEngine.h"

#include "data/AppError.h"
#include "data/ServerFaults.h"

#include <QSqlError>

void StoreEngine::fail(const QSqlError &error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString message = describe(error);
    if (dropIfLost()) throw AppError(ServerFaults::lostMessage(text));
    throw AppError(message);
}
