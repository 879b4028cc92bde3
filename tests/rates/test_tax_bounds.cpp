// The import tax calculator at the edges of what it takes: values, quantities and currency rates
// past their bounds, and numbers that are none, are refused with a reason; up to the bounds every
// amount is right to the fen.
#include "data/RateSchema.h"
#include "rates/TaxCalculator.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// A code with an MFN duty, VAT 13% and a consumption tax, its first unit 千克.
TaxGoods goods(const char *mfn, const char *consumption = "0%") {
    TaxGoods g;
    g.found = true;
    g.unit1 = QStringLiteral("千克");
    g.duties = RateSheet::fromRates({{RateSchema::kMfn, {}, QString::fromUtf8(mfn), std::nullopt}});
    g.taxes = RateSheet::fromRates({{RateSchema::kVat, {}, QStringLiteral("13%"), 13.0},
                                    {RateSchema::kConsumption, {}, QString::fromUtf8(consumption), std::nullopt}});
    return g;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(TaxBounds, InputPastItsBoundOrNoNumberIsRefused) {
    struct Case {
        double value, rate;
        std::optional<double> quantity;
        const char *says; // "" when the input is taken
    };
    const Case cases[] = {
        {1e12, 1, std::nullopt, ""}, // 一万亿元 exactly
        {1e12 + 0.01, 1, std::nullopt, "完税价格折合人民币不能超过 1 万亿元。"},
        {1e17, 1, std::nullopt, "完税价格折合人民币不能超过 1 万亿元。"}, // once a negative value
        {1.5e11, 7.1, std::nullopt, "完税价格折合人民币不能超过 1 万亿元。"}, // over only once converted
        {1e15, 0.0001, std::nullopt, ""}, // a weak currency: 1e11 元
        {1e8, 1e4, std::nullopt, ""},
        {1, 1e4 + 0.01, std::nullopt, "汇率不能大于 10000"},
        {1, kInf, std::nullopt, "汇率须为大于 0 的数。"},
        {1, kNaN, std::nullopt, "汇率须为大于 0 的数。"},
        {1, -7.1, std::nullopt, "汇率须为大于 0 的数。"},
        {kNaN, 1, std::nullopt, "完税价格须为不小于 0 的数。"},
        {kInf, 1, std::nullopt, "完税价格须为不小于 0 的数。"},
        {-kInf, 1, std::nullopt, "完税价格须为不小于 0 的数。"},
        {-0.01, 1, std::nullopt, "完税价格须为不小于 0 的数。"},
        {0, 1, 1e12, ""},
        {0, 1, 1e12 + 1, "数量不能超过 1 万亿。"},
        {0, 1, kNaN, "数量须为不小于 0 的数。"},
        {0, 1, kInf, "数量须为不小于 0 的数。"},
        {0, 1, -1, "数量须为不小于 0 的数。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " × " << c.rate << ", quantity "
                                        << (c.quantity ? *c.quantity : -2));
        const TaxCalculator::Input in{{}, c.value, c.rate, c.quantity, std::nullopt};
        const QString says = QString::fromUtf8(c.says);
        const QString problem = TaxCalculator::inputProblem(in);
        const TaxCalculator::Result r = TaxCalculator::calculate(goods("10%"), in);
        if (says.isEmpty()) {
            EXPECT_EQ(problem, QString());
            EXPECT_EQ(r.problem, QString());
            ASSERT_TRUE(r.totalFen);
            EXPECT_GE(*r.totalFen, 0);
        } else {
            EXPECT_TRUE(problem.startsWith(says)) << problem.toStdString();
            EXPECT_EQ(r.problem, problem);
            EXPECT_TRUE(r.steps.isEmpty());
            EXPECT_FALSE(r.totalFen);
        }
    }
}

// Worked exactly (in whole fen, half up) beside what the calculator gives.
TEST(TaxBounds, AmountsUpToTheBoundAreRightToTheFen) {
    struct Case {
        const char *mfn;
        double value;
        const char *duty, *vat;
    };
    const Case cases[] = {
        // At the bound: 99999999999999 fen × 10% = 9999999999999.9 → 100000000000.00;
        // VAT 109999999999999 × 13% = 14299999999999.87 → 143000000000.00.
        {"10%", 999999999999.99, "100000000000.00", "143000000000.00"},
        // Half a fen that a double's arithmetic rounds down: 476783444750 × 13% = 61981847817.5.
        {"0%", 4767834447.50, "0.00", "619818478.18"},
        // 739890730580 × 7.5% = 55491804793.5; VAT 795382535374 × 13% = 103399729598.62.
        {"7.5%", 7398907305.80, "554918047.94", "1033997295.99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const TaxCalculator::Result r = TaxCalculator::calculate(goods(c.mfn), {{}, c.value, 1, {}, {}});
        ASSERT_EQ(r.problem, QString());
        ASSERT_TRUE(r.steps[0].fen && r.steps[2].fen);
        EXPECT_EQ(TaxCalculator::yuan(*r.steps[0].fen), QLatin1String(c.duty));
        EXPECT_EQ(TaxCalculator::yuan(*r.steps[2].fen), QLatin1String(c.vat));
    }
}

// A rate per unit on a huge quantity, or a consumption tax base near 100%, goes past what can be
// worked out: that step says so and the total stays open.
TEST(TaxBounds, AStepPastTheLargestAmountSaysSo) {
    const TaxCalculator::Result perUnit =
        TaxCalculator::calculate(goods("50000元/千克"), {{}, 100, 1, 1e12, std::nullopt});
    ASSERT_EQ(perUnit.problem, QString());
    EXPECT_FALSE(perUnit.steps[0].fen);
    EXPECT_TRUE(perUnit.steps[0].problem.startsWith(QStringLiteral("金额超出可计算的范围")))
        << perUnit.steps[0].problem.toStdString();
    EXPECT_FALSE(perUnit.totalFen);

    const TaxCalculator::Result base =
        TaxCalculator::calculate(goods("0%", "99.99%"), {{}, 1e12, 1, std::nullopt, std::nullopt});
    ASSERT_EQ(base.problem, QString());
    EXPECT_TRUE(base.steps[0].fen);
    EXPECT_FALSE(base.steps[1].fen);
    EXPECT_TRUE(base.steps[1].problem.startsWith(QStringLiteral("金额超出可计算的范围")));
    EXPECT_FALSE(base.totalFen);
}
