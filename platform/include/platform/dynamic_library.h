// A shared library loaded at run time, and its C entry points.
#pragma once

#include <string>

namespace platform {

// Owns one loaded library and unloads it when it goes. Move-only: exactly one
// object holds a given load.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads a library by path or, for a bare file name, through the system's
    // default search path. An empty object when it cannot be loaded.
    static DynamicLibrary Load(const std::string& nameOrPath);

    bool IsLoaded() const { return handle_ != nullptr; }
    // The address of a C-linkage symbol, or null (also for an empty object).
    void* Symbol(const char* name) const;
    // Unloads now; the object is empty afterwards.
    void Unload();

private:
    explicit DynamicLibrary(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

}  // namespace platform
