#pragma once
// The entry point of one of the program's modules (the video recorder, the
// inspector), loaded from its folder when first needed and kept loaded to the
// end of the process: its threads, objects and library state may outlive any
// owner here.

#include <filesystem>
#include <string>

namespace host {

// The address of `symbol` in the module at `module`; null with `error` set.
void* LoadModuleSymbol(const std::filesystem::path& module, const char* symbol, std::string& error);

}  // namespace host
