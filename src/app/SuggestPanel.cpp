/*
 * Builds a hidden panel with a description box, a 推荐 button, a hint label and a grid of ranked
 * tariff lines, and drives one search at a time through a SuggestRanker. The button or Return in
 * the box sends the trimmed description to the ranker. The answer arrives in showRanked on this
 * object's thread, which fills the model and builds the hint. Choosing a row emits codeChosen with
 * that row's code. asked_ carries the description from run to showRanked so the hint can say
 * whether it was cut.
 */
#include "app/SuggestPanel.h"

#include "app/MatchDelegate.h"
#include "app/SuggestModel.h"
#include "app/SuggestRanker.h"
#include "app/ViewPanel.h"
#include "chrome/Colors.h"
#include "chrome/Fonts.h"
#include "data/Connection.h"
#include "platform/Platform.h"
#include "search/SearchStatements.h"
#include "suggest/SuggestIndex.h"
#include "suggest/SuggestWords.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
// Both the constructor and resize() subtract this from the panel's height to size the grid.
constexpr int kTop = 30; // the grid below the description row
// Passed to the ranker as `top` for every search.
constexpr int kLines = 50; // lines ranked per description
// One width per column, in column order: the constructor's loop reads SuggestModel::ColumnCount
// entries from it.
constexpr int kWidths[] = {36, 88, 320, 70, 160, 56, 60};
} // namespace

SuggestPanel::SuggestPanel(QWidget *client, Connection &connection)
    : QObject(client), connection_(connection), panel_(viewPanel(client, "pnlSuggest", {0, 136, 838, 400})) {
    setObjectName(QStringLiteral("suggestPanel"));
    QPalette pal = panel_->palette();
    pal.setColor(QPalette::Window, Colors::skyBlue);
    panel_->setPalette(pal);
    // It stays hidden until open() shows it.
    panel_->hide();

    auto *caption = new QLabel(QStringLiteral("货物描述"), panel_);
    caption->setObjectName(QStringLiteral("lblDescribe"));
    caption->setGeometry(8, 7, 56, 16);
    describeBox_ = new QLineEdit(panel_);
    describeBox_->setObjectName(QStringLiteral("edtDescribe"));
    describeBox_->setGeometry(66, 5, 480, 20);
    describeBox_->setPlaceholderText(QStringLiteral("如：冷冻带骨牛肉 10kg/箱、锂电池、niurou、鋰離子電池"));
    button_ = new QPushButton(QStringLiteral("推荐"), panel_);
    button_->setObjectName(QStringLiteral("btnSuggest"));
    button_->setGeometry(552, 4, 64, 22);
    hint_ = new QLabel(panel_);
    hint_->setObjectName(QStringLiteral("lblSuggestHint"));
    hint_->setGeometry(624, 7, 210, 16);
    hint_->setFont(Fonts::song(12));

    view_ = new QTableView(panel_);
    view_->setObjectName(QStringLiteral("dbgrdSuggest"));
    // The grid fills the panel below the description row, starting at kTop.
    view_->setGeometry(0, kTop, panel_->width(), panel_->height() - kTop);
    model_ = new SuggestModel(view_);
    view_->setModel(model_);
    // Only the name column gets the MatchDelegate; the other columns draw as plain text.
    view_->setItemDelegateForColumn(SuggestModel::Name, new MatchDelegate(view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(24);
    view_->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: %1; border: 0; border-right: 1px solid gray; "
                       "border-bottom: 1px solid gray; padding-left: 3px; }")
            .arg(Colors::skyBlue.name()));
    view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < SuggestModel::ColumnCount; ++c) view_->setColumnWidth(c, kWidths[c]);
    view_->horizontalHeader()->setStretchLastSection(true);
    // The filter catches Return and Enter on the grid, which a table view would otherwise keep for
    // itself.
    view_->installEventFilter(this);

    ranker_ = new SuggestRanker(this);
    // The ranker answers on this object's thread, so showRanked can touch the widgets directly.
    connect(ranker_, &SuggestRanker::ranked, this, &SuggestPanel::showRanked);
    connect(button_, &QPushButton::clicked, this, &SuggestPanel::run);
    connect(describeBox_, &QLineEdit::returnPressed, this, &SuggestPanel::run);
    // A single click acts only on the code column, while a double click acts on any column of the
    // row.
    connect(view_, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (i.column() == SuggestModel::Code) choose(i.row());
    });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) { choose(i.row()); });
}

SuggestPanel::~SuggestPanel() = default;

void SuggestPanel::open(const QString &description) {
    panel_->show();
    panel_->raise();
    // A blank description only shows the panel: the box and the grid keep what they held.
    if (!SearchStatements::trimmed(description).isEmpty()) {
        describeBox_->setText(description);
        run();
    }
    // Focus and a full selection let the user type over the old description at once.
    describeBox_->setFocus(Qt::OtherFocusReason);
    describeBox_->selectAll();
}

void SuggestPanel::run() {
    const QString description = SearchStatements::trimmed(describeBox_->text());
    // The tooltip is cleared first, so an earlier cut notice or synonym problem does not linger
    // while the new answer is pending.
    hint_->setToolTip(QString());
    if (description.isEmpty()) {
        // drop() advances the ranker's counter, so an answer still being worked on for an earlier
        // description is discarded. The grid keeps its last rows.
        ranker_->drop();
        hint_->setText(QStringLiteral("请输入货物描述"));
        return;
    }
    // Kept for showRanked, which checks it with SuggestIndex::isCut.
    asked_ = description;
    hint_->setText(QStringLiteral("正在推荐…"));
    ranker_->rank(connection_.connectionString(), description, kLines);
}

void SuggestPanel::showRanked(const QList<Suggestion> &lines, const QString &error) {
    // On an error the grid is emptied and the hint cleared before the message box appears, so no
    // stale rows remain beside it.
    if (!error.isEmpty()) {
        model_->setSuggestions({});
        hint_->clear();
        Notify::error(panel_->window(), error);
        return;
    }
    model_->setSuggestions(lines);
    // What the ranking left out goes first, in a few words; the tooltip says it whole.
    QStringList said, whole;
    // Each item adds a short phrase to the hint and its full text to the tooltip. For a cut
    // description with 12 rows, the hint reads "只按前 N 字推荐；前 12 条，按相符程度排列", and the tooltip holds
    // only the cut notice.
    if (SuggestIndex::isCut(asked_)) {
        said << QStringLiteral("只按前 %1 字推荐").arg(SuggestIndex::kDescriptionLimit);
        whole << SuggestIndex::cutNotice();
    }
    if (const QString &words = SuggestWords::standard().userFileProblem(); !words.isEmpty()) {
        said << QStringLiteral("同义词文件未读取");
        whole << words;
    }
    said << (model_->rowCount() == 0 ? QStringLiteral("没有找到与描述相符的税则号列")
                                     : QStringLiteral("前 %1 条，按相符程度排列").arg(model_->rowCount()));
    hint_->setText(said.join(QStringLiteral("；")));
    hint_->setToolTip(whole.join(u'\n'));
    // Making the first row's code cell current lets Enter open the best match straight away.
    if (model_->rowCount() > 0) view_->setCurrentIndex(model_->index(0, SuggestModel::Code));
}

void SuggestPanel::forget() { ranker_->forget(); }

void SuggestPanel::resize(const QSize &panelSize) {
    panel_->resize(panelSize);
    // std::max keeps the grid's height at zero rather than negative when the panel is shorter than
    // kTop.
    view_->resize(panelSize.width(), std::max(0, panelSize.height() - kTop));
}

void SuggestPanel::choose(int row) {
    // Rows outside the model, such as -1 from an invalid current index on an empty grid, emit
    // nothing.
    if (row >= 0 && row < model_->rowCount()) emit codeChosen(model_->suggestions()[row].code);
}

bool SuggestPanel::eventFilter(QObject *watched, QEvent *event) {
    // Enter on a row opens its code, as in the result grids.
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With no current row this asks for row -1, which choose ignores, but the key is still
            // consumed.
            choose(view_->currentIndex().row());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
