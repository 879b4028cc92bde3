#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// Counts of the description search's evidence table (suggest_evidence): for each term + '\t' +
// stored 8-digit code, how many cases and rulings filed under the code have a name holding the
// term.
struct EvidenceCount {
    qint64 cases = 0, rulings = 0;
};
using EvidenceCounts = QHash<QString, EvidenceCount>;

// The case table as the update import reads and extends it, on the store's engine
// (StoreEngine::caseWriter). Made and used inside the import's write transaction; every failure
// throws AppError with the engine's text.
class CaseWriter {
public:
    virtual ~CaseWriter() = default;

    // max(update_date) as text; none when the table has no update date.
    virtual std::optional<QString> newestDate() = 0;
    // One more than the largest id; 1 for a table without ids.
    virtual qint64 nextId() = 0;
    // One row (id, name, code, spec, date, date, 0, source), the texts in UTF-8; each id one more
    // than the one before. Rows may be held back and written together; finish() writes the rest.
    virtual void append(qint64 id, const QByteArray &name, const QByteArray &code, const QByteArray &spec,
                        const QByteArray &date, const QByteArray &source) = 0;
    // Writes the rows still held and whatever follows from them (the file's name index).
    virtual void finish() = 0;
    // Adds the imported rows' counts to the description search's evidence, where the database
    // keeps that table (one made before it existed goes by the tariff alone).
    virtual void addEvidence(const EvidenceCounts &counts) = 0;
};
