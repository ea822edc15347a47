// One row per kind: its widget (or none, for a kind its parent paints), its
// painter and its accessible role and name. The widgets themselves are here
// too; the painters are the classic look's (qt/classic_look.cpp).
#include "qt/kind_faces.h"

#include "core/failure.h"
#include "core/kinds/button.h"
#include "core/kinds/edit.h"
#include "core/kinds/kinds.h"
#include "core/kinds/label.h"
#include "core/kinds/shape.h"
#include "qt/classic_look.h"
#include "qt/form_window.h"
#include "qt/qt_metrics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QRegion>
#include <QStyleFactory>
#include <QValidator>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace panel {

namespace {

// A parent's client area: paints its colour, its decoration and its drawn
// children; hosts the widgets of its windowed children.
class ContainerWidget : public QWidget, public ControlWidget {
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

class ButtonWidget : public QAbstractButton, public ControlWidget {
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

    // The heavy border follows the focus: only the buttons that lose or take
    // it and the default buttons can change their look. (Repainting every
    // button instead would leave them all pending, and hiding a window with
    // many pending widgets costs Qt a search of that list per widget.)
    void focusMoved(const QWidget* old, const QWidget* now) override
    {
        if (this == old || this == now || model_.isDefault())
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

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        faceOf(model_)->paint(p, model_, {.focused = hasFocus(), .heavy = heavyBorder(), .pressed = isDown()});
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

// The letter case an edit box keeps its text in (CharCase): what it shows
// and what is typed or pasted into it alike.
QString inCharCase(const QString& text, int charCase)
{
    return charCase == ecUpperCase ? text.toUpper() : charCase == ecLowerCase ? text.toLower() : text;
}

class CharCaseValidator : public QValidator {
public:
    CharCaseValidator(const Edit& model, QObject* parent) : QValidator(parent), model_(model) {}
    State validate(QString& input, int&) const override
    {
        input = inCharCase(input, model_.charCase());
        return Acceptable;
    }

private:
    const Edit& model_;
};

// Draws the box's own PasswordChar for each character of a password box, at
// once, instead of the platform's bullet after a delay.
class PasswordStyle : public QProxyStyle {
public:
    PasswordStyle(const Edit& model, QObject* parent)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), model_(model)
    {
        setParent(parent);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return model_.passwordChar();
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    const Edit& model_;
};

// The edit box is Qt's own line edit, so that a screen reader meets one
// text field with its text as the value, as it meets any line edit; the
// classic frame is painted over the line edit's edge, which its text
// margins keep clear of the text.
// With AutoSelect it selects its whole text when the focus comes to it other
// than by the mouse (Tab, an arrow key, the window's first focus); without,
// it keeps the selection and caret it had. Its selection outlives the focus:
// hidden while it is away (HideSelection True) or shown (False); Qt's own
// field would drop it.
class EditWidget : public QLineEdit, public ControlWidget {
public:
    EditWidget(Edit& model, QWidget* parent) : QLineEdit(parent), model_(model)
    {
        setFrame(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        setValidator(new CharCaseValidator(model_, this));
        setFocusPolicy(Qt::StrongFocus);
        // As the text grows shorter, so does the room for typing, down to
        // the limit.
        connect(this, &QLineEdit::textChanged, this, [this](const QString& now) { limitTyping(now); });
        sync();
    }

    void changed(Aspect) override
    {
        sync();
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QLineEdit::paintEvent(e);
        // Only the edge: the inside is the line edit's, in the box's colour.
        QPainter p(this);
        p.setClipRegion(QRegion(rect()) - QRegion(textArea()));
        faceOf(model_)->paint(p, model_, {});
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        const Selection kept{selectionStart(), selectionLength(), cursorPosition()};
        QLineEdit::focusOutEvent(e);
        if (kept.start < 0)
            return;
        kept_ = kept;
        if (model_.hideSelection())
            deselect();
        else if (!hasSelectedText())
            restore(kept);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        if (kept_ && !hasSelectedText())
            restore(*kept_);
        kept_.reset();
        const bool hadSelection = hasSelectedText();
        const int cursor = cursorPosition();
        QLineEdit::focusInEvent(e);
        // The window becoming active again gives the focus back where it
        // was: that is no entering of the box.
        const bool entered = e->reason() != Qt::MouseFocusReason && e->reason() != Qt::PopupFocusReason &&
                             !(e->reason() == Qt::ActiveWindowFocusReason && focusedBefore_);
        focusedBefore_ = true;
        if (entered && model_.autoSelect()) {
            selectAll();
        } else if (!hadSelection && hasSelectedText()) {
            // Qt's own selection on Tab, where AutoSelect is False.
            deselect();
            setCursorPosition(cursor);
        }
    }

private:
    struct Selection {
        int start, length, cursor;
    };
    // The room QLineEdit leaves on each side of its text, within its text
    // margins: taken back, so that the text starts at the inner edge of the
    // box's border.
    static constexpr int lineEditMargin = 2;

    int edge() const { return model_.borderStyle() == bsSingleBorder ? (model_.ctl3D() ? 2 : 1) : 0; }
    QRect textArea() const { return rect().adjusted(edge(), edge(), -edge(), -edge()); }

    // The caret stays at the end of the selection where it stood.
    void restore(const Selection& s)
    {
        if (s.cursor == s.start)
            setSelection(s.start + s.length, -s.length);
        else
            setSelection(s.start, s.length);
    }

    void sync()
    {
        syncGeometry(this, model_);
        setVisible(model_.visible());
        setEnabled(model_.enabled());
        setTextMargins(edge() - lineEditMargin, edge(), edge() - lineEditMargin, edge());
        setReadOnly(model_.readOnly());
        if (model_.passwordChar() && !passwordStyle_) {
            passwordStyle_ = new PasswordStyle(model_, this);
            setStyle(passwordStyle_);
        }
        setEchoMode(model_.passwordChar() ? QLineEdit::Password : QLineEdit::Normal);
        setFont(toQFont(model_.font()));  // unsmoothed, as every classic text
        QPalette pal = palette();
        pal.setColor(QPalette::Base, toQColor(model_.color()));
        pal.setColor(QPalette::Text, toQColor(model_.font().color));
        pal.setColor(QPalette::Disabled, QPalette::Base, toQColor(model_.color()));
        pal.setColor(QPalette::Disabled, QPalette::Text, toQColor(colors::clGrayText));
        setPalette(pal);
        // Qt names a line edit by the caption of the group box around it;
        // the row's name says the same of this one.
        if (const QString name = faceOf(model_)->accessibleName(model_); accessibleName() != name)
            setAccessibleName(name);
        const QString text = inCharCase(
            QString::fromUtf8(model_.text().data(), static_cast<qsizetype>(model_.text().size())), model_.charCase());
        limitTyping(text);
        if (QLineEdit::text() != text) {
            setText(text);
            // Shown from its start, as a box without the caret shows it.
            if (!hasFocus())
                setCursorPosition(0);
        }
    }

    // MaxLength limits what is typed, not the text the box holds: a longer
    // one stays whole, and nothing is typed into it until it is shorter
    // than the limit. 0: no limit (Qt's default would be 32767).
    void limitTyping(const QString& text)
    {
        setMaxLength(model_.maxLength() > 0 ? std::max(model_.maxLength(), static_cast<int>(text.size()))
                                            : std::numeric_limits<int>::max());
    }

    Edit& model_;
    PasswordStyle* passwordStyle_ = nullptr;
    bool focusedBefore_ = false;
    std::optional<Selection> kept_;
};

// The row's widget makers: each row names its kind, so the model is of the
// widget's class.
template <class Widget, class Model>
QWidget* make(Control& c, FormWindow&, QWidget* parent, ControlWidget*& peer)
{
    auto* w = new Widget(asKind<Model>(c), parent);
    peer = w;
    return w;
}

QWidget* makeContainer(Control& c, FormWindow& window, QWidget* parent, ControlWidget*& peer)
{
    auto* w = new ContainerWidget(asKind<WinControl>(c), window, parent);
    peer = w;
    return w;
}

// A caption as a person hears it: the accelerator marks are not read out.
QString spoken(std::string_view caption, bool accelerators)
{
    const std::string text = accelerators ? stripAccelerators(caption) : std::string(caption);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString captionName(const Control& c) { return spoken(c.caption(), true); }

QString labelName(const Control& c) { return spoken(c.caption(), asKind<Label>(c).showAccelChar()); }

// A control that shows no text of its own (the count box, a bulb picture, a
// status circle) is named by the caption of the group box around it, as a
// person reads the group's caption for everything in it. Nothing more is
// made up: a control straight on the window has no name.
QString groupName(const Control& c)
{
    const Control* parent = c.parent();
    const KindFace* face = parent ? faceOf(*parent) : nullptr;
    return face && face->role == QAccessible::Grouping && face->accessibleName ? face->accessibleName(*parent)
                                                                                : QString();
}

// A figure says what it shows by its fill colour, as #RRGGBB: the grey of an
// idle status circle, the colour a handler gives it. The panels show no
// word for a colour, so none is made up.
QString fillColour(const Control& c)
{
    const auto& shape = asKind<Shape>(c);
    return shape.brushStyle() == bsClear ? QString() : toQColor(shape.brushColor()).name();
}


}  // namespace

const KindFace* faceOf(const KindInfo& kind)
{
    // Made on first use: the kinds' own tables are built on first use too.
    static const KindFace faces[] = {
        {&formKind(), makeContainer, nullptr, QAccessible::Client, nullptr},
        {&groupBoxKind(), makeContainer, paintGroupBoxFrame, QAccessible::Grouping, captionName},
        {&buttonKind(), make<ButtonWidget, Button>, paintButton, QAccessible::Button, captionName},
        {&editKind(), make<EditWidget, Edit>, paintEditFrame, QAccessible::EditableText, groupName},
        {&labelKind(), nullptr, paintLabel, QAccessible::StaticText, labelName},
        {&shapeKind(), nullptr, paintShape, QAccessible::Graphic, groupName, fillColour},
        {&imageKind(), nullptr, paintImage, QAccessible::Graphic, groupName},
    };
    const auto it = std::find_if(std::begin(faces), std::end(faces), [&](const KindFace& f) { return f.kind == &kind; });
    return it == std::end(faces) ? nullptr : it;
}

}  // namespace panel
