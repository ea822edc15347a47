#include "qt/error_boxes.h"

#include "core/messages.h"
#include "qt/shallow_display.h"
#include "qt/termination.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace panel {

namespace {

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

bool ErrorBoxes::canShow()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void ErrorBoxes::show(const std::string& text)
{
    if (!canShow())
        return;
    // The box's own loop goes on drawing the window, and a failure there (a
    // picture refused in each of many group boxes) comes back here while the
    // box is up. On the classic runtime each such failure opened a box of
    // its own from within the loop of the one before, at the same place on
    // the screen: the user saw one box in front and closed them one after
    // the other. A loop within a loop per failure is a stack that grows with
    // the number of failures (383 boxes came to nearly 5,000 frames), so
    // here a failure that arrives while a box is up waits its turn, and the
    // user still sees one box at a time, each with its own failure, in the
    // order the failures came, the next as soon as the one before is closed.
    pending_.push_back(text);
    if (shown_)
        return;
    shown_ = true;
    QWidget* active = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    while (!pending_.empty() && !ending_) {
        const std::string next = std::move(pending_.front());
        pending_.pop_front();
        QMessageBox box(QMessageBox::Critical, fromUtf8(title_), fromUtf8(next), QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        const auto drawn = ShallowDisplay::attachIfNeeded(box);
        box.exec();
    }
    pending_.clear();
    shown_ = false;
    if (active) {
        active->activateWindow();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }
}

void ErrorBoxes::showStartupReport(const std::string& report)
{
    if (!canShow())
        return;
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(startupErrorCaption), fromUtf8(report),
                    QMessageBox::Ok);
    // The desktop session may end the program while the box is up.
    const LoopWatch watch;
    const auto drawn = ShallowDisplay::attachIfNeeded(box);
    box.exec();
}

}  // namespace panel
