// A grey circle with a black outline, as the fan panel's status lamps are
// drawn; shared by the reference windows.
#pragma once

#include <QPainter>
#include <QWidget>

class Circle : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(Qt::black);
        p.setBrush(QColor(128, 128, 128));
        p.drawEllipse(0, 0, width() - 1, height() - 1);
    }
};
