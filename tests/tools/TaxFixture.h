#pragma once
#include "dbbuilder/Commands.h"

#include <QDir>
#include <QFile>
#include <QString>

// Lines of the published 2026 tariff, as exported (only the declaration elements shortened), for
// working out import taxes: batteries with agreement rates, salmon with a provisional rate,
// spirits with a compound consumption tax, wine and cars with an ad-valorem one, an aromatic
// fuel taxed per litre, chicken wings with a duty per kilogram, horses with every rate zero,
// and lip cosmetics whose consumption tax depends on the price.
namespace TaxFixture {

inline const char kTariff[] =
    "code,name,unit1,unit2,mfn_rate,provisional_rate,general_rate,vat_rate,consumption_tax,export_tax_rate,export_t8_"
    "unidentified,export_rebate_rate,supervision_conditions,inspection_quarantine,declaration_elements,agreement_亚太,"
    "agreement_智利,agreement_巴基斯坦,agreement_新西兰,agreement_秘鲁,agreement_哥斯达黎加,agreement_瑞士,agreement_"
    "冰岛,agreement_澳大利亚,agreement_韩国,agreement_格鲁吉亚,agreement_毛里求斯,agreement_新加坡,agreement_台湾,"
    "agreement_香港,agreement_柬埔寨,agreement_澳门,agreement_东盟,agreement_尼加拉瓜,agreement_厄瓜多尔,agreement_"
    "塞尔维亚,agreement_洪都拉斯,agreement_马尔代夫\n"
    "8507600090,其他锂离子蓄电池,个,千克,10%,,40%,13%,0%,,,9%,A,M/,1:品名,8,0,5,0,0,0,0,0,0,9.6,0,0,0,,0,0,0,0,,,7,,0\n"
    "0302141000,鲜或冷大西洋鲑鱼,千克,,10%,7%,40%,9%,0%,,,9%,AB,P.R/"
    "Q.S,1:品名,,0,1.5,0,0,0,0,0,0,0,0,0,,,0,0,0,0,7,0,0,,0\n"
    "2208200090,其他蒸馏葡萄酒制得的烈性酒,升,千克,10%,,180%,13%,20%+0.912元/升,,,13%,AB,R/"
    "S,1:品名,,0,5,0,0,0,0,0,0,0,0,0,0,,0,0,0,0,7,8.5,7,,0\n"
    "2204210000,小包装的鲜葡萄酿造的酒,升,千克,14%,,180%,13%,10%,,,13%,AB,R/"
    "S,1:品名,,0,11.2,0,0,0,0,0,0,0,0,0,0,,0,0,0,0,11.2,11.2,5.6,,0\n"
    "2707500010,200摄氏度以下时蒸馏出的芳烃以体积计小于95%的其他芳烃混合物,千克,升,7%,,30%,13%,1.52元/"
    "升,,,0%,,,1:品名,,0,0,0,0,0,0,0,0,1.4,0,0,0,,0,0,0,0,0,0,0,,0\n"
    "0207142101,冻的鸡整翅（翼）,千克,,0.8元/千克,,8.1元/千克,9%,0%,,,9%,7AB4x,P.R/Q.S,1:品名,,0,0,0,0,0,0,0,0,0元/千 "
    "克,0,0,,,0,0,0,0,7,8,7,,0\n"
    "0101210010,改良种用濒危野马,千克,头,0%,,0%,9%,0%,,,0%,AFEB,P/Q,1:品名,,0,0,0,0,0,0,0,0,0,0,0,,,0,0,0,0,0,0,0,,0\n"
    "3304100093,包装标注规格为“片”或“张”的其他唇用化妆品,千克,件,5%,,150%,13%,完税价大于等于15元：15%"
    "，完税价小于15元：0。,,,13%,AB,M/N,1:品名,,0,1.5,0,0,0,0,0,0,,0,0,0,,0,0,0,0,0,0,0,,0\n"
    "8703235110,仅装有2＜排量≤2.5升的点燃式活塞内燃发动机小轿车,辆,千克,15%,,230%,13%,9%,,,13%,46AOxy,L.M/"
    ",1:品名,13.5,0,22.5,0,,0,,0,0,22.5,,3.6,,,0,,0,,,,,,\n";

inline const char kCountries[] = "code,zh\n133,韩国\n502,美国\n303,英国\n";

// Loads the lines into a new database at target (a file, or a server's configuration file) with
// the builder, from a folder made in dir.
inline void build(const QString &target, const QString &dir) {
    QDir().mkpath(dir);
    for (const auto &[name, text] :
         {std::pair{"tariff.csv", kTariff}, std::pair{"partner-countries.csv", kCountries}}) {
        QFile f(dir + u'/' + QLatin1String(name));
        if (f.open(QIODevice::WriteOnly)) f.write(text);
    }
    Builder::loadDatabase(target, dir);
}

} // namespace TaxFixture
