#include "qt/shallow_display.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QString>
#include <QtGlobal>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unordered_set>

namespace panel {

namespace {

int displays = 0;
QtMessageHandler passOn = nullptr;

// Qt's backing store on such a display has no image to paint in, and each
// round of painting that Qt starts says so: a painter that cannot begin on
// the store, and each call Qt then makes on that painter (the composition
// mode; from Qt 6.8 also a fill of the area to paint). The window is drawn
// by the runtime instead, so these say nothing; every other message goes
// on. The end-to-end test of each display depth fails on a release whose
// Qt says anything else here.
void quietAboutTheStore(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg &&
        (message.startsWith(QLatin1String("QPainter::begin: Paint device returned engine == 0")) ||
         (message.startsWith(QLatin1String("QPainter::")) && message.endsWith(QLatin1String(": Painter not active")))))
        return;
    if (passOn)
        passOn(type, context, message);
}

}  // namespace

std::unique_ptr<ShallowDisplay> ShallowDisplay::attachIfNeeded(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() >= 24)
        return nullptr;
    if (screen->depth() > 8)
        return std::unique_ptr<ShallowDisplay>(new ShallowDisplay(window, nullptr));
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return nullptr;
    return std::unique_ptr<ShallowDisplay>(new ShallowDisplay(window, x11->connection()));
}

ShallowDisplay::ShallowDisplay(QWidget& window, xcb_connection_t* connection)
    : window_(window), connection_(connection)
{
    // Qt paints no background of its own (on a palette display it would
    // open a painter it cannot use), and every paint it sends is held back:
    // the window is drawn whole by the runtime.
    window_.setAttribute(Qt::WA_OpaquePaintEvent);
    for (QWidget* w : window_.findChildren<QWidget*>())
        w->setAttribute(Qt::WA_OpaquePaintEvent);
    qApp->installEventFilter(this);
    if (connection_ && displays++ == 0)
        passOn = qInstallMessageHandler(quietAboutTheStore);
}

ShallowDisplay::~ShallowDisplay()
{
    qApp->removeEventFilter(this);
    if (connection_ && --displays == 0)
        qInstallMessageHandler(passOn);
    if (gc_)
        xcb_free_gc(connection_, gc_);
    // The colours stay allocated while the connection lives; the server
    // frees them when the program ends.
}

bool ShallowDisplay::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Paint && !rendering_) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == &window_) {
            schedule();
            return true;
        }
    } else if (e->type() == QEvent::Expose && watched == window_.windowHandle()) {
        // Qt may only flush its store for an expose (empty on a palette
        // display): the window is drawn again here.
        schedule();
    }
    return QObject::eventFilter(watched, e);
}

void ShallowDisplay::schedule()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    // Once Qt's own round of painting is over.
    QMetaObject::invokeMethod(this, [this] { present(); }, Qt::QueuedConnection);
}

void ShallowDisplay::present()
{
    scheduled_ = false;
    if (!window_.isVisible() || window_.width() <= 0 || window_.height() <= 0)
        return;
    QImage frame(window_.size(), QImage::Format_RGB32);
    frame.fill(window_.palette().color(QPalette::Window));
    rendering_ = true;
    window_.render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
    rendering_ = false;
    if (connection_)
        put(frame);
    else
        store(frame);
}

void ShallowDisplay::store(const QImage& frame)
{
    QWindow* handle = window_.windowHandle();
    QBackingStore* backing = window_.backingStore();
    // Before Qt's first round of painting has sized its store there is
    // nothing to draw in; that round asks for the window again.
    if (!handle || !backing || backing->size().isEmpty())
        return;
    // Whole pixels converted to the store's format, which QPainter does
    // faithfully; only glyphs drawn straight into it come out wrong.
    const QRegion whole(frame.rect());
    backing->beginPaint(whole);
    {
        QPainter p(backing->paintDevice());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, frame);
    }
    backing->endPaint();
    backing->flush(whole, handle);
}

void ShallowDisplay::allocate(const std::vector<QRgb>& colours)
{
    if (colours.empty())
        return;
    // All requests first, then the replies: one round trip for the lot.
    std::vector<xcb_alloc_color_cookie_t> cookies;
    cookies.reserve(colours.size());
    for (QRgb c : colours)
        cookies.push_back(xcb_alloc_color(connection_, colormap_, static_cast<std::uint16_t>(qRed(c) * 257),
                                          static_cast<std::uint16_t>(qGreen(c) * 257),
                                          static_cast<std::uint16_t>(qBlue(c) * 257)));
    std::vector<QRgb> refused;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        xcb_alloc_color_reply_t* reply = xcb_alloc_color_reply(connection_, cookies[i], nullptr);
        if (!reply) {
            refused.push_back(colours[i]);
            continue;
        }
        pixels_[colours[i]] = reply->pixel;
        granted_.emplace_back(qRgb(reply->red >> 8, reply->green >> 8, reply->blue >> 8), reply->pixel);
        std::free(reply);
    }
    // A full colour map: the nearest colour granted so far.
    for (QRgb c : refused) {
        std::uint32_t best = 0;
        long bestDistance = std::numeric_limits<long>::max();
        for (const auto& [g, pixel] : granted_) {
            const long dr = qRed(c) - qRed(g), dg = qGreen(c) - qGreen(g), db = qBlue(c) - qBlue(g);
            const long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (d < bestDistance) {
                bestDistance = d;
                best = pixel;
            }
        }
        pixels_[c] = best;
    }
}

void ShallowDisplay::put(const QImage& frame)
{
    const xcb_window_t window = static_cast<xcb_window_t>(window_.winId());
    if (!gc_ || gcWindow_ != window) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        if (!attributes)
            return;
        colormap_ = attributes->colormap;
        std::free(attributes);
        if (gc_)
            xcb_free_gc(connection_, gc_);
        gc_ = xcb_generate_id(connection_);
        xcb_create_gc(connection_, gc_, window, 0, nullptr);
        gcWindow_ = window;
    }
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry)
        return;
    const std::uint8_t depth = geometry->depth;
    std::free(geometry);
    // One byte per pixel, rows padded as the server's format for the depth says.
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    int pad = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth && it.data->bits_per_pixel == 8)
            pad = it.data->scanline_pad;
    if (pad == 0 || pad % 8 != 0)
        return;

    std::unordered_set<QRgb> seen;
    for (int y = 0; y < frame.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            if (!pixels_.contains(line[x]))
                seen.insert(line[x]);
    }
    allocate(std::vector<QRgb>(seen.begin(), seen.end()));

    const int padBytes = pad / 8;
    const int stride = (frame.width() + padBytes - 1) / padBytes * padBytes;
    // The largest request the server takes, less the request's own header.
    const std::size_t largest = static_cast<std::size_t>(xcb_get_maximum_request_length(connection_)) * 4 - 64;
    const int rowsPerBand = std::max(1, static_cast<int>(largest / static_cast<std::size_t>(stride)));
    std::vector<std::uint8_t> band;
    for (int top = 0; top < frame.height(); top += rowsPerBand) {
        const int rows = std::min(rowsPerBand, frame.height() - top);
        band.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows), 0);
        for (int y = 0; y < rows; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(top + y));
            std::uint8_t* out = band.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
            QRgb last = ~line[0];
            std::uint8_t value = 0;
            for (int x = 0; x < frame.width(); ++x) {
                if (line[x] != last) {
                    last = line[x];
                    value = static_cast<std::uint8_t>(pixels_[last]);
                }
                out[x] = value;
            }
        }
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, static_cast<std::uint16_t>(frame.width()),
                      static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(top), 0, depth,
                      static_cast<std::uint32_t>(band.size()), band.data());
    }
    xcb_flush(connection_);
}

}  // namespace panel
