#include "qt/form_window.h"

#include "core/failure.h"
#include "core/kinds/button.h"
#include "core/loader.h"
#include "core/navigation.h"
#include "qt/kind_faces.h"
#include "qt/shallow_display.h"
#include "qt/qt_metrics.h"
#include "qt/window_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace panel {

// A drawn control's platform side: repaints its area of the parent.
class FormWindow::DrawnPeer : public Peer {
public:
    DrawnPeer(Control& model, FormWindow& window) : model_(model), window_(window), last_(bounds()) {}

    void changed(Aspect a) override
    {
        QWidget* parent = window_.widgetFor(model_.parent());
        if (!parent)
            return;
        parent->update(last_);
        last_ = bounds();
        parent->update(last_);
        if (a == Aspect::Bounds || a == Aspect::Visible)
            if (model_.parent() == &window_.form())
                window_.updateScrollBars();
    }

private:
    QRect bounds() const { return toQRect(model_); }
    Control& model_;
    FormWindow& window_;
    QRect last_;
};

FormWindow::FormWindow(Form& form, QWidget* owner) : FormWindow(form, owner, Contents::Later)
{
    buildContents();
}

FormWindow::FormWindow(Form& form, QWidget* owner, Contents) : QWidget(owner, Qt::Window), form_(form)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The frame and title-bar buttons the description stores, before the
    // platform's window is made.
    setWindowFlags(windowStyleOf(form).flags);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QString::fromUtf8(form.caption().data(), static_cast<qsizetype>(form.caption().size())));
    // What Qt draws itself (the scroll bars) takes the panel's face and edges.
    setPalette(schemePalette());

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(false);
    for (QScrollBar* bar : {scroll_->horizontalScrollBar(), scroll_->verticalScrollBar()}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setTracking(false);
    }
    scroll_->horizontalScrollBar()->setSingleStep(form.horzScrollBar().increment);
    scroll_->verticalScrollBar()->setSingleStep(form.vertScrollBar().increment);
    scroll_->horizontalScrollBar()->setTracking(form.horzScrollBar().tracking);
    scroll_->verticalScrollBar()->setTracking(form.vertScrollBar().tracking);
}

void FormWindow::buildContents()
{
    // Refused before any control's widget is made (see maxWindowNesting and
    // maxWindows).
    checkWindowLimits(form_);
    build();
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &FormWindow::focusChanged);
    updateScrollBars();
    shallowDisplay_ = ShallowDisplay::attachIfNeeded(*this);
}

FormWindow::~FormWindow()
{
    // The child widgets go after this body; none of them may call back here.
    // Nothing here may allocate (a window is also destroyed when memory ran
    // out while it was built): the tables are walked read-only, as a
    // writable walk of an empty table makes one.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    qApp->removeEventFilter(this);
    for (auto it = widgets_.cbegin(); it != widgets_.cend(); ++it)
        const_cast<Control*>(it.key())->setPeer(nullptr);
    for (const auto& c : form_.components())
        if (Control* control = c->asControl())
            control->setPeer(nullptr);
}

void FormWindow::build()
{
    ControlWidget* clientPeer = nullptr;
    client_ = faceOf(form_)->makeWidget(form_, *this, nullptr, clientPeer);
    widgets_.insert(&form_, client_);
    controls_.insert(client_, &form_);
    scroll_->setWidget(client_);

    // Parents before children: the components are in order of creation.
    for (const auto& c : form_.components()) {
        Control* control = c->asControl();
        if (!control || control == &form_ || !control->parent())
            continue;
        QWidget* parentWidget = widgets_.value(control->parent());
        if (!parentWidget)
            continue;
        const KindFace* face = faceOf(*control);
        if (!face || !face->makeWidget) {
            drawnPeers_.push_back(std::make_unique<DrawnPeer>(*control, *this));
            control->setPeer(drawnPeers_.back().get());
            continue;
        }
        ControlWidget* peer = nullptr;
        QWidget* w = face->makeWidget(*control, *this, parentWidget, peer);
        syncGeometry(w, *control);
        w->setVisible(control->visible());
        w->setEnabled(control->enabled());
        widgets_.insert(control, w);
        controls_.insert(w, control);
        peers_.push_back(peer);
        control->setPeer(peer);
    }
    form_.setPeer(clientPeer);
}

QWidget* FormWindow::widgetFor(const Control* c) const { return widgets_.value(c); }

Control* FormWindow::controlFor(const QWidget* w) const
{
    for (; w; w = w->parentWidget()) {
        if (auto* c = controls_.value(w))
            return c;
        if (w == this)
            return &form_;
    }
    return nullptr;
}

void FormWindow::focusFirst()
{
    // Once, unless a control took the focus before the window became
    // active: afterwards the window gets back the focus it had.
    if (focusGiven_)
        return;
    focusGiven_ = true;
    if (QWidget* f = focusWidget(); f && f != this)
        return;
    if (WinControl* first = firstFocus(form_)) {
        if (QWidget* w = widgetFor(first))
            w->setFocus(Qt::ActiveWindowFocusReason);
    } else {
        setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool FormWindow::focusNextPrevChild(bool)
{
    // The window's own key handling moves the focus; Qt's chain is not used.
    return true;
}

void FormWindow::closeEvent(QCloseEvent* e)
{
    // The main window is not hidden by a close: the whole program ends.
    e->ignore();
    if (onCloseRequested)
        onCloseRequested();
}

void FormWindow::resizeEvent(QResizeEvent*)
{
    scroll_->setGeometry(rect());
    updateScrollBars();
}

void FormWindow::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && onMinimizeRequested)
        onMinimizeRequested();
    QWidget::changeEvent(e);
}

bool FormWindow::event(QEvent* e)
{
    // The window's Visible follows the screen: a control can take the focus
    // only while the window that holds it is shown.
    if (e->type() == QEvent::Show)
        form_.setVisible(true);
    else if (e->type() == QEvent::Hide)
        form_.setVisible(false);
    else if (e->type() == QEvent::WindowActivate)
        focusFirst();
    else if (e->type() == QEvent::ApplicationPaletteChange) {
        // The desktop's scheme changed while the panel runs: every system
        // colour is drawn anew in it.
        setPalette(schemePalette());
        if (client_)
            client_->update();
        for (ControlWidget* peer : peers_)
            peer->changed(Aspect::Look);
    }
    return QWidget::event(e);
}

void FormWindow::focusChanged(QWidget* old, QWidget* now)
{
    if (now && now->window() == this) {
        Control* c = controlFor(now);
        if (WinControl* w = c ? c->asWinControl() : nullptr; w && w != &form_) {
            form_.setActiveControl(w);
            scrollIntoView(*w);
        }
    }
    for (ControlWidget* peer : peers_)
        peer->focusMoved(old, now);
}

void FormWindow::scrollIntoView(const Control& c)
{
    QScrollBar* h = scroll_->horizontalScrollBar();
    QScrollBar* v = scroll_->verticalScrollBar();
    const ScrollBars bars{scroll_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn,
                          scroll_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn};
    const QSize view = scroll_->viewport()->size();
    const ScrollPosition to =
        panel::scrollIntoView(form_, c, {h->value(), v->value()}, view.width(), view.height(), bars);
    h->setValue(to.horizontal);
    v->setValue(to.vertical);
}

bool FormWindow::handleAccelerator(int key, Qt::KeyboardModifiers mods, const QString& text, WinControl* focused)
{
    // Ctrl with Alt is how some keyboards type a third character of a key;
    // neither that nor a Ctrl key is an accelerator.
    if (mods & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    // Qt names a Latin-1 key by its capital; any other character comes as
    // the text the key types.
    char32_t typed = 0;
    if (key >= 0x21 && key <= 0xFF)
        typed = static_cast<char32_t>(key);
    else if (const auto codes = text.toUcs4(); codes.size() == 1 && codes[0] >= 0x21)
        typed = codes[0];
    const AcceleratorHit hit = findAccelerator(form_, focused, typed, mods & Qt::AltModifier);
    if (!hit.control)
        return false;
    if (hit.action.focus) {
        if (QWidget* w = widgetFor(hit.action.focus))
            w->setFocus(Qt::ShortcutFocusReason);
    }
    if (hit.action.click)
        hit.control->click();
    return true;
}

bool FormWindow::handleKey(int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != this)
        return false;
    Control* focusedControl = controlFor(focus);
    WinControl* focused = focusedControl ? focusedControl->asWinControl() : nullptr;
    if (focused == &form_)
        focused = nullptr;
    const bool alt = mods & Qt::AltModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;

    auto moveTo = [this](WinControl* target, Qt::FocusReason reason) {
        if (target)
            if (QWidget* w = widgetFor(target))
                w->setFocus(reason);
        return true;
    };

    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (alt || ctrl)
            return false;
        return moveTo(navigate(form_, focused, (key == Qt::Key_Backtab || shift) ? FocusKey::BackTab : FocusKey::Tab),
                      key == Qt::Key_Tab && !shift ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (alt)
            return false;
        // An edit box keeps the arrows for its caret.
        if (focused && focused->kind().takesText)
            return false;
        const FocusKey k = key == Qt::Key_Left ? FocusKey::Left
                           : key == Qt::Key_Right ? FocusKey::Right
                           : key == Qt::Key_Up    ? FocusKey::Up
                                                  : FocusKey::Down;
        return moveTo(navigate(form_, focused, k), Qt::OtherFocusReason);
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: {
        const bool enter = key != Qt::Key_Escape;
        if (enter && (alt || ctrl || shift))
            return false;
        if (Button* b = buttonForKey(form_, focused, enter ? DialogKey::Enter : DialogKey::Escape))
            b->click();
        return true;
    }
    default:
        return handleAccelerator(key, mods, text, focused);
    }
}

bool FormWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (handleKey(k->key(), k->modifiers(), k->text()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void FormWindow::updateScrollBars()
{
    if (updatingBars_ || !client_)
        return;
    updatingBars_ = true;
    const ScrollRange range = form_.autoScroll() ? scrollRange(form_) : ScrollRange{};
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    const ScrollBars bars = scrollBarsFor(width(), height(), range, extent);
    scroll_->setHorizontalScrollBarPolicy(bars.horizontal && form_.horzScrollBar().visible ? Qt::ScrollBarAlwaysOn
                                                                                          : Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(bars.vertical && form_.vertScrollBar().visible ? Qt::ScrollBarAlwaysOn
                                                                                      : Qt::ScrollBarAlwaysOff);
    const int clientW = width() - (bars.vertical ? extent : 0);
    const int clientH = height() - (bars.horizontal ? extent : 0);
    client_->resize(std::max(range.horizontal, clientW), std::max(range.vertical, clientH));
    updatingBars_ = false;
}

}  // namespace panel
