/*
 * Loads a shared library with dlopen and finds one symbol in it; the handle is dropped unclosed,
 * so the returned address stays valid.
 */
#include "host/native/files/ModuleSymbol.h"

#include <dlfcn.h>

namespace host {

void* LoadModuleSymbol(const std::filesystem::path& module, const char* symbol, std::string& error) {
    void* library = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = ::dlerror();
        return nullptr;
    }
    void* address = ::dlsym(library, symbol);
    if (!address) error = module.string() + " has no " + symbol;
    return address;
}

}  // namespace host
