// A program whose entry point fails once its main window is built, outside
// the loop, as the show would where memory runs out: no handler of the
// runtime's takes the failure, and the program ends as one whose window
// cannot be built (the start-up report, exit code 1), not by an abort.
#include "program/program.h"

#include <new>

int main()
{
    Application->initialize();
    Application->createForm(TForm1, Form1);
    throw std::bad_alloc();
}
