#pragma once
#include <QObject>
#include <QString>

class QProcess;
class QProgressDialog;
class QWidget;

// Loading a published tariff export folder into the window's own database, from the window: the
// builder does it (`zendrik-dbbuilder load`, beside the program), in one transaction of its own,
// while a progress dialog shows the file it reads; the window then reloads what it shows. A
// failure or a cancel leaves the database as it was.
class TariffLoad : public QObject {
    Q_OBJECT
public:
    explicit TariffLoad(QWidget *window);
    ~TariffLoad() override;

    // Asks for the folder and starts loading it into the database the connection string names;
    // the made-up cases of a demo database stay when asked to. Nothing while a load runs.
    void chooseAndLoad(const QString &connectionString, bool keepCases);
    bool running() const { return process_ != nullptr; }

    // The builder's path: beside the program's executable.
    static QString builderPath();
    // The database as the builder takes it: a server's configuration file or the database file.
    static QString databaseArgument(const QString &connectionString);

signals:
    // The load succeeded: the database holds the new tariff.
    void loaded();

private:
    void finish(int exitCode, bool crashed);

    QWidget *window_;
    QProcess *process_ = nullptr;
    QProgressDialog *progress_ = nullptr;
    QString errors_; // what the builder said on its error output
    bool cancelled_ = false;
};
