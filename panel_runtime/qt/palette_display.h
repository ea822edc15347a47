// A window on a display of 8 bits per pixel or fewer. Qt has no image format
// for such a display's visual, so it cannot paint there at all (every
// painter fails: "QPainter::begin: Paint device returned engine == 0"). On
// such a display the runtime draws the window itself: Qt's own painting of
// it is held back, the window is drawn whole into a 32-bit image by Qt's
// render(), and the image goes onto the window in the display's own pixel
// values, each colour allocated in the window's colour map once and kept
// (so the bulbs' palette, at most 236 colours, is realised as they are
// drawn). On any deeper display, and on other platforms, nothing of this
// is made.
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

class PaletteDisplay : public QObject {
public:
    // Made only for an X11 display of at most 8 bits per pixel; null
    // anywhere else. Every widget of `window` exists by then.
    static std::unique_ptr<PaletteDisplay> attachIfNeeded(QWidget& window);
    ~PaletteDisplay() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    PaletteDisplay(QWidget& window, xcb_connection_t* connection);
    void schedule();
    void present();
    void allocate(const std::vector<QRgb>& colours);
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
