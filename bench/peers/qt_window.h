// The phases after building that every Qt-based peer measures the same way:
// the native window made, then shown up to its first frame, then the report.
#pragma once

#include "measure.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

// Set at the first paint of any of the window's widgets: the window's first
// frame is painted in one pass into its backing store and flushed as one
// image before the loop takes the next event.
struct PeerPaintWatch : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// `started` before reading, `built` once the window's objects exist.
inline void peerShowAndReport(QWidget& window, PeerMark started, PeerMark built)
{
    window.winId();
    const PeerMark made = peer_mark();
    PeerPaintWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    window.show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    const PeerMark painted = peer_mark();
    QCoreApplication::instance()->removeEventFilter(&watch);
    peer_report(started, built, made, painted);
}
