// A program that asks for its main window twice: the second createForm is a
// failure with its message (the start-up report, exit code 1), not a window
// that silently replaces or is dropped for the first.
#include "program/program.h"

int main()
{
    Application->initialize();
    Application->createForm(TForm1, Form1);
    Application->createForm(TForm1, Form1);
    Application->run();
}
