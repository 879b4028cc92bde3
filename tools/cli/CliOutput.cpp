/*
 * Turns search results into the command line's output formats. Shown picks one table's visible
 * titled columns and renders each streamed row as display strings. Printer is built once over all
 * tables of a run and writes those rows as aligned text, as one CSV table whose header is the
 * union of every table's titles, or as JSON lines, flushing and checking the stream as rows go.
 * begin() must precede the first print() so the CSV header comes first. printRows and the width
 * helpers serve small row sets held in memory.
 */
#include "cli/CliOutput.h"

#include "data/AppError.h"
#include "export/Csv.h"
#include "export/JsonLine.h"
#include "rates/PerUnitText.h"
#include "search/ValueText.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

namespace CliOutput {

namespace {

// Code-point ranges that displayWidth counts as two terminal columns.
bool wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

QString readFormat(const QString &name, Format &format) {
    // A format's position in this list becomes its enumerator value, so the list must keep
    // Format's order: text 0, csv 1, json 2. On an unknown name, format is left untouched.
    const QStringList names{"text", "csv", "json"};
    if (!names.contains(name)) return QStringLiteral("--format 只能是 text、csv 或 json：%1").arg(name);
    format = Format(names.indexOf(name));
    return {};
}

Shown::Shown(SearchTables::Table t, const PerUnitText *texts) : table(t), texts_(texts) {
    const SearchTables::Description &d = SearchTables::describe(t);
    // This filter fixes the order of titles, codeAt and kinds_ together. Each of them is indexed
    // by position among the shown columns.
    for (const GridColumn &c : d.columns)
        if (c.visible && !c.title.isEmpty() && c.field != d.linkColumn) columns_ << c;
    for (const GridColumn &c : columns_) {
        // codeAt counts shown columns, not database fields. If the code is the third column shown,
        // codeAt is 2.
        if (c.field == d.codeColumn) codeAt = int(titles.size());
        titles << c.title;
        QString kind;
        // If a field appears more than once in publishedTexts, the last kind listed wins.
        for (const auto &[field, k] : d.publishedTexts)
            if (field == c.field) kind = k;
        kinds_ << kind;
    }
}

QStringList Shown::row(const RowStream &q) {
    // Field positions are looked up on the first row and cached in at_. Every later row of the
    // same Shown reuses them.
    if (at_.isEmpty()) {
        for (const GridColumn &c : columns_) at_ << q.record().indexOf(c.field);
        // This is the code field's position in the record whether or not the code is shown. It is
        // -1 when the record lacks it, which turns off the published-text branch below.
        storedCodeAt_ = q.record().indexOf(SearchTables::describe(table).codeColumn);
    }
    QStringList cells;
    for (int i = 0; i < columns_.size(); ++i) {
        const QVariant v = q.value(at_[i]);
        QString text;
        // A null value in a column with a published-rate kind takes the published text for this
        // row's code. Without texts, a kind or the stored code, the value falls through to the
        // code or plain rendering.
        if (v.isNull() && texts_ && !kinds_[i].isEmpty() && storedCodeAt_ >= 0) {
            text = texts_->text(q.value(storedCodeAt_).toString(), kinds_[i]);
        } else if (i == codeAt) {
            try {
                text = SearchTables::codeText(table, v);
            } catch (const AppError &) {
                text = v.toString(); // as the grid shows a code it cannot read
            }
        } else {
            text = ValueText::text(v, columns_[i].field);
        }
        // One row, one line.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        cells << text;
    }
    return cells;
}

Printer::Printer(Format format, const QList<SearchTables::Table> &tables, QTextStream &out)
    : format_(format), out_(out), several_(tables.size() > 1) {
    // Shown is built here only for its titles. The header has to hold every table's columns before
    // any row is written: tables titled A,B and B,C give A,B,C.
    for (const SearchTables::Table t : tables)
        for (const QString &title : Shown(t).titles)
            if (!csvColumns_.contains(title)) csvColumns_ << title;
}

void Printer::begin() {
    if (format_ != Format::Csv) return;
    QStringList header = csvColumns_;
    // With more than one table, each row starts with its table's name, so the header gets a table
    // column first.
    if (several_) header.prepend(QStringLiteral("table"));
    for (QString &h : header) h = Csv::field(h);
    out_ << header.join(u',') << "\r\n";
}

qint64 Printer::print(Query &query, Shown &shown) {
    switch (format_) {
    case Format::Csv:
        return printCsv(query, shown);
    case Format::Json:
        return printJson(query, shown);
    case Format::Text:
        break;
    }
    return printText(query, shown);
}

// Rows go out as they are read: the first at once, the rest in blocks. A failed write ends the run.
void Printer::rowDone(qint64 rowsSoFar) {
    // Flushes on the first row and then on every 256th (256, 512, …), so a reader sees output
    // early without a flush per row. The stream status is still checked on every row.
    if (rowsSoFar == 1 || rowsSoFar % 256 == 0) out_.flush();
    if (out_.status() != QTextStream::Ok) throw WriteFailed();
}

qint64 Printer::printCsv(Query &query, Shown &shown) {
    QList<int> place; // where each of the table's columns sits in the shared header
    // place[i] is the header column for this table's i-th title. Header columns this table lacks
    // stay empty strings.
    for (const QString &title : shown.titles) place << int(csvColumns_.indexOf(title));
    const QString name = SearchTables::describe(shown.table).table; // the key scripts read
    qint64 rows = 0;
    for (RowStream q = query.stream(); q.isValid(); q.next()) {
        const QStringList cells = shown.row(q);
        QStringList fields(csvColumns_.size());
        for (int i = 0; i < cells.size(); ++i)
            fields[place[i]] = Csv::field(i == shown.codeAt ? Csv::codeAsText(cells[i]) : cells[i]);
        // The table name is prepended only after the fields are filled, so the place indices need
        // no offset for it.
        if (several_) fields.prepend(name);
        out_ << fields.join(u',') << "\r\n";
        rowDone(++rows);
    }
    return rows;
}

qint64 Printer::printJson(Query &query, Shown &shown) {
    // The table and column names are encoded once per table rather than once per row.
    const QString name = JsonLine::string(SearchTables::describe(shown.table).table);
    QStringList keys;
    for (const QString &title : shown.titles) keys << JsonLine::string(title);
    qint64 rows = 0;
    for (RowStream q = query.stream(); q.isValid(); q.next()) {
        const QStringList cells = shown.row(q);
        // Every value is written as a JSON string, numbers included, because the cells are display
        // text.
        out_ << "{\"table\":" << name;
        for (int i = 0; i < cells.size(); ++i) out_ << ',' << keys[i] << ':' << JsonLine::string(cells[i]);
        out_ << "}\n";
        rowDone(++rows);
    }
    return rows;
}

// Aligned columns want the widest cell and the row count before the first line. A small result is
// read whole first and printed exactly so. A large one is measured on its first rows only, printed
// as it is read (a wider cell later widens its column from that line on) and counted at the end, so
// the first line comes at once and memory stays the same whatever the result's size.
qint64 Printer::printText(Query &query, Shown &shown) {
    constexpr int measuredRows = 500;
    QList<int> widths = columnWidths(shown.titles, {});
    RowStream q = query.stream();
    QList<QStringList> head;
    // The loop reads up to measuredRows + 1 rows. That extra row is what tells a result of 501 or
    // more rows apart from one of exactly 500, which counts as whole.
    for (; q.isValid() && head.size() <= measuredRows; q.next()) {
        head << shown.row(q);
        widen(widths, head.last());
    }
    const bool whole = head.size() <= measuredRows;
    const QString title = SearchTables::describe(shown.table).title;
    // A blank line separates each table's section from the one before.
    if (!first_) out_ << '\n';
    first_ = false;
    out_ << title
         << (whole ? QStringLiteral("（%1 行）").arg(head.size())
                   : QStringLiteral("（超过 %1 行，共计见末行）").arg(measuredRows))
         << '\n';
    out_ << alignedLine(shown.titles, widths) << '\n';
    qint64 printed = 0;
    for (const QStringList &cells : std::as_const(head)) {
        out_ << alignedLine(cells, widths) << '\n';
        rowDone(++printed);
    }
    // The held rows are released before the rest is streamed, so memory holds at most 501 rows.
    head.clear();
    for (; q.isValid(); q.next()) {
        const QStringList cells = shown.row(q);
        // A wider cell only moves the lines printed from here on. Lines already written keep their
        // older alignment.
        widen(widths, cells);
        out_ << alignedLine(cells, widths) << '\n';
        rowDone(++printed);
    }
    // Only a large result needs a closing count, since its title line could not state the total.
    if (!whole) out_ << title << QStringLiteral("：共 %1 行").arg(printed) << '\n';
    return printed;
}

void widen(QList<int> &widths, const QStringList &cells) {
    // widths needs at least as many entries as cells. Entries beyond the cells are left as they
    // are.
    for (int i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], displayWidth(cells[i]));
}

QList<int> columnWidths(const QStringList &titles, const QList<QStringList> &rows) {
    QList<int> widths;
    for (const QString &title : titles) widths << displayWidth(title);
    for (const QStringList &row : rows) widen(widths, row);
    return widths;
}

QString alignedLine(const QStringList &cells, const QList<int> &widths) {
    QString text;
    for (int i = 0; i < cells.size(); ++i) {
        text += cells[i];
        // The padding is the column width minus the cell's width, plus two. A 4-wide column
        // holding a 1-wide cell gets 5 spaces.
        if (i + 1 < cells.size()) text += QString(widths[i] - displayWidth(cells[i]) + 2, u' ');
    }
    return text;
}

void printRows(Format format, const QStringList &titles, const QList<QStringList> &rows, QTextStream &out) {
    switch (format) {
    case Format::Text: {
        // Every row is in hand here, so the widths are exact before the first line.
        const QList<int> widths = columnWidths(titles, rows);
        out << alignedLine(titles, widths) << '\n';
        for (const QStringList &row : rows) out << alignedLine(row, widths) << '\n';
        break;
    }
    case Format::Csv:
        // The titles become the first CSV record, quoted the same way as the rows.
        for (const QStringList &record : QList<QStringList>{titles} + rows) {
            QStringList fields;
            for (const QString &cell : record) fields << Csv::field(cell);
            out << fields.join(u',') << "\r\n";
        }
        break;
    case Format::Json:
        // Each row becomes one object keyed by the titles, with no table key added.
        for (const QStringList &row : rows) out << JsonLine::object(titles, row);
        break;
    }
}

int displayWidth(const QString &text) {
    int width = 0;
    // Counts code points, not UTF-16 units, so a character outside the basic plane counts once, or
    // twice if it is wide.
    for (char32_t c : text.toUcs4()) width += wide(c) ? 2 : 1;
    return width;
}

} // namespace CliOutput
