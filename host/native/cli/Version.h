#pragma once
// What --version prints: the version and the commit the program was built from.

#include <string>

namespace host {

std::string VersionText();

}  // namespace host
