/*
 * Keeps a fixed description of the three searchable tables, official_hs, hs_classify and case_hs.
 * Each covers the columns selected and shown, the code and name columns searched, and field kinds
 * and widths, and for official_hs the rate columns mapped to RateSchema kinds. describe builds the
 * list once and looks it up by Table value. codeText formats a stored code through CodeDisplay,
 * adding the case form only where caseCodes is set.
 */
#include "search/SearchTables.h"

#include "data/RateSchema.h"
#include "search/CodeDisplay.h"

namespace SearchTables {

using namespace Declare;

namespace {
// The entries must stay in the order of the Table enumeration, since describe indexes this list
// with the enum value.
QList<Description> describeAll() {
    return {
        {QStringLiteral("official_hs"),
         QStringLiteral("海关税则"),
         QStringLiteral("id,hs_code,name,spec,low_rate,lice,reg_rate,'查看详情' as b"),
         QStringLiteral("hs_code"),
         QStringLiteral("name"),
         QStringLiteral("b"),
         false,
         {wide("hs_code", 50), wide("name", 50), wide("spec", 200), number("low_rate"), wide("lice", 10),
          number("reg_rate"), text("b", 20), integer("id")},
         {column("hs_code", "商品编码", 70, true), column("name", "商品名称", 180),
          column("spec", "申报要素", 295, false, true), column("low_rate", "最惠国税率", 70),
          column("lice", "监管条件", 64), column("reg_rate", "退税率", 40), column("b", "特定税率", 60, true),
          hiddenId()},
         {{QStringLiteral("low_rate"), RateSchema::kMfn}, {QStringLiteral("reg_rate"), RateSchema::kExportRebate}}},
        {QStringLiteral("hs_classify"),
         QStringLiteral("归类决定"),
         QStringLiteral("id,code_t,g_name,class_spec"),
         QStringLiteral("code_t"),
         QStringLiteral("g_name"),
         QString(),
         false,
         {wide("code_t", 100), wide("g_name", 200), {QStringLiteral("class_spec"), FieldKind::Memo}, integer("id")},
         {column("code_t", "商品编码", 70, true), column("g_name", "商品名称", 180),
          column("class_spec", "申报要素", 350, false, true), hiddenId()},
         {}},
        {QStringLiteral("case_hs"),
         QStringLiteral("历史申报"),
         QStringLiteral("id,code,name,spec"),
         QStringLiteral("code"),
         QStringLiteral("name"),
         QString(),
         true,
         {wide("code", 50), wide("name", 50), wide("spec", 50), integer("id")},
         {column("code", "商品编码", 70, true), column("name", "商品名称", 180),
          column("spec", "申报要素", 300, false, true), hiddenId()},
         {}},
    };
}
} // namespace

const Description &describe(Table table) {
    // A function-local static, built on the first call and shared by every later call.
    static const QList<Description> all = describeAll();
    return all[table];
}

QString codeText(Table table, const QVariant &stored) {
    const QString plain = CodeDisplay::plainCode(stored);
    return describe(table).caseCodes ? CodeDisplay::caseCode(plain) : plain;
}

} // namespace SearchTables
