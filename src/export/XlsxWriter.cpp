#include "export/XlsxWriter.h"

#include "data/AppError.h"
#include "export/ExportMessages.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {
// The file the workbook is written to, beside the target so the final rename stays on one file
// system. Made as any program makes a file, so it gets 0666 less the umask; replacing a file, it
// takes that file's permissions, as the CSV writer's file does.
QString placeholderFor(const QString &path) {
    const QByteArray target = QFile::encodeName(path);
    struct stat existing {};
    const bool replaces = ::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            path +
            QStringLiteral(".%1.part").arg(QRandomGenerator::global()->bounded(0x1000000), 6, 16, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) throw AppError(ExportMessages::cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno))));
        const bool moded = !replaces || ::fchmod(fd, existing.st_mode & 07777) == 0;
        const int error = errno;
        ::close(fd);
        if (!moded) {
            QFile::remove(name);
            throw AppError(ExportMessages::cannotWrite(path, QString::fromLocal8Bit(std::strerror(error))));
        }
        return name;
    }
    throw AppError(ExportMessages::cannotWrite(path, QStringLiteral("no free temporary name")));
}

// Numbers as the grid shows them, without leading zeros, so nothing that reads as a code
// (0201) becomes a number.
bool plainNumber(const QString &text) {
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

// Sheet names may not hold []:*?/\ and have at most 31 characters.
QString sheetName(QString name, int sheet) {
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    name.replace(bad, QStringLiteral("_"));
    if (name.isEmpty()) name = QStringLiteral("Sheet");
    const QString suffix = sheet > 1 ? QStringLiteral(" (%1)").arg(sheet) : QString();
    return name.left(31 - suffix.size()) + suffix;
}
} // namespace

XlsxWriter::XlsxWriter(const QString &path, const QString &sheet, const QList<ExportColumn> &columns)
    : path_(path), sheetName_(sheet), columns_(columns) {
    temp_ = placeholderFor(path);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    book_ = workbook_new_opt(QFile::encodeName(temp_).constData(), &options);
    if (!book_) {
        QFile::remove(temp_);
        throw AppError(ExportMessages::cannotWrite(path, QStringLiteral("out of memory")));
    }
    title_ = workbook_add_format(book_);
    format_set_bold(title_);
    text_ = workbook_add_format(book_);
    format_set_num_format(text_, "@");
    newSheet();
}

XlsxWriter::~XlsxWriter() {
    if (!book_) return;
    lxw_workbook_free(book_);
    QFile::remove(temp_);
}

void XlsxWriter::newSheet() {
    ++sheets_;
    sheet_ = workbook_add_worksheet(book_, sheetName(sheetName_, sheets_).toUtf8().constData());
    if (!sheet_) throw AppError(ExportMessages::cannotWrite(path_, QStringLiteral("bad sheet name")));
    for (int c = 0; c < columns_.size(); ++c) {
        const ExportColumn &col = columns_[c];
        worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), col.width > 0 ? col.width : LXW_DEF_COL_WIDTH,
                             col.code ? text_ : nullptr);
        worksheet_write_string(sheet_, 0, lxw_col_t(c), col.title.toUtf8().constData(), title_);
    }
    worksheet_freeze_panes(sheet_, 1, 0);
    row_ = 1;
}

void XlsxWriter::row(const QStringList &cells) {
    if (row_ >= kSheetRows) newSheet();
    for (int c = 0; c < columns_.size(); ++c) {
        // Line breaks inside a cell are LF in a workbook (a CR would be kept as an escape).
        QString cell = cells.value(c);
        if (cell.size() > kCellChars) {
            cell.truncate(kCellChars);
            ++cut_;
        }
        cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        if (cell.isEmpty()) continue;
        lxw_error e;
        if (columns_[c].code)
            e = worksheet_write_string(sheet_, lxw_row_t(row_), lxw_col_t(c), cell.toUtf8().constData(), text_);
        else if (plainNumber(cell))
            e = worksheet_write_number(sheet_, lxw_row_t(row_), lxw_col_t(c), cell.toDouble(), nullptr);
        else e = worksheet_write_string(sheet_, lxw_row_t(row_), lxw_col_t(c), cell.toUtf8().constData(), nullptr);
        if (e != LXW_NO_ERROR) throw AppError(ExportMessages::cannotWrite(path_, QString::fromUtf8(lxw_strerror(e))));
    }
    ++row_;
}

void XlsxWriter::commit() {
    const lxw_error e = workbook_close(book_); // frees the workbook, written or not
    book_ = nullptr;
    if (e != LXW_NO_ERROR) {
        QFile::remove(temp_);
        throw AppError(ExportMessages::cannotWrite(path_, QString::fromUtf8(lxw_strerror(e))));
    }
    if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp_);
        throw AppError(ExportMessages::cannotWrite(path_, reason));
    }
}
