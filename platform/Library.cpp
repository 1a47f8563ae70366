/*
 * Loads shared libraries with dlopen and closes them when the object goes; a resolver, set and
 * read under one mutex, can send a file name to another path or refuse it before loading.
 */
#include "Library.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {
std::mutex resolverMutex;
LibraryResolver resolver;
} // namespace

void setLibraryResolver(LibraryResolver replacement)
{
    std::lock_guard guard(resolverMutex);
    resolver = std::move(replacement);
}

std::unique_ptr<Library> Library::load(const std::string& fileName)
{
    std::string path = fileName;
    {
        std::lock_guard guard(resolverMutex);
        if (resolver) {
            // The resolver runs while the mutex is held, so it must not call setLibraryResolver
            // itself.
            const auto resolved = resolver(fileName);
            if (!resolved)
                return nullptr;
            path = *resolved;
        }
    }
    // RTLD_NOW binds every symbol at load, so a missing one fails here and not at its first call;
    // RTLD_LOCAL keeps this library's symbols from later loads.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;
    return std::unique_ptr<Library>(new Library(handle));
}

Library::~Library()
{
    dlclose(handle_);
}

void* Library::entryPoint(const char* name) const
{
    return dlsym(handle_, name);
}

} // namespace platform
