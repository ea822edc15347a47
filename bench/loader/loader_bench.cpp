// Loader scaling: synthetic descriptions of 100 to 100,000 components are
// read, built, scaled and brought to the end of loading in-process, with the
// real Qt text metrics on the offscreen platform, and then shown in a main
// window, painted once and taken down again. Every phase is reported per
// component (CPU time of the bench's thread), so a cost that grows faster than the number of components shows
// as a rising line.
//
//   loader_bench [--min N] [--max N] [--variant groups|flat|nested|wide] [--lamp DESCRIPTION]
//   (writes TSV on stdout)
//
// Variants:
//   groups  group boxes of ten components each (the box, four buttons with
//           stored TabOrder values in reverse, three labels, two circles)
//   flat    every component a button under the window itself, with stored
//           TabOrder values that repeat and run out of range, some none
//
// Focus searches (their own table, after the loader's):
//   nested  group boxes each inside the one before, one button at the
//           bottom (10,000 deep is near the deepest a description may nest)
//   wide    every component a button under the window itself, all but the
//           last disabled
// In both, Tab from the one button that can take the focus walks the whole
// tab sequence before it comes back to it; an arrow key walks the button's
// parent. Windows nested that deep are not made, so this part is the model
// alone: parse, build, the tab sequence, Tab, the arrow, the first focus.
//
// With --lamp, the lamp panel's description is loaded as well and the JPEG
// decodings are counted after loading, after the first frame (shown and
// painted through the loop) and after a second full paint.
#include "qt/form_window.h"
#include "core/kinds/image.h"
#include "core/jpeg_picture.h"
#include "core/loader.h"
#include "core/navigation.h"
#include "core/parser.h"
#include "qt/platform.h"
#include "qt/qt_metrics.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <algorithm>
#include <limits>
#include <malloc.h>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace panel;

namespace {

// The thread's own CPU time: the machines are shared, and time spent waiting
// for a CPU is not the loader's.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};

double seconds(double a, double b) { return b - a; }

std::string rootHeader()
{
    // TextHeight 16 against the 13 that the font measures: every stored
    // position and size is scaled at load.
    return "TForm1 Form1 {\n"
           "  Left = 0\n  Top = 0\n  Width = 480\n  Height = 320\n"
           "  Caption = \"Loader scaling\"\n  Color = clBtnFace\n"
           "  Font.Charset = DEFAULT_CHARSET\n  Font.Color = clWindowText\n  Font.Height = -11\n"
           "  Font.Name = \"MS Sans Serif\"\n  Font.Style = []\n  OldCreateOrder = False\n"
           "  PixelsPerInch = 96\n  TextHeight = 16\n";
}

std::string groupsDescription(int components)
{
    std::ostringstream s;
    s << rootHeader();
    const int groups = components / 10;
    for (int g = 0; g < groups; ++g) {
        const int left = 16 + (g % 20) * 440, top = 8 + (g / 20) * 120;
        s << "  TGroupBox GroupBox" << g << " {\n    Left = " << left << "\n    Top = " << top
          << "\n    Width = 425\n    Height = 115\n    Caption = \"Fan " << g << "\"\n    TabOrder = " << g << "\n";
        for (int i = 0; i < 3; ++i)
            s << "    TLabel Label" << g << "_" << i << " {\n      Left = 8\n      Top = " << 16 + 30 * i
              << "\n      Width = 57\n      Height = 13\n      Caption = \"Status Fan :\"\n    }\n";
        for (int i = 0; i < 2; ++i)
            s << "    TShape Shape" << g << "_" << i << " {\n      Left = " << 80 + 60 * i
              << "\n      Top = 40\n      Width = 50\n      Height = 50\n      Brush.Color = clGray\n"
                 "      Shape = stCircle\n    }\n";
        for (int i = 0; i < 4; ++i)
            s << "    TButton Btn" << g << "_" << i << " {\n      Left = 336\n      Top = " << 8 + 26 * i
              << "\n      Width = 75\n      Height = 25\n      Caption = \"Angin Masuk\"\n      TabOrder = " << 3 - i
              << "\n    }\n";
        s << "  }\n";
    }
    s << "}\n";
    return s.str();
}

std::string flatDescription(int components)
{
    std::ostringstream s;
    s << rootHeader();
    const int half = std::max(1, components / 2);
    for (int i = 0; i < components; ++i) {
        s << "  TButton Btn" << i << " {\n    Left = " << 8 + (i % 50) * 80 << "\n    Top = " << 8 + (i / 50) * 30
          << "\n    Width = 75\n    Height = 25\n    Caption = \"Tombol\"\n";
        // Every value appears about twice, scattered; one in 97 lies beyond
        // the list; one in five stores none.
        if (i % 97 == 0)
            s << "    TabOrder = " << components + i << "\n";
        else if (i % 5 != 0)
            s << "    TabOrder = " << (static_cast<long long>(i) * 7919) % half << "\n";
        s << "  }\n";
    }
    s << "}\n";
    return s.str();
}

std::string nestedDescription(int components)
{
    std::ostringstream s;
    s << rootHeader();
    for (int i = 0; i + 1 < components; ++i)
        s << "TGroupBox G" << i << " {\nLeft = 1\nTop = 2\nWidth = 30\nHeight = 20\n";
    s << "TButton Only {\nLeft = 3\nTop = 4\n}\n";
    for (int i = 0; i + 1 < components; ++i)
        s << "}\n";
    s << "}\n";
    return s.str();
}

std::string wideDescription(int components)
{
    std::ostringstream s;
    s << rootHeader();
    for (int i = 0; i + 1 < components; ++i)
        s << "  TButton Btn" << i << " {\n    Left = " << 8 + (i % 50) * 80 << "\n    Top = " << 8 + (i / 50) * 30
          << "\n    Enabled = False\n  }\n";
    s << "  TButton Only {\n    Left = 8\n    Top = 8\n  }\n";
    s << "}\n";
    return s.str();
}

// The main window of `form`, made, shown and run through the loop to its
// first frame: the posted events (each new widget's polish request among
// them), the exposure and the first paint through the window's backing
// store.
FormWindow* showWindow(Form& form)
{
    auto* window = new FormWindow(form, nullptr);
    window->setGeometry(0, 0, form.width(), form.height());
    for (const auto& c : form.components())
        c->windowMade();
    window->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return window;
}

struct Times {
    double parse = 0, read = 0, scale = 0, loaded = 0, build = 0, window = 0, paint = 0, close = 0, destroy = 0;
};

Times once(const std::string& text, QtTextMetrics& metrics)
{
    Times t;
    auto a = Clock::now();
    const Node root = parseDescription(text, "bench.form");
    auto b = Clock::now();
    t.parse = seconds(a, b);

    // The first component told of its end of loading marks the end of
    // reading, tab orders and scaling; the return, the end of loading.
    Clock::time_point firstLoaded{};
    bool first = true;
    a = Clock::now();
    auto form = buildForm(root, Screen{&metrics, 96}, [&](Component&) {
        if (first) {
            firstLoaded = Clock::now();
            first = false;
        }
    });
    b = Clock::now();
    t.build = seconds(a, b);
    t.read = seconds(a, firstLoaded);
    t.loaded = seconds(firstLoaded, b);

    // Scaling on its own: the same step once more on the built window (the
    // stored text height still differs from the measured one).
    a = Clock::now();
    scaleToScreen(*form);
    b = Clock::now();
    t.scale = seconds(a, b);

    // A window of more windowed controls than a panel's may hold is not
    // made (maxWindows): its window phases are not measured.
    if (beyondWindowLimits(*form)) {
        t.window = t.paint = t.close = std::numeric_limits<double>::quiet_NaN();
        a = Clock::now();
        form.reset();
        t.destroy = seconds(a, Clock::now());
        return t;
    }
    a = Clock::now();
    auto* window = showWindow(*form);
    b = Clock::now();
    t.window = seconds(a, b);

    a = Clock::now();
    const QPixmap frame = window->grab();
    b = Clock::now();
    t.paint = seconds(a, b);

    a = Clock::now();
    window->hide();
    delete window;
    b = Clock::now();
    t.close = seconds(a, b);

    a = Clock::now();
    form.reset();
    b = Clock::now();
    t.destroy = seconds(a, b);
    return t;
}

struct FocusTimes {
    double parse = 0, build = 0, sequence = 0, tab = 0, arrow = 0, first = 0;
};

FocusTimes focusOnce(const std::string& text, QtTextMetrics& metrics)
{
    FocusTimes t;
    auto a = Clock::now();
    const Node root = parseDescription(text, "bench.form");
    auto b = Clock::now();
    t.parse = seconds(a, b);
    a = Clock::now();
    auto form = buildForm(root, Screen{&metrics, 96});
    b = Clock::now();
    t.build = seconds(a, b);
    form->setVisible(true);
    const auto* only = dynamic_cast<const WinControl*>(form->findComponent("Only"));
    a = Clock::now();
    const std::size_t length = tabSequence(*form).size();
    b = Clock::now();
    t.sequence = seconds(a, b);
    a = Clock::now();
    const WinControl* next = navigate(*form, only, FocusKey::Tab);
    b = Clock::now();
    t.tab = seconds(a, b);
    a = Clock::now();
    navigate(*form, only, FocusKey::Right);
    b = Clock::now();
    t.arrow = seconds(a, b);
    a = Clock::now();
    const WinControl* first = firstFocus(*form);
    b = Clock::now();
    t.first = seconds(a, b);
    if (next != only || first != only || length != form->components().size()) {
        std::fprintf(stderr, "focus search went wrong\n");
        std::exit(1);
    }
    return t;
}

// The focus searches over deep and wide windows, per size the least of the
// repetitions, per component.
void focus(const char* variant, int min, int max, QtTextMetrics& metrics)
{
    constexpr int rounds = 5;
    struct Size {
        int n;
        std::string text;
        std::vector<FocusTimes> all;
    };
    std::vector<Size> sizes;
    const bool nested = std::strcmp(variant, "nested") == 0;
    for (int n : {100, 1000, 10000, 100000})
        if (n >= min && n <= max && !(nested && n > 10000))  // deeper is no description
            sizes.push_back({n, nested ? nestedDescription(n) : wideDescription(n), {}});
    for (auto& s : sizes)
        focusOnce(s.text, metrics);
    for (int r = 0; r < rounds; ++r)
        for (auto& s : sizes)
            s.all.push_back(focusOnce(s.text, metrics));
    for (const auto& s : sizes) {
        auto least = [&](double FocusTimes::*field) {
            double value = s.all.front().*field;
            for (const auto& t : s.all)
                value = std::min(value, t.*field);
            return value;
        };
        std::printf("%s\t%d\t%zu", variant, s.n, s.all.size());
        for (double FocusTimes::*f : {&FocusTimes::parse, &FocusTimes::build, &FocusTimes::sequence,
                                      &FocusTimes::tab, &FocusTimes::arrow, &FocusTimes::first})
            std::printf("\t%.1f", least(f) * 1e9 / s.n);  // ns per component
        std::printf("\n");
    }
    std::fflush(stdout);
}

// One size of a variant: its description and every repetition's times.
struct Series {
    int n = 0;
    std::string text;
    std::vector<Times> all;
};

// The sizes of a variant are measured in rounds, each round running every
// size, so that all of them see the machine in the same moods: a slow
// stretch of a shared machine would otherwise land on one size alone and
// show as growth (or hide it). Small sizes run several times a round.
void run(const char* variant, std::vector<Series>& sizes, QtTextMetrics& metrics)
{
    constexpr int rounds = 15;
    for (auto& s : sizes)
        once(s.text, metrics);  // warm-up: fonts, glyph caches, allocator
    for (int r = 0; r < rounds; ++r)
        for (auto& s : sizes) {
            const int perRound = s.n <= 100 ? 6 : s.n <= 1000 ? 3 : 1;
            for (int i = 0; i < perRound; ++i)
                s.all.push_back(once(s.text, metrics));
        }
    for (const auto& s : sizes) {
        // The least of the repetitions: on a shared machine the other work
        // only ever adds to a phase's time.
        auto least = [&](double Times::*field) {
            double value = s.all.front().*field;
            for (const auto& t : s.all)
                value = std::min(value, t.*field);
            return value;
        };
        std::printf("%s\t%d\t%zu", variant, s.n, s.all.size());
        for (double Times::*f : {&Times::parse, &Times::read, &Times::scale, &Times::loaded, &Times::build,
                                 &Times::window, &Times::paint, &Times::close, &Times::destroy})
            std::printf("\t%.1f", least(f) * 1e9 / s.n);  // ns per component
        std::printf("\n");
    }
    std::fflush(stdout);
}

// The heap each kind of component takes, per component: N of one kind under
// the window, as the description's tree, as the model built from it, and
// with the window's widgets made and shown. The heap as the allocator counts
// it (what is handed out, mapped blocks included), not the resident size.
std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void heap(QtTextMetrics& metrics)
{
    constexpr int n = 10000;
    struct KindCase {
        const char* kind;
        const char* body;  // its stored values, as the panels store them
    };
    const KindCase kinds[] = {
        {"TTimer", "    Interval = 500\n"},
        {"TComPort", "    BaudRate = br9600\n    Port = \"COM1\"\n"},
        {"TShape", "    Width = 50\n    Height = 50\n    Shape = stCircle\n"},
        {"TLabel", "    Caption = \"Status Fan :\"\n"},
        {"TButton", "    Width = 75\n    Height = 25\n    Caption = \"Angin Masuk\"\n"},
        {"TEdit", "    Width = 75\n    Height = 21\n    Text = \"0\"\n"},
        {"TGroupBox", "    Width = 75\n    Height = 25\n    Caption = \"Fan 1\"\n"},
    };
    std::printf("heap\tkind\tcomponents\ttree\tmodel\twidgets\n");
    for (const KindCase& k : kinds) {
        std::ostringstream s;
        s << rootHeader();
        for (int i = 0; i < n; ++i)
            s << "  " << k.kind << " C" << i << " {\n    Left = " << 8 + (i % 50) * 80 << "\n    Top = " << 8 + (i / 50) * 30
              << "\n" << k.body << "  }\n";
        s << "}\n";
        const std::string text = s.str();
        const std::size_t start = heapInUse();
        Node root = parseDescription(text, "bench.form");
        const std::size_t tree = heapInUse() - start;
        auto form = buildForm(root, Screen{&metrics, 96});
        root = Node();
        const std::size_t model = heapInUse() - start;
        auto* window = showWindow(*form);
        const std::size_t widgets = heapInUse() - start;
        delete window;
        form.reset();
        std::printf("heap\t%s\t%d\t%.0f\t%.0f\t%.0f\n", k.kind, n, double(tree) / n, double(model) / n,
                    double(widgets) / n);
    }
    std::fflush(stdout);
}

// The lamp panel's pictures: decoded at first paint, once, not at load.
void lamp(const char* path, QtTextMetrics& metrics)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    const QByteArray text = f.readAll();
    const std::string dir = QFileInfo(f).absolutePath().toStdString();
    const AssetResolver assets = [&](const std::string& name) -> std::optional<Bytes> {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        if (!in)
            return std::nullopt;
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    auto decodes = [](const Form& form) {
        int pictures = 0, decoded = 0;
        for (const auto& c : form.components())
            if (auto* i = dynamic_cast<Image*>(c.get()))
                if (auto* j = dynamic_cast<JpegPicture*>(i->picture())) {
                    ++pictures;
                    decoded += j->decodeCount();
                }
        return std::pair{pictures, decoded};
    };
    auto a = Clock::now();
    auto form = buildForm(parseDescription(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                                           "lamp_panel.form", assets),
                          Screen{&metrics, 96});
    auto b = Clock::now();
    const auto [pictures, atLoad] = decodes(*form);
    auto* window = new FormWindow(*form, nullptr);
    window->setGeometry(form->left(), form->top(), form->width(), form->height());
    auto c = Clock::now();
    window->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto d = Clock::now();
    const int atFirstFrame = decodes(*form).second;
    QPixmap again = window->grab();
    auto e = Clock::now();
    const int atSecondPaint = decodes(*form).second;
    std::printf("lamp\tpictures=%d\tdecoded_after_load=%d\tdecoded_after_first_frame=%d\tdecoded_after_second_paint=%d"
                "\tload_us=%.0f\tfirst_frame_us=%.0f\tsecond_paint_us=%.0f\n",
                pictures, atLoad, atFirstFrame, atSecondPaint, seconds(a, b) * 1e6, seconds(c, d) * 1e6,
                seconds(d, e) * 1e6);
    delete window;
}

}  // namespace

int main(int argc, char** argv)
{
    int max = 100000, min = 0;
    const char* lampPath = nullptr;
    const char* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--max") && i + 1 < argc)
            max = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--min") && i + 1 < argc)
            min = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--variant") && i + 1 < argc)
            only = argv[++i];
        else if (!std::strcmp(argv[i], "--lamp") && i + 1 < argc)
            lampPath = argv[++i];
    }
    // The bench measures the loader, not a display: Qt's offscreen platform
    // with its real font database and metrics, set up as the programs are.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    preparePlatform();
    QApplication app(argc, argv);
    setUpPlatform();
    QtTextMetrics metrics;

    if (lampPath)
        lamp(lampPath, metrics);
    heap(metrics);
    std::printf("variant\tcomponents\treps\tparse\tread\tscale\tloaded\tbuild\twindow\tpaint\tclose\tdestroy\n");
    for (const char* variant : {"groups", "flat"}) {
        if (only && std::strcmp(only, variant) != 0)
            continue;
        std::vector<Series> sizes;
        for (int n : {100, 1000, 10000, 100000})
            if (n >= min && n <= max)
                sizes.push_back({n, std::strcmp(variant, "groups") == 0 ? groupsDescription(n) : flatDescription(n), {}});
        run(variant, sizes, metrics);
    }
    std::printf("variant\tcomponents\treps\tparse\tbuild\tsequence\ttab\tarrow\tfirst_focus\n");
    for (const char* variant : {"nested", "wide"})
        if (!only || std::strcmp(only, variant) == 0)
            focus(variant, min, max, metrics);
    return 0;
}
