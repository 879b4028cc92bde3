// What goods will pay at the border, worked out from real lines of the published tariff loaded
// into a database by the builder: each case checked by hand in its comment.
#include "data/CodeCodec.h"
#include "data/Connection.h"
#include "data/DatabasePath.h"
#include "data/RateSchema.h"
#include "rates/TaxCalculator.h"
#include "tools/TaxFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Tariff {
    QTemporaryDir dir;
    Connection con{QStringLiteral("tax-test")};
    Tariff() {
        TaxFixture::build(dir.filePath(QStringLiteral("tax.mdb")), dir.filePath(QStringLiteral("in")));
        con.setConnectionString(DatabasePath::connectionStringFor(dir.filePath(QStringLiteral("tax.mdb"))));
        con.ensureOpen();
    }
    TaxGoods goods(const char *code) { return TaxGoods::read(con.database(), ScrambleCode(QLatin1String(code))); }
};

// "1000.00" for an amount, "!why" for a step that cannot be worked out (the text its message holds).
QString shown(const TaxCalculator::Step &s) { return s.fen ? TaxCalculator::yuan(*s.fen) : u'!' + s.problem; }

void expectStep(const TaxCalculator::Step &s, const char *expected, const char *code) {
    const QString e = QString::fromUtf8(expected);
    if (e.startsWith(u'!')) {
        EXPECT_FALSE(s.fen) << code << " " << s.name.toStdString();
        EXPECT_TRUE(s.problem.contains(e.mid(1)))
            << code << " " << s.name.toStdString() << ": " << s.problem.toStdString();
    } else {
        EXPECT_EQ(shown(s), e) << code << " " << s.name.toStdString();
    }
}

} // namespace

TEST(TaxCalculator, WorkedCasesFromThePublishedTariff) {
    Tariff t;
    struct Case {
        const char *code, *origin;
        double value, currencyRate, q1, q2; // a quantity below 0: not given
        const char *dutyRate, *duty, *consumption, *vat, *total; // total "" when there is none
    };
    const Case cases[] = {
        // Batteries, MFN 10%: duty 10000 × 10% = 1000; VAT (10000 + 1000) × 13% = 1430.
        {"8507600090", "美国", 10000, 1, -1, -1, "最惠国税率 10%", "1000.00", "0.00", "1430.00", "2430.00"},
        // From Korea APTA's 8% is below Korea's own 9.6%: 800; VAT 10800 × 13% = 1404.
        {"8507600090", "韩国", 10000, 1, -1, -1, "协定税率（亚太） 8%", "800.00", "0.00", "1404.00", "2204.00"},
        // In US dollars at 7.1: value 7100; duty 710; VAT 7810 × 13% = 1015.30.
        {"8507600090", "美国", 1000, 7.1, -1, -1, "最惠国税率 10%", "710.00", "0.00", "1015.30", "1725.30"},
        // Salmon: provisional 7% below MFN 10%: 700; VAT 10700 × 9% = 963.
        {"0302141000", "美国", 10000, 1, -1, -1, "暂定税率 7%", "700.00", "0.00", "963.00", "1663.00"},
        {"0302141000", "韩国", 10000, 1, -1, -1, "协定税率（韩国） 0%", "0.00", "0.00", "900.00", "900.00"},
        // Brandy, 700 litres: duty 1000; consumption 20% + 0.912元/升: per unit 700 × 0.912 =
        // 638.40, base (10000 + 1000 + 638.40) ÷ 0.8 = 14548, tax 14548 × 20% + 638.40 = 3548;
        // VAT (10000 + 1000 + 3548) × 13% = 1891.24.
        {"2208200090", "美国", 10000, 1, 700, -1, "最惠国税率 10%", "1000.00", "3548.00", "1891.24", "6439.24"},
        // Without its litres the consumption tax, and so VAT and the total, stay open.
        {"2208200090", "美国", 10000, 1, -1, -1, "最惠国税率 10%", "1000.00", "!缺少第一法定数量（升）", "!需先算出",
         ""},
        // Wine, consumption 10%: duty 1400; base 11400 ÷ 0.9 = 12666.67, tax 1266.666… → 1266.67;
        // VAT (10000 + 1400 + 1266.67) × 13% = 1646.6671 → 1646.67.
        {"2204210000", "美国", 10000, 1, -1, -1, "最惠国税率 14%", "1400.00", "1266.67", "1646.67", "4313.34"},
        // A car at 200000, consumption 9%: duty 30000; base 230000 ÷ 0.91 = 252747.2527…, tax
        // 22747.2527… → 22747.25; VAT 252747.25 × 13% = 32857.1425 → 32857.14.
        {"8703235110", "美国", 200000, 1, -1, -1, "最惠国税率 15%", "30000.00", "22747.25", "32857.14", "85604.39"},
        // Aromatic fuel, 1.52元/升 on its second unit: duty 700; 1000 × 1.52 = 1520;
        // VAT (10000 + 700 + 1520) × 13% = 1588.60.
        {"2707500010", "美国", 10000, 1, 800, 1000, "最惠国税率 7%", "700.00", "1520.00", "1588.60", "3808.60"},
        // Korea's 1.4% needs no kilograms: 140; VAT (10000 + 140 + 1520) × 13% = 1515.80.
        {"2707500010", "韩国", 10000, 1, -1, 1000, "协定税率（韩国） 1.4%", "140.00", "1520.00", "1515.80", "3175.80"},
        {"2707500010", "美国", 10000, 1, 800, -1, "最惠国税率 7%", "700.00", "!缺少第二法定数量（升）", "!需先算出",
         ""},
        // Wings, 0.8元/千克 on 1000 kg: 800; VAT 10800 × 9% = 972.
        {"0207142101", "美国", 10000, 1, 1000, -1, "最惠国税率 0.8元/千克", "800.00", "0.00", "972.00", "1772.00"},
        // Korea's 0元/千克 is nothing whatever the weight: VAT 10000 × 9% = 900.
        {"0207142101", "韩国", 10000, 1, -1, -1, "协定税率（韩国） 0元/千 克", "0.00", "0.00", "900.00", "900.00"},
        {"0207142101", "美国", 10000, 1, -1, -1, "最惠国税率 0.8元/千克", "!缺少第一法定数量（千克）", "0.00",
         "!需先算出", ""},
        // From Nicaragua 7% and 0.8元/千克 do not compare as published; for 1000 kg they do:
        // 10000 × 7% = 700 against 800, so the agreement; VAT 10700 × 9% = 963.
        {"0207142101", "尼加拉瓜", 10000, 1, 1000, -1, "协定税率（尼加拉瓜） 7%", "700.00", "0.00", "963.00",
         "1663.00"},
        // At 20000 the agreement gives 1400, the MFN rate 800; VAT 20800 × 9% = 1872.
        {"0207142101", "尼加拉瓜", 20000, 1, 1000, -1, "最惠国税率 0.8元/千克", "800.00", "0.00", "1872.00", "2672.00"},
        // Without the weight they cannot be weighed against each other.
        {"0207142101", "尼加拉瓜", 20000, 1, -1, -1, "最惠国税率 0.8元/千克", "!须逐一计算比较", "0.00",
         "!需先算出关税", ""},
        // Horses: every rate zero but VAT 9%.
        {"0101210010", "美国", 10000, 1, -1, -1, "最惠国税率 0%", "0.00", "0.00", "900.00", "900.00"},
        // Half up, where a double falls just short of the half: 1.45 × 10% = 0.145 → 0.15;
        // VAT (1.45 + 0.15) × 13% = 0.208 → 0.21.
        {"8507600090", "美国", 1.45, 1, -1, -1, "最惠国税率 10%", "0.15", "0.00", "0.21", "0.36"},
        // Half up: 1234.50 × 9% = 111.105 → 111.11.
        {"0101210010", "美国", 1234.5, 1, -1, -1, "最惠国税率 0%", "0.00", "0.00", "111.11", "111.11"},
        // Lip cosmetics: 15% only from 15元 a piece; the calculator does not guess the price.
        {"3304100093", "美国", 10000, 1, -1, -1, "最惠国税率 5%", "500.00", "!随价格或条件而定", "!需先算出", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.origin);
        TaxCalculator::Input in{QString::fromUtf8(c.origin), c.value, c.currencyRate, std::nullopt, std::nullopt};
        if (c.q1 >= 0) in.quantity1 = c.q1;
        if (c.q2 >= 0) in.quantity2 = c.q2;
        const TaxCalculator::Result r = TaxCalculator::calculate(t.goods(c.code), in);
        ASSERT_EQ(r.problem, QString());
        ASSERT_EQ(r.steps.size(), 3);
        EXPECT_EQ(r.steps[0].rate, QString::fromUtf8(c.dutyRate));
        expectStep(r.steps[0], c.duty, c.code);
        expectStep(r.steps[1], c.consumption, c.code);
        expectStep(r.steps[2], c.vat, c.code);
        EXPECT_EQ(r.totalFen ? TaxCalculator::yuan(*r.totalFen) : QString(), QString::fromUtf8(c.total));
    }
}

// Each step shows the sum that gives it, and the duty why its rate applies.
TEST(TaxCalculator, StepsShowTheirSums) {
    Tariff t;
    const TaxCalculator::Result spirits =
        TaxCalculator::calculate(t.goods("2208200090"), {QStringLiteral("美国"), 10000, 1, 700, std::nullopt});
    EXPECT_EQ(spirits.steps[0].formula, QStringLiteral("10000.00 × 10% = 1000.00"));
    EXPECT_EQ(spirits.steps[1].formula,
              QStringLiteral("组成计税价格 (10000.00 + 1000.00 + 638.40) ÷ (1 − 20%) = 14548.00；"
                             "14548.00 × 20% + 700 升 × 0.912元/升 = 3548.00"));
    EXPECT_EQ(spirits.steps[1].rate, QStringLiteral("20%+0.912元/升"));
    EXPECT_EQ(spirits.steps[2].formula, QStringLiteral("(10000.00 + 1000.00 + 3548.00) × 13% = 1891.24"));
    EXPECT_EQ(spirits.valueFormula, QString());

    const TaxCalculator::Result battery = TaxCalculator::calculate(
        t.goods("8507600090"), {QStringLiteral("韩国"), 1000, 7.1, std::nullopt, std::nullopt});
    EXPECT_EQ(battery.valueFormula, QStringLiteral("1000 × 7.1 = 7100.00"));
    EXPECT_EQ(battery.valueFen, 710000);
    EXPECT_TRUE(battery.steps[0].note.contains(QStringLiteral("协定税率（亚太） 8%")))
        << battery.steps[0].note.toStdString();
    EXPECT_EQ(battery.steps[1].formula, QStringLiteral("组成计税价格 × 0% = 0.00"));

    const TaxCalculator::Result wings =
        TaxCalculator::calculate(t.goods("0207142101"), {QStringLiteral("美国"), 10000, 1, 1000, std::nullopt});
    EXPECT_EQ(wings.steps[0].formula, QStringLiteral("1000 千克 × 0.8元/千克 = 800.00"));

    // Rates of different forms: the note says which gave the lower duty for these goods.
    const TaxCalculator::Result nicaragua =
        TaxCalculator::calculate(t.goods("0207142101"), {QStringLiteral("尼加拉瓜"), 10000, 1, 1000, std::nullopt});
    EXPECT_EQ(nicaragua.steps[0].note, QStringLiteral("原产于尼加拉瓜：适用税率形式不同，按本批货物计算，"
                                                      "协定税率（尼加拉瓜） 7%的税额最低（需符合原产地规则）；"
                                                      "否则适用最惠国税率 0.8元/千克。"));
}

// Rate forms the published tariff has no line of: a compound duty, and a duty per a unit the code
// is not declared in.
TEST(TaxCalculator, CompoundDutyAndAUnitTheCodeIsNotDeclaredIn) {
    auto goods = [](const char *mfn, const char *unit1) {
        TaxGoods g;
        g.found = true;
        g.unit1 = QString::fromUtf8(unit1);
        g.duties = RateSheet::fromRates({{RateSchema::kMfn, {}, QString::fromUtf8(mfn), std::nullopt}});
        g.taxes = RateSheet::fromRates({{RateSchema::kVat, {}, QStringLiteral("13%"), 13.0},
                                        {RateSchema::kConsumption, {}, QStringLiteral("0%"), 0.0}});
        return g;
    };
    // Two recorders at 30000: 30000 × 1.2% + 2 × 1749.6 = 360 + 3499.20 = 3859.20;
    // VAT (30000 + 3859.20) × 13% = 4401.696 → 4401.70.
    const TaxCalculator::Result r = TaxCalculator::calculate(goods("1.2%+1749.6元/台", "台"), {{}, 30000, 1, 2, {}});
    EXPECT_EQ(shown(r.steps[0]), QStringLiteral("3859.20"));
    EXPECT_EQ(r.steps[0].formula, QStringLiteral("30000.00 × 1.2% + 2 台 × 1749.6元/台 = 3859.20"));
    EXPECT_EQ(shown(r.steps[2]), QStringLiteral("4401.70"));
    EXPECT_EQ(r.totalFen, 826090);

    const TaxCalculator::Result litres = TaxCalculator::calculate(goods("0.8元/升", "千克"), {{}, 100, 1, 5, 5});
    EXPECT_FALSE(litres.steps[0].fen);
    EXPECT_EQ(litres.steps[0].problem,
              QStringLiteral("税率 0.8元/升 按升计，而此编码的法定计量单位为千克，无法换算。"));
    EXPECT_FALSE(litres.totalFen);
}

TEST(TaxCalculator, InputThatCannotBeComputedSaysWhy) {
    Tariff t;
    struct Case {
        const char *code;
        double value, rate, q1;
        const char *says;
    };
    for (const Case &c :
         {Case{"8507600090", -1, 1, 0, "完税价格须为不小于 0 的数"},
          Case{"8507600090", 100, 0, 0, "汇率须为大于 0 的数"}, Case{"8507600090", 100, 1, -3, "数量须为不小于 0 的数"},
          Case{"9999999999", 100, 1, 0, "税则中没有此商品编码"}}) {
        const TaxCalculator::Result r =
            TaxCalculator::calculate(t.goods(c.code), {QStringLiteral("美国"), c.value, c.rate, c.q1, std::nullopt});
        EXPECT_EQ(r.problem, QString::fromUtf8(c.says) + u'。') << c.code;
        EXPECT_TRUE(r.steps.isEmpty());
        EXPECT_FALSE(r.totalFen);
    }
}
