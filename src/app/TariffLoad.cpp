/*
 * Loads a chosen tariff folder into the database by running the builder as a child process.
 * chooseAndLoad checks that the folder holds a tariff CSV, starts the builder and shows a
 * window-modal progress dialog fed from its error output. finish tears down the process and the
 * dialog and reports the outcome. It is reached from the process's finished signal or from a
 * failed start. process_ being non-null marks a running load and blocks a second one.
 */
#include "app/TariffLoad.h"

#include "data/DatabasePath.h"
#include "data/StoreConfig.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>

namespace {
// A folder the builder can take a tariff from: the published export's file, or its own name.
bool holdsTariff(const QString &folder) {
    const QDir dir(folder);
    // Either the export's year-named file or a plain tariff.csv is enough.
    return !dir.entryList({QStringLiteral("cn-tariff-*.csv"), QStringLiteral("tariff.csv")}, QDir::Files).isEmpty();
}
} // namespace

TariffLoad::TariffLoad(QWidget *window) : QObject(window), window_(window) {}

TariffLoad::~TariffLoad() {
    if (!process_) return;
    // The builder's transaction is abandoned with it: the database stays as it was.
    process_->disconnect(this);
    process_->kill();
    // Waits at most 5 seconds for the killed builder to exit.
    process_->waitForFinished(5000);
}

QString TariffLoad::builderPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zendrik-dbbuilder");
}

QString TariffLoad::databaseArgument(const QString &connectionString) {
    return DatabasePath::placeOf(connectionString);
}

void TariffLoad::chooseAndLoad(const QString &connectionString, bool keepCases) {
    // A call while a load runs is ignored.
    if (process_) return;
    const QString folder = Platform::instance().openFolderName(window_, QStringLiteral("选择海关发布的税则数据文件夹"));
    if (folder.isEmpty()) return;
    if (!holdsTariff(folder)) {
        Notify::plain(window_, QStringLiteral("%1 中没有税则文件（cn-tariff-年份.csv），未做任何改动。")
                                   .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    // For example, `load <database> <folder> --keep-cases` when keepCases is set.
    QStringList args{QStringLiteral("load"), databaseArgument(connectionString), folder};
    if (keepCases) args << QStringLiteral("--keep-cases");

    // Output and the cancel flag are reset per load, so an earlier load's text never reaches this
    // one's report.
    errors_.clear();
    cancelled_ = false;
    process_ = new QProcess(this);
    // A range of 0 to 0 gives a busy indicator instead of a percentage.
    progress_ = new QProgressDialog(QStringLiteral("正在载入税则数据……"), QStringLiteral("取消"), 0, 0, window_);
    progress_->setObjectName(QStringLiteral("dlgTariffLoad"));
    progress_->setWindowTitle(Platform::applicationTitle());
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(0);
    // The dialog stays up until finish hides it.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    connect(progress_, &QProgressDialog::canceled, this, [this] {
        cancelled_ = true;
        // The kill makes the process finish; cancelled_ then makes finish report a cancel,
        // whatever the exit code.
        if (process_) process_->kill();
    });
    // The builder tells each file as it loads it: the dialog shows the latest.
    connect(process_, &QProcess::readyReadStandardError, this, [this] {
        const QString said = QString::fromUtf8(process_->readAllStandardError());
        // All error output is collected for the final message, not only the line shown.
        errors_ += said;
        const QStringList lines = said.split(u'\n', Qt::SkipEmptyParts);
        // Only the last non-empty line of this chunk is shown.
        if (!lines.isEmpty() && progress_) progress_->setLabelText(lines.last());
    });
    connect(process_, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { finish(code, status == QProcess::CrashExit); });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Other process errors are followed by the finished signal, which reaches finish on its
        // own.
        if (error != QProcess::FailedToStart) return;
        errors_ = QStringLiteral("无法启动 %1：%2").arg(builderPath(), process_->errorString());
        // Exit code -1 makes finish report a failure carrying the start error.
        finish(-1, false);
    });
    progress_->show();
    process_->start(builderPath(), args);
}

void TariffLoad::finish(int exitCode, bool crashed) {
    if (!process_) return;
    // deleteLater is used because finish runs inside the process's own signal.
    process_->deleteLater();
    process_ = nullptr;
    progress_->deleteLater();
    progress_->hide();
    progress_ = nullptr;
    // A cancel takes precedence over any exit code or crash.
    if (cancelled_) {
        Notify::plain(window_, QStringLiteral("已取消载入，数据库保持不变。"));
        return;
    }
    if (exitCode != 0 || crashed) {
        Notify::error(window_, QStringLiteral("税则数据未能载入，数据库保持不变：\n") + errors_.trimmed());
        return;
    }
    // loaded is emitted before the success notice, which also carries whatever the builder wrote
    // to its error output.
    emit loaded();
    Notify::plain(window_, QStringLiteral("税则数据已载入。\n") + errors_.trimmed());
}
