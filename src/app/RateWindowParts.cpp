/*
 * Builds the pieces the small rate windows share: an Esc shortcut that closes the window, a
 * word-wrapped bold title label, and an editable origin box with popup completion. Each widget is
 * parented to the window it is given, so the window owns it and deletes it.
 */
#include "app/RateWindowParts.h"

#include <QComboBox>
#include <QCompleter>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>

namespace RateWindowParts {

void closeOnEscape(QWidget *window) {
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

QLabel *boldTitle(QWidget *window) {
    auto *title = new QLabel(window);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    return title;
}

QComboBox *originBox(QWidget *window) {
    auto *origin = new QComboBox(window);
    origin->setObjectName(QStringLiteral("origin"));
    origin->setEditable(true);
    // Typed text that names no item is never added to the list: the box only selects among the
    // items it was filled with.
    origin->setInsertPolicy(QComboBox::NoInsert);
    // Contains-matching lets a fragment from the middle of a name find it, not just its start.
    origin->completer()->setFilterMode(Qt::MatchContains);
    origin->completer()->setCompletionMode(QCompleter::PopupCompletion);
    origin->setMinimumWidth(160);
    return origin;
}

} // namespace RateWindowParts
