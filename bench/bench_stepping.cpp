// SPDX-License-Identifier: GPL-3.0-or-later
// Key to screen in the real window, on an X display (Xvfb): the program's own window on a root, keys
// sent through the X server's test extension at a fixed pace, and for each key the time from its
// arrival in the program to the end of the paint (flushed to the display) that shows its row.
//
//   bench_stepping ROOT MODE KEYS INTERVAL_MS COUNT [START_ROW] [ZOOM]
//     MODE   vista (the full view) or miniaturas (the thumbnail page)
//     KEYS   f12, f11 (one step each: a row, or a page of thumbnails), end-home or shiftf12-shiftf11
//            (last and first row in turn)
//     ZOOM   the full view's zoom, 0 for "Ajustar" (default 100, the program's own start)
//
// Prints one line per key (row, ms to the first paint of its row, ms to a sharp picture, or "-" when
// it never showed), then the medians, the 95th percentiles, the paints of an empty full view while a
// key was pending, the keys lost (the row reached is not the one the keys ask for) and the peak
// resident memory. A picture counts as sharp when it has at least the pixels it is shown at.

#include "app/MainWindow.h"
#include "imaging/ImageLimits.h"
#include "platform/QtPlatform.h"
#include "platform/UnattendedPlatform.h"
#include "viewer/InfoPanel.h"
#include "viewer/PhotoImage.h"
#include "viewer/ViewPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <optional>
#include <thread>
#include <time.h>
#include <vector>

namespace {

struct Key {
    qint64 target = -1; // the row it asks for
    std::optional<double> arrived; // ms on the bench's clock
    std::optional<double> shown, sharp; // first paint of its row's own picture, first sharp one
    bool standIn = false; // first shown as a stand-in (EXIF thumbnail or 1/8 decode)
};

QElapsedTimer gClock;
double now()
{
    return double(gClock.nsecsElapsed()) / 1e6;
}

class Measuring : public QApplication {
public:
    using QApplication::QApplication;
    lumetra::MainWindow* window = nullptr;
    lumetra::PhotoImage* imgFoto = nullptr;
    bool fullView = true;
    std::vector<Key> keys;
    size_t nextArrival = 0;
    int keyCode = 0, keyCode2 = 0;
    int blankPaints = 0;
    std::vector<double> paintMs; // each paint of the window, start to flush

    bool notify(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && o->isWindowType() && nextArrival < keys.size()) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == keyCode || k == keyCode2)
                keys[nextArrival++].arrived = now();
        }
        const bool update
            = e->type() == QEvent::UpdateRequest && window && (o == window || o == window->windowHandle());
        const double t0 = update ? now() : 0;
        const bool r = QApplication::notify(o, e);
        if (update) {
            paintMs.push_back(now() - t0);
            painted();
        }
        return r;
    }

    void painted()
    {
        const double t = now();
        const QString texto = window->informacion().txtInfo1()->text();
        const qsizetype de = texto.indexOf(QLatin1String(" de "));
        const qint64 row = de > 0 ? texto.left(de).toLongLong() - 1 : -1;
        const bool image = !fullView || (imgFoto && imgFoto->isVisible() && !imgFoto->image().isNull());
        bool pending = false;
        for (size_t i = 0; i < nextArrival; ++i)
            pending = pending || !keys[i].sharp;
        if (fullView && pending && !image)
            ++blankPaints;
        if (!image || row < 0 || !window->isEnabled())
            return;
        // The photo before, left on screen while this row's picture is on its way, is not this row's.
        if (fullView && window->panel()->strFotoMostrada() != window->fCelda(row + 1, lumetra::Cell::Path))
            return;
        const QImage& im = fullView ? imgFoto->image() : QImage();
        const qreal dpr = imgFoto ? imgFoto->devicePixelRatioF() : 1;
        const bool sharp = !fullView
            || (im.width() >= int(imgFoto->width() * dpr * 0.98)
                || im.height() >= int(imgFoto->height() * dpr * 0.98));
        // The newest key that asked for this row and has arrived.
        for (size_t i = nextArrival; i-- > 0;) {
            Key& k = keys[i];
            if (k.target != row)
                continue;
            if (!k.shown) {
                k.shown = t;
                k.standIn = fullView && window->panel()->bolProvisional();
            }
            if (sharp && !k.sharp)
                k.sharp = t;
            break;
        }
    }
};

// The X calls used, taken from their libraries at run time: no X headers, whose macros clash with Qt's
// names.
struct X11 {
    using Display = void;
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    unsigned char (*keysymToKeycode)(Display*, unsigned long) = nullptr;
    int (*flush)(Display*) = nullptr;
    int (*sync)(Display*, int) = nullptr;
    int (*raiseWindow)(Display*, unsigned long) = nullptr;
    int (*setInputFocus)(Display*, unsigned long, int, unsigned long) = nullptr;
    int (*fakeKey)(Display*, unsigned int, int, unsigned long) = nullptr;

    bool load()
    {
        void* x = dlopen("libX11.so.6", RTLD_NOW);
        void* t = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x || !t)
            return false;
        openDisplay = reinterpret_cast<decltype(openDisplay)>(dlsym(x, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype(closeDisplay)>(dlsym(x, "XCloseDisplay"));
        keysymToKeycode = reinterpret_cast<decltype(keysymToKeycode)>(dlsym(x, "XKeysymToKeycode"));
        flush = reinterpret_cast<decltype(flush)>(dlsym(x, "XFlush"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(x, "XSync"));
        raiseWindow = reinterpret_cast<decltype(raiseWindow)>(dlsym(x, "XRaiseWindow"));
        setInputFocus = reinterpret_cast<decltype(setInputFocus)>(dlsym(x, "XSetInputFocus"));
        fakeKey = reinterpret_cast<decltype(fakeKey)>(dlsym(t, "XTestFakeKeyEvent"));
        return openDisplay && closeDisplay && keysymToKeycode && flush && sync && raiseWindow && setInputFocus
            && fakeKey;
    }
};
// keysymdef.h
constexpr unsigned long kF11 = 0xFFC8, kF12 = 0xFFC9, kEnd = 0xFF57, kHome = 0xFF50, kShiftL = 0xFFE1;
constexpr int kRevertToParent = 2;

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

QByteArray peakMemory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    QByteArray out;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                out = line.simplified();
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 6) {
        std::fprintf(stderr,
            "usage: bench_stepping ROOT vista|miniaturas f12|f11|end-home|shiftf12-shiftf11 "
            "INTERVAL_MS COUNT [START_ROW] [ZOOM]\n");
        return 2;
    }
    gClock.start();
    Measuring app(argc, argv);
    lumetra::applyImageLimits();
    QApplication::setApplicationName(QStringLiteral("Lumetra"));
    const QString root = QString::fromLocal8Bit(argv[1]);
    app.fullView = qstrcmp(argv[2], "vista") == 0;
    const QByteArray keysName = argv[3];
    const int interval = std::atoi(argv[4]);
    const int count = std::atoi(argv[5]);
    const qint64 start = argc > 6 ? std::atoll(argv[6]) : 0;
    const int zoom = argc > 7 ? std::atoi(argv[7]) : 100; // the program starts at 100 %

    lumetra::UnattendedPlatform platform;
    lumetra::MainWindow window(
        platform, {QStringLiteral("___") + root}, QCoreApplication::applicationDirPath());
    platform.fPropietario(&window);
    window.resize(1280, 900);
    if (!window.fCargar())
        return 1;
    app.window = &window;
    app.imgFoto = window.findChild<lumetra::PhotoImage*>(QStringLiteral("imgFoto"));
    const qint64 rows = window.lngUltimaFila() + 1;
    if (window.fModoMiniaturas() == app.fullView) {
        window.fPulsarMiniaturas(!app.fullView);
        window.panel()->fAplicarModo();
    }
    if (zoom != 100)
        window.panel()->fZoom(zoom);
    window.fMostrarFila(start, window.fModoMiniaturas(), true);

    unsigned long keysym = kF12, keysym2 = 0;
    bool shift = false;
    app.keyCode = Qt::Key_F12;
    if (keysName == "f11") {
        keysym = kF11;
        app.keyCode = Qt::Key_F11;
    } else if (keysName == "end-home") {
        keysym = kEnd;
        keysym2 = kHome;
        app.keyCode = Qt::Key_End;
        app.keyCode2 = Qt::Key_Home;
    } else if (keysName == "shiftf12-shiftf11") {
        keysym2 = kF11;
        app.keyCode2 = Qt::Key_F11;
        shift = true;
    }
    app.keys.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        qint64 t;
        if (keysym2)
            t = i % 2 == 0 ? rows - 1 : 0;
        else {
            // A step is a row in the full view, a page of thumbnails (the current row goes to the first of
            // the page).
            const qint64 paso = app.fullView ? 1 : window.panel()->intPorPagina();
            const qint64 primera = app.fullView ? start : start / paso * paso;
            t = keysym == kF12 ? primera + (i + 1) * paso : primera - (i + 1) * paso;
        }
        app.keys[size_t(i)].target = std::clamp<qint64>(t, 0, rows - 1);
    }

    X11 x;
    X11::Display* dpy = x.load() ? x.openDisplay(nullptr) : nullptr;
    if (!dpy) {
        std::fprintf(stderr, "bench_stepping: no X display or no XTest\n");
        return 1;
    }
    const unsigned long xid = (unsigned long)window.winId();
    std::atomic<bool> done {false};
    std::thread sender;
    // Keys begin once the window has settled (its first paints, its focus).
    QTimer::singleShot(1500, &app, [&] {
        x.raiseWindow(dpy, xid);
        x.setInputFocus(dpy, xid, kRevertToParent, 0);
        x.sync(dpy, 0);
        sender = std::thread([&] {
            const unsigned int kShift = x.keysymToKeycode(dpy, kShiftL);
            const unsigned int k1 = x.keysymToKeycode(dpy, keysym);
            const unsigned int k2 = keysym2 ? x.keysymToKeycode(dpy, keysym2) : k1;
            timespec next;
            clock_gettime(CLOCK_MONOTONIC, &next);
            for (int i = 0; i < count; ++i) {
                const unsigned int k = i % 2 == 0 ? k1 : k2;
                if (shift)
                    x.fakeKey(dpy, kShift, 1, 0);
                x.fakeKey(dpy, k, 1, 0);
                x.fakeKey(dpy, k, 0, 0);
                if (shift)
                    x.fakeKey(dpy, kShift, 0, 0);
                x.flush(dpy);
                next.tv_nsec += long(interval) * 1000000L;
                while (next.tv_nsec >= 1000000000L) {
                    next.tv_nsec -= 1000000000L;
                    ++next.tv_sec;
                }
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            }
            done = true;
        });
    });
    // Done: every key sent, and time for the last decode and paint.
    QTimer poll;
    double finished = -1;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!done)
            return;
        if (finished < 0)
            finished = now();
        if (now() - finished > 3000)
            app.quit();
    });
    poll.start(50);
    app.exec();
    sender.join();

    std::vector<double> shown, sharp;
    int unseen = 0, standIns = 0;
    for (size_t i = 0; i < app.keys.size(); ++i) {
        const Key& k = app.keys[i];
        auto ms = [&](const std::optional<double>& t) {
            return t && k.arrived ? QByteArray::number(*t - *k.arrived, 'f', 1) : QByteArray("-");
        };
        std::printf("key %zu row %lld shown %s sharp %s\n", i + 1, (long long)k.target,
            ms(k.shown).constData(), ms(k.sharp).constData());
        standIns += k.standIn;
        if (k.shown && k.arrived)
            shown.push_back(*k.shown - *k.arrived);
        else
            ++unseen;
        if (k.sharp && k.arrived)
            sharp.push_back(*k.sharp - *k.arrived);
    }
    std::printf("paints %zu paint_median %.1f paint_p95 %.1f\n", app.paintMs.size(),
        percentile(app.paintMs, 0.5), percentile(app.paintMs, 0.95));
    const QString texto = window.informacion().txtInfo1()->text();
    const qint64 reached = texto.left(texto.indexOf(QLatin1String(" de "))).toLongLong() - 1;
    const bool lost = reached != app.keys.back().target;
    // The photo stopped on: how long after its key it was sharp.
    const Key& last = app.keys.back();
    const double lastSharp = last.sharp && last.arrived ? *last.sharp - *last.arrived : -1;
    std::printf(
        "summary keys %d arrived %zu shown_median %.1f shown_p95 %.1f sharp_median %.1f sharp_p95 %.1f "
        "never_shown %d blank_paints %d lost %s last_row %lld last_sharp %.1f standin_first %d %s budget_mb "
        "%lld\n",
        count, app.nextArrival, percentile(shown, 0.5), percentile(shown, 0.95), percentile(sharp, 0.5),
        percentile(sharp, 0.95), unseen, app.blankPaints, lost ? "yes" : "no", (long long)reached, lastSharp,
        standIns, peakMemory().constData(), (long long)(lumetra::DecodeBudget::instance().total() >> 20));
    x.closeDisplay(dpy);
    return 0;
}
