#pragma once
#include <QPoint>
#include <QRect>

class QWidget;

// Where a top-level window stands on the screens that are there now.
namespace ScreenPlace {

// A window's place moved wholly into a screen's room, the caption (top left) first when the
// window is larger than the room.
QRect within(QRect window, const QRect &room);
// Moves a window to a place saved at an earlier start: wholly on the screen that holds most of
// it, or on the primary screen when none does (a screen that was there may be gone).
void restore(QWidget &window, QPoint saved);

// Where a window's frame of `frame` size goes beside the frame `anchor`: to its right, or else
// to its left, where it fits wholly; where neither side has the room, against the room's edge on
// the side with more of it, so it covers as little of the anchor as it can. Level with the
// anchor's top, and wholly in the room.
QRect beside(QSize frame, const QRect &anchor, const QRect &room);
// Moves a window that is about to show beside the window of `anchor`, wholly on the screen that
// shows that window (its room, which it returns): made smaller where that screen has not the room
// for it. A window manager's frame not known yet is allowed for.
QRect placeBeside(QWidget &window, const QWidget &anchor);
// From now on, each time `window` opens (not when it comes back from being minimised) it is
// placed beside the window of `anchor`, which must outlive it (its parent, say); once the window
// manager has framed it, it is moved back into the screen if its frame reaches past it.
void openBeside(QWidget &window, const QWidget &anchor);

} // namespace ScreenPlace
