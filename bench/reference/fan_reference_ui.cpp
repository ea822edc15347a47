// The fan panel's window read at run time from a Qt Designer form
// (fan_reference.ui, compiled in as a resource) by Qt's QUiLoader: the
// run-time .ui loader build of the same window as fan_reference, with the
// same style, fonts, place, size and title.
#include "circle.h"
#include "qt_look.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QUiLoader>

namespace {

// The loader knows Qt's own widgets and those of installed designer
// plugins; the painted lamp is made here.
class Loader : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (className != QLatin1String("Circle"))
            return QUiLoader::createWidget(className, parent, name);
        auto* circle = new Circle(parent);
        circle->setObjectName(name);
        return circle;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    useClassicQtLook();

    QFile form(QStringLiteral(":/fan_reference.ui"));
    if (!form.open(QIODevice::ReadOnly))
        return 1;
    Loader loader;
    QWidget* window = loader.load(&form);
    if (!window)
        return 1;
    // A form stores font sizes in points only; the status texts are 24 pixels.
    QFont bold(QStringLiteral("Liberation Sans"));
    bold.setPixelSize(24);
    bold.setBold(true);
    for (const char* name : {"status1", "status2"})
        window->findChild<QLabel*>(QLatin1String(name))->setFont(bold);
    // A form gives its top-level widget a size, not a place.
    window->move(426, 307);
    window->show();
    const int result = app.exec();
    delete window;
    return result;
}
