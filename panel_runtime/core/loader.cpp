/*
 * Turns a parsed description into a window with its components. readWindow makes the form and
 * applies the root's own properties; loadComponents then has Builder create the rest, check
 * references, scale to the screen and end loading; buildForm runs both. Components stay in the
 * loading state until the whole tree exists and is scaled, so loaded() can work from final values.
 * Separate from this, the window limits are checked on a form by walking its components.
 */
#include "core/loader.h"

#include "core/failure.h"
#include "core/muldiv.h"

#include <unordered_map>

namespace panel {

namespace {

// `message` is one of the property texts; `why`, what exactly was wrong,
// for an author.
[[noreturn]] void readError(const Component& c, const Assignment& a, const std::string& message,
                            std::string why = {})
{
    Failure f = failures::errorReading(c.displayName(), a.path, message, a.place);
    f.setReason(std::move(why));
    throw f;
}

// "TLabel Label1", or the kind alone for a component without a name.
std::string named(const Node& node) { return node.name.empty() ? node.kind : node.kind + " " + node.name; }

// The kinds that hold controls, as a reason lists them.
std::string containers()
{
    std::string s;
    for (const KindInfo* k : allKinds())
        if (k->acceptsControls)
            s += (s.empty() ? "" : ", ") + k->name;
    return s;
}

// Applies `a` to `c`; returns the property it set.
const PropertyInfo& apply(Component& c, const Assignment& a)
{
    // The path, the read-only flag and the type are checked in that order, so the setter gets only
    // a value that the property's type could read.
    const auto lookup = resolvePath(c.kind(), a.path);
    if (!lookup.property)
        readError(c, a, lookup.error);
    const PropertyInfo& p = *lookup.property;
    if (p.readOnly())
        readError(c, a, text::readOnly);
    const auto typed = p.type->read(a.value);
    if (!typed)
        readError(c, a, text::invalidValue, "expected " + p.type->expected() + ", found " + describeValue(a.value));
    try {
        const AssignmentInProgress inProgress(a.place);
        p.set(c, *typed);
    } catch (const std::exception& e) {
        // A kind's own fault while taking the value (a damaged picture), or
        // no memory for it.
        const Failure f = failures::fromException(e);
        // Thrown anew so that the error names the component and the property path too; the
        // setter's own message and reason are kept.
        readError(c, a, f.message(), f.reason());
    }
    return p;
}

// A reference must name a component of the description; which one it names
// is known only once the whole description is read.
void checkReference(const Form& form, const Component& c, const Assignment& a, const PropertyInfo& p)
{
    // An empty name means no reference and passes. The value was already accepted by apply, so
    // reading it again serves to get the name out.
    const std::optional<Typed> named = p.type->read(a.value);
    const std::string* name = named ? std::get_if<std::string>(&*named) : nullptr;
    if (name && !name->empty() && !form.findComponent(*name))
        readError(c, a, text::invalidValue, "no component of the description is named " + *name);
}

void name(Form& form, Component& c, const Node& node)
{
    try {
        form.nameComponent(c, node.name);
    } catch (Failure& f) {
        f.setPlace(node.place);
        throw;
    }
}

class Builder {
public:
    // Keeps a reference, not a copy: the callable must outlive the Builder.
    explicit Builder(const std::function<void(Component&)>& afterLoaded) : afterLoaded_(afterLoaded) {}

    void complete(Form& form, const Node& root)
    {
        form.reserve(countNodes(root));
        readChildren(form, root);
        // The root's properties were applied by readWindow, before any component existed, so its
        // references are found again here from the assignments.
        for (const Assignment& a : root.assignments)
            if (const auto lookup = resolvePath(form.kind(), a.path);
                lookup.property && lookup.property->type == &types::component)
                checkReference(form, form, a, *lookup.property);
        // Put off until now because a reference may name a component that stands later in the
        // description.
        for (const auto& [c, a, p] : references_)
            checkReference(form, *c, *a, *p);
        // The form's own children only; nested containers had theirs applied in readChildren.
        // Scaling follows while the components are still loading, so an AutoSize label measures
        // its caption afterwards, with the scaled font.
        form.applyStoredTabOrders();
        scaleToScreen(form);

        // End of loading: the root first, then the others as their reading
        // finished, so a group box after its children.
        form.setLoading(false);
        form.loaded();
        if (afterLoaded_)
            afterLoaded_(form);
        // Loading ends one component at a time, so while one runs loaded(), those after it in the
        // list are still loading.
        for (auto* c : finished_) {
            c->setLoading(false);
            c->loaded();
            if (afterLoaded_)
                afterLoaded_(*c);
        }
    }

private:
    // One open node: the component made from it and the index of its next child to read.
    struct Frame {
        const Node* node;
        Component* component;
        std::size_t next;
    };

    static std::size_t countNodes(const Node& root)
    {
        std::size_t count = 0;
        std::vector<const Node*> stack{&root};
        while (!stack.empty()) {
            const Node* n = stack.back();
            stack.pop_back();
            ++count;
            for (const auto& child : n->children)
                stack.push_back(&child);
        }
        return count;
    }

    // Depth first without recursion: no depth of input can exhaust the stack.
    void readChildren(Form& form, const Node& root)
    {
        // For a group box holding a label, followed by a button, creation runs group box, label,
        // button, but finished_ gets label, group box, button.
        std::vector<Frame> stack{{&root, &form, 0}};
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.node->children.size()) {
                // Child and parent are taken out before the push below, which may move the frames
                // and leave top dangling. The child itself lives in the description, not in the
                // stack.
                const Node& child = top.node->children[top.next++];
                Component* parent = top.component;
                Component* c = create(form, child, parent);
                stack.push_back({&child, c, 0});
                continue;
            }
            Component* c = top.component;
            stack.pop_back();
            // The form is not put in finished_; complete() applies its tab orders and ends its
            // loading itself.
            if (c == &form)
                continue;
            if (Control* control = c->asControl())
                control->inheritFromParent();
            // Tab orders wait until here because all the children of this control now exist.
            if (WinControl* w = c->asWinControl())
                w->applyStoredTabOrders();
            finished_.push_back(c);
        }
    }

    Component* create(Form& form, const Node& node, Component* parent)
    {
        const KindInfo* kind = findKind(node.kind);
        if (!kind)
            throw failures::classNotFound(node.kind, node.place);
        if (kind->family == Family::Form)
            throw failures::invalidStream(node.place, "a window stands only at the top of a description, not in " +
                                                          parent->displayName());
        const bool visual = kind->visual();
        // Only visual kinds need a container. A non-visual one, such as a timer, may stand under
        // any component; it is owned by the form and gets no parent.
        if (visual && !parent->kind().acceptsControls)
            throw failures::invalidStream(node.place, "a " + parent->kind().name + " holds no controls: " +
                                                          named(node) + " stands in one of " + containers());

        // The form owns the component from here on; the pointers in references_ and finished_
        // merely point to it.
        Component* c = form.adopt(kind->make(&form));
        c->place = node.place;
        // Set before any property, so that setters which wait for the end of loading, such as a
        // label's sizing, do not act on half-read values.
        c->setLoading(true);
        if (visual)
            c->asControl()->setParent(parent->asWinControl());
        name(form, *c, node);
        for (const auto& a : node.assignments) {
            const PropertyInfo& p = apply(*c, a);
            // Stores pointers into the description and the kind's property table, so the node tree
            // must stay alive and unchanged until complete() has checked them.
            if (p.type == &types::component)
                references_.push_back({c, &a, &p});
        }
        return c;
    }

    const std::function<void(Component&)>& afterLoaded_;
    struct Reference {
        Component* component;
        const Assignment* assignment;
        const PropertyInfo* property;
    };
    std::vector<Reference> references_;
    std::vector<Component*> finished_;
};

}  // namespace

// Fits the form to the screen in two steps: first its font by pixels per inch, then children and
// client area by the ratio of measured to stored line height. A font height of 12 stored at 96
// becomes 15 at 120; if the line then measures 16 against a stored 13, the rest scales by 16/13.
// Without a stored resolution or text height nothing changes.
void scaleToScreen(Form& form)
{
    const int s = form.screen().pixelsPerInch;
    const int p = form.pixelsPerInch();
    const int t = form.textHeight();
    if (p == 0 || t <= 0)
        return;
    if (form.stored().fontHeight && p != s) {
        Font f = form.font();
        f.height = mulDiv(f.height, s, p);
        form.assignFont(f);
    }
    form.setPixelsPerInchDirect(s);
    // Measured after the font was scaled, since this line height sets the ratio for everything
    // else.
    const int n = form.metrics().lineHeight(form.font());
    if (n == t)
        return;
    form.scaleChildren(n, t, s);
    form.scaleClientSize(n, t);
}

// Reads the root alone. The form comes back still loading, so loadComponents must follow with the
// same root to check its references and end loading.
std::unique_ptr<Form> readWindow(const Node& root, Screen screen)
{
    const KindInfo* kind = findKind(root.kind);
    if (!kind)
        throw failures::classNotFound(root.kind, root.place);
    if (kind->family != Family::Form)
        throw failures::invalidStream(root.place, "a description starts with its window, as in TForm1 Form1 {, not " +
                                                      named(root));

    auto form = std::make_unique<Form>(screen);
    form->initialize(*kind);
    form->place = root.place;
    // Zero stands for no stored text height; unless an assignment replaces it, scaleToScreen
    // leaves the form as it is.
    form->setTextHeight(0);
    name(*form, *form, root);
    form->setLoading(true);
    for (const auto& a : root.assignments)
        apply(*form, a);
    return form;
}

// Makes one component without owner or parent. The node's name and children are not used,
// references are not checked and loaded() is not called.
std::unique_ptr<Component> readDetached(const Node& node)
{
    const KindInfo* kind = findKind(node.kind);
    if (!kind)
        throw failures::classNotFound(node.kind, node.place);
    auto c = kind->make(nullptr);
    c->place = node.place;
    c->setLoading(true);
    for (const auto& a : node.assignments)
        apply(*c, a);
    c->setLoading(false);
    return c;
}

void loadComponents(Form& window, const Node& root, const std::function<void(Component&)>& afterLoaded)
{
    Builder(afterLoaded).complete(window, root);
}

std::unique_ptr<Form> buildForm(const Node& root, Screen screen, const std::function<void(Component&)>& afterLoaded)
{
    auto form = readWindow(root, screen);
    loadComponents(*form, root, afterLoaded);
    return form;
}

// Returns the first windowed control past a limit, in order of creation, or null when all fit. The
// form itself is not counted, and a control directly on it has depth 1.
const WinControl* beyondWindowLimits(const Form& form)
{
    int windows = 0;
    // Parents are created before their children, so one pass in order of
    // creation knows every parent's depth before it meets the child.
    std::unordered_map<const WinControl*, int> depth{{&form, 0}};
    for (const auto& c : form.components()) {
        const WinControl* w = c->asWinControl();
        if (!w || w == &form || !w->parent())
            continue;
        const auto parent = depth.find(w->parent());
        const int d = (parent == depth.end() ? 0 : parent->second) + 1;
        // Exactly maxWindows controls, or a depth of exactly maxWindowNesting, still pass.
        if (d > maxWindowNesting || ++windows > maxWindows)
            return w;
        depth.emplace(w, d);
    }
    return nullptr;
}

void checkWindowLimits(const Form& form)
{
    const WinControl* past = beyondWindowLimits(form);
    if (!past)
        return;
    // The depth is counted again from the control up to the form, to tell which of the two limits
    // the reason must name.
    int depth = 0;
    for (const WinControl* w = past; w && w != &form; w = w->parent())
        ++depth;
    Failure f = failures::outOfResources(past->place);
    f.setReason(depth > maxWindowNesting
                    ? past->displayName() + " stands " + std::to_string(depth) +
                          " windowed controls deep; they nest at most " + std::to_string(maxWindowNesting) + " deep"
                    : past->displayName() + " is one windowed control more than the " + std::to_string(maxWindows) +
                          " a window holds");
    throw f;
}

}  // namespace panel
