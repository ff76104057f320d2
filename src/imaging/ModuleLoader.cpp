// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ModuleLoader.h"

#include <dlfcn.h>
#include <link.h>
#include <string>
#include <unistd.h>

namespace lumetra {

namespace {

// The folder of the program or module this code is linked into, with a trailing "/".
std::string ownFolder()
{
    Dl_info info;
    link_map* map = nullptr;
    std::string path;
    if (dladdr1(reinterpret_cast<void*>(&ownFolder), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)
            != 0
        && map && map->l_name && map->l_name[0] == '/') {
        path = map->l_name;
    } else {
        // The program itself has no name in its link map.
        char buffer[4096];
        const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n > 0)
            path.assign(buffer, size_t(n));
    }
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

void* loadModuleEntry(const char* name, const char* built, const char* symbol)
{
    const std::string folder = ownFolder();
    const std::string candidates[] = {folder.empty() ? std::string() : folder + name,
        folder.empty() ? std::string() : folder + LUMETRA_VIDEO_RELDIR "/" + name, built};
    for (const std::string& path : candidates) {
        if (path.empty())
            continue;
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (void* entry = dlsym(module, symbol))
                return entry;
        }
    }
    return nullptr;
}

} // namespace lumetra
