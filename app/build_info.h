#pragma once

/// When the program was built, as "YYYY-MM-DD hh:mm:ss". Its source file is written by the build.
const char* buildTimestamp();
