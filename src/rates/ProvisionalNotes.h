#pragma once
#include <QHash>
#include <QSqlDatabase>
#include <QString>

// Where a code's provisional rate is lower than its MFN rate, a note saying so —
// "暂定税率 7%（低于最惠国税率 10%）" — for the MFN cells, which show the MFN rate as published
// while goods from a customs partner pay the lower one. Read once: a few hundred lines of a
// tariff. Empty for a database without the published rates.
class ProvisionalNotes {
public:
    // Never throws: without the rates the cells simply carry no note.
    void load(const QSqlDatabase &db);
    bool isLoaded() const { return loaded_; }
    QString note(const QString &scrambledCode) const { return notes_.value(scrambledCode.toUpper()); }

private:
    bool loaded_ = false;
    QHash<QString, QString> notes_; // by upper-case scrambled code
};
