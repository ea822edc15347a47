#include "qt/accessibility.h"

#include "core/font.h"
#include "core/kinds/button.h"
#include "core/kinds/label.h"
#include "qt/form_window.h"
#include "qt/kind_faces.h"
#include "qt/qt_metrics.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <unordered_map>

namespace panel {

namespace {

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// "Alt+K" for a caption with an underlined K; empty for one without.
QString acceleratorOf(const std::string& caption)
{
    int underlined = -1;
    const std::string shown = stripAccelerators(caption, &underlined);
    if (underlined < 0 || static_cast<std::size_t>(underlined) >= shown.size())
        return {};
    const QString rest = fromUtf8(std::string_view(shown).substr(static_cast<std::size_t>(underlined)));
    const QString key = rest.left(rest.at(0).isHighSurrogate() ? 2 : 1).toUpper();
    return QStringLiteral("Alt+") + key;
}

FormWindow* formWindowOf(const QWidget* w) { return w ? dynamic_cast<FormWindow*>(w->window()) : nullptr; }

// A scroll bar of the window's own scroll area, the window's direct child,
// found by its place among the widgets: Qt may ask for a bar's interface
// while the area is still being made (Qt 6.8 does, from within the area's
// constructor), before the window knows its area and before the area knows
// its bars. The interface Qt gets then is the one it keeps for the bar.
bool isWindowsScrollBar(const QWidget& bar, const FormWindow& window)
{
    for (const QWidget* p = bar.parentWidget(); p && p != &window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return p->parentWidget() == &window;
    return false;
}

// The control that a widget shows, when it is that control's own widget and
// not a part inside it. Looked up on every question, so an interface made
// while the window was still being built finds its control later.
Control* controlOf(const QWidget* w)
{
    FormWindow* window = formWindowOf(w);
    if (!window)
        return nullptr;
    Control* c = window->controlFor(w);
    return c && window->widgetFor(c) == w ? c : nullptr;
}

// The interface of the widget that shows a control.
QAccessibleInterface* interfaceOf(FormWindow* window, const Control* c)
{
    QWidget* w = window ? window->widgetFor(c) : nullptr;
    return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

// The interface that a parent control's children name as their parent: the
// window itself for the controls placed straight on it, whose client area,
// with the scroll area and its viewport around it, is only a means of
// scrolling and not in the tree.
QAccessibleInterface* parentInterface(const QWidget* w)
{
    FormWindow* window = formWindowOf(w);
    if (!window)
        return nullptr;
    Control* c = window->controlFor(w);
    if (c == &window->form())
        return QAccessible::queryAccessibleInterface(window);
    return interfaceOf(window, c);
}

// The window's automatic scroll bars while they are shown, horizontal
// first: the only parts of the scroll area that a person works.
std::vector<QScrollBar*> shownScrollBars(const FormWindow& window)
{
    std::vector<QScrollBar*> bars;
    const QScrollArea* area = window.scrollArea();
    if (!area)
        return bars;
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        if (bar->isVisibleTo(&window))
            bars.push_back(bar);
    return bars;
}

// The main window, named by its title; its children are the client area's,
// then the scroll bars that are shown.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}

    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const auto list = children();
        return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                                           : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto list = children();
        const auto it = std::find(list.begin(), list.end(), child);
        return it == list.end() ? -1 : static_cast<int>(it - list.begin());
    }

private:
    std::vector<QAccessibleInterface*> children() const
    {
        std::vector<QAccessibleInterface*> list;
        auto* window = static_cast<FormWindow*>(widget());
        if (QAccessibleInterface* client = interfaceOf(window, &window->form()))
            for (int i = 0; i < client->childCount(); ++i)
                if (QAccessibleInterface* c = client->child(i))
                    list.push_back(c);
        for (QScrollBar* bar : shownScrollBars(*window))
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar))
                list.push_back(iface);
        return list;
    }
};

// One of the window's automatic scroll bars, a child of the window itself
// (the scroll area and the bar's holder are no nodes of their own): its
// position is its value, from 0 to the range that the client area does not
// show, in steps of its Increment; a value set moves the content as the bar
// would.
class ScrollBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ScrollBarAccessible(QScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(widget()->window());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(bar()->value());
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant& value) override { bar()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return bar()->singleStep(); }

private:
    QScrollBar* bar() const { return static_cast<QScrollBar*>(widget()); }
};

// A drawn control with a role of its own (a label: a static text) in the
// group box or window area that paints it. It has no object of its own; the
// parent's interface owns it.
class DrawnAccessible : public QAccessibleInterface {
public:
    DrawnAccessible(QWidget* container, const Control& control) : container_(container), control_(&control) {}

    // Valid while the parent's widget lives and the control is still one of
    // its children.
    bool isValid() const override
    {
        if (!container_)
            return false;
        Control* parent = controlOf(container_);
        const WinControl* w = parent ? parent->asWinControl() : nullptr;
        if (!w)
            return false;
        const auto& children = w->controls();
        return std::find(children.begin(), children.end(), control_) != children.end();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return container_ ? container_->window()->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override { return container_ ? parentInterface(container_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const KindFace* face = faceOf(*control_);
        if (t == QAccessible::Name && face->accessibleName)
            return face->accessibleName(*control_);
        if (t == QAccessible::Description && face->accessibleDescription)
            return face->accessibleDescription(*control_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The control's bounds on the screen; they count from the parent's
    // client area like its Left and Top.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = toQRect(*control_);
        return QRect(container_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return faceOf(*control_)->role; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.readOnly = true;
        s.invisible = !control_->visible() || !container_->isVisible();
        s.disabled = !control_->enabled() || !container_->isEnabled();
        return s;
    }

private:
    QPointer<QWidget> container_;
    const Control* control_;
};

// The widget of a windowed control: its role and name from its kind's row
// (a group box: Grouping, named by its caption; the window's client area:
// Client; a push button: Button, named by its caption, pressed through its
// action as by a click, which a disabled button ignores). An edit box is
// Qt's own line edit and answers as one.
// Parents list their children in description order, the drawn ones that
// have a role among them. Any other widget of the window that gets here is
// answered as Qt would answer a plain widget.
class ControlAccessible : public QAccessibleWidget {
public:
    explicit ControlAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}

    ~ControlAccessible() override
    {
        for (const auto& [control, id] : drawn_)
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::Role role() const override
    {
        const KindFace* face = ownFace();
        return face ? face->role : QAccessibleWidget::role();
    }

    // A control's parent is the control it is placed in (the window for the
    // controls straight on it).
    QAccessibleInterface* parent() const override
    {
        if (const Control* c = controlOf(widget()); c && c->parent())
            if (QAccessibleInterface* p = parentInterface(widget()->parentWidget()))
                return p;
        return QAccessibleWidget::parent();
    }

    QString text(QAccessible::Text t) const override
    {
        const Control* c = controlOf(widget());
        const KindFace* face = c ? faceOf(*c) : nullptr;
        if (t == QAccessible::Name && face && face->accessibleName)
            return face->accessibleName(*c);
        if (t == QAccessible::Accelerator && face && face->role == QAccessible::Button)
            return acceleratorOf(c->caption());
        // What the panel says beside a control that takes the focus (the
        // state of what its buttons switch), which a screen reader reads as
        // the focus comes.
        if (t == QAccessible::Description && c && c->asWinControl() && face && face->role != QAccessible::Grouping)
            return fromUtf8(textBeside(*c));
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (isButton()) {
            if (static_cast<QAbstractButton*>(widget())->isDown())
                s.pressed = true;
            if (asKind<Button>(*controlOf(widget())).isDefault())
                s.defaultButton = true;
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (isButton() && widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (isButton() && action == pressAction())
            static_cast<QAbstractButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (isButton() && action == pressAction())
            if (const QString key = text(QAccessible::Accelerator); !key.isEmpty())
                return {key};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

    int childCount() const override
    {
        if (!container())
            return QAccessibleWidget::childCount();
        return static_cast<int>(children().size());
    }

    QAccessibleInterface* child(int index) const override
    {
        if (!container())
            return QAccessibleWidget::child(index);
        const auto list = children();
        return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                                           : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!container())
            return QAccessibleWidget::indexOfChild(child);
        const auto list = children();
        const auto it = std::find(list.begin(), list.end(), child);
        return it == list.end() ? -1 : static_cast<int>(it - list.begin());
    }

private:
    const KindFace* ownFace() const
    {
        const Control* c = controlOf(widget());
        return c ? faceOf(*c) : nullptr;
    }

    // A button's widget is Qt's abstract button, whatever asks.
    bool isButton() const
    {
        const KindFace* face = ownFace();
        return face && face->role == QAccessible::Button;
    }

    // The model whose children this widget hosts: the window or a group box.
    WinControl* container() const
    {
        Control* c = controlOf(widget());
        return c && c->kind().acceptsControls ? c->asWinControl() : nullptr;
    }

    // The windowed children's own interfaces and one for each drawn child
    // that has a role, in description order.
    std::vector<QAccessibleInterface*> children() const
    {
        std::vector<QAccessibleInterface*> list;
        WinControl* parent = container();
        FormWindow* window = formWindowOf(widget());
        if (!parent || !window)
            return list;
        forgetRemoved(*parent);
        for (Control* c : parent->controls()) {
            if (c->windowed()) {
                if (QWidget* w = window->widgetFor(c))
                    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w))
                        list.push_back(iface);
            } else if (const KindFace* face = faceOf(*c); face && face->role != QAccessible::NoRole) {
                list.push_back(drawnFor(*c));
            }
        }
        return list;
    }

    QAccessibleInterface* drawnFor(const Control& control) const
    {
        if (auto it = drawn_.find(&control); it != drawn_.end())
            if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second))
                return iface;
        auto* iface = new DrawnAccessible(widget(), control);
        drawn_[&control] = QAccessible::registerAccessibleInterface(iface);
        return iface;
    }

    void forgetRemoved(const WinControl& parent) const
    {
        const auto& children = parent.controls();
        for (auto it = drawn_.begin(); it != drawn_.end();) {
            if (std::find(children.begin(), children.end(), it->first) == children.end()) {
                QAccessible::deleteAccessibleInterface(it->second);
                it = drawn_.erase(it);
            } else {
                ++it;
            }
        }
    }

    mutable std::unordered_map<const Control*, QAccessible::Id> drawn_;
};

}  // namespace

QAccessibleInterface* panelAccessibleFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    // The runtime's widgets declare no classes of their own to Qt: a button
    // is known to Qt as a QAbstractButton, every other one as a QWidget.
    if (className == QLatin1String("QWidget") && dynamic_cast<FormWindow*>(w))
        return new WindowAccessible(w);
    FormWindow* window = formWindowOf(w);
    if (!window || window == w)
        return nullptr;
    if (className == QLatin1String("QScrollBar"))
        return isWindowsScrollBar(*w, *window) ? new ScrollBarAccessible(static_cast<QScrollBar*>(w)) : nullptr;
    if (className == QLatin1String("QAbstractButton") || className == QLatin1String("QWidget"))
        return new ControlAccessible(w);
    return nullptr;
}

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    QAccessible::installFactory(panelAccessibleFactory);
    installed = true;
}

}  // namespace panel
