// form_preview: loads a form description the way a panel does and tells what
// came of it, for the people who write and change panels.
//
//   form_preview [--dpi N] [--png FILE] DESCRIPTION
//
// Success: one JSON document on standard output (the window, every component
// after scaling and end of loading, the tab sequence, the first focus, the
// scroll range), exit code 0. A failure: "KIND: MESSAGE: REASON" (the
// message as a panel's own error box has it, then what exactly was wrong)
// and, when the place is known, "at FILE:LINE:COL" on standard error, exit
// code 1; nothing on standard output. Bad arguments: the usage on standard
// error, exit code 2.
//
// The tool is no panel: it reads options, runs on Qt's offscreen platform and
// uses a plain QApplication instead of the panels' start-up.
#include "core/ascii.h"
#include "core/failure.h"
#include "core/form.h"
#include "qt/form_window.h"
#include "core/kinds/image.h"
#include "core/jpeg_picture.h"
#include "core/loader.h"
#include "core/messages.h"
#include "core/navigation.h"
#include "core/parser.h"
#include "qt/platform.h"
#include "qt/qt_metrics.h"
#include "qt/window_style.h"
#include "tools/preview_files.h"
#include "tools/live_preview.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <variant>

namespace panel {
namespace {

constexpr int exitFailure = 1;

constexpr int exitUsage = 2;

// Densities outside this range give fonts of no use to anybody (or of
// absurd size); the range covers every real screen ten times over.
constexpr int minDpi = 36;
constexpr int maxDpi = 960;

// The largest picture drawn into a PNG; beyond it the picture would be
// gigabytes of background.
constexpr long long maxPixels = 64LL * 1024 * 1024;

// The largest JSON written. Its text can be far larger than the description:
// a window's font and a parent's name are repeated for every control that
// shares them. Checked as each string and each component is written, so the
// text never passes it by more than one string.
constexpr qsizetype maxJsonBytes = qsizetype{256} << 20;

void checkJsonSize(const QByteArray& out)
{
    if (out.size() <= maxJsonBytes)
        return;
    Failure f = failures::outOfResources();
    f.setReason("the JSON of the window passes " + std::to_string(maxJsonBytes) +
                " bytes (a font or a parent's name is repeated for every control that shares it)");
    throw f;
}

const char* const usageText =
    "usage: form_preview [--dpi N] [--png FILE] DESCRIPTION\n"
    "       form_preview --show DESCRIPTION\n"
    "       form_preview --kinds\n"
    "  Loads DESCRIPTION like a panel does and prints what came of it as JSON.\n"
    "  --show      show DESCRIPTION as a live window on the display, as a panel\n"
    "              shows it, with its assets from beside it; saving the file or\n"
    "              an asset makes the window anew where it stands, and a fault\n"
    "              is told on standard error and in a box over the window\n"
    "  --kinds     print every kind a description can hold, with its properties\n"
    "              (path, type, default at 96 pixels per inch, values), as Markdown\n"
    "  --dpi N     the screen's logical pixels per inch for the scaling at load\n"
    "              (36 to 960, default 96)\n"
    "  --png FILE  also write the window's contents, as drawn, to FILE: as large\n"
    "              as its stored outer size (Width x Height; no title bar or\n"
    "              border is drawn), or the whole area that scrolls when the\n"
    "              controls reach beyond it\n"
    "Exit codes: 0 loaded (--show: the window was closed), 1 the description\n"
    "failed (or a file could not be read or written), 2 bad arguments.\n";

struct Options {
    bool kinds = false;
    bool show = false;
    int dpi = 96;
    bool dpiGiven = false;
    std::string png;
    std::string description;
};

int report(const Failure& f)
{
    const std::string out = authorReport(f) + "\n";
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
    return exitFailure;
}

int usage(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "form_preview: %s\n", problem);
    std::fputs(usageText, stderr);
    return exitUsage;
}

std::optional<int> parseDpi(std::string_view s)
{
    if (s.empty() || s.size() > 4)
        return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < minDpi || v > maxDpi)
        return std::nullopt;
    return v;
}

// Gives the options, or the exit code of a usage report.
std::variant<Options, int> parseArguments(int argc, char** argv)
{
    Options o;
    bool haveDescription = false;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnd = true;
                continue;
            }
            if (arg == "--help" || arg == "-h") {
                std::fputs(usageText, stdout);
                return 0;
            }
            if (arg == "--kinds") {
                o.kinds = true;
                continue;
            }
            if (arg == "--show") {
                o.show = true;
                continue;
            }
            std::string_view name = arg;
            std::optional<std::string_view> value;
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
            if (name != "--dpi" && name != "--png")
                return usage(("unknown option " + std::string(arg)).c_str());
            if (!value) {
                if (i + 1 >= argc)
                    return usage((std::string(name) + " needs a value").c_str());
                value = std::string_view(argv[++i]);
            }
            if (name == "--dpi") {
                const auto dpi = parseDpi(*value);
                if (!dpi)
                    return usage("--dpi takes a whole number from 36 to 960");
                o.dpi = *dpi;
                o.dpiGiven = true;
            } else {
                if (value->empty())
                    return usage("--png needs a file name");
                o.png = std::string(*value);
            }
            continue;
        }
        if (haveDescription)
            return usage("only one DESCRIPTION may be given");
        o.description = std::string(arg);
        haveDescription = true;
    }
    if (o.kinds && (haveDescription || !o.png.empty() || o.show))
        return usage("--kinds takes no DESCRIPTION, no --png and no --show");
    if (o.show && (!o.png.empty() || o.dpiGiven))
        return usage("--show takes neither --png nor --dpi: the window is drawn on the display, at its density");
    if (!haveDescription && !o.kinds)
        return usage("no DESCRIPTION given");
    return o;
}

QString qs(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QJsonValue toJson(const Value& v)
{
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return QJsonValue(static_cast<qint64>(*i));
    if (const auto* id = std::get_if<Identifier>(&v))
        return qs(id->name);
    if (const auto* s = std::get_if<std::string>(&v))
        return qs(*s);
    if (const auto* set = std::get_if<SetValue>(&v)) {
        QJsonArray members;
        for (const auto& m : set->members)
            members.append(qs(m));
        return members;
    }
    // A byte block as hexadecimal digits.
    const auto& bytes = std::get<Bytes>(v);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex());
}

QJsonObject fontJson(const Font& f)
{
    QJsonObject o;
    o["name"] = qs(f.name);
    o["height"] = f.height;
    o["style"] = toJson(types::fontStyles.write(Typed{std::int64_t{f.style}}));
    o["charset"] = toJson(types::charset.write(Typed{std::int64_t{f.charset}}));
    o["color"] = toJson(types::color.write(Typed{std::int64_t{f.color}}));
    return o;
}

QJsonValue nameOrNull(const Component* c)
{
    return c ? QJsonValue(qs(c->name())) : QJsonValue(QJsonValue::Null);
}

QJsonValue propertyJson(const Component& c, const char* path)
{
    const PropertyInfo* p = c.kind().find(path);
    if (!p)
        return QJsonValue(QJsonValue::Null);
    return toJson(p->type->write(p->get(c)));
}

// A sub-object's properties ("Pen.Color", "Pen.Width", ...) as one object,
// each under its name in lower case ("color", "width").
QJsonObject subObjectJson(const Component& c, std::string_view object)
{
    QJsonObject o;
    for (const PropertyInfo& p : c.kind().properties) {
        const std::string_view path = p.path;
        if (path.size() <= object.size() + 1 || path.substr(0, object.size()) != object || path[object.size()] != '.')
            continue;
        std::string key(path.substr(object.size() + 1));
        for (char& ch : key)
            ch = ascii::toLower(ch);
        o[qs(key)] = toJson(p.type->write(p.get(c)));
    }
    return o;
}

// A property path, or a sub-object's name, and its key in the JSON.
struct JsonKey {
    const char* path;
    const char* key;
};

// What a kind draws by its own settings, written for every control of a
// kind that has them: a figure and the sub-objects it is drawn with.
constexpr JsonKey drawnAlways[] = {{"Shape", "shape"}};
constexpr JsonKey drawnObjects[] = {{"Brush", "brush"}, {"Pen", "pen"}};

// Settings that change what is drawn only when they leave the kind's own
// value (the panels keep them there): written only then, so a description
// that does not store them reads as before.
constexpr JsonKey drawnWhenSet[] = {
    {"Alignment", "alignment"},   {"Layout", "layout"},       {"WordWrap", "word_wrap"},
    {"ShowAccelChar", "show_accel_char"}, {"Transparent", "transparent"}, {"Default", "default"},
    {"Center", "center"},         {"Stretch", "stretch"},     {"Proportional", "proportional"},
    {"BorderStyle", "border_style"}, {"CharCase", "char_case"}, {"PasswordChar", "password_char"},
};

void drawnSettingsJson(const Component& c, QJsonObject& o)
{
    for (const auto& d : drawnAlways)
        if (c.kind().find(d.path))
            o[d.key] = propertyJson(c, d.path);
    for (const auto& d : drawnObjects)
        if (c.kind().hasObject(d.path))
            o[d.key] = subObjectJson(c, d.path);
    for (const auto& d : drawnWhenSet) {
        const PropertyInfo* p = c.kind().find(d.path);
        if (p && p->defaultValue && p->get(c) != p->defaultValue(c))
            o[d.key] = toJson(p->type->write(p->get(c)));
    }
}

// Each windowed control's place in its parent's tab list (WinControl::
// tabOrder), found in one pass over the lists: asked of each control, a
// search of its parent's list, which for many siblings is their number
// squared.
using TabOrders = std::unordered_map<const WinControl*, int>;

TabOrders tabOrdersOf(const Form& form)
{
    TabOrders orders;
    auto take = [&](const WinControl& parent) {
        const auto& list = parent.tabList();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->parent() == &parent)
                orders.emplace(list[i], static_cast<int>(i));
    };
    take(form);
    for (const auto& c : form.components())
        if (const auto* w = c->asWinControl(); w && w != &form)
            take(*w);
    return orders;
}

QJsonObject componentJson(const Component& c, const TabOrders& tabOrders)
{
    QJsonObject o;
    o["name"] = qs(c.name());
    o["kind"] = qs(c.kind().name);
    const auto* control = dynamic_cast<const Control*>(&c);
    if (!control) {
        // No window of its own: its Left and Top are the designer's place.
        o["parent"] = QJsonValue(QJsonValue::Null);
        o["left"] = propertyJson(c, "Left");
        o["top"] = propertyJson(c, "Top");
        o["width"] = QJsonValue(QJsonValue::Null);
        o["height"] = QJsonValue(QJsonValue::Null);
        QJsonObject settings;
        for (const PropertyInfo& p : c.kind().properties) {
            if (p.type == &types::handler)
                continue;  // no description can bind an event
            settings[qs(p.path)] = toJson(p.type->write(p.get(c)));
        }
        o["settings"] = settings;
        return o;
    }
    o["parent"] = nameOrNull(control->parent());
    o["left"] = control->left();
    o["top"] = control->top();
    o["width"] = control->width();
    o["height"] = control->height();
    if (c.kind().find("Caption"))
        o["caption"] = propertyJson(c, "Caption");
    else if (c.kind().find("Text"))
        o["text"] = propertyJson(c, "Text");
    if (c.kind().find("Color"))
        o["color"] = propertyJson(c, "Color");
    o["enabled"] = control->enabled();
    o["visible"] = control->visible();
    if (const auto* w = dynamic_cast<const WinControl*>(control)) {
        const auto order = tabOrders.find(w);
        o["tab_order"] = order != tabOrders.end() ? order->second : -1;
        o["tab_stop"] = w->tabStop();
    }
    if (c.kind().find("Font.Name")) {
        o["font"] = fontJson(control->font());
        o["parent_font"] = control->parentFont();
    }
    drawnSettingsJson(c, o);
    return o;
}

// JSON as Qt's indented form writes it (four spaces a level, an object's
// keys in order, strings escaped as Qt escapes them), appended straight to
// `out`: no value is written twice over, so a window whose caption fills
// the whole description takes its text once more, not three times.
void appendJsonString(QByteArray& out, const QString& s)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    const char16_t* src = reinterpret_cast<const char16_t*>(s.constData());
    const char16_t* const end = src + s.size();
    while (src != end) {
        const char16_t u = *src;
        if (u < 0x80) {
            ++src;
            if (u >= 0x20 && u != '"' && u != '\\') {
                out += char(u);
                continue;
            }
            out += '\\';
            switch (u) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '\b': out += 'b'; break;
            case '\f': out += 'f'; break;
            case '\n': out += 'n'; break;
            case '\r': out += 'r'; break;
            case '\t': out += 't'; break;
            default:
                out += "u00";
                out += hex[u >> 4];
                out += hex[u & 0xF];
            }
            continue;
        }
        // A character beyond ASCII in UTF-8; a surrogate without its pair
        // as an escape, as Qt writes it.
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        if (high && src + 1 != end && src[1] >= 0xDC00 && src[1] <= 0xDFFF) {
            out += QStringView(src, 2).toUtf8();
            src += 2;
        } else if (high || (u >= 0xDC00 && u <= 0xDFFF)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(u >> shift) & 0xF];
            ++src;
        } else {
            out += QStringView(src, 1).toUtf8();
            ++src;
        }
    }
    out += '"';
    checkJsonSize(out);
}

void appendJson(QByteArray& out, const QJsonValue& v, int indent);

void appendJsonObject(QByteArray& out, const QJsonObject& o, int indent)
{
    out += "{\n";
    for (auto it = o.begin(); it != o.end(); ++it) {
        out += QByteArray(4 * (indent + 1), ' ');
        appendJsonString(out, it.key());
        out += ": ";
        appendJson(out, it.value(), indent + 1);
        out += std::next(it) == o.end() ? "\n" : ",\n";
    }
    out += QByteArray(4 * indent, ' ');
    out += '}';
}

void appendJsonArray(QByteArray& out, const QJsonArray& a, int indent)
{
    out += "[\n";
    for (qsizetype i = 0; i < a.size(); ++i) {
        out += QByteArray(4 * (indent + 1), ' ');
        appendJson(out, a.at(i), indent + 1);
        out += i + 1 == a.size() ? "\n" : ",\n";
    }
    out += QByteArray(4 * indent, ' ');
    out += ']';
}

void appendJson(QByteArray& out, const QJsonValue& v, int indent)
{
    switch (v.type()) {
    case QJsonValue::Null: out += "null"; break;
    case QJsonValue::Bool: out += v.toBool() ? "true" : "false"; break;
    case QJsonValue::Double: out += QByteArray::number(v.toInteger()); break;  // whole numbers only
    case QJsonValue::String: appendJsonString(out, v.toString()); break;
    case QJsonValue::Array: appendJsonArray(out, v.toArray(), indent); break;
    case QJsonValue::Object: appendJsonObject(out, v.toObject(), indent); break;
    case QJsonValue::Undefined: break;
    }
}

// The whole description of the loaded window. The components are written
// one at a time rather than held as one JSON tree: a window of a hundred
// thousand components would otherwise take several times its text in
// memory at once.
QByteArray describe(const Form& form)
{
    QJsonObject window;
    window["name"] = qs(form.name());
    window["kind"] = qs(form.kind().name);
    window["left"] = form.left();
    window["top"] = form.top();
    window["width"] = form.width();
    window["height"] = form.height();
    window["caption"] = qs(form.caption());
    window["color"] = toJson(types::color.write(Typed{std::int64_t{form.color()}}));
    // The frame, its place and its start-up state, as stored.
    window["border_style"] = propertyJson(form, "BorderStyle");
    window["border_icons"] = propertyJson(form, "BorderIcons");
    window["position"] = propertyJson(form, "Position");
    window["window_state"] = propertyJson(form, "WindowState");
    window["font"] = fontJson(form.font());
    window["pixels_per_inch"] = form.pixelsPerInch();
    if (form.clientSizeStored()) {
        // The client area the window gets (the preview's window has no
        // frame): the stored client size, scaled, on the axes that store it.
        const QSize client = openingOf(form, {}).client.size();
        window["client_width"] = client.width();
        window["client_height"] = client.height();
    }


    QJsonArray sequence;
    for (const WinControl* w : tabSequence(form))
        sequence.append(qs(w->name()));

    const ScrollRange range = scrollRange(form);

    // The keys in order, as an object's are written: "components" first.
    QByteArray text = "{\n    \"components\": [";
    const TabOrders tabOrders = tabOrdersOf(form);
    bool first = true;
    for (const auto& c : form.components()) {
        text += first ? "\n        " : ",\n        ";
        first = false;
        appendJsonObject(text, componentJson(*c, tabOrders), 2);
        checkJsonSize(text);
    }
    text += "\n    ],\n    \"first_focus\": ";
    appendJson(text, nameOrNull(firstFocus(form)), 1);
    text += ",\n    \"scroll_range\": ";
    appendJsonArray(text, QJsonArray{range.horizontal, range.vertical}, 1);
    text += ",\n    \"tab_sequence\": ";
    appendJsonArray(text, sequence, 1);
    text += ",\n    \"window\": ";
    appendJsonObject(text, window, 1);
    text += "\n}\n";
    return text;
}

// Decodes every picture before drawing, so that a damaged one is reported
// with the place of its image instead of only spoiling its own area.
void decodePictures(const Form& form)
{
    for (const auto& c : form.components()) {
        auto* image = dynamic_cast<Image*>(c.get());
        if (!image || !image->picture())
            continue;
        try {
            image->bitmap();
        } catch (Failure& f) {
            if (f.place().line == 0)
                f.setPlace(image->place);
            // The author reads why a limit was passed, beside the number.
            if (const auto* jpeg = dynamic_cast<const JpegPicture*>(image->picture()))
                if (std::string why = jpeg->refusal(); !why.empty())
                    f.setReason(std::move(why));
            throw;
        }
    }
}

// Writes the whole of `bytes` as the file `path`, or nothing at all: the
// bytes go to a new file beside it, which takes the name only once every
// byte is written and the file is closed. The name of a folder, a pipe or a
// device is refused, as the file could not take its place (or writing to it
// would wait for a reader).
// Whether two names lead to one file (through links and other spellings of
// its path too).
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa{}, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void writeWholeFile(const std::string& path, const QByteArray& bytes)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw failures::cannotCreateFile(path, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : text::notRegularFile);
    std::string partial = folderOf(path) + "/.form_preview.XXXXXX";
    const int fd = ::mkstemp(partial.data());
    if (fd < 0)
        throw failures::cannotCreateFile(path, std::strerror(errno));
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(partial.c_str());
        throw failures::cannotWrite('"' + path + '"', std::strerror(error));
    };
    // The permissions a newly created file gets, as any other writer's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0)
        fail(errno);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : ENOSPC);
        done += n;
    }
    // A file system may report a full disk only when the data reaches it.
    if (::fsync(fd) != 0 && errno != EINVAL)
        fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(partial.c_str());
        throw failures::cannotWrite('"' + path + '"', std::strerror(error));
    }
    if (::rename(partial.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(partial.c_str());
        throw failures::cannotCreateFile(path, std::strerror(error));
    }
}

void writePng(Form& form, const std::string& path)
{
    // Windowed controls nested deeper or more of them than a panel's window
    // may hold (maxWindowNesting, maxWindows) are refused before any widget
    // is made, instead of being drawn for hours or ending Qt's paint.
    checkWindowLimits(form);
    decodePictures(form);
    // The platform's window, made as a panel's start-up makes it (hidden,
    // at its stored outer size or client size), drawn without being shown.
    FormWindow window(form, nullptr);
    applyOpening(window, form, openingOf(form, {}));
    window.updateScrollBars();
    QWidget* client = window.clientArea();
    if (static_cast<long long>(client->width()) * client->height() > maxPixels) {
        Failure f = failures::outOfResources();
        f.setReason("the window is " + std::to_string(client->width()) + " x " + std::to_string(client->height()) +
                    " pixels; at most " + std::to_string(maxPixels) + " pixels are drawn");
        throw f;
    }
    if (client->width() <= 0 || client->height() <= 0)
        throw failures::cannotCreateFile(
            path, format(text::emptyClientArea, {std::to_string(client->width()), std::to_string(client->height())}));
    const QPixmap pixmap = client->grab();
    QByteArray png;
    QBuffer buffer(&png);
    if (pixmap.isNull() || !buffer.open(QIODevice::WriteOnly) || !pixmap.save(&buffer, "PNG"))
        throw failures::outOfMemory();
    writeWholeFile(path, png);
}

// Qt's own chatter (fonts, the offscreen platform) would break the promise
// of exactly the report lines on standard error; only a fatal error of Qt
// gets through.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

// Descriptors 0-2 closed at start would be taken by the files and sockets
// Qt opens, and the report written to "standard output" would go into one
// of them. Each closed one is opened on /dev/null; a closed standard output
// is remembered, as the report written there would be lost.
bool standardOutputClosed = false;

void keepStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (fd == 1)
            standardOutputClosed = true;
        // The lower ones are open by now, so this one is the lowest free.
        if (::open("/dev/null", O_RDWR) != fd)
            std::_Exit(exitFailure);
    }
}

// All of `bytes` on standard output, or the failure with its reason.
void writeStandardOutput(const QByteArray& bytes)
{
    if (standardOutputClosed)
        throw failures::cannotWrite(text::standardOutput, std::strerror(EBADF));
    errno = 0;
    const std::size_t written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    if (written != static_cast<std::size_t>(bytes.size()) || std::fflush(stdout) != 0 || std::ferror(stdout))
        throw failures::cannotWrite(text::standardOutput, std::strerror(errno ? errno : EIO));
}

// A value as a description writes it.
std::string asStored(const Value& v)
{
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (const auto* id = std::get_if<Identifier>(&v))
        return id->name;
    if (const auto* s = std::get_if<std::string>(&v)) {
        std::string quoted = "\"";
        for (const char ch : *s) {
            if (ch == '"' || ch == '\\')
                quoted += '\\';
            quoted += ch;
        }
        return quoted + '"';
    }
    if (const auto* set = std::get_if<SetValue>(&v)) {
        std::string text = "[";
        for (const auto& m : set->members)
            text += (text.size() > 1 ? ", " : "") + m;
        return text + "]";
    }
    const auto& bytes = std::get<Bytes>(v);
    return bytes.empty() ? "{ }" : "{ " + std::to_string(bytes.size()) + " bytes }";
}

std::string joined(const std::vector<const char*>& names)
{
    std::string text;
    for (const char* n : names)
        text += (text.empty() ? "`" : ", `") + std::string(n) + "`";
    return text;
}

// The values a property's type takes, in words.
std::string valuesOf(const PropertyType& type)
{
    if (const auto* e = dynamic_cast<const EnumType*>(&type))
        return joined(e->members());
    if (const auto* set = dynamic_cast<const SetType*>(&type))
        return "a set of " + joined(set->of().members());
    if (const auto* i = dynamic_cast<const IntegerType*>(&type)) {
        std::string text = std::to_string(i->min()) + " to " + std::to_string(i->max());
        if (!i->constants().empty()) {
            std::string anchor = type.name();
            for (char& ch : anchor)
                ch = ascii::toLower(ch);
            text += ", or a name of [" + type.name() + "](#" + anchor + ")";
        }
        return text;
    }
    if (&type == &types::character)
        return "a character code 0 to 255, or a one-character string";
    if (&type == &types::component)
        return "the name of a component of the description, or `nil`";
    if (&type == &types::handler)
        return "`nil` only: no description binds an event";
    if (&type == &types::bytes)
        return "a byte block";
    return "a string";
}

const char* familyOf(Family f)
{
    switch (f) {
    case Family::Form: return "The window, the root of every description";
    case Family::Windowed: return "A control with a window of its own: it can take the focus";
    case Family::Drawn: return "A control drawn on its parent";
    case Family::NonVisual: return "A component with no window, held by the window";
    }
    return "";
}

// Every kind with its properties, as Markdown: docs/kinds.md is this.
std::string kindsReference()
{
    QtTextMetrics metrics;
    Form window(screenFacts(metrics, 96));
    std::string md =
        "# Kinds\n\n"
        "Every kind of component a description can hold, with the properties it\n"
        "stores: the path, the type, the value a new component has (at 96 pixels\n"
        "per inch) and the values the type takes. Made by `form_preview --kinds`;\n"
        "a test keeps this file equal to its output.\n";
    std::vector<const IntegerType*> named;  // the types with names for values, once each
    for (const KindInfo* kind : allKinds()) {
        for (const PropertyInfo& p : kind->properties)
            if (const auto* i = dynamic_cast<const IntegerType*>(p.type);
                i && !i->constants().empty() && std::find(named.begin(), named.end(), i) == named.end())
                named.push_back(i);
        std::unique_ptr<Component> made = kind->family == Family::Form ? nullptr : kind->make(&window);
        const Component& c = made ? *made : static_cast<const Component&>(window);
        md += "\n## " + kind->name + "\n\n" + familyOf(kind->family) +
              (kind->acceptsControls ? "; holds controls nested in it" : "") + ".\n\n";
        md += "| Property | Type | Default | Values |\n|---|---|---|---|\n";
        for (const PropertyInfo& p : kind->properties) {
            const std::string def = p.defaultValue ? "`" + asStored(p.type->write(p.defaultValue(c))) + "`" : "";
            md += "| `" + p.path + "` | " + p.type->name() + " | " + def + " | " + valuesOf(*p.type) +
                  (p.readOnly() ? " (read only)" : "") + " |\n";
        }
    }
    md += "\n## Named values\n";
    for (const IntegerType* type : named) {
        md += "\n### " + type->name() + "\n\n| Name | Value |\n|---|---|\n";
        for (const auto& [name, value] : type->constants())
            md += "| `" + std::string(name) + "` | " + std::to_string(value) + " |\n";
    }
    return md;
}

int run(const Options& options, char* programName)
{
    qInstallMessageHandler(quietQt);
    // The tool needs no display, whatever the caller's environment says, and
    // like the panels it wants no scaling of Qt's own on top of the load's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    preparePlatform();
    // Qt is given no options of the command line: they are the tool's.
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    QApplication app(qtArgc, qtArgv);
    // Measured and drawn as the panels are, with the same platform set-up.
    setUpPlatform();

    try {
        if (options.kinds) {
            const std::string md = kindsReference();
            writeStandardOutput(QByteArray::fromStdString(md));
            return 0;
        }
        ReadResult file = readRegularFile(options.description, false);
        if (file.error)
            throw failures::cannotOpenFile(options.description, reasonOf(file.error));

        // The files read, which the picture may not take the place of.
        std::vector<std::string> read = {options.description};
        const AssetResolver assets = assetsBeside(
            options.description, [&read](const std::string&, const std::string& path, const std::string&) {
                read.push_back(path);
            });

        QtTextMetrics metrics;
        // The text, and then its tree, go once read: they can be as large as
        // the window they make.
        Node root = parseDescription(file.content, options.description, assets);
        file.content = std::string();
        std::unique_ptr<Form> form = buildForm(root, screenFacts(metrics, options.dpi));
        root = Node();

        // What the platform's window making gives every component, as at a
        // panel's start-up; then start-up shows the window, and the first
        // focus is picked for the window as shown.
        windowsMade(*form);
        form->setVisible(true);
        const QByteArray json = describe(*form);
        if (!options.png.empty()) {
            // The picture never takes the place of what it was drawn from.
            for (const std::string& source : read)
                if (sameFile(options.png, source))
                    throw failures::cannotCreateFile(options.png, source == options.description
                                                                      ? text::isTheDescription
                                                                      : text::isAnAsset);
            writePng(*form, options.png);
        }

        writeStandardOutput(json);
        return 0;
    } catch (const std::exception& e) {
        return report(failures::fromException(e));
    }
}

}  // namespace
}  // namespace panel

int main(int argc, char** argv)
{
    panel::keepStandardDescriptors();
    // A file grown beyond the size limit of the process is a failed write
    // with its reason, as a full disk is, not the end of the tool.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader that closes the output early ("| head") is a failed write
    // with its reason and exit code 1, not the end of the tool.
    std::signal(SIGPIPE, SIG_IGN);
    const auto parsed = panel::parseArguments(argc, argv);
    if (const int* code = std::get_if<int>(&parsed))
        return *code;
    if (std::get<panel::Options>(parsed).show)
        return panel::showLive(std::get<panel::Options>(parsed).description);
    return panel::run(std::get<panel::Options>(parsed), argv[0]);
}
