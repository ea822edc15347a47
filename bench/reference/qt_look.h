// The look every plain Qt yardstick of the bench shares with the panels:
// Qt's "Windows" style and the classic default GUI font (Liberation Sans,
// 11 pixels). Made once the application object exists.
#pragma once

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

inline void useClassicQtLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
}
