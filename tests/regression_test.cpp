// Inputs that once went wrong (found by the fuzz targets or in review), each
// kept with the exact outcome it must have now. They are run as the fuzz
// targets run them:
//
//   tests/regression/description/NAME  a form description, parsed, built at
//                                      96 and at 120 pixels per inch with the
//                                      fuzz targets' text measurement, walked
//   tests/regression/picture/NAME      a Picture.Data block, read, decoded at
//                                      24 and at 8 bits per pixel
//
// and NAME.outcome beside each holds what must come of it, one line per step
// (see outcomeOf*). A new finding goes in as its input and its outcome.
#include "fuzz_support.h"

#include "core/jpeg_picture.h"
#include "core/loader.h"
#include "core/messages.h"
#include "core/navigation.h"
#include "core/parser.h"
#include "core/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace panel {
namespace {

namespace fs = std::filesystem;

const fs::path regressionDir = fs::path(PANELS_SOURCE_DIR) / "tests" / "regression";

// One line of plain text per outcome, whatever the message holds; every
// input has the same file name, so the place is its line and column.
std::string failureText(const Failure& f)
{
    return locatedFailureText(f.kind(), f.message(), {{}, f.place().line, f.place().column}, " @");
}

std::optional<Bytes> bulbAsset(const std::string& name)
{
    if (name != "bulb.jpg")
        return std::nullopt;
    const std::string s = fuzz::readFile(PANELS_SOURCE_DIR "/lamp_panel/bulb.jpg");
    return Bytes(s.begin(), s.end());
}

// "parse: FAILURE" alone, or "96: ..." and "120: ...", each "built: N
// components, T in tab sequence, the scroll range" (with a line for each
// control of a small window: name, bounds, font height) or the failure.
std::string outcomeOfDescription(const std::string& text)
{
    std::optional<Node> root;
    try {
        root = parseDescription(text, "regression.form", bulbAsset);
    } catch (const Failure& f) {
        return "parse: " + failureText(f) + "\n";
    }
    std::string out;
    for (int ppi : {96, 120}) {
        testing::FakeMetrics metrics;
        out += std::to_string(ppi) + ": ";
        try {
            const auto form = buildForm(*root, Screen{&metrics, ppi});
            const auto range = scrollRange(*form);
            out += "built " + std::to_string(form->components().size()) + " components, " +
                   std::to_string(tabSequence(*form).size()) + " in tab sequence, scroll range " +
                   std::to_string(range.horizontal) + "x" + std::to_string(range.vertical);
            // A small window is recorded control by control.
            if (form->components().size() <= 20)
                for (const auto& c : form->components())
                    if (const auto* control = dynamic_cast<const Control*>(c.get()))
                        out += "\n  " + control->displayName().substr(0, 40) + " " + std::to_string(control->left()) +
                               "," + std::to_string(control->top()) + " " + std::to_string(control->width()) + "x" +
                               std::to_string(control->height()) + " font " + std::to_string(control->fontHeight());
        } catch (const Failure& f) {
            out += failureText(f);
        }
        out += "\n";
    }
    return out;
}

// "load: ..." then, for each display depth, "24: ..." and "8: ...": the
// picture as decoded (its size, depth, palette) or the failure.
std::string outcomeOfPicture(const std::string& data)
{
    const Bytes block(data.begin(), data.end());
    std::string out;
    for (int depth : {24, 8}) {
        std::unique_ptr<Picture> picture;
        std::string load;
        try {
            picture = readPicture(block);
            load = picture ? "picture " + std::to_string(picture->width()) + "x" + std::to_string(picture->height())
                           : "no picture";
        } catch (const Failure& f) {
            load = failureText(f);
        }
        if (depth == 24)
            out += "load: " + load + "\n";
        if (!picture)
            continue;
        out += std::to_string(depth) + ": ";
        try {
            const Bitmap& b = picture->bitmap(depth);
            out += "decoded " + std::to_string(b.width) + "x" + std::to_string(b.height) + " at " +
                   std::to_string(b.bitsPerPixel);
            if (b.bitsPerPixel == 8)
                out += ", " + std::to_string(b.palette.size()) + " colours";
        } catch (const Failure& f) {
            out += failureText(f);
        }
        out += "\n";
    }
    return out;
}

struct Case {
    std::string kind;  // description or picture
    fs::path input;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.input.filename(); }

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const char* kind : {"description", "picture"}) {
        const fs::path dir = regressionDir / kind;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() != ".outcome")
                all.push_back({kind, entry.path()});
    }
    std::sort(all.begin(), all.end(), [](const Case& a, const Case& b) { return a.input < b.input; });
    return all;
}

std::string testName(const Case& c)
{
    std::string name = c.kind + "_" + c.input.filename().string();
    for (auto& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

class Regression : public ::testing::TestWithParam<Case> {};

TEST_P(Regression, HasItsRecordedOutcome)
{
    const Case& c = GetParam();
    const std::string input = fuzz::readFile(c.input.string());
    fs::path expectedFile = c.input;
    expectedFile += ".outcome";
    const std::string got = c.kind == "description" ? outcomeOfDescription(input) : outcomeOfPicture(input);
    if (!fs::exists(expectedFile) && std::getenv("PANELS_RECORD_OUTCOMES")) {
        // Adding a case: the outcome is written once, to be read and committed.
        std::ofstream(expectedFile, std::ios::binary) << got;
    }
    ASSERT_TRUE(fs::exists(expectedFile)) << "no outcome recorded for " << c.input << "; it gives:\n" << got;
    const std::string expected = fuzz::readFile(expectedFile.string());
    EXPECT_EQ(got, expected) << c.input;
}

TEST(Regression, EveryInputIsRun)
{
    // An input whose outcome file is missing, or an outcome without input,
    // is a case half added.
    for (const char* kind : {"description", "picture"}) {
        const fs::path dir = regressionDir / kind;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() != ".outcome")
                continue;
            fs::path input = entry.path();
            input.replace_extension();
            EXPECT_TRUE(fs::exists(input)) << "outcome without its input: " << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Regression, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return testName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Regression);

}  // namespace
}  // namespace panel
