#include "rates/TaxCalculator.h"

#include "data/RateSchema.h"
#include "rates/OriginRates.h"
#include "rates/RateForm.h"

#include <QLocale>
#include <cmath>

namespace TaxCalculator {

namespace {

// Amounts are worked out in extended precision (64 bits of mantissa against a double's 53):
// at the bounds a double's last bit is worth a hundredth of a fen, enough to round a half fen
// the wrong way.
using Exact = long double;

// Half up to the fen. The small nudge keeps a product such as 1.45 × 10% = 0.145, which a
// double holds as 0.14499…, from rounding down.
qint64 toFen(Exact yuanAmount) { return qint64(std::floor(yuanAmount * 100 + 0.5L + 1e-6L)); }

// A published percentage as the decimal it was written as ("2.3" is 2.29999… as a double).
Exact exactPercent(double percent) { return std::round(Exact(percent) * 1e6L) / 1e6L; }

bool tooLarge(Exact yuanAmount) { return yuanAmount > Exact(kMaxAmountYuan); }
const QString kTooLarge = QStringLiteral("金额超出可计算的范围（超过 10 万亿元），请核对完税价格和数量。");

QString number(double v) { return QLocale::c().toString(v, 'g', 15); }
QString percent(double p) { return number(p) + u'%'; }

// The amount per unit of a rate, with the quantity it needs, worked out as "100 千克 × 0.8元/千克".
struct UnitPart {
    Exact yuan = 0;
    QString formula;
    QString problem;
};

UnitPart unitPart(const RateForm &form, const QString &published, const TaxGoods &goods, const Input &in) {
    UnitPart part;
    if (!form.hasAmount()) return part;
    const QString rate = number(form.amount) + QStringLiteral("元/") + form.unit;
    // Nothing per unit is nothing whatever the quantity: no need to ask for it.
    if (form.amount == 0) {
        part.formula = QStringLiteral("%1 × 数量 = 0").arg(rate);
        return part;
    }
    std::optional<double> quantity;
    QString which;
    if (form.unit == goods.unit1) {
        quantity = in.quantity1;
        which = QStringLiteral("第一法定数量（%1）").arg(goods.unit1);
    } else if (!goods.unit2.isEmpty() && form.unit == goods.unit2) {
        quantity = in.quantity2;
        which = QStringLiteral("第二法定数量（%1）").arg(goods.unit2);
    } else {
        const QString units = goods.unit2.isEmpty() ? goods.unit1 : goods.unit1 + u'、' + goods.unit2;
        part.problem =
            QStringLiteral("税率 %1 按%2计，而此编码的法定计量单位为%3，无法换算。").arg(published, form.unit, units);
        return part;
    }
    if (!quantity) {
        part.problem = QStringLiteral("缺少%1：税率 %2 按%3计。").arg(which, published, form.unit);
        return part;
    }
    part.yuan = Exact(*quantity) * Exact(form.amount);
    if (tooLarge(part.yuan)) {
        part.problem = kTooLarge;
        return part;
    }
    part.formula = QStringLiteral("%1 %2 × %3").arg(number(*quantity), form.unit, rate);
    return part;
}

// The duty one rate gives for these goods, with its sum; or why it cannot be worked out.
struct DutyAmount {
    std::optional<qint64> fen;
    QString formula, problem;
};

DutyAmount dutyAt(const PublishedRate &rate, const TaxGoods &goods, const Input &in, qint64 valueFen) {
    DutyAmount d;
    const RateForm form = parseRateForm(rate);
    if (form.kind == RateForm::Unknown) {
        d.problem = QStringLiteral("税率“%1”的形式无法计算，请按其条件自行计算。").arg(rate.text);
        return d;
    }
    const UnitPart perUnit = unitPart(form, rate.text, goods, in);
    if (!perUnit.problem.isEmpty()) {
        d.problem = perUnit.problem;
        return d;
    }
    QStringList terms;
    if (form.hasPercent()) terms << QStringLiteral("%1 × %2").arg(yuan(valueFen), percent(form.percent));
    if (form.hasAmount()) terms << perUnit.formula;
    const Exact amount = (form.hasPercent() ? Exact(valueFen) * exactPercent(form.percent) / 10000 : 0) + perUnit.yuan;
    if (tooLarge(amount)) {
        d.problem = kTooLarge;
        return d;
    }
    d.fen = toFen(amount);
    d.formula = terms.join(QStringLiteral(" + ")) + QStringLiteral(" = ") + yuan(*d.fen);
    return d;
}

QString titled(const PublishedRate &rate) { return OriginRates::kindTitle(rate) + u' ' + OriginRates::rateText(rate); }

Step duty(const TaxGoods &goods, const Input &in, qint64 valueFen) {
    Step s{QStringLiteral("关税"), {}, {}, {}, std::nullopt, {}};
    const OriginRates::Choice choice = OriginRates::choose(goods.duties, in.origin);
    s.note = OriginRates::summary(goods.duties, choice, in.origin);
    if (goods.duties.status() != RateSheet::Status::Stored || choice.base < 0) {
        s.problem = s.note;
        return s;
    }
    const QList<PublishedRate> &rates = goods.duties.rates();
    // Rates of different forms (a percentage against an amount per kilogram) do not compare as
    // published, but they do for these goods: each is worked out and the lowest duty applies.
    // The rate without an agreement stands first, so it wins a tie: it needs no certificate.
    QList<int> candidates{in.origin.isEmpty() ? choice.base : choice.comparable ? choice.lowest : choice.base};
    if (!in.origin.isEmpty() && !choice.comparable)
        for (int i : choice.applicable)
            if (rates[i].kind == RateSchema::kAgreement) candidates << i;
    int best = -1;
    DutyAmount lowest;
    for (int i : candidates) {
        const DutyAmount d = dutyAt(rates[i], goods, in, valueFen);
        if (!d.fen) {
            s.rate = titled(rates[i]);
            s.problem = candidates.size() == 1
                            ? d.problem
                            : QStringLiteral("适用税率形式不同，须逐一计算比较；%1：%2").arg(s.rate, d.problem);
            return s;
        }
        if (best < 0 || *d.fen < *lowest.fen) {
            best = i;
            lowest = d;
        }
    }
    s.rate = titled(rates[best]);
    s.fen = lowest.fen;
    s.formula = lowest.formula;
    if (candidates.size() > 1) {
        const QString from = QStringLiteral("原产于%1：适用税率形式不同，按本批货物计算，").arg(in.origin);
        s.note = rates[best].kind == RateSchema::kAgreement
                     ? from + OriginRates::sentence(QStringLiteral("%1的税额最低（需符合原产地规则）；否则适用%2")
                                                        .arg(s.rate, titled(rates[choice.base])))
                     : from + OriginRates::sentence(QStringLiteral("协定税率的税额不低于%1，适用%1").arg(s.rate));
    }
    return s;
}

// The published tax of a kind, or a step that says it is missing.
const PublishedRate *taxRate(const TaxGoods &goods, const QString &kind, Step &s) {
    const int i = goods.taxes.indexOf(kind);
    if (i < 0) {
        s.problem = QStringLiteral("此商品编码未公布%1。").arg(OriginRates::kindTitle({kind, {}, {}, {}}));
        return nullptr;
    }
    const PublishedRate &rate = goods.taxes.rates()[i];
    s.rate = OriginRates::rateText(rate);
    return &rate;
}

// Imported goods pay consumption tax on a composite base that already holds the tax, so that
// they bear what goods made at home do:
//   ad valorem  base = (value + duty) ÷ (1 − r),                 tax = base × r
//   per unit    tax = quantity × amount
//   compound    base = (value + duty + quantity × amount) ÷ (1 − r),
//               tax = base × r + quantity × amount
Step consumption(const TaxGoods &goods, const Input &in, qint64 valueFen, std::optional<qint64> dutyFen) {
    Step s{QStringLiteral("消费税"), {}, {}, {}, std::nullopt, {}};
    const PublishedRate *rate = taxRate(goods, RateSchema::kConsumption, s);
    if (!rate) return s;
    const RateForm form = parseRateForm(*rate);
    if (form.kind == RateForm::Unknown) {
        s.problem = QStringLiteral("消费税率“%1”随价格或条件而定，无法自动计算。").arg(rate->text);
        return s;
    }
    if (form.hasPercent() && form.percent >= 100) {
        s.problem = QStringLiteral("消费税率 %1 不小于 100%，无法计算组成计税价格。").arg(rate->text);
        return s;
    }
    const UnitPart perUnit = unitPart(form, rate->text, goods, in);
    if (!perUnit.problem.isEmpty()) {
        s.problem = perUnit.problem;
        return s;
    }
    if (!form.hasPercent()) {
        s.fen = toFen(perUnit.yuan);
        s.formula = perUnit.formula + QStringLiteral(" = ") + yuan(*s.fen);
        return s;
    }
    // Nothing in per cent is nothing whatever the base.
    if (form.percent == 0 && !form.hasAmount()) {
        s.fen = 0;
        s.formula = QStringLiteral("组成计税价格 × 0% = 0.00");
        return s;
    }
    // The base holds the duty: without the duty it is not known either.
    if (!dutyFen) {
        s.problem = QStringLiteral("需先算出关税。");
        return s;
    }
    const Exact r = exactPercent(form.percent) / 100;
    const qint64 unitFen = toFen(perUnit.yuan);
    const Exact base = (Exact(valueFen + *dutyFen) / 100 + perUnit.yuan) / (1 - r);
    if (tooLarge(base)) {
        s.problem = kTooLarge;
        return s;
    }
    s.fen = toFen(base * r + perUnit.yuan);
    QString sum = yuan(valueFen) + QStringLiteral(" + ") + yuan(*dutyFen);
    if (form.hasAmount()) sum += QStringLiteral(" + ") + yuan(unitFen);
    s.formula =
        QStringLiteral("组成计税价格 (%1) ÷ (1 − %2) = %3；%3 × %2").arg(sum, percent(form.percent), yuan(toFen(base)));
    if (form.hasAmount()) s.formula += QStringLiteral(" + ") + perUnit.formula;
    s.formula += QStringLiteral(" = ") + yuan(*s.fen);
    return s;
}

Step vat(const TaxGoods &goods, qint64 valueFen, const Step &dutyStep, const Step &consumptionStep) {
    Step s{QStringLiteral("增值税"), {}, {}, {}, std::nullopt, {}};
    const PublishedRate *rate = taxRate(goods, RateSchema::kVat, s);
    if (!rate) return s;
    const RateForm form = parseRateForm(*rate);
    if (form.kind != RateForm::Percent) {
        s.problem = QStringLiteral("增值税率“%1”的形式无法计算。").arg(rate->text);
        return s;
    }
    if (!dutyStep.fen || !consumptionStep.fen) {
        QStringList missing;
        for (const Step *before : {&dutyStep, &consumptionStep})
            if (!before->fen) missing << before->name;
        s.problem = QStringLiteral("需先算出%1。").arg(missing.join(u'和'));
        return s;
    }
    const qint64 base = valueFen + *dutyStep.fen + *consumptionStep.fen;
    s.fen = toFen(Exact(base) * exactPercent(form.percent) / 10000);
    s.formula =
        QStringLiteral("(%1 + %2 + %3) × %4 = %5")
            .arg(yuan(valueFen), yuan(*dutyStep.fen), yuan(*consumptionStep.fen), percent(form.percent), yuan(*s.fen));
    return s;
}

} // namespace

QString inputProblem(const Input &in) {
    if (!std::isfinite(in.value) || in.value < 0) return QStringLiteral("完税价格须为不小于 0 的数。");
    if (!std::isfinite(in.currencyRate) || in.currencyRate <= 0) return QStringLiteral("汇率须为大于 0 的数。");
    if (in.currencyRate > kMaxCurrencyRate)
        return QStringLiteral("汇率不能大于 %1（1 单位外币折合人民币的元数）。").arg(number(kMaxCurrencyRate));
    if (Exact(in.value) * Exact(in.currencyRate) > Exact(kMaxValueYuan))
        return QStringLiteral("完税价格折合人民币不能超过 1 万亿元。");
    for (const std::optional<double> &q : {in.quantity1, in.quantity2}) {
        if (q && (!std::isfinite(*q) || *q < 0)) return QStringLiteral("数量须为不小于 0 的数。");
        if (q && *q > kMaxQuantity) return QStringLiteral("数量不能超过 1 万亿。");
    }
    return {};
}

QStringList tableTitles() {
    return {QStringLiteral("项目"), QStringLiteral("税率"), QStringLiteral("计算"), QStringLiteral("金额（元）")};
}

QList<QStringList> tableRows(const Result &r) {
    const QString none = QStringLiteral("无法计算");
    QList<QStringList> rows{{QStringLiteral("完税价格"), QString(), r.valueFormula, yuan(r.valueFen)}};
    for (const Step &s : r.steps)
        rows << QStringList{s.name, s.rate, s.fen ? s.formula : s.problem, s.fen ? yuan(*s.fen) : none};
    rows << QStringList{QStringLiteral("合计"), QString(),
                        r.totalFen ? QString() : QStringLiteral("有税额无法计算，未能合计"),
                        r.totalFen ? yuan(*r.totalFen) : none};
    return rows;
}

std::optional<double> readNumber(const QString &text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QString yuan(qint64 fen) {
    const QString sign = fen < 0 ? QStringLiteral("-") : QString();
    const qint64 f = std::abs(fen);
    return sign + QString::number(f / 100) + u'.' + QStringLiteral("%1").arg(f % 100, 2, 10, QLatin1Char('0'));
}

Result calculate(const TaxGoods &goods, const Input &in) {
    Result r;
    if (r.problem = inputProblem(in); !r.problem.isEmpty()) return r;
    if (!goods.found) {
        r.problem = QStringLiteral("税则中没有此商品编码。");
        return r;
    }
    r.valueFen = toFen(Exact(in.value) * Exact(in.currencyRate));
    if (in.currencyRate != 1)
        r.valueFormula =
            QStringLiteral("%1 × %2 = %3").arg(number(in.value), number(in.currencyRate), yuan(r.valueFen));
    const Step d = duty(goods, in, r.valueFen);
    const Step c = consumption(goods, in, r.valueFen, d.fen);
    const Step v = vat(goods, r.valueFen, d, c);
    r.steps = {d, c, v};
    if (d.fen && c.fen && v.fen) r.totalFen = *d.fen + *c.fen + *v.fen;
    return r;
}

} // namespace TaxCalculator
