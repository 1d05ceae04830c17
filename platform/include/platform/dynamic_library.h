// Loading a shared library at run time and finding its C entry points.
#pragma once

#include <string>

namespace platform {

// Loads a shared library by path or, for a bare file name, through the
// system's default search path. Returns null when it cannot be loaded.
void* LoadDynamicLibrary(const std::string& nameOrPath);

// The address of a C-linkage symbol of a loaded library, or null.
void* FindLibrarySymbol(void* library, const char* name);

// Releases a library returned by LoadDynamicLibrary; null is ignored.
void UnloadDynamicLibrary(void* library);

}  // namespace platform
