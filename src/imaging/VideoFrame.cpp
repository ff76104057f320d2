#include "VideoFrame.h"

#include <dlfcn.h>
#include <mutex>
#include <string>

namespace lumetra::video {

namespace {

using GrabEntry = void (*)(int, const QString*, int, int, bool, Frame*);

// The decoder module, loaded once, on the first frame asked for. It is looked for beside the
// program (or the module) holding this code, then where the build put it. It is never unloaded:
// pictures it made may outlive any call.
GrabEntry loadDecoder()
{
    static GrabEntry entry = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string beside;
        Dl_info info;
        if (dladdr(reinterpret_cast<void*>(&loadDecoder), &info) != 0 && info.dli_fname) {
            beside = info.dli_fname;
            beside = beside.substr(0, beside.rfind('/') + 1) + LUMETRA_VIDEO_MODULE_NAME;
        }
        for (const std::string& path : {beside, std::string(LUMETRA_VIDEO_MODULE_BUILT)}) {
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
    // Without the decoder no video can be opened here.
    if (GrabEntry entry = loadDecoder())
        entry(fd, &strRuta, caja.width(), caja.height(), bolAspecto, &salida);
    return salida;
}

} // namespace lumetra::video
