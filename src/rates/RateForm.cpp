/*
 * Turns a published rate's text into numbers. It strips all whitespace and a leading 从量/从价/复合
 * label, then tries four anchored patterns in turn: a percentage, an amount per unit, and a
 * compound written either way round. The PublishedRate overload prefers a stored percentage.
 */
#include "rates/RateForm.h"

#include "rates/RateSheet.h"

#include <QRegularExpression>

RateForm parseRateForm(const QString &published) {
    QString text = published;
    // Whitespace goes first so the unit is captured whole: "从量税：0.8 元/千 克" becomes "0.8元/千克",
    // which reads as PerUnit 0.8 per 千克.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression label(QStringLiteral("^(从量|从价|复合)税?[:：]?"));
    text.remove(label);
    static const QString number = QStringLiteral("(\\d+(?:\\.\\d+)?)");
    // The % sign is optional, so a bare "10" reads as 10%.
    static const QRegularExpression percent(QStringLiteral("^%1%?$").arg(number));
    static const QRegularExpression perUnit(QStringLiteral("^%1元/([^+]+)$").arg(number));
    // Either order: "20%+0.912元/升" or "0.912元/升+20%".
    static const QRegularExpression compound(QStringLiteral("^%1%\\+%1元/([^+]+)$").arg(number));
    static const QRegularExpression compoundReversed(QStringLiteral("^%1元/([^+]+)\\+%1%$").arg(number));
    RateForm f;
    const QRegularExpressionMatch p = percent.match(text), u = perUnit.match(text), c = compound.match(text),
                                  r = compoundReversed.match(text);
    if (p.hasMatch()) {
        f.kind = RateForm::Percent;
        f.percent = p.captured(1).toDouble();
    } else if (u.hasMatch()) {
        f.kind = RateForm::PerUnit;
        f.amount = u.captured(1).toDouble();
        f.unit = u.captured(2);
    } else if (c.hasMatch()) {
        f.kind = RateForm::Compound;
        f.percent = c.captured(1).toDouble();
        f.amount = c.captured(2).toDouble();
        f.unit = c.captured(3);
    } else if (r.hasMatch()) {
        f.kind = RateForm::Compound;
        f.amount = r.captured(1).toDouble();
        f.unit = r.captured(2);
        f.percent = r.captured(3).toDouble();
    }
    // With no match the form stays Unknown with zero numbers; "1元/升+2元/升" is one such text, since
    // no pattern takes it.
    return f;
}

RateForm parseRateForm(const PublishedRate &rate) {
    if (rate.percent) return {RateForm::Percent, *rate.percent, 0, {}};
    return parseRateForm(rate.text);
}
