// This runtime's loader, as the peers are measured: a description read from
// a file at run time, built, its window made and shown up to its first
// paint, with the platform set up as the panels set it up.
//   peer_runtime FORM.form
#include "qt_window.h"

#include "core/loader.h"
#include "core/parser.h"
#include "qt/form_window.h"
#include "qt/platform.h"
#include "qt/qt_metrics.h"

#include <QApplication>

#include <fstream>
#include <string>

using namespace panel;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: peer_runtime FORM.form\n");
        return 2;
    }
    preparePlatform();
    QApplication app(argc, argv);
    setUpPlatform();
    QtTextMetrics metrics;

    const PeerMark a = peer_mark();
    // The file in one read, as the others read theirs (a stream taken a
    // character at a time cost 15 instructions a byte, an eighth of what
    // this runtime does with a control).
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    if (!in) {
        std::fprintf(stderr, "peer_runtime: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        std::fprintf(stderr, "peer_runtime: cannot read %s\n", argv[1]);
        return 1;
    }
    std::unique_ptr<Form> form;
    try {
        form = buildForm(parseDescription(text, argv[1]), screenFacts(metrics));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peer_runtime: %s\n", e.what());
        return 1;
    }
    auto* window = new FormWindow(*form, nullptr);
    window->setGeometry(form->left(), form->top(), form->width(), form->height());
    windowsMade(*form);
    const PeerMark b = peer_mark();
    peerShowAndReport(*window, a, b);
    delete window;
    form.reset();
    return 0;
}
