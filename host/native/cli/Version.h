#pragma once
// What --version prints: the version (the Debian package's too) and the commit
// the program was built from.

#include <string>

namespace host {

std::string VersionText();

}  // namespace host
