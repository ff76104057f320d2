// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/VideoFrame.h"

#include "imaging/ModuleLoader.h"

#include <string>

namespace lumetra::video {

namespace {

using GrabEntry = void (*)(int, const QString*, int, int, bool, Frame*);

// The decoder module, loaded once, on the first frame asked for.
GrabEntry loadDecoder()
{
    static const GrabEntry entry = reinterpret_cast<GrabEntry>(
        loadModuleEntry(LUMETRA_VIDEO_MODULE_NAME, LUMETRA_VIDEO_MODULE_BUILT, "lumetra_video_grab_frame"));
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
