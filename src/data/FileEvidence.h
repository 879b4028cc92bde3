#pragma once
#include "data/CaseWriter.h"

struct sqlite3;

// The description search's evidence table on the SQLite file.
namespace FileEvidence {
// Appends counts with one prepared statement, its values bound; nothing when the file has no
// such table. Throws AppError with the engine's text.
void append(sqlite3 *db, const EvidenceCounts &counts);
} // namespace FileEvidence
