#pragma once

class QComboBox;
class QLabel;
class QWidget;

// What the small rate windows (rates by origin, import taxes) share: Esc closes them wherever
// the focus is (their origin box keeps the key press to itself), a bold title, and an editable
// origin box whose typed text completes from anywhere in a country's name.
namespace RateWindowParts {
void closeOnEscape(QWidget *window);
QLabel *boldTitle(QWidget *window);
QComboBox *originBox(QWidget *window);
} // namespace RateWindowParts
