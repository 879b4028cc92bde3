#pragma once
#include "rates/TaxGoods.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What goods of one code will pay at the border: the duty at the rate the rates-by-origin rules
// choose (where the applicable rates are of different forms and so do not compare as published,
// at whichever gives these goods the lowest duty), the consumption tax, and VAT, each with the sum that gives it.
// Amounts are in fen (0.01 元) so that adding them never drifts; each tax is rounded to the fen, half up, as customs
// levy it. A step that cannot be worked out (a rate that depends on the price, a missing quantity, a unit the code is
// not declared in) says why and leaves the total open: nothing is ever taken as zero.
namespace TaxCalculator {

// The largest customs value taken, in 元 after conversion (一万亿元, far above any declaration),
// the largest quantity and the largest currency rate (元 for one unit of a currency). Within
// them every amount stays far inside the range where the arithmetic is exact to the fen; past
// them the input is refused rather than an amount printed wrong (or, from 1e17 元, negative).
constexpr double kMaxValueYuan = 1e12;
constexpr double kMaxQuantity = 1e12;
constexpr double kMaxCurrencyRate = 1e4;
// The largest amount a step may come to, in 元: a duty or tax per unit on a huge quantity, or a
// consumption tax base close to 100%, beyond it cannot be worked out.
constexpr double kMaxAmountYuan = 1e13;

struct Input {
    QString origin; // empty: the rate without an agreement
    double value = 0; // customs value (完税价格), in the currency of currencyRate
    double currencyRate = 1; // 元 for one unit of that currency
    std::optional<double> quantity1, quantity2; // in the code's first and second legal units
};

struct Step {
    QString name; // "关税", "消费税", "增值税"
    QString rate; // the rate applied, as published ("8%", "0.8元/千克", "20%+0.912元/升")
    QString formula; // how the amount comes: "10000.00 × 8% = 800.00"
    QString note; // duties: which rate applies and why, as the rates-by-origin window says it
    std::optional<qint64> fen; // the amount; empty when it cannot be worked out
    QString problem; // why it cannot, in a sentence for the user
};

struct Result {
    QString problem; // the whole calculation cannot start: no such code, no rate data, bad input
    qint64 valueFen = 0; // the customs value in 元
    QString valueFormula; // the conversion, when the value was in another currency
    QList<Step> steps; // duty, consumption tax, VAT
    std::optional<qint64> totalFen; // the three taxes; empty when any is
};

Result calculate(const TaxGoods &goods, const Input &input);
// What is wrong with the input (a negative value, a rate of 0, a number past its bound, not a
// number), empty when nothing is; calculate() says it too.
QString inputProblem(const Input &input);

// The result as a table, the same in the window and on the command line: the customs value,
// each step (its rate, its sum or why there is none, its amount) and the total.
QStringList tableTitles();
QList<QStringList> tableRows(const Result &result);

// A number as the user types it ("10000", "7.1", " 12.5 "); empty for anything else.
std::optional<double> readNumber(const QString &text);

// 123456 fen as "1234.56".
QString yuan(qint64 fen);

} // namespace TaxCalculator
