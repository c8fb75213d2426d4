#pragma once

class ScratchHome;

/// Runs every test of the process in `home`, which it empties after each.
int runAllTests(int argc, char** argv, ScratchHome& home);
