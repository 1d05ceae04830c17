#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace platform {

void* LoadDynamicLibrary(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    return dlopen(nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindLibrarySymbol(void* library, const char* name) {
    if (!library || !name) return nullptr;
    return dlsym(library, name);
}

void UnloadDynamicLibrary(void* library) {
    if (library) dlclose(library);
}

}  // namespace platform
