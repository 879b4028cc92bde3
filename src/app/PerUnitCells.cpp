/*
 * Installs lazy cell callbacks on a grid. Each callback finds the hs_code column when a cell is
 * drawn, loads the shared texts or notes from the connection on first use, and returns the entry
 * for that row's code, or an empty string when the grid has no hs_code column.
 */
#include "app/PerUnitCells.h"

#include "data/Connection.h"
#include "grid/GridModel.h"
#include "rates/PerUnitText.h"
#include "rates/ProvisionalNotes.h"

void showPerUnitText(GridModel *grid, Connection &connection, const std::shared_ptr<PerUnitText> &texts,
                     const QString &field, const QString &kind) {
    // The connection is captured by reference, so it must outlive the grid; the shared pointer
    // keeps the texts alive as long as the callback.
    grid->setNullText(field, [grid, &connection, texts, kind](int row) {
        const int code = grid->columnOf(QStringLiteral("hs_code"));
        if (code < 0) return QString();
        // Loading at the first call means a shared object reset to an empty one is read again on
        // its next use.
        if (!texts->isLoaded()) texts->load(connection.database());
        return texts->text(grid->storedText(row, code), kind);
    });
}

void showProvisionalNote(GridModel *grid, Connection &connection, const std::shared_ptr<ProvisionalNotes> &notes,
                         const QString &field) {
    grid->setCellNote(field, [grid, &connection, notes](int row) {
        const int code = grid->columnOf(QStringLiteral("hs_code"));
        if (code < 0) return QString();
        if (!notes->isLoaded()) notes->load(connection.database());
        return notes->note(grid->storedText(row, code));
    });
}
