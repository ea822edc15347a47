/*
 * Builds the program's icon from the compiled-in XPM picture through an icon engine that answers
 * from one held pixmap and ignores mode and state, so a disabled icon looks like a normal one.
 */
#include "qt/program_icon.h"

#include "qt/panel_icon.xpm"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace panel {

namespace {

class OnePictureEngine final : public QIconEngine {
public:
    explicit OnePictureEngine(QPixmap picture) : picture_(std::move(picture)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawPixmap(rect, picture_);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // An empty size must not reach scaled(), which would return a null pixmap.
        if (size == picture_.size() || size.isEmpty())
            return picture_;
        // Another size (a taskbar's own choice): scaled for the caller
        // alone, never kept in the application's cache.
        return picture_.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return pixmap(size * scale, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Fitted in proportion, never enlarged: a 32x32 picture gives 16x16 for 16x24, and stays
        // 32x32 for 48x48.
        return picture_.size().scaled(size, Qt::KeepAspectRatio).boundedTo(picture_.size());
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {picture_.size()}; }
    // The caller owns the copy; QPixmap's implicit sharing keeps the pixels from being duplicated.
    QIconEngine* clone() const override { return new OnePictureEngine(picture_); }
    QString key() const override { return QStringLiteral("panel_program_icon"); }
    bool isNull() override { return picture_.isNull(); }

private:
    QPixmap picture_;
};

}  // namespace

// Needs the application object first, as any QPixmap does; the QIcon takes ownership of the
// engine.
QIcon programIcon() { return QIcon(new OnePictureEngine(QPixmap(panel_icon_xpm))); }

}  // namespace panel
