// Any bytes as a form description: parsed, built into a window on a screen
// of 96 and of 120 pixels per inch, and walked as the window walks it (tab
// sequence, focus keys, scroll range). The outcome must be a built window or
// a Failure of the runtime's own kinds; a crash, a hang, a leak, undefined
// behaviour or any other exception is a finding.
//
// The asset resolver knows one asset, "bulb.jpg" (the lamp panel's picture),
// so that `file "bulb.jpg"` in a byte block brings a real JPEG in.
#include "fuzz_support.h"

#include "core/loader.h"
#include "core/navigation.h"
#include "core/parser.h"
#include "core/kinds/shape.h"

#include <optional>

using namespace panel;

namespace {

const Bytes& bulb()
{
    static const Bytes bytes = [] {
        const std::string s = fuzz::readFile(PANELS_SOURCE_DIR "/lamp_panel/bulb.jpg");
        return Bytes(s.begin(), s.end());
    }();
    return bytes;
}

std::optional<Bytes> resolve(const std::string& name)
{
    if (name == "bulb.jpg")
        return bulb();
    return std::nullopt;
}

void walk(const Form& form)
{
    const auto sequence = tabSequence(form);
    const WinControl* focused = firstFocus(form);
    for (FocusKey key : {FocusKey::Tab, FocusKey::BackTab, FocusKey::Right, FocusKey::Down, FocusKey::Left,
                         FocusKey::Up})
        if (const WinControl* next = navigate(form, focused, key))
            focused = next;
    const ScrollRange range = scrollRange(form);
    scrollBarsFor(form.width(), form.height(), range, 17);
    clampScroll(form.left(), range.horizontal, form.width());
    clampScroll(form.top(), range.vertical, form.height());
    (void)sequence;
    // What painting asks of the model: a shape's figure, and whether the
    // platform may make the window's widgets at all.
    for (const auto& c : form.components())
        if (const auto* shape = dynamic_cast<const Shape*>(c.get()))
            shape->geometry();
    beyondWindowLimits(form);
}

void buildOn(const Node& root, int pixelsPerInch)
{
    testing::FakeMetrics metrics;
    try {
        const auto form = buildForm(root, Screen{&metrics, pixelsPerInch});
        walk(*form);
    } catch (const Failure& f) {
        if (!fuzz::expectedFailure(f))
            fuzz::unexpected("failure while building", f.kind() + ": " + f.message());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    bulb();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > fuzz::maxInput)
        return -1;  // not added to the corpus
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<Node> root;
    try {
        root = parseDescription(text, "fuzz.form", resolve);
    } catch (const Failure& f) {
        // The parser's own failures: a malformed text (with what was wrong,
        // where it says more), a text in UTF-16 or UTF-32, asset files
        // beyond the cap.
        const bool own = f.message().starts_with(text::invalidStream) || f.message() == text::notUtf8 ||
                         f.message().starts_with("The files named in byte blocks come to more than ");
        if (f.type() != FailureKind::ReadError || !own)
            fuzz::unexpected("failure while parsing", f.kind() + ": " + f.message());
        return 0;
    }
    buildOn(*root, 96);
    buildOn(*root, 120);
    return 0;
}
