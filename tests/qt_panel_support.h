// Shared by the tests of the Qt layer: windows built from description text
// and shown offscreen, their pixels, their focus and input through the
// window's own input path.
#pragma once

#include "qt/application.h"
#include "core/form.h"
#include "core/picture.h"
#include "qt/form_window.h"
#include "qt/qt_metrics.h"
#include "qt/window_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace panel::qt_test {

// A main window with the panels' own root values (480 x 320 unless asked,
// clBtnFace, "MS Sans Serif" at -11) around the given controls.
inline std::string formText(std::string_view children, int width = 320, int height = 240)
{
    std::string s = "TForm1 Form1 {\n"
                    "  Left = 0\n  Top = 0\n";
    s += "  Width = " + std::to_string(width) + "\n";
    s += "  Height = " + std::to_string(height) + "\n";
    s += "  Caption = \"Uji\"\n"
         "  Color = clBtnFace\n"
         "  Font.Charset = DEFAULT_CHARSET\n"
         "  Font.Color = clWindowText\n"
         "  Font.Height = -11\n"
         "  Font.Name = \"MS Sans Serif\"\n"
         "  Font.Style = []\n"
         "  OldCreateOrder = False\n"
         "  PixelsPerInch = 96\n"
         "  TextHeight = 13\n";
    s += children;
    s += "\n}\n";
    return s;
}

inline std::string readSource(const std::string& relative)
{
    const std::string file = std::string(PANELS_SOURCE_DIR) + "/" + relative;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "r,g,b" of a pixel, so that a failed comparison says what was there.
inline std::string pixel(const QImage& image, int x, int y)
{
    if (!image.valid(x, y))
        return "outside";
    const QRgb p = image.pixel(x, y);
    return std::to_string(qRed(p)) + "," + std::to_string(qGreen(p)) + "," + std::to_string(qBlue(p));
}
inline std::string rgbText(Color c)
{
    const QColor q = toQColor(c);
    return std::to_string(q.red()) + "," + std::to_string(q.green()) + "," + std::to_string(q.blue());
}
inline bool isColor(const QImage& image, int x, int y, Color c) { return pixel(image, x, y) == rgbText(c); }

// Whether a pixel is dark enough to be ink of black text.
inline bool isInk(const QImage& image, int x, int y)
{
    return image.valid(x, y) && qGray(image.pixel(x, y)) < 96;
}

// The smallest rectangle around the ink inside `area`; null when none.
inline QRect inkBounds(const QImage& image, const QRect& area)
{
    QRect r;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(image, x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

// A window built from a description the way start-up builds it, shown and
// active on the offscreen screen (of the screen's density, or the one given).
class PanelWindow {
public:
    explicit PanelWindow(std::string_view text, bool show = true, int pixelsPerInch = 0)
    {
        form_ = TApplication::instance()->buildFromText(text, "Uji.form", {}, pixelsPerInch);
        window_ = std::make_unique<FormWindow>(*form_, nullptr);
        window_->onCloseRequested = [this] { ++closeRequests_; };
        // The offscreen platform draws no frame around the client area.
        applyOpening(*window_, *form_, openingOf(*form_, {}));
        for (const auto& c : form_->components())
            c->windowMade();
        if (show)
            this->show();
    }

    void show()
    {
        window_->show();
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get()))
            ADD_FAILURE() << "the window did not become active";
    }

    Form& form() const { return *form_; }
    FormWindow& window() const { return *window_; }
    int closeRequests() const { return closeRequests_; }

    template <class T = Control>
    T& get(std::string_view name) const
    {
        Component* c = name == "Form1" ? form_.get() : form_->findComponent(name);
        auto* t = dynamic_cast<T*>(c);
        if (!t)
            throw std::runtime_error("no such control: " + std::string(name));
        return *t;
    }
    QWidget* widget(std::string_view name) const { return window_->widgetFor(&get(name)); }

    // The root's client area as drawn now, in its own unscrolled pixels.
    QImage grab() const { return window_->clientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // One windowed control as drawn now, in its own pixels.
    QImage grab(std::string_view name) const
    {
        return widget(name)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // What the window's surface holds now, as the screen shows it (not a
    // fresh drawing): a look that was never repainted stays stale here.
    QImage onScreen(std::string_view name) const
    {
        const QPixmap all = window_->screen()->grabWindow(window_->winId());
        const QRect r(at(name, QPoint(0, 0)), widget(name)->size());
        return all.toImage().copy(r).convertToFormat(QImage::Format_RGB32);
    }

    // The name of the control holding the focus: "" for none in this window,
    // "Form1" for the window itself.
    std::string focused() const
    {
        QWidget* f = QApplication::focusWidget();
        if (!f || f->window() != window_.get())
            return "";
        Control* c = window_->controlFor(f);
        return c ? (c == form_.get() ? "Form1" : c->name()) : "";
    }

    void focus(std::string_view name) const
    {
        widget(name)->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    // Keys and the mouse take the real input path, through the window.
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QTest::keyClick(window_->windowHandle(), static_cast<Qt::Key>(key), mods);
    }
    void keyPress(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QTest::keyPress(window_->windowHandle(), static_cast<Qt::Key>(key), mods);
    }
    void keyRelease(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QTest::keyRelease(window_->windowHandle(), static_cast<Qt::Key>(key), mods);
    }
    // A point of a control, in window coordinates.
    QPoint at(std::string_view name, QPoint inside) const
    {
        return widget(name)->mapTo(window_.get(), inside);
    }
    QPoint centreOf(std::string_view name) const { return at(name, widget(name)->rect().center()); }
    void mousePress(QPoint p, Qt::MouseButton b = Qt::LeftButton) const
    {
        QTest::mousePress(window_->windowHandle(), b, Qt::NoModifier, p);
    }
    void mouseRelease(QPoint p, Qt::MouseButton b = Qt::LeftButton) const
    {
        QTest::mouseRelease(window_->windowHandle(), b, Qt::NoModifier, p);
    }
    void mouseMove(QPoint p) const { QTest::mouseMove(window_->windowHandle(), p); }
    void click(std::string_view name) const
    {
        const QPoint p = centreOf(name);
        mousePress(p);
        mouseRelease(p);
    }

private:
    std::unique_ptr<Form> form_;
    std::unique_ptr<FormWindow> window_;
    int closeRequests_ = 0;
};

// A picture kind of the tests' own, so that where a picture lands can be
// told from the pixels: solid red with a blue top-left pixel and a green
// bottom-right one.
class MarkedPicture : public Picture {
public:
    MarkedPicture(int w, int h)
    {
        bmp_.width = w;
        bmp_.height = h;
        bmp_.pixels.assign(static_cast<std::size_t>(w * h * 3), 0);
        for (int i = 0; i < w * h; ++i)
            bmp_.pixels[static_cast<std::size_t>(i * 3)] = 255;
        auto put = [&](int x, int y, int r, int g, int b) {
            auto* p = &bmp_.pixels[static_cast<std::size_t>((y * w + x) * 3)];
            p[0] = static_cast<std::uint8_t>(r);
            p[1] = static_cast<std::uint8_t>(g);
            p[2] = static_cast<std::uint8_t>(b);
        };
        put(0, 0, 0, 0, 255);
        put(w - 1, h - 1, 0, 255, 0);
    }
    int width() const override { return bmp_.width; }
    int height() const override { return bmp_.height; }
    const Bitmap& bitmap(int) override { return bmp_; }

private:
    Bitmap bmp_;
};

}  // namespace panel::qt_test
