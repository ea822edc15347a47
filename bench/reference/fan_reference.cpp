// The fan panel's window written directly with Qt widgets: no description,
// no runtime, nothing between the program and Qt. It is the yardstick the
// four panel programs are measured against: same window place and size,
// same "Windows" style, same font (Liberation Sans, 11 pixels, the status
// texts bold at 24), the same group boxes, labels, buttons and painted
// circles, and the same title.
#include "circle.h"
#include "qt_look.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#ifdef REFERENCE_TUNED
#include "qt/platform.h"
#endif

namespace {

void fanGroup(QWidget* window, const char* caption, int top)
{
    auto* group = new QGroupBox(QString::fromLatin1(caption), window);
    group->setGeometry(16, top, 425, 115);

    auto* label = new QLabel(QStringLiteral("Status Fan :"), group);
    label->setGeometry(8, 16, 57, 13);

    auto* lamp = new Circle(group);
    lamp->setGeometry(8, 40, 50, 50);

    QFont bold(QStringLiteral("Liberation Sans"));
    bold.setPixelSize(24);
    bold.setBold(true);
    auto* status = new QLabel(QStringLiteral("Tidak Aktif"), group);
    status->setFont(bold);
    status->setGeometry(72, 48, 124, 29);

    const char* buttons[] = {"Angin Masuk", "Angin Keluar", "Nonaktifkan"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(buttons[i]), group);
        b->setGeometry(336, 16 + 32 * i, 75, 25);
    }
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef REFERENCE_TUNED
    // The same window with the runtime's start-up cuts and its choice of
    // Qt's loop: what they alone are worth, apart from anything else the
    // runtime does.
    panel::StartupFacts facts;
    facts.windowTakesText = false;
    panel::preparePlatform(facts);
#endif
    QApplication app(argc, argv);
#ifdef REFERENCE_TUNED
    panel::restoreEnvironment();
#endif
    useClassicQtLook();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Kendali Fan Sirkulasi melalui Port Paralel"));
    fanGroup(&window, "Fan 1", 8);
    fanGroup(&window, "Fan 2", 128);
    auto* leave = new QPushButton(QStringLiteral("Keluar Aplikasi"), &window);
    leave->setGeometry(16, 248, 75, 25);

    window.setGeometry(426, 307, 480, 320);
    window.show();
    return app.exec();
}
