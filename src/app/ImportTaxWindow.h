#pragma once
#include "rates/TaxGoods.h"

#include <QWidget>

class Connection;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

// What goods of one code will pay at import: the user gives the origin, the customs value (in
// 元, or in another currency with its rate), and the quantities in the code's legal units; the
// window shows the duty, consumption tax and VAT, each with its rate, its sum and its amount,
// then the total, and says why for any tax it cannot work out. The origin, value and currency
// rate are remembered per user. A window of its own, beside the main one; Esc closes it.
class ImportTaxWindow : public QWidget {
    Q_OBJECT
public:
    explicit ImportTaxWindow(Connection &connection, QWidget *parent = nullptr);

    // Reads the rates and units of a code (plain, as the detail view shows it) and works out its
    // taxes with the inputs as they stand.
    void showCode(const QString &plainCode, const QString &name);

    // Where the inputs are remembered.
    static QString settingsGroup();

private:
    void calculate();
    void remember();

    Connection &connection_;
    TaxGoods goods_;
    QLabel *title_ = nullptr;
    QComboBox *origin_ = nullptr;
    QLineEdit *value_ = nullptr;
    QLineEdit *currencyRate_ = nullptr;
    QLabel *unit1_ = nullptr;
    QLineEdit *quantity1_ = nullptr;
    QLabel *unit2_ = nullptr;
    QLineEdit *quantity2_ = nullptr;
    QTableWidget *table_ = nullptr;
    QLabel *message_ = nullptr; // input it cannot use, or a tax it cannot work out
    QLabel *note_ = nullptr; // why the duty's rate applies
};
