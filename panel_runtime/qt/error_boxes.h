// The error boxes a program shows: one for each failure during the loop,
// one at a time, and the start-up error box before the program ends.
#pragma once

#include <deque>
#include <string>

namespace panel {

class ErrorBoxes {
public:
    // `title`: the program's title, the caption of each box.
    explicit ErrorBoxes(std::string title) : title_(std::move(title)) {}

    // A box can be shown only where a person can see and answer it.
    static bool canShow();

    // Shows `text` in an error box, modal for the whole program, and gives
    // the focus back where it was once the box is closed. A failure that
    // arrives while a box is up waits its turn.
    void show(const std::string& text);
    // The start-up error box, captioned as such; returns once it is closed.
    void showStartupReport(const std::string& report);
    // The program ends: the box that is up closes with the loop beneath it,
    // and those still waiting are not shown.
    void ending() { ending_ = true; }

private:
    std::string title_;
    bool shown_ = false;
    bool ending_ = false;
    std::deque<std::string> pending_;
};

}  // namespace panel
