/*
 * Loads the synonym and noise tables and answers which synonyms a folded description calls for.
 * standard() builds a single instance on first use: the shipped table is read first, then the
 * user's file adds its groups and noise words to the same lists. synonymsIn() then serves every
 * description from those groups.
 */
#include "suggest/SuggestWords.h"

#include "suggest/SuggestResources.h"
#include "suggest/SuggestText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

QString SuggestWords::userFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zendrik/suggest-words.txt");
}

const SuggestWords &SuggestWords::standard() {
    // A function-local static: built once, on first call, and kept for the program's life, so
    // changes to the user's file are seen only after a restart.
    static const SuggestWords words = [] {
        SuggestWords w;
        w.read(SuggestResources::text(QStringLiteral("words.txt")));
        w.userFileProblem_ = w.readUserFile(userFile());
        return w;
    }();
    return words;
}

QString SuggestWords::readUserFile(const QString &path) {
    const QFileInfo info(path);
    // No file is not a problem, so the empty string also means nothing was left out.
    if (!info.exists()) return {};
    const QString shown = QDir::toNativeSeparators(path);
    // Checked before opening: opening a pipe waits for a writer.
    if (!info.isFile()) return QStringLiteral("同义词文件“%1”不是普通文件，未读取，只用内置词表。").arg(shown);
    const QString tooLarge = QStringLiteral("同义词文件“%1”超过 1 MB，未读取，只用内置词表。").arg(shown);
    if (info.size() > kUserFileLimit) return tooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("同义词文件“%1”无法打开，未读取，只用内置词表。").arg(shown);
    // One byte more than the limit tells a file that grew since it was looked at.
    const QByteArray bytes = file.read(kUserFileLimit + 1);
    if (bytes.size() > kUserFileLimit) return tooLarge;
    read(QString::fromUtf8(bytes));
    return {};
}

void SuggestWords::read(const QString &text) {
    // trimmed() below also strips the '\r' that Windows line endings leave after the split.
    for (QString line : text.split(u'\n')) {
        line = SuggestText::fold(line).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'-')) {
            for (const QString &w : line.mid(1).split(u' ', Qt::SkipEmptyParts)) {
                // A noise word listed twice is kept once in both noise_ and longNoise_.
                if (noise_.contains(w)) continue;
                noise_.insert(w);
                if (w.size() > 1) longNoise_ << w;
            }
            continue;
        }
        QStringList group;
        for (const QString &w : line.split(u'='))
            if (const QString t = w.trimmed(); !t.isEmpty() && !group.contains(t)) group << t;
        // A line such as "锂电池" or "锂电池 = 锂电池" leaves fewer than two distinct words and makes no
        // group.
        if (group.size() < 2) continue;
        groups_ << group;
        for (const QString &w : group)
            if (std::all_of(w.begin(), w.end(), [](QChar c) { return SuggestText::isHan(c); }) &&
                !hanWordSet_.contains(w)) {
                hanWordSet_.insert(w);
                hanWords_ << w;
            }
    }
    // The whole list is sorted again after each read, so it stays longest first once the user's
    // words are added to the shipped ones.
    std::sort(longNoise_.begin(), longNoise_.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

QStringList SuggestWords::synonymsIn(const QString &folded) const {
    // Latin words match whole ("pe" is not in "pet"); words with Han characters ("t恤") anywhere.
    QSet<QString> latin;
    for (const SuggestText::Piece &p : SuggestText::pieces(folded))
        if (!p.han) latin.insert(p.text);
    const auto holds = [&](const QString &w) {
        const bool han = std::any_of(w.begin(), w.end(), [](QChar c) { return SuggestText::isHan(c); });
        return han ? folded.contains(w) : latin.contains(w);
    };
    QStringList out;
    for (const QStringList &g : groups_) {
        // For folded "锂电池 10kg", the group 锂电池 = 锂离子蓄电池 matches and yields 锂离子蓄电池. Words the text
        // already holds are not returned.
        if (!std::any_of(g.begin(), g.end(), holds)) continue;
        for (const QString &w : g)
            if (!holds(w) && !out.contains(w)) out << w;
    }
    return out;
}
