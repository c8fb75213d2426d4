/*
 * Creates the scratch home before runAllTests builds the QApplication, and keeps it until all
 * tests have run.
 */
#include "tests/support/scratch_home.h"
#include "tests/support/test_run.h"

int main(int argc, char** argv)
{
    ScratchHome home;
    return runAllTests(argc, argv, home);
}
