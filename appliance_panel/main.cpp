/*
 * Creates Form1 between application setup and run.
 */
#include "program/program.h"

int main()
{
    Application->initialize();
    // Takes a type name, so createForm must be a macro.
    Application->createForm(TForm1, Form1);
    Application->run();
}
