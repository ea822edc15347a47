// Shared by the tests of the serial panels: a text measurement without a
// display, and the panels' descriptions read from the source tree.
#pragma once

#include "core/failure.h"
#include "core/form.h"
#include "core/loader.h"
#include "core/parser.h"

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace panel::serial_test {

// Line height grows a little faster than the em height, as with the real
// faces: 13 at 11 pixels, 16 at 14, 37 at 32, 111 at 96. Every character is
// as wide as the average.
class PanelMetrics : public TextMetrics {
public:
    int lineHeight(const Font& f) override
    {
        if (f.height >= 0)
            return f.height;
        const int em = -f.height;
        return em + (2 * em + 6) / 13;
    }
    std::int64_t textWidth(const Font& f, std::string_view line) override
    {
        return static_cast<std::int64_t>(line.size()) * averageCharWidth(f);
    }
    int averageCharWidth(const Font& f) override { return (lineHeight(f) * 5 + 6) / 13; }
};

// "appliance_panel" or "visitor_panel".
inline std::string panelFile(const std::string& panel)
{
    return std::string(PANELS_SOURCE_DIR) + "/" + panel + "/" + panel + ".form";
}

inline Node readPanel(const std::string& panel)
{
    const std::string file = panelFile(panel);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw Failure(FailureKind::FOpenError, "cannot read " + file);
    std::ostringstream text;
    text << in.rdbuf();
    return parseDescription(text.str(), file);
}

inline const Node* findNode(const Node& n, std::string_view name)
{
    if (n.name == name)
        return &n;
    for (const auto& c : n.children)
        if (const Node* found = findNode(c, name))
            return found;
    return nullptr;
}

inline Node* findNode(Node& n, std::string_view name)
{
    return const_cast<Node*>(findNode(static_cast<const Node&>(n), name));
}

// The node's assignment of `path`, replaced, or appended when it has none.
inline void store(Node& n, const std::string& path, Value v)
{
    for (auto& a : n.assignments)
        if (a.path == path) {
            a.value = std::move(v);
            return;
        }
    n.assignments.push_back({path, std::move(v), {}});
}

// A window built on a screen of the given density, measured by `metrics`.
inline std::unique_ptr<Form> build(const Node& root, TextMetrics& metrics, int ppi = 96)
{
    return buildForm(root, Screen{&metrics, ppi});
}

}  // namespace panel::serial_test
