#pragma once
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

// A window's control found by its object name, as accessibility tools and stored settings find
// it; a missing one fails the test.
template <class T = QWidget> T *control(const QObject &window, const char *name) {
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found) throw std::runtime_error(std::string("no control named ") + name + " of that type");
    return found;
}

// A left click in the middle of a control, as the user gives it.
inline void click(QWidget *target) { QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center()); }

// Picks an entry of a window's editable combo box (the origin) as the user does: the text typed
// as an input method delivers it, one key event, then Enter.
inline void pickOrigin(const QWidget *window, const QString &country) {
    QComboBox *box = control<QComboBox>(*window, "origin");
    box->lineEdit()->selectAll();
    QTest::sendKeyEvent(QTest::Click, box->lineEdit(), Qt::Key_unknown, country, Qt::NoModifier);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(box->currentText(), country);
}

// A table widget's rows, each its cells' texts joined by '|'.
inline QStringList tableRows(const QTableWidget *t) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c) cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
        out << cells.join(u'|');
    }
    return out;
}
