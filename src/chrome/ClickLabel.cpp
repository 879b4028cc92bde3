/*
 * Makes a label emit clicked when the left button is released over it.
 */
#include "chrome/ClickLabel.h"

#include <QMouseEvent>

void ClickLabel::mouseReleaseEvent(QMouseEvent *event) {
    // A release after the pointer has left the label does not count, and the base handler runs
    // either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(event);
}
