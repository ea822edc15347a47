// The main window on Qt: one widget per windowed control, drawn controls
// painted by their parent, the classic focus keys and automatic scroll bars.
#pragma once

#include "core/form.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollArea;

namespace panel {

class ControlWidget;
class Failure;
class ShallowDisplay;

class FormWindow : public QWidget {
public:
    explicit FormWindow(Form& form, QWidget* owner = nullptr);
    // The window's frame and title alone, from the window's own stored
    // values, for a window made before its components are read;
    // buildContents adds the rest once they are.
    enum class Contents { Later };
    FormWindow(Form& form, QWidget* owner, Contents);
    ~FormWindow() override;
    // One widget per windowed control, drawn controls by their parents, the
    // scroll range. Throws failures::outOfResources for a window nested too
    // deep or with too many windowed controls (maxWindowNesting,
    // maxWindows), before any control's widget is made.
    void buildContents();

    Form& form() const { return form_; }
    // The widget that shows a windowed control (or the container of a drawn
    // one's parent), and back.
    QWidget* widgetFor(const Control* c) const;
    Control* controlFor(const QWidget* w) const;
    // The client area that holds the root's controls, scrolled as a whole.
    QWidget* clientArea() const { return client_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // Gives the focus by the first-focus rule, the first time the window
    // becomes active.
    void focusFirst();
    // The window's keyboard handling: the focus keys, Enter and Escape, and
    // the accelerators of the captions (`text`: what the key types, if
    // anything). True when the window took the key.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, const QString& text = QString());
    // Scrolls the client area so that the control shows, as when it takes
    // the focus.
    void scrollIntoView(const Control& c);
    // Recomputes the scroll range and which bars show.
    void updateScrollBars();

    // Set by the application: the user asked to close or to minimise.
    std::function<void()> onCloseRequested;
    std::function<void()> onMinimizeRequested;
    // A fault while drawing (a damaged picture), reported after the paint.
    std::function<void(const Failure&)> onFailure;

protected:
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class DrawnPeer;
    void build();
    void focusChanged(QWidget* old, QWidget* now);
    bool handleAccelerator(int key, Qt::KeyboardModifiers modifiers, const QString& text, WinControl* focused);

    Form& form_;
    QScrollArea* scroll_ = nullptr;
    QWidget* client_ = nullptr;
    QHash<const Control*, QWidget*> widgets_;
    QHash<const QWidget*, Control*> controls_;
    std::vector<std::unique_ptr<DrawnPeer>> drawnPeers_;
    // The windowed controls' widgets, told when the focus moves.
    std::vector<ControlWidget*> peers_;
    // Draws the window where Qt cannot: a display of 8 bits per pixel.
    std::unique_ptr<ShallowDisplay> shallowDisplay_;
    bool updatingBars_ = false;
    bool focusGiven_ = false;
};

}  // namespace panel
