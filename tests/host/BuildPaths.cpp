/*
 * Hands out paths fixed by macros at compile time, each in a static string so the returned
 * reference stays valid.
 */
#include "BuildPaths.h"

namespace host_test {

const std::string& BuildDir() {
    static const std::string path = INTRO_BUILD_DIR;
    return path;
}

const std::string& IntroExecutable() {
    static const std::string path = INTRO_EXECUTABLE;
    return path;
}

const std::string& SourceDir() {
    static const std::string path = INTRO_SOURCE_DIR;
    return path;
}

}  // namespace host_test
