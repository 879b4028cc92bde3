#include "data/Transaction.h"

#include "data/AppError.h"
#include "data/Connection.h"
#include "data/StoreEngine.h"

#include <sqlite3.h>

namespace {
[[noreturn]] void fail(sqlite3 *db) {
    const int code = sqlite3_extended_errcode(db) & 0xff;
    const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) throw AppError(Transactions::inUseMessage(reason));
    throw AppError(reason);
}
} // namespace

QString Transactions::inUseMessage(const QString &reason) {
    return QStringLiteral("数据库正被其他程序使用，请稍后再试（%1）").arg(reason);
}

QString Transactions::serverBusyMessage(int seconds) {
    return QStringLiteral("其他用户正在写入数据库（导入更新文件或刷新资讯），等待 %1 秒后仍未结束；"
                          "本次没有写入任何内容，请稍后再试。")
        .arg(seconds);
}

Transaction::Transaction(sqlite3 *db) : db_(db) {
    if (!db_) throw AppError(QStringLiteral("No database connection."));
    if (sqlite3_exec(db_, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_);
    open_ = true;
}

Transaction::Transaction(Connection &connection) : engine_(connection.engine()) {
    engine_->begin();
    open_ = true;
}

Transaction::~Transaction() {
    if (!open_) return;
    if (engine_) engine_->rollback();
    else if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    if (engine_) {
        engine_->commit(); // a failure leaves the transaction to be rolled back
        open_ = false;
        return;
    }
    // A commit that fails while readers finish keeps the transaction open: it is rolled back
    // by the destructor, so the failure leaves the tables as they were.
    if (sqlite3_exec(db_, "commit", nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_);
    open_ = false;
}
