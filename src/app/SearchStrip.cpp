/*
 * Builds the main window's search controls at fixed places on the client area and turns the button
 * or Enter in either box into searchRequested. search normalises both texts, shows the warning
 * instead when both come out empty, and otherwise records them in each box's history before
 * emitting. The warning and the description hint share one place, and both the hint and the name
 * box's trailing mark emit describeRequested with the name box's text as it stands.
 */
#include "app/SearchStrip.h"

#include "app/SearchHistory.h"
#include "chrome/ClickLabel.h"
#include "chrome/Fonts.h"
#include "chrome/LinkLook.h"
#include "chrome/PictureButton.h"
#include "search/SearchStatements.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {
// A frameless line edit at a fixed place, found later by its object name.
QLineEdit *searchBox(QWidget *client, const char *name, QRect geometry) {
    auto *box = new QLineEdit(client);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    box->setFrame(false);
    return box;
}

// The label is owned by the client and not returned; adjustSize fits it to its text at the given
// point.
void caption(QWidget *client, const char *name, const QString &text, QPoint at) {
    auto *l = new QLabel(text, client);
    l->setObjectName(QLatin1String(name));
    l->move(at);
    l->adjustSize();
}
} // namespace

SearchStrip::SearchStrip(QWidget *client) : QObject(client) {
    setObjectName(QStringLiteral("searchStrip"));
    caption(client, "lbl4", QStringLiteral("商品编码"), {384, 96});
    caption(client, "lbl5", QStringLiteral("品名"), {576, 96});

    auto *button = PictureButton::withPictures(client, {736, 88, 72, 33}, QStringLiteral("query"));
    button->setObjectName(QStringLiteral("imgQuery"));
    button->setCenter(true);

    warning_ = new QLabel(QStringLiteral("商品编码和品名不能都为空！"), client);
    warning_->setObjectName(QStringLiteral("lbl6"));
    // The same top-left corner as the description hint, which offerDescription keeps from showing
    // with it.
    warning_->setGeometry(656, 120, 156, 13);
    warning_->setFont(Fonts::tahoma8());
    LinkLook::set(warning_, Qt::red, false);
    warning_->hide();

    describeHint_ = new ClickLabel(QStringLiteral("试试按描述查找 >>"), client);
    describeHint_->setObjectName(QStringLiteral("lblDescribeHint"));
    describeHint_->setFont(Fonts::song(12));
    describeHint_->setCursor(Qt::PointingHandCursor);
    describeHint_->setToolTip(QStringLiteral("税则的品名常与报关时的写法不同（如“冻…牛肉”）：按描述推荐税则号列"));
    LinkLook::plain(describeHint_);
    describeHint_->adjustSize();
    // Placed after adjustSize, so its size fits the text and it sits where the warning does.
    describeHint_->move(656, 120);
    describeHint_->hide();
    // The name box's text goes untrimmed, as typed.
    connect(describeHint_, &ClickLabel::clicked, this, [this] { emit describeRequested(nameBox_->text()); });

    codeBox_ = searchBox(client, "edtCode", {440, 95, 121, 16});
    nameBox_ = searchBox(client, "edtName", {608, 95, 121, 16});
    // Tab goes from the code box to the name box.
    QWidget::setTabOrder(codeBox_, nameBox_);

    codeHistory_ = new SearchHistory(codeBox_, QStringLiteral("history/code"), false);
    codeHistory_->setObjectName(QStringLiteral("codeHistory"));
    // A name fragment is found anywhere in a remembered name, as the search finds it.
    nameHistory_ = new SearchHistory(nameBox_, QStringLiteral("history/name"), true);
    nameHistory_->setObjectName(QStringLiteral("nameHistory"));

    // The description search, at the end of the name box: a magnifier with lines of text.
    QPixmap mark(16, 16);
    // A new pixmap's pixels are undefined, so it is cleared to transparent before the drawing.
    mark.fill(Qt::transparent);
    {
        // The painter is scoped so it has finished with the pixmap before the icon is made from
        // it.
        QPainter p(&mark);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(40, 90, 170), 1.2));
        // Three text lines at y 3, 6 and 9, moved half a pixel onto pixel centres; the last ends
        // at x 5 instead of 8 so it stops short of the lens drawn from x 6.5.
        for (int y : {3, 6, 9}) p.drawLine(QPointF(1, y + 0.5), QPointF(y == 9 ? 5 : 8, y + 0.5));
        p.drawEllipse(QRectF(6.5, 5.5, 6, 6));
        p.setPen(QPen(QColor(40, 90, 170), 2));
        // The handle, in a thicker pen, runs from the lens's lower right outward.
        p.drawLine(QPointF(11.5, 10.5), QPointF(14.5, 13.5));
    }
    auto *describe = nameBox_->addAction(QIcon(mark), QLineEdit::TrailingPosition);
    describe->setObjectName(QStringLiteral("actDescribe"));
    describe->setToolTip(QStringLiteral("按描述推荐税则号列（Ctrl+D）：写下货物的品名、用途、材质，列出最可能的编码"));
    connect(describe, &QAction::triggered, this, [this] { emit describeRequested(nameBox_->text()); });

    connect(button, &PictureButton::clicked, this, &SearchStrip::search);
    connect(codeBox_, &QLineEdit::returnPressed, this, &SearchStrip::search);
    connect(nameBox_, &QLineEdit::returnPressed, this, &SearchStrip::search);
}

void SearchStrip::hideWarning() { warning_->hide(); }

void SearchStrip::offerDescription(bool offer) {
    // The warning and the offer share their place: the one says no search ran, the other
    // follows a search that ran.
    describeHint_->setVisible(offer && !warning_->isVisible());
}

void SearchStrip::focusCodeBox() {
    // Focus with the shortcut reason, then the whole text selected so typing replaces it.
    codeBox_->setFocus(Qt::ShortcutFocusReason);
    codeBox_->selectAll();
}

void SearchStrip::search() {
    // Cleared first, so a search that runs removes the warning an earlier empty attempt left.
    warning_->hide();
    // The code goes through codeAsTyped, the name is only trimmed; emptiness is judged on these
    // forms.
    const QString code = SearchStatements::codeAsTyped(codeBox_->text());
    const QString name = SearchStatements::trimmed(nameBox_->text());
    if (code.isEmpty() && name.isEmpty()) {
        // The hint gives way, so only the warning shows in the shared place.
        describeHint_->hide();
        warning_->show();
        return;
    }
    // The code history gets the trimmed typed text, not the codeAsTyped form sent with the search.
    codeHistory_->add(SearchStatements::trimmed(codeBox_->text())); // remembered as typed
    nameHistory_->add(name);
    emit searchRequested(code, name);
}
