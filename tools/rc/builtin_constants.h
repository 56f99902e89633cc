// Standard constants of windows.h that a script may use before the platform's
// own headers define them.
#pragma once

namespace winplat::rc {

class Preprocessor;

// Defines each constant of the table that is not defined yet. Called once the
// script's #include <windows.h> has been read.
void add_builtin_constants(Preprocessor& pp);

}  // namespace winplat::rc
