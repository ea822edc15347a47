// A failure thrown where it cannot be passed on (through a function that
// lets nothing out, as a library's code does when memory runs out inside
// it): the runtime-error report and exit code 217, not an abort.
#include "program/program.h"

#include <stdexcept>

namespace {
void nothingGetsOut(void (*step)()) noexcept { step(); }
}  // namespace

int main()
{
    Application->initialize();
    Application->createForm(TForm1, Form1);
    nothingGetsOut([] { throw std::runtime_error("lost"); });
}
