/*
 * Owns one handle from dlopen. Load opens a library with every symbol bound at once and kept out
 * of the global scope, and Symbol looks names up through that handle. The handle is closed once,
 * by Unload or the destructor, and a move hands it over, leaving the source empty.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <utility>

namespace platform {

DynamicLibrary::~DynamicLibrary() { Unload(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

DynamicLibrary DynamicLibrary::Load(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return {};
    return DynamicLibrary(dlopen(nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL));
}

void* DynamicLibrary::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return dlsym(handle_, name);
}

void DynamicLibrary::Unload() {
    if (handle_) dlclose(std::exchange(handle_, nullptr));
}

}  // namespace platform
