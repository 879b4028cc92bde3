#pragma once
#include <QString>

struct PublishedRate;

// What a published rate's text says in numbers: a percentage of the value ("10%", or "10" as
// the agreement columns write it), an amount per unit ("0.8元/千克", 从量), or both added
// together ("20%+0.912元/升", 复合). Anything else — a rate that depends on the price
// ("完税价大于等于10000元：15%，…"), several rates, a blank — is Unknown and keeps its text, so a
// calculation can say why it stops instead of taking nothing for zero.
struct RateForm {
    enum Kind { Unknown, Percent, PerUnit, Compound };
    Kind kind = Unknown;
    double percent = 0; // Percent and Compound
    double amount = 0; // PerUnit and Compound: 元 per unit
    QString unit; // the unit the amount is per, without "元/": "千克", "升"

    bool hasPercent() const { return kind == Percent || kind == Compound; }
    bool hasAmount() const { return kind == PerUnit || kind == Compound; }
};

// Spaces are ignored (the export writes "0元/千 克"), as is a leading 从量/从价/复合 word.
RateForm parseRateForm(const QString &text);
// The stored number wins where the builder kept one.
RateForm parseRateForm(const PublishedRate &rate);
