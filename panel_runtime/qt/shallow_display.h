// A window on a display of fewer than 24 bits per pixel, where Qt cannot
// paint a window right by itself:
// - at 16 bits (a small embedded screen), Qt's raster engine garbles
//   unsmoothed glyphs drawn into the display's 16-bit surface, and Qt's own
//   widgets (the error box's message, its OK button, an edit box's text)
//   draw them there;
// - at 8 bits or fewer (a palette display) Qt has no image format for the
//   display's visual and cannot paint at all ("QPainter::begin: Paint
//   device returned engine == 0").
// On such a display the runtime draws the window itself: Qt's own painting
// of it is held back, the window is drawn whole into a 32-bit image by Qt's
// render(), where everything is drawn right, and the image goes onto the
// window: at 16 bits through Qt's own store for the window (which then
// holds the right pixels whenever Qt shows it again), at 8 bits in the
// display's own pixel values, each colour allocated in the window's colour
// map once and kept (so the bulbs' palette, at most 236 colours, is
// realised as they are drawn). On a deeper display nothing of this is made.
#pragma once

#include <QObject>
#include <QRgb>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class QImage;
class QWidget;
struct xcb_connection_t;

namespace panel {

class ShallowDisplay : public QObject {
public:
    // Made only for a display of at most 16 bits per pixel (at most 8: on
    // X11 only); null anywhere else. Every widget of `window` exists by then.
    static std::unique_ptr<ShallowDisplay> attachIfNeeded(QWidget& window);
    ~ShallowDisplay() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // `connection` is the X server's for a palette display, null for a
    // 16-bit one.
    ShallowDisplay(QWidget& window, xcb_connection_t* connection);
    void schedule();
    void present();
    void allocate(const std::vector<QRgb>& colours);
    void store(const QImage& frame);
    void put(const QImage& frame);

    QWidget& window_;
    xcb_connection_t* connection_;
    std::uint32_t gc_ = 0;
    std::uint32_t gcWindow_ = 0;
    std::uint32_t colormap_ = 0;
    bool rendering_ = false;
    bool scheduled_ = false;
    std::unordered_map<QRgb, std::uint32_t> pixels_;
    // The colours the colour map granted, for the nearest match once it is
    // full.
    std::vector<std::pair<QRgb, std::uint32_t>> granted_;
};

}  // namespace panel
