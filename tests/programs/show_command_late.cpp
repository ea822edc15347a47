// A program that gives its show command after making its main window: a
// failure with its message (the start-up report, exit code 1), not a window
// shown in a state the desktop was not told of.
#include "program/program.h"

int main()
{
    Application->initialize();
    Application->createForm(TForm1, Form1);
    Application->setStartupShowState(7);
    Application->run();
}
