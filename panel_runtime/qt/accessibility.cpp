#include "accessibility.h"

#include "button.h"
#include "font.h"
#include "form_window.h"
#include "group_box.h"
#include "label.h"
#include "qt_metrics.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <unordered_map>

namespace panel {

namespace {

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A caption as a person hears it: the accelerator marks are not read out.
QString spokenCaption(const std::string& caption, bool accelerators = true)
{
    return fromUtf8(accelerators ? stripAccelerators(caption) : caption);
}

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

// The main window, named by its title.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}
};

// A drawn label: a static text of the group box or window area that paints
// it. It has no object of its own; the parent's interface owns it.
class StaticTextAccessible : public QAccessibleInterface {
public:
    StaticTextAccessible(QWidget* container, const Label& label) : container_(container), label_(&label) {}

    // Valid while the parent's widget lives and the label is still one of
    // its children.
    bool isValid() const override
    {
        if (!container_)
            return false;
        auto* parent = dynamic_cast<WinControl*>(controlOf(container_));
        if (!parent)
            return false;
        const auto& children = parent->controls();
        return std::find(children.begin(), children.end(), label_) != children.end();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return container_ ? container_->window()->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override
    {
        return container_ ? QAccessible::queryAccessibleInterface(container_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return spokenCaption(label_->caption(), label_->showAccelChar());
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The label's bounds on the screen; they count from the parent's client
    // area like the label's Left and Top.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = toQRect(*label_);
        return QRect(container_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.readOnly = true;
        s.invisible = !label_->visible() || !container_->isVisible();
        s.disabled = !label_->enabled() || !container_->isEnabled();
        return s;
    }

    const Label* label() const { return label_; }

private:
    QPointer<QWidget> container_;
    const Label* label_;
};

// The widget of a windowed control that is no button: a group box (role
// Grouping, named by its caption), the window's client area, the frame of an
// edit box (whose text field is Qt's own line edit inside it). Group boxes
// and the client area list their children in description order, the drawn
// labels among them as static texts. Any other widget of the window that
// gets here is answered as Qt would answer a plain widget.
class ControlAccessible : public QAccessibleWidget {
public:
    explicit ControlAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}

    ~ControlAccessible() override
    {
        for (const auto& [label, id] : texts_)
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::Role role() const override
    {
        return dynamic_cast<GroupBox*>(controlOf(widget())) ? QAccessible::Grouping : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            if (auto* group = dynamic_cast<GroupBox*>(controlOf(widget())))
                return spokenCaption(group->caption());
        return QAccessibleWidget::text(t);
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
    // The model whose children this widget hosts: the window or a group box.
    WinControl* container() const
    {
        Control* c = controlOf(widget());
        return dynamic_cast<Form*>(c) || dynamic_cast<GroupBox*>(c) ? static_cast<WinControl*>(c) : nullptr;
    }

    // The windowed children's own interfaces and a static text for each
    // label, in description order. Shapes and pictures carry no text and are
    // left out.
    std::vector<QAccessibleInterface*> children() const
    {
        std::vector<QAccessibleInterface*> list;
        WinControl* parent = container();
        FormWindow* window = formWindowOf(widget());
        if (!parent || !window)
            return list;
        forgetRemovedLabels(*parent);
        for (Control* c : parent->controls()) {
            if (c->windowed()) {
                if (QWidget* w = window->widgetFor(c))
                    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w))
                        list.push_back(iface);
            } else if (auto* label = dynamic_cast<const Label*>(c)) {
                list.push_back(staticTextFor(*label));
            }
        }
        return list;
    }

    QAccessibleInterface* staticTextFor(const Label& label) const
    {
        if (auto it = texts_.find(&label); it != texts_.end())
            if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second))
                return iface;
        auto* iface = new StaticTextAccessible(widget(), label);
        texts_[&label] = QAccessible::registerAccessibleInterface(iface);
        return iface;
    }

    void forgetRemovedLabels(const WinControl& parent) const
    {
        const auto& children = parent.controls();
        for (auto it = texts_.begin(); it != texts_.end();) {
            if (std::find(children.begin(), children.end(), it->first) == children.end()) {
                QAccessible::deleteAccessibleInterface(it->second);
                it = texts_.erase(it);
            } else {
                ++it;
            }
        }
    }

    mutable std::unordered_map<const Label*, QAccessible::Id> texts_;
};

// A push button, named by its caption; pressing it through the interface is
// a click, which a disabled button ignores.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (const Button* b = model()) {
            if (t == QAccessible::Name)
                return spokenCaption(b->caption());
            if (t == QAccessible::Accelerator)
                return acceleratorOf(b->caption());
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (button()->isDown())
            s.pressed = true;
        if (const Button* b = model(); b && b->isDefault())
            s.defaultButton = true;
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction())
            if (const QString key = text(QAccessible::Accelerator); !key.isEmpty())
                return {key};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    const Button* model() const { return dynamic_cast<const Button*>(controlOf(widget())); }
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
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
    if (className == QLatin1String("QAbstractButton"))
        return new ButtonAccessible(w);
    if (className == QLatin1String("QWidget"))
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
