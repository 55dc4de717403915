#pragma once
// Where the build under test is: the program, the data files it made beside
// it, and the sources it was built from. One small source holds the paths,
// so every other test compiles to the same object in any checkout.

#include <string>

namespace host_test {

const std::string& BuildDir();
const std::string& IntroExecutable();
const std::string& SourceDir();

}  // namespace host_test
