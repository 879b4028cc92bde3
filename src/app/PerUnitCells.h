#pragma once
#include <QString>
#include <memory>

class Connection;
class GridModel;
class PerUnitText;
class ProvisionalNotes;

// A Null rate of a tariff row (a duty per unit has no percentage) shows the published text of
// that rate of the row's code, read on the connection when first needed.
void showPerUnitText(GridModel *grid, Connection &connection, const std::shared_ptr<PerUnitText> &texts,
                     const QString &field, const QString &kind);

// The MFN cells of a field carry a note where the row's code has a lower provisional rate; the
// notes are read on the connection when first needed.
void showProvisionalNote(GridModel *grid, Connection &connection, const std::shared_ptr<ProvisionalNotes> &notes,
                         const QString &field);
