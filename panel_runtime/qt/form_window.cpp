#include "form_window.h"

#include "button.h"
#include "classic_look.h"
#include "edit.h"
#include "failure.h"
#include "group_box.h"
#include "loader.h"
#include "navigation.h"
#include "qt_metrics.h"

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

namespace {

void syncGeometry(QWidget* w, const Control& c)
{
    const QRect r = toQRect(c);
    w->setGeometry(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
}

// A parent's client area: paints its colour, its decoration and its drawn
// children; hosts the widgets of its windowed children.
class ContainerWidget : public QWidget, public Peer {
public:
    ContainerWidget(WinControl& model, FormWindow& window, QWidget* parent)
        : QWidget(parent), model_(model), window_(window)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void changed(Aspect a) override
    {
        if (a == Aspect::Bounds && &model_ != &window_.form()) {
            syncGeometry(this, model_);
            window_.updateScrollBars();
        } else if (a == Aspect::Visible && &model_ != &window_.form()) {
            setVisible(model_.visible());
            window_.updateScrollBars();
        } else if (a == Aspect::Enabled) {
            setEnabled(model_.enabled());
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        try {
            paintContainer(p, model_, e->rect());
        } catch (const Failure& f) {
            if (window_.onFailure) {
                // Reported once the paint is over, not inside it.
                auto report = window_.onFailure;
                QMetaObject::invokeMethod(qApp, [report, f] { report(f); }, Qt::QueuedConnection);
            }
        }
    }

private:
    WinControl& model_;
    FormWindow& window_;
};

class ButtonWidget : public QAbstractButton, public Peer {
public:
    ButtonWidget(Button& model, QWidget* parent) : QAbstractButton(parent), model_(model)
    {
        // The left mouse button gives the focus (mousePressEvent); the
        // others do not, so Qt's own focus on click is not used.
        setFocusPolicy(Qt::TabFocus);
        setAutoRepeat(false);
        setCheckable(false);
        connect(this, &QAbstractButton::clicked, this, [this] { model_.click(); });
    }

    void changed(Aspect a) override
    {
        if (a == Aspect::Bounds)
            syncGeometry(this, model_);
        else if (a == Aspect::Enabled)
            setEnabled(model_.enabled());
        else if (a == Aspect::Visible)
            setVisible(model_.visible());
        update();
    }

    // The heavy border goes with the focus among buttons, or to the default
    // button when a control that is no button holds the focus.
    bool heavyBorder() const
    {
        if (hasFocus())
            return true;
        if (!model_.isDefault())
            return false;
        QWidget* f = QApplication::focusWidget();
        return !f || f->window() != window() || !dynamic_cast<ButtonWidget*>(f);
    }

    void clickByKey() { model_.click(); }
    bool isDefault() const { return model_.isDefault(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintButton(p, model_, {.focused = hasFocus(), .heavy = heavyBorder(), .pressed = isDown()});
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // A press of the left button first takes the focus, and is dropped
        // when the focus cannot come here.
        if (e->button() == Qt::LeftButton && !hasFocus()) {
            setFocus(Qt::MouseFocusReason);
            if (!hasFocus()) {
                e->accept();
                return;
            }
        }
        QAbstractButton::mousePressEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Only Space presses a button; everything else is the window's.
        if (e->key() == Qt::Key_Space && !e->isAutoRepeat())
            QAbstractButton::keyPressEvent(e);
        else
            e->ignore();
    }

private:
    Button& model_;
};

class EditWidget : public QWidget, public Peer {
public:
    EditWidget(Edit& model, QWidget* parent) : QWidget(parent), model_(model), line_(new QLineEdit(this))
    {
        line_->setFrame(false);
        line_->setTextMargins(0, 0, 0, 0);
        line_->setContextMenuPolicy(Qt::NoContextMenu);
        setFocusProxy(line_);
        setFocusPolicy(Qt::StrongFocus);
        sync();
    }

    QLineEdit* line() const { return line_; }

    void changed(Aspect) override
    {
        sync();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintEditFrame(p, model_);
    }
    void resizeEvent(QResizeEvent*) override { placeLine(); }

private:
    void placeLine()
    {
        const int edge = model_.borderStyle() == bsSingleBorder ? (model_.ctl3D() ? 2 : 1) : 0;
        line_->setGeometry(rect().adjusted(edge, edge, -edge, -edge));
    }

    void sync()
    {
        syncGeometry(this, model_);
        setVisible(model_.visible());
        setEnabled(model_.enabled());
        line_->setReadOnly(model_.readOnly());
        line_->setMaxLength(model_.maxLength() > 0 ? model_.maxLength() : 32767);
        line_->setEchoMode(model_.passwordChar() ? QLineEdit::Password : QLineEdit::Normal);
        line_->setFont(toQFont(model_.font()));  // unsmoothed, as every classic text
        QPalette pal = line_->palette();
        pal.setColor(QPalette::Base, toQColor(model_.color()));
        pal.setColor(QPalette::Text, toQColor(model_.font().color));
        pal.setColor(QPalette::Disabled, QPalette::Base, toQColor(model_.color()));
        pal.setColor(QPalette::Disabled, QPalette::Text, toQColor(colors::clGrayText));
        line_->setPalette(pal);
        const QString text = QString::fromUtf8(model_.text().data(), static_cast<qsizetype>(model_.text().size()));
        if (line_->text() != text)
            line_->setText(text);
        placeLine();
    }

    Edit& model_;
    QLineEdit* line_;
};

}  // namespace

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

FormWindow::FormWindow(Form& form, QWidget* owner) : QWidget(owner, Qt::Window), form_(form)
{
    // Refused before any widget is made (see maxWindowNesting).
    if (const WinControl* deep = tooDeepForWindows(form))
        throw Failure("EOutOfResources", text::outOfResources, deep->place);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QString::fromUtf8(form.caption().data(), static_cast<qsizetype>(form.caption().size())));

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

    build();
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &FormWindow::focusChanged);
    updateScrollBars();
}

FormWindow::~FormWindow()
{
    // The child widgets go after this body; none of them may call back here.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    qApp->removeEventFilter(this);
    for (auto it = widgets_.begin(); it != widgets_.end(); ++it)
        const_cast<Control*>(it.key())->setPeer(nullptr);
    for (const auto& c : form_.components())
        if (auto* control = dynamic_cast<Control*>(c.get()))
            control->setPeer(nullptr);
}

void FormWindow::build()
{
    auto* client = new ContainerWidget(form_, *this, nullptr);
    client_ = client;
    widgets_.insert(&form_, client);
    controls_.insert(client, &form_);
    scroll_->setWidget(client);

    // Parents before children: the components are in order of creation.
    for (const auto& c : form_.components()) {
        auto* control = dynamic_cast<Control*>(c.get());
        if (!control || control == &form_ || !control->parent())
            continue;
        QWidget* parentWidget = widgets_.value(control->parent());
        if (!parentWidget)
            continue;
        QWidget* w = nullptr;
        Peer* peer = nullptr;
        if (auto* g = dynamic_cast<GroupBox*>(control)) {
            auto* cw = new ContainerWidget(*g, *this, parentWidget);
            w = cw;
            peer = cw;
        } else if (auto* b = dynamic_cast<Button*>(control)) {
            auto* bw = new ButtonWidget(*b, parentWidget);
            w = bw;
            peer = bw;
        } else if (auto* e = dynamic_cast<Edit*>(control)) {
            auto* ew = new EditWidget(*e, parentWidget);
            w = ew;
            peer = ew;
        } else {
            drawnPeers_.push_back(std::make_unique<DrawnPeer>(*control, *this));
            control->setPeer(drawnPeers_.back().get());
            continue;
        }
        syncGeometry(w, *control);
        w->setVisible(control->visible());
        w->setEnabled(control->enabled());
        widgets_.insert(control, w);
        controls_.insert(w, control);
        control->setPeer(peer);
    }
    form_.setPeer(client);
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
    if (form_.activeControl())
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
    return QWidget::event(e);
}

void FormWindow::focusChanged(QWidget* old, QWidget* now)
{
    if (now && now->window() == this) {
        if (auto* w = dynamic_cast<WinControl*>(controlFor(now)); w && w != &form_)
            form_.setActiveControl(w);
    }
    // The heavy border follows the focus: only the buttons that lose or take
    // it and the default buttons can change their look. (Repainting every
    // button instead would leave them all pending, and hiding a window with
    // many pending widgets costs Qt a search of that list per widget.)
    for (auto it = widgets_.cbegin(); it != widgets_.cend(); ++it)
        if (auto* b = dynamic_cast<ButtonWidget*>(it.value()); b && (b == old || b == now || b->isDefault()))
            b->update();
}

bool FormWindow::handleKey(int key, Qt::KeyboardModifiers mods)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != this)
        return false;
    auto* focused = dynamic_cast<WinControl*>(controlFor(focus));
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
        if (dynamic_cast<Edit*>(focused))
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
        if (enter) {
            if (auto* b = dynamic_cast<ButtonWidget*>(widgetFor(focused))) {
                b->clickByKey();
                return true;
            }
        }
        // Otherwise the default button takes Enter, the cancel button Esc.
        for (const auto& c : form_.components()) {
            auto* b = dynamic_cast<Button*>(c.get());
            if (b && b->canFocus() && (enter ? b->isDefault() : b->cancel())) {
                b->click();
                return true;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

bool FormWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (handleKey(k->key(), k->modifiers()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void FormWindow::updateScrollBars()
{
    if (updatingBars_ || !scroll_)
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
