// Reading a published rate's text into numbers: the forms the tariff's duty, agreement and
// consumption tax columns use, and those that must stay unknown rather than read as zero.
#include "rates/RateForm.h"
#include "rates/RateSheet.h"

#include <gtest/gtest.h>

TEST(RateForm, PublishedFormsReadAsTheirNumbers) {
    struct Case {
        const char *text;
        RateForm::Kind kind;
        double percent, amount;
        const char *unit;
    };
    const Case cases[] = {
        {"10%", RateForm::Percent, 10, 0, ""},
        {"6.5%", RateForm::Percent, 6.5, 0, ""},
        {"2.4", RateForm::Percent, 2.4, 0, ""}, // the agreement columns leave out the sign
        {"0.8元/千克", RateForm::PerUnit, 0, 0.8, "千克"},
        {"0元/千 克", RateForm::PerUnit, 0, 0, "千克"}, // a space inside the unit, as exported
        {"从量税：1.52元/升", RateForm::PerUnit, 0, 1.52, "升"},
        {"20%+0.912元/升", RateForm::Compound, 20, 0.912, "升"},
        {"复合 10%+0.5元/升", RateForm::Compound, 10, 0.5, "升"},
        {"0.5元/升+10%", RateForm::Compound, 10, 0.5, "升"},
        // Rates that depend on the price, several rates and blanks: no numbers to compute with.
        {"完税价大于等于10000元：15%，完税价小于10000元：0。", RateForm::Unknown, 0, 0, ""},
        {"9%,13%", RateForm::Unknown, 0, 0, ""},
        {"", RateForm::Unknown, 0, 0, ""},
        {"10%+", RateForm::Unknown, 0, 0, ""},
        {"元/千克", RateForm::Unknown, 0, 0, ""},
    };
    for (const Case &c : cases) {
        const RateForm f = parseRateForm(QString::fromUtf8(c.text));
        EXPECT_EQ(f.kind, c.kind) << c.text;
        EXPECT_DOUBLE_EQ(f.percent, c.percent) << c.text;
        EXPECT_DOUBLE_EQ(f.amount, c.amount) << c.text;
        EXPECT_EQ(f.unit, QString::fromUtf8(c.unit)) << c.text;
    }
}

TEST(RateForm, TheStoredNumberWinsAndComparesAsBefore) {
    // The builder's number is taken as it is; the text is not read again.
    const PublishedRate stored{QStringLiteral("mfn"), {}, QStringLiteral("12%"), 12.0};
    EXPECT_EQ(parseRateForm(stored).kind, RateForm::Percent);
    EXPECT_DOUBLE_EQ(parseRateForm(stored).percent, 12);
    // The rates window compares percentages and like amounts per unit, never a compound duty.
    const PublishedRate perUnit{QStringLiteral("mfn"), {}, QStringLiteral("0.8元/千克"), std::nullopt};
    ASSERT_TRUE(rateAmount(perUnit));
    EXPECT_EQ(rateAmount(perUnit)->unit, QStringLiteral("元/千克"));
    EXPECT_FALSE(rateAmount({QStringLiteral("mfn"), {}, QStringLiteral("10%+0.5元/升"), std::nullopt}));
}
