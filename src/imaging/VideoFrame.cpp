// SPDX-License-Identifier: GPL-3.0-or-later
#include "VideoFrame.h"

#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace lumetra::video {

namespace {

using GrabEntry = void (*)(int, const QString*, int, int, bool, Frame*);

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

// The decoder module, loaded once, on the first frame asked for: beside the program or module
// holding this code, then where an installation puts it, then where the build made it. It is never
// unloaded: pictures it made may outlive any call.
GrabEntry loadDecoder()
{
    static GrabEntry entry = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string folder = ownFolder();
        const std::string candidates[] = {folder.empty() ? std::string() : folder + LUMETRA_VIDEO_MODULE_NAME,
            folder.empty() ? std::string() : folder + LUMETRA_VIDEO_RELDIR "/" LUMETRA_VIDEO_MODULE_NAME,
            LUMETRA_VIDEO_MODULE_BUILT};
        for (const std::string& path : candidates) {
            if (path.empty())
                continue;
            if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
                entry = reinterpret_cast<GrabEntry>(dlsym(module, "lumetra_video_grab_frame"));
                if (entry)
                    break;
            }
        }
    });
    return entry;
}

} // namespace

Frame grabFrame(int fd, const QString& strRuta, QSize caja, bool bolAspecto)
{
    Frame salida;
    // Without the decoder no video can be opened here, which says nothing of the video.
    if (GrabEntry entry = loadDecoder())
        entry(fd, &strRuta, caja.width(), caja.height(), bolAspecto, &salida);
    else
        salida.estado = FrameStatus::NoDecoder;
    return salida;
}

} // namespace lumetra::video
