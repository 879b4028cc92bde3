#include "chrome/ScreenPlace.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace ScreenPlace {

namespace {
// A caption and borders as desktops draw them, allowed for until the real frame is known.
const QMargins kFrameGuess(6, 32, 6, 6);
// How long after it opens a window's moves are taken for the window manager's placing of it,
// not the user's.
constexpr qint64 kSettling = 1500;

QMargins frameMargins(const QWidget &window) {
    const QRect frame = window.frameGeometry(), inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// Places a window each time it opens, then watches it until the window manager has framed it
// and keeps the frame in the room.
class OpenBeside : public QObject {
public:
    OpenBeside(QWidget &window, const QWidget &anchor) : QObject(&window), window_(window), anchor_(anchor) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != &window_) return false;
        switch (event->type()) {
        case QEvent::Show:
            // A show event comes before the window is on the screen; one the window system
            // sends is the window coming back from being minimised.
            if (!event->spontaneous()) {
                room_ = placeBeside(window_, anchor_);
                framing_ = true;
                sinceShown_.start();
            }
            break;
        case QEvent::Hide:
            framing_ = false;
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (!framing_ || frameMargins(window_).isNull()) break; // not framed yet
            // A window manager may frame the window and then place it in more than one step:
            // each of them in its first moments is checked, not only the first one. A frame
            // larger than allowed for is moved back into the room once this event is done.
            if (sinceShown_.hasExpired(kSettling)) {
                framing_ = false;
                break;
            }
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const QRect frame = window_.frameGeometry();
                    if (!room_.contains(frame)) window_.move(within(frame, room_).topLeft());
                },
                Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget &window_;
    const QWidget &anchor_;
    QRect room_;
    bool framing_ = false;
    QElapsedTimer sinceShown_;
};
} // namespace

QRect within(QRect window, const QRect &room) {
    window.moveLeft(std::max(room.left(), std::min(window.left(), room.right() + 1 - window.width())));
    window.moveTop(std::max(room.top(), std::min(window.top(), room.bottom() + 1 - window.height())));
    return window;
}

void restore(QWidget &window, QPoint saved) {
    const QRect wanted(saved, window.size());
    const QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(wanted);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best) best = QGuiApplication::primaryScreen();
    if (!best) return;
    window.move(within(wanted, best->availableGeometry()).topLeft());
}

QRect beside(QSize frame, const QRect &anchor, const QRect &room) {
    QRect r(QPoint(anchor.right() + 1, anchor.top()), frame);
    const int roomRight = room.right() - anchor.right(), roomLeft = anchor.left() - room.left();
    if (frame.width() > roomRight) {
        if (frame.width() <= roomLeft) r.moveRight(anchor.left() - 1);
        else if (roomLeft > roomRight) r.moveLeft(room.left());
        else r.moveRight(room.right());
    }
    return within(r, room);
}

QRect placeBeside(QWidget &window, const QWidget &anchor) {
    const QWidget *main = anchor.window();
    const QScreen *screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect room = screen->availableGeometry();
    QMargins margins = frameMargins(window);
    if (margins.isNull()) margins = kFrameGuess;
    const QSize most = room.size().shrunkBy(margins);
    if (window.width() > most.width() || window.height() > most.height())
        window.resize(window.size().boundedTo(most).expandedTo(window.minimumSize()));
    const QRect frame = beside(window.size().grownBy(margins), main->frameGeometry(), room);
    window.move(frame.topLeft());
    return room;
}

void openBeside(QWidget &window, const QWidget &anchor) { new OpenBeside(window, anchor); }

} // namespace ScreenPlace
