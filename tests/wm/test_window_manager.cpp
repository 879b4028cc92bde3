// The main window under a real window manager: a private X server with openbox, real input
// through the X server (xdotool), the window manager's own record of the window (_NET_WM_STATE,
// the geometry X reports) and the pixels on the screen. The test runs its windows on that
// server itself, whatever platform the environment names.
#include "app/ImportWindow.h"
#include "app/MainWindow.h"
#include "app/SpecialRatesView.h"
#include "chrome/AboutWindow.h"
#include "chrome/ClickLabel.h"
#include "chrome/PictureButton.h"
#include "chrome/ScreenPlace.h"
#include "chrome/SkinnedWindow.h"
#include "data/CodeCodec.h"
#include "grid/DataGrid.h"
#include "grid/FindDialog.h"
#include "platform/DesktopPlatform.h"
#include "platform/RecordingPlatform.h"
#include "support/Controls.h"
#include "support/LookupFixture.h"
#include "support/TestDatabase.h"
#include "support/XSession.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using FrameGeometry::FramePicture;

namespace {

XSession *session = nullptr; // the X server the windows of this test run on (see main)

bool waitFor(const std::function<bool()> &condition, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(5);
    }
    return true;
}

// Real input: xdotool goes through the X server's test extension, like a physical mouse. The
// window keeps handling its events while the tool runs.
void xdotool(const QStringList &args, int settleMs = 150) {
    QProcess p;
    p.setProcessEnvironment(session->environment());
    p.start(QStringLiteral("xdotool"), args);
    EXPECT_TRUE(waitFor([&] { return p.state() == QProcess::NotRunning; }, 10000)) << args.join(u' ').toStdString();
    EXPECT_EQ(p.exitCode(), 0) << args.join(u' ').toStdString() << ": " << p.readAllStandardError().toStdString();
    QTest::qWait(settleMs);
}

QString num(int v) { return QString::number(v); }

void pointerTo(QPoint global) {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), num(global.x()), num(global.y())});
}

// The pointer moved in small steps with the button held, as a hand drags.
void dragBy(QPoint delta, int steps = 8) {
    for (int i = 0; i < steps; ++i) {
        const QPoint step = delta * (i + 1) / steps - delta * i / steps;
        xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--sync"), QStringLiteral("--"), num(step.x()),
                 num(step.y())},
                60);
    }
}

// The window manager's state atoms of a window.
QStringList netWmState(WId id) {
    const QString out =
        session->run(QStringLiteral("xprop"), {QStringLiteral("-id"), num(int(id)), QStringLiteral("_NET_WM_STATE")});
    const int eq = out.indexOf(u'=');
    QStringList atoms;
    if (eq < 0) return atoms;
    for (const QString &a : out.mid(eq + 1).split(u',')) atoms << a.trimmed();
    atoms.removeAll(QString());
    return atoms;
}

// Where X has the window: its absolute position and size.
QRect xGeometry(WId id) {
    const QString out = session->run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), num(int(id))});
    auto value = [&](const char *label) {
        const QRegularExpression re(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
}

// The window manager's frame around a window: the window's place grown by _NET_FRAME_EXTENTS
// (left, right, top, bottom); none until the window manager has framed it.
std::optional<QRect> wmFrame(WId id) {
    const QString out = session->run(QStringLiteral("xprop"),
                                     {QStringLiteral("-id"), num(int(id)), QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpression re(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const QRegularExpressionMatch m = re.match(out);
    if (!m.hasMatch()) return std::nullopt;
    return xGeometry(id).marginsAdded(
        QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt()));
}

// What a result grid's visible columns leave free at its right, and the width of its names.
int freeRightOfColumns(const DataGrid *g) {
    int used = 0;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c)) used += g->columnWidth(c);
    return g->viewport()->width() - used;
}

QImage screenShot() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The screen shows a button cell (the top 29 rows, which every look draws) at a global position.
bool showsCell(const QImage &shot, QPoint at, FramePicture pic, int cellX) {
    const QImage &cells = SkinnedWindow::framePicture(pic);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < FrameGeometry::kCellWidth; ++x)
            if (shot.pixel(at + QPoint(x, y)) != cells.pixel(cellX + x, y)) return false;
    return true;
}

// With ZENDRIK_SHOT_DIR set, the screen as the window manager shows it is saved there.
void saveShot(const char *name, const QRect &part = {}) {
    const QByteArray dir = qgetenv("ZENDRIK_SHOT_DIR");
    if (dir.isEmpty()) return;
    const QImage shot = screenShot();
    (part.isNull() ? shot : shot.copy(part)).save(QString::fromLocal8Bit(dir + "/" + name));
}

class MainWindowUnderWindowManager : public testing::Test {
protected:
    void SetUp() override {
        if (!session->ok())
            GTEST_SKIP() << "no X server with a window manager could start here: " << session->error().toStdString();
        LookupFixture::writeStartupRows(db);
        form = std::make_unique<MainWindow>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(waitFor([&] { return form->isActiveWindow() && form->isFrameActive(); }));
        QTest::qWait(300);
        normal = form->geometry();
        room = form->screen()->availableGeometry();
        ASSERT_EQ(normal.size(), QSize(846, 595));
        ASSERT_EQ(xGeometry(form->winId()), normal);
    }

    WId id() const { return form->winId(); }
    QPoint global(QPoint windowPos) const { return form->geometry().topLeft() + windowPos; }
    QPoint minButton() const { return global(FrameGeometry::minButtonPos(form->width())); }
    QPoint maxButton() const { return global(FrameGeometry::maxButtonPos(form->width())); }
    QPoint closeButton() const { return global(FrameGeometry::closeButtonPos(form->width())); }
    QPoint caption() const { return global({300, 15}); }
    QPoint offTheWindow() const { return form->geometry().bottomRight() + QPoint(40, 40); }

    bool maximizedByWindowManager() const {
        const QStringList s = netWmState(id());
        return s.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")) &&
               s.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
    }
    bool hiddenByWindowManager() const { return netWmState(id()).contains(QLatin1String("_NET_WM_STATE_HIDDEN")); }

    void doubleClickCaption() {
        pointerTo(caption());
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                 QStringLiteral("80"), QStringLiteral("1")});
    }

    // The three buttons as the screen shows them: 0 normal, 26 pressed, 52 hover, -1 not drawn.
    QList<int> buttonLooks() const {
        const QImage shot = screenShot();
        QList<int> looks;
        const std::pair<FramePicture, QPoint> buttons[] = {{FramePicture::imgmin, minButton()},
                                                           {FramePicture::imgMax, maxButton()},
                                                           {FramePicture::imgclose, closeButton()}};
        for (const auto &[pic, at] : buttons) {
            int look = -1;
            for (int cellX : {0, FrameGeometry::kPressedCellX, FrameGeometry::kHoverCellX})
                if (showsCell(shot, at, pic, cellX)) look = cellX;
            looks << look;
        }
        return looks;
    }

    // The result and detail panels fill the client area below the header down to the status
    // line, and the status line sits at the client area's bottom.
    void expectLayoutFills() const {
        const QSize c = control<QWidget>(*form, "client")->size();
        const int extraW = c.width() - MainWindow::kClientWidth, extraH = c.height() - MainWindow::kClientHeight;
        EXPECT_EQ(control<QFrame>(*form, "pnl1")->geometry(), QRect(0, 136, c.width(), 400 + extraH));
        for (DataGrid *g : {control<DataGrid>(*form, "dbgrd1"), control<DataGrid>(*form, "dbgrd2"),
                            control<DataGrid>(*form, "dbgrd3")})
            EXPECT_EQ(g->size(), control<QFrame>(*form, "pnl1")->size());
        EXPECT_EQ(control<QFrame>(*form, "pnl2")->geometry(), QRect(0, 136, 834 + extraW, 400 + extraH));
        EXPECT_EQ(control<DataGrid>(*form, "dbgrd5")->geometry().bottom(),
                  control<DataGrid>(*form, "dbgrd6")->geometry().bottom());
        EXPECT_EQ(control<DataGrid>(*form, "dbgrd6")->geometry().right(), 833 + extraW - 1);
        EXPECT_EQ(control<QFrame>(*form, "pnl3")->geometry(), QRect(0, 136, 801 + extraW, 400 + extraH));
        for (QWidget *w :
             std::initializer_list<QWidget *>{control<QLabel>(*form, "lbl7"), control<QLabel>(*form, "lbl8"),
                                              control<ClickLabel>(*form, "lbl9"), control<ClickLabel>(*form, "lbl13")})
            EXPECT_EQ(w->y(), c.height() - 20) << w->objectName().toStdString();
        EXPECT_EQ(control<ClickLabel>(*form, "lbl13")->geometry().right(), c.width() - 1);
    }

    RecordingPlatform platform;
    TestDatabase db;
    std::unique_ptr<MainWindow> form;
    QRect normal, room;
};

TEST_F(MainWindowUnderWindowManager, CaptionDoubleClicksToggleMaximizedAndNormal) {
    const DataGrid *tariff = control<DataGrid>(*form, "dbgrd1");
    const int freeAtNormal = freeRightOfColumns(tariff);
    const int nameColumn = LookupFixture::columnOf(tariff, QStringLiteral("name"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        doubleClickCaption();
        ASSERT_TRUE(waitFor([&] { return maximizedByWindowManager(); })) << netWmState(id()).join(u' ').toStdString();
        QTest::qWait(600); // long enough for a window manager to take the state back
        EXPECT_TRUE(maximizedByWindowManager()) << "the window stays maximized";
        EXPECT_TRUE(form->isMaximized());
        EXPECT_EQ(form->geometry(), room);
        EXPECT_EQ(xGeometry(id()), room);
        expectLayoutFills();
        pointerTo(offTheWindow());
        EXPECT_EQ(buttonLooks(), QList<int>({0, -1, 0})) << "no maximize button while maximized";
        // The columns take the width: no more is left free beside them than at the normal size.
        EXPECT_LE(freeRightOfColumns(tariff), freeAtNormal);
        EXPECT_GT(tariff->columnWidth(nameColumn), 180 + 100);
        if (round == 0) saveShot("wm_maximized.png");

        doubleClickCaption();
        ASSERT_TRUE(waitFor([&] { return !maximizedByWindowManager() && form->geometry() == normal; }))
            << netWmState(id()).join(u' ').toStdString();
        EXPECT_FALSE(form->isMaximized());
        EXPECT_EQ(xGeometry(id()), normal);
        // Back at the designed size, every control stands where it did.
        EXPECT_EQ(control<QWidget>(*form, "client")->size(), QSize(838, 560));
        expectLayoutFills();
        EXPECT_EQ(control<DataGrid>(*form, "dbgrd5")->geometry(), QRect(0, 150, 427, 248));
        EXPECT_EQ(control<DataGrid>(*form, "dbgrd6")->geometry(), QRect(440, 150, 393, 248));
        EXPECT_EQ(control<ClickLabel>(*form, "lbl13")->pos(), QPoint(700, 540));
        EXPECT_EQ(tariff->columnWidth(nameColumn), 180);
        EXPECT_EQ(freeRightOfColumns(tariff), freeAtNormal);
        pointerTo(offTheWindow());
        EXPECT_EQ(buttonLooks(), QList<int>({0, 0, 0})) << "the maximize button is back";
        if (round == 0) saveShot("wm_restored.png", normal.adjusted(-10, -10, 10, 10));
    }
}

TEST_F(MainWindowUnderWindowManager, MinimizeButtonAndRestoreRepaintTheButtons) {
    pointerTo(minButton() + QPoint(13, 10));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitFor([&] { return hiddenByWindowManager(); })) << netWmState(id()).join(u' ').toStdString();
    EXPECT_TRUE(form->isMinimized());
    // Restored by the window manager, as a task bar does, with the pointer away from the buttons.
    pointerTo(offTheWindow());
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), num(int(id()))});
    ASSERT_TRUE(waitFor([&] { return !hiddenByWindowManager() && !form->isMinimized() && form->isActiveWindow(); }));
    QTest::qWait(400);
    EXPECT_EQ(xGeometry(id()), normal);
    EXPECT_EQ(buttonLooks(), QList<int>({0, 0, 0}));
    saveShot("wm_after_minimize.png", normal.adjusted(-10, -10, 10, 10));
}

TEST_F(MainWindowUnderWindowManager, MaximizeButtonShowsHoverAndPressedLooksAndMaximizes) {
    pointerTo(maxButton() + QPoint(13, 10));
    EXPECT_EQ(buttonLooks(), QList<int>({0, 52, 0}));
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    EXPECT_EQ(buttonLooks(), QList<int>({0, 26, 0}));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    // The release maximizes the window; the caption double-click restores it.
    ASSERT_TRUE(waitFor([&] { return maximizedByWindowManager() && form->isMaximized(); }));
    EXPECT_TRUE(waitFor([&] { return xGeometry(id()) == room; }));
    expectLayoutFills();
    doubleClickCaption();
    EXPECT_TRUE(waitFor([&] { return !maximizedByWindowManager() && xGeometry(id()) == normal; }));
}

TEST_F(MainWindowUnderWindowManager, DraggingTheCaptionMovesTheWindow) {
    pointerTo(caption());
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    dragBy({120, 70}, 24);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}, 400);
    const QPoint moved = form->pos() - normal.topLeft();
    // The window manager takes the move over once the pointer has travelled the drag distance
    // (so that a double-click still reaches the window); the window follows from there.
    const int lag = 2 * QApplication::startDragDistance();
    EXPECT_GE(moved.x(), 120 - lag);
    EXPECT_LE(moved.x(), 120);
    EXPECT_GE(moved.y(), 70 - lag);
    EXPECT_LE(moved.y(), 70);
    EXPECT_GT(moved.manhattanLength(), 150);
    EXPECT_EQ(form->size(), normal.size());
    EXPECT_EQ(xGeometry(id()), form->geometry());
    EXPECT_FALSE(maximizedByWindowManager());
}

// Where the user drags the window is where the next start opens it, as the window manager shows
// it; a place kept while maximized is the one the window returns to.
TEST_F(MainWindowUnderWindowManager, TheNextStartOpensTheWindowWhereItWasLeft) {
    pointerTo(caption());
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    dragBy({-150, -90}, 24);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}, 400);
    // Made larger by its bottom-right corner: the size is kept as well as the place.
    pointerTo(global({846 - 3, 595 - 2}));
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    dragBy({60, 40});
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}, 400);
    const QRect left = xGeometry(id());
    ASSERT_NE(left.topLeft(), normal.topLeft());
    ASSERT_EQ(left.size(), normal.size() + QSize(60, 40));
    form->rememberPlace(); // as the program does when it ends

    // Maximized, then kept: the place it returns to is the one kept.
    doubleClickCaption();
    ASSERT_TRUE(waitFor([&] { return maximizedByWindowManager() && form->isMaximized(); }));
    form->rememberPlace();

    form.reset();
    form = std::make_unique<MainWindow>();
    // As the program starts it.
    form->fitToScreen();
    form->restorePlace();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(waitFor([&] { return xGeometry(id()) == left; }))
        << "at " << xGeometry(id()).x() << "," << xGeometry(id()).y() << ", left at " << left.x() << "," << left.y();
    EXPECT_EQ(form->geometry(), left);
    expectLayoutFills();
    saveShot("wm_place_restored.png");
}

TEST_F(MainWindowUnderWindowManager, DraggingTheFrameZonesResizesTheWindow) {
    const struct {
        const char *zone;
        QPoint at; // window position
        QPoint drag;
        QMargins grown; // how far each edge moves outwards
    } cases[] = {
        {"bottom-right", {846 - 3, 595 - 2}, {60, 40}, {0, 0, 60, 40}},
        {"left", {1, 300}, {-50, 0}, {50, 0, 0, 0}},
        {"top", {20, 1}, {0, -30}, {0, 30, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zone);
        const QRect before = form->geometry();
        pointerTo(global(c.at));
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        dragBy(c.drag);
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}, 400);
        const QRect expected = before.marginsAdded(c.grown);
        EXPECT_TRUE(waitFor([&] { return form->geometry() == expected; }))
            << "got " << form->geometry().x() << "," << form->geometry().y() << " " << form->width() << "x"
            << form->height();
        EXPECT_EQ(xGeometry(id()), form->geometry());
        expectLayoutFills();
    }
}

TEST_F(MainWindowUnderWindowManager, PictureButtonDraggedOffShowsItsNormalPicture) {
    PictureButton *button = control<PictureButton>(*form, "imgabout");
    const QImage normalPicture = button->picture().toImage();
    const QImage hot = button->picture1().toImage();
    ASSERT_NE(normalPicture, hot);
    pointerTo(button->mapToGlobal(QPoint(40, 60)));
    ASSERT_TRUE(waitFor([&] { return button->picture().toImage() == hot; }));
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    dragBy({230, 0}, 4); // onto the header picture, away from any button
    EXPECT_TRUE(waitFor([&] { return button->picture().toImage() == normalPicture; })) << "still highlighted";
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}, 300);
    EXPECT_EQ(button->picture().toImage(), normalPicture);
    // Released elsewhere: no click.
    for (QWidget *w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<AboutWindow *>(w) && w->isVisible());
}

TEST_F(MainWindowUnderWindowManager, RateHeaderScrolledSidewaysShowsWhatAWholeRepaintShows) {
    db.exec(QStringLiteral("insert into hs_dm_tax (id,code,name,low_tax,yatai_tax,wl_tax,ecfa) "
                           "values ('1','%1','品名','5','4','0','3')")
                .arg(ScrambleCode(QStringLiteral("01012100"))));
    form->showSpecialRates(QStringLiteral("01012100"));
    auto *view = control<QFrame>(*form, "pnl3")->findChild<SpecialRatesView *>();
    ASSERT_NE(view, nullptr);
    DataGrid *grid = view->grid();
    QHeaderView *header = grid->horizontalHeader();
    QTest::qWait(300);
    // The keyboard walks the current cell to the right; the grid scrolls a column at a time.
    const QRect firstCell = grid->visualRect(grid->model()->index(0, 2));
    pointerTo(grid->viewport()->mapToGlobal(firstCell.center()));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitFor([&] { return grid->hasFocus(); }));
    const QRect onScreen(header->viewport()->mapToGlobal(QPoint(0, 0)), header->viewport()->size());
    int scrolled = 0;
    for (int step = 0; step < 36; ++step) {
        const int before = grid->horizontalScrollBar()->value();
        xdotool({QStringLiteral("key"), step < 18 ? QStringLiteral("Right") : QStringLiteral("Left")}, 120);
        if (grid->horizontalScrollBar()->value() == before) continue;
        ++scrolled;
        const QImage shown = screenShot().copy(onScreen);
        header->viewport()->repaint();
        QTest::qWait(100);
        const QImage whole = screenShot().copy(onScreen);
        EXPECT_EQ(shown, whole) << "after " << step + 1 << " keys";
        if (scrolled == 3) saveShot("wm_rates_scrolled.png", form->geometry());
    }
    EXPECT_GE(scrolled, 4);
}

TEST_F(MainWindowUnderWindowManager, FindDialogLeavesTheFoundRowHighlighted) {
    for (int i = 0; i < 5; ++i)
        LookupFixture::addTariff(db, 10 + i, QStringLiteral("020%1000000").arg(i), QStringLiteral("品名%1").arg(i),
                                 QStringLiteral("A"));
    control<QLineEdit>(*form, "edtCode")->setText(QStringLiteral("020"));
    click(control<PictureButton>(*form, "imgQuery"));
    DataGrid *grid = control<DataGrid>(*form, "dbgrd1");
    ASSERT_EQ(grid->model()->rowCount(), 5);
    // A click on a names cell gives the grid the focus (a code cell would open the detail view).
    const int nameColumn = LookupFixture::columnOf(grid, QStringLiteral("name"));
    pointerTo(grid->viewport()->mapToGlobal(grid->visualRect(grid->model()->index(0, nameColumn)).center()));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitFor([&] { return grid->hasFocus(); }));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    FindDialog *find = grid->findDialog();
    ASSERT_TRUE(waitFor([&] { return find->isActiveWindow(); }));
    find->text->setEditText(QStringLiteral("品名3"));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")}, 400); // the find-next button is the default
    ASSERT_EQ(grid->currentIndex().row(), 3);
    EXPECT_TRUE(find->isActiveWindow());
    const QRect cell = grid->visualRect(grid->currentIndex());
    const QImage shot = screenShot();
    const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(shot.pixelColor(grid->viewport()->mapToGlobal(cell.topLeft() + QPoint(3, 2))), highlight);
    saveShot("wm_find.png", form->geometry().united(find->frameGeometry()));
}

// The tariff tabs under the real pointer: the open one keeps its look when the pointer leaves it.
TEST_F(MainWindowUnderWindowManager, TheOpenTabKeepsItsLookAfterThePointerLeaves) {
    for (const char *name : {"imgtab2", "imgtab3", "imgtab1"}) {
        SCOPED_TRACE(name);
        PictureButton *tab = control<PictureButton>(*form, name);
        pointerTo(tab->mapToGlobal(QPoint(40, 12)));
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        pointerTo(offTheWindow());
        EXPECT_TRUE(waitFor([&] { return tab->picture().toImage() == tab->picture1().toImage(); }));
        for (const char *other : {"imgtab1", "imgtab2", "imgtab3"}) {
            if (QLatin1String(other) == QLatin1String(name)) continue;
            EXPECT_NE(control<PictureButton>(*form, other)->picture().toImage(),
                      control<PictureButton>(*form, other)->picture1().toImage())
                << other;
        }
        if (QLatin1String(name) == QLatin1String("imgtab3"))
            saveShot("wm_tabs_cases_open.png", QRect(form->mapToGlobal(QPoint(0, 0)), QSize(846, 200)));
    }
}

// The rates-by-origin and import tax windows open wholly on the main window's screen
// (here 1280 x 900), wherever the main window stands.
TEST_F(MainWindowUnderWindowManager, RateWindowsOpenWhollyOnTheScreenBesideTheMainWindow) {
    LookupFixture::addTariff(db, 5, QStringLiteral("0201300090"), QStringLiteral("其他鲜或冷的去骨牛肉"),
                             QStringLiteral("AB"));
    ASSERT_EQ(room.size(), QSize(1280, 900));
    const QPoint places[] = {
        normal.topLeft(), {room.right() + 1 - normal.width(), room.bottom() + 1 - normal.height()}, {0, 300}};
    int shot = 0;
    for (const QPoint place : places) {
        form->move(place);
        ASSERT_TRUE(waitFor([&] { return xGeometry(id()).topLeft() == place; }));
        form->showDetail(QStringLiteral("0201300090"), SearchTables::OfficialHs);
        for (const char *link : {"lblImportTax", "lblRatesByOrigin"}) {
            SCOPED_TRACE(std::string(link) + " with the main window at " + std::to_string(place.x()) + "," +
                         std::to_string(place.y()));
            ClickLabel *l = control<ClickLabel>(*form, link);
            ASSERT_TRUE(waitFor([&] { return l->isVisible(); }));
            pointerTo(l->mapToGlobal(l->rect().center()));
            xdotool({QStringLiteral("click"), QStringLiteral("1")}, 400);
            QWidget *opened = nullptr;
            ASSERT_TRUE(waitFor([&] {
                opened = QApplication::activeWindow();
                return opened && opened != form.get() && wmFrame(opened->winId()).has_value();
            })) << "no window opened";
            // The window manager has placed and framed it, and the program has kept the frame
            // on the screen: a loaded machine may take a while.
            waitFor([&] { return room.contains(*wmFrame(opened->winId())); });
            QTest::qWait(300);
            const QRect frame = *wmFrame(opened->winId());
            EXPECT_TRUE(room.contains(frame))
                << "frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            // Where beside the main window it goes is the rule's (ScreenPlaceBeside below): a window
            // manager may still put a window elsewhere at first, but never off the screen.
            if (shot++ < 2)
                saveShot(QLatin1String(link) == QLatin1String("lblImportTax") ? "wm_tax_placed.png"
                                                                              : "wm_rates_placed.png");
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            ASSERT_TRUE(waitFor([&] { return !opened->isVisible(); }));
        }
        form->goBack();
    }
}

// The window manager's stacking order, bottom to top.
QList<WId> stacking() {
    const QString out =
        session->run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<WId> ids;
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto m = id.globalMatch(out); m.hasNext();) ids << m.next().captured().toULongLong(nullptr, 16);
    return ids;
}

TEST_F(MainWindowUnderWindowManager, ImportWindowClosesOnEscapeAndItsMessagesOpenAboveIt) {
    pointerTo(control<PictureButton>(*form, "imgupdate")->mapToGlobal(QPoint(40, 60)));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ImportWindow *import = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *i = qobject_cast<ImportWindow *>(w); i && i->isVisible()) import = i;
        return import != nullptr;
    }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(import));

    // A message of the real desktop seam, as an import's outcome shows it: above the window that
    // stays on top, where the user sees it.
    // The box's own loop runs until it closes, so the look is taken from inside that loop. A box
    // answering the import window and one with no window of its own (the browser's failure) alike.
    DesktopPlatform desktop;
    for (QWidget *parent : {static_cast<QWidget *>(import), static_cast<QWidget *>(nullptr)}) {
        SCOPED_TRACE(parent ? "parent: import window" : "no parent");
        QList<WId> order;
        WId boxId = 0;
        bool shown = false;
        bool closed = false;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                QMessageBox *box = nullptr;
                shown = waitFor([&] {
                    box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    return box && box->isVisible() && stacking().contains(box->winId());
                });
                if (!box) return;
                QTest::qWait(300);
                order = stacking();
                boxId = box->winId();
                saveShot(parent ? "wm_import_message.png" : "wm_import_unparented_message.png");
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                if (!waitFor([&] { return !box->isVisible(); })) box->close();
            });
            desktop.messageBox(parent, QStringLiteral("Zendrik查"), QStringLiteral("导入成功!"), Platform::Icon::None);
            closed = true;
        });
        ASSERT_TRUE(waitFor([&] { return closed; }, 20000));
        ASSERT_TRUE(shown);
        EXPECT_GT(order.indexOf(boxId), order.indexOf(import->winId()));
    }

    import->activateWindow();
    ASSERT_TRUE(waitFor([&] { return import->isActiveWindow(); }));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitFor([&] { return !import->isVisible(); }));
}

TEST_F(MainWindowUnderWindowManager, AboutWindowClosesOnEscape) {
    pointerTo(control<PictureButton>(*form, "imgabout")->mapToGlobal(QPoint(40, 60)));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    AboutWindow *about = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<AboutWindow *>(w); a && a->isActiveWindow()) about = a;
        return about != nullptr;
    }));
    QTest::qWait(200);
    saveShot("wm_about.png", about->frameGeometry().adjusted(-10, -10, 10, 10));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitFor([&] { return !about->isVisible(); }));
}

TEST_F(MainWindowUnderWindowManager, CloseButtonEndsTheProgramLoop) {
    pointerTo(closeButton() + QPoint(13, 10));
    QProcess click;
    click.setProcessEnvironment(session->environment());
    QTimer::singleShot(200, &click, [&] {
        click.start(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(15000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    guard.stop();
    click.waitForFinished(5000);
}

// Where a window goes beside another, on any screen of a desktop.
TEST(ScreenPlaceBeside, KeepsTheWindowInTheRoomAndNearTheOther) {
    const struct {
        const char *what;
        QSize frame;
        QRect anchor, room, expected;
    } cases[] = {
        {"room on the right", {300, 200}, {100, 100, 800, 600}, {0, 0, 1920, 1080}, {900, 100, 300, 200}},
        {"room on the left only", {300, 200}, {1000, 100, 800, 600}, {0, 0, 1920, 1080}, {700, 100, 300, 200}},
        {"room on neither side, as much on both",
         {772, 630},
         {217, 152, 846, 595},
         {0, 0, 1280, 900},
         {508, 152, 772, 630}},
        {"more room on the left, too little below",
         {772, 630},
         {434, 305, 846, 595},
         {0, 0, 1280, 900},
         {0, 270, 772, 630}},
        {"on a second screen", {300, 200}, {2000, 50, 800, 600}, {1920, 0, 1280, 1024}, {2800, 50, 300, 200}},
        {"beside a window partly off the screen",
         {300, 200},
         {-200, 100, 846, 595},
         {0, 0, 1280, 900},
         {646, 100, 300, 200}},
        {"larger than the room: its caption shows",
         {1400, 1000},
         {0, 0, 800, 600},
         {0, 0, 1280, 900},
         {0, 0, 1400, 1000}},
        {"below a panel at the top", {300, 200}, {100, 0, 800, 600}, {0, 30, 1920, 1050}, {900, 30, 300, 200}},
    };
    for (const auto &c : cases) EXPECT_EQ(ScreenPlace::beside(c.frame, c.anchor, c.room), c.expected) << c.what;
}

// The program itself on a screen that is smaller than its window at the screen's scale: a
// 1920 x 1080 screen at 200% has room for 960 x 540.
TEST(ProgramUnderWindowManager, OpensWhollyOnASmallScreen) {
    if (!session->ok())
        GTEST_SKIP() << "no X server with a window manager could start here: " << session->error().toStdString();
    XSession small(QStringLiteral("1920x1080x24"));
    ASSERT_TRUE(small.ok()) << small.error().toStdString();
    TestDatabase db;
    LookupFixture::writeStartupRows(db);
    db.closeConnection();
    // The program reads its database beside itself: a copy of it goes into the fixture's folder.
    const QString program = db.dir() + QStringLiteral("zendrik-demo");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/zendrik-demo"), program));
    QProcess run;
    QProcessEnvironment env = small.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), db.dir()); // its own single-instance lock
    run.setProcessEnvironment(env);
    // A vendor site that refuses at once: the program starts offline.
    run.start(program, {QStringLiteral("http://127.0.0.1:9")});
    ASSERT_TRUE(run.waitForStarted());
    bool found = false;
    QString window;
    for (int i = 0; i < 100 && !found; ++i) {
        window = small
                     .run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                      QStringLiteral("--classname"), QStringLiteral("zendrik-demo")})
                     .section(u'\n', 0, 0)
                     .trimmed();
        found = !window.isEmpty();
        if (!found) QTest::qWait(100);
    }
    ASSERT_TRUE(found) << "the program showed no window";
    // Its class is the one the desktop entry names, so the desktop groups it under the entry.
    const QString wmClass =
        small.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_CLASS")});
    QFile entry(qEnvironmentVariable("ZENDRIK_SOURCE_DIR") + QStringLiteral("/packaging/cn.zendrik.Zendrik.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString startupClass = QRegularExpression(QStringLiteral("StartupWMClass=(\\S+)"))
                                     .match(QString::fromUtf8(entry.readAll()))
                                     .captured(1);
    EXPECT_EQ(startupClass, QStringLiteral("zendrik"));
    EXPECT_TRUE(wmClass.contains(QStringLiteral("\"zendrik-demo\", \"%1\"").arg(startupClass)))
        << wmClass.toStdString();
    QTest::qWait(500);
    const QString info = small.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    auto value = [&](const char *label) {
        return QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)"))
            .match(info)
            .captured(1)
            .toInt();
    };
    const QRect at(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
    EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(at))
        << "window at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    EXPECT_GE(at.height(), 1000) << "it uses the room it has";
    run.kill();
    run.waitForFinished(5000);
}

} // namespace

// Starts the private X server before the application object, so that the windows open there.
int main(int argc, char **argv) {
    // A screen of the height laptops and office monitors often have.
    XSession x(QStringLiteral("1280x900x24"));
    session = &x;
    if (x.ok()) {
        qputenv("DISPLAY", x.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // every test skips with the reason
    }
    qunsetenv("QT_SCALE_FACTOR");
    // The windows and the programs started here keep what they remember in a temporary folder.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    return rc;
}
