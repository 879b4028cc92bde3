// The server's name index keys (zendrik_grams): each character of a name and each pair of
// neighbouring characters, A-Z folded, in the name's order, for names of any length; and a very
// long name is written and found again without holding the writers up.
#include "data/Connection.h"
#include "support/StoreFixture.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

namespace {

// What the keys of a name are: every character and every pair of neighbours, in order.
QStringList expectedKeys(const QString &name) {
    QList<char32_t> chars;
    for (char32_t c : name.toUcs4()) chars << (c >= U'A' && c <= U'Z' ? c + 32 : c);
    QStringList out;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        out << QString::fromUcs4(chars.constData() + i, 1);
        if (i + 1 < chars.size()) out << QString::fromUcs4(chars.constData() + i, 2);
    }
    return out;
}

// A name of `length` characters drawn from a few hundred Han characters, some Latin letters in
// both cases and a character outside the basic plane: many distinct pairs, as a real text has.
QString longName(int length) {
    std::mt19937 random(34);
    std::uniform_int_distribution<int> pick(0, 399);
    QString out;
    for (int i = 0; i < length; ++i) {
        const int k = pick(random);
        if (k < 350) out += QChar(char16_t(0x4E00 + k * 7));
        else if (k < 396) out += QChar(char16_t((k % 2 ? u'A' : u'a') + k % 26));
        else out += QString::fromUcs4(U"\U00020000", 1);
    }
    return out;
}

class ServerGrams : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_STORE(fixture);
        con.setConnectionString(fixture.connectionString());
        con.ensureOpen();
    }

    QStringList keys(const QString &name) {
        QSqlQuery q(con.database());
        q.setForwardOnly(true);
        EXPECT_TRUE(
            q.prepare(QStringLiteral("select g from unnest(zendrik_grams(?)) with ordinality as t(g, i) order by i")));
        q.addBindValue(name);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList out;
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    QList<int> found(const QString &statement, const QVariantList &values) {
        QSqlQuery q(con.database());
        q.setForwardOnly(true);
        EXPECT_TRUE(q.prepare(statement));
        for (const QVariant &v : values) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QList<int> out;
        while (q.next()) out << q.value(0).toInt();
        return out;
    }

    StoreFixture fixture{StoreKind::Server};
    Connection con{QStringLiteral("grams")};
};

TEST_F(ServerGrams, KeysAreEachCharacterAndPairInOrderForNamesOfAnyLength) {
    const QString names[] = {
        QString(""),
        QStringLiteral("a"),
        QStringLiteral("AbC"),
        QStringLiteral("无缝钢管 Steel pipe"),
        QStringLiteral("钢") + QString::fromUcs4(U"\U00020000x", 2),
        QStringLiteral("牛").repeated(3),
        longName(40000),
    };
    for (const QString &name : names) {
        const QStringList got = keys(name);
        const QStringList want = expectedKeys(name);
        EXPECT_EQ(got.size(), want.size()) << name.left(20).toStdString();
        EXPECT_TRUE(got == want) << name.left(20).toStdString();
    }
}

TEST_F(ServerGrams, ALongNameIsWrittenInSecondsAndFoundByAFragmentAtItsEnd) {
    const QString name = longName(40000);
    QSqlQuery q(con.database());
    // The old keys took about 35 s for this name, twice (the name index and the cases' keys):
    // past the limit, the insert fails rather than the test waiting it out.
    ASSERT_TRUE(q.exec(QStringLiteral("set statement_timeout = '15s'")));
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into case_hs (id, name, code, update_date) values (1, ?, "
                                         "'3031', '2026-01-01'), (2, '短名', '3031', '2026-01-01')")));
    q.addBindValue(name);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    std::printf("a 40,000-character name written on the server in %lld ms\n", clock.elapsed());

    // The last three characters: both pairs are keys of the long name only.
    QList<char32_t> chars;
    for (const char32_t c : name.toLower().toUcs4()) chars << c;
    const QString tail = QString::fromUcs4(chars.constData() + chars.size() - 3, 3);
    const QStringList pairs{QString::fromUcs4(chars.constData() + chars.size() - 3, 2),
                            QString::fromUcs4(chars.constData() + chars.size() - 2, 2)};
    EXPECT_EQ(found(QStringLiteral("select id from case_hs where zendrik_grams(name) @> array[?, ?]::text[] and "
                                   "zendrik_nocase(name) like ? order by id"),
                    {pairs[0], pairs[1], u'%' + tail + u'%'}),
              QList<int>{1});
    // The cases' keys follow the rows.
    EXPECT_EQ(found(QStringLiteral("select rowid from case_hs_keys where key = ?"), {pairs[1]}).size(), 1);
    EXPECT_EQ(found(QStringLiteral("select id from case_hs where zendrik_grams(name) @> array['短名']::text[]"), {}),
              QList<int>{2});
}

} // namespace
