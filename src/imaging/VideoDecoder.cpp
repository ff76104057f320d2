// SPDX-License-Identifier: GPL-3.0-or-later
// The video decoder: FFmpeg's libraries behind one C entry, built as a module of its own that
// VideoFrame.cpp loads the first time a frame is wanted. The program does not pay for loading
// FFmpeg and its codecs at start, nor a run that meets no video.
#include "imaging/VideoFrame.h"

#include "imaging/BoxFit.h"

#include <QFile>
#include <QTransform>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace lumetra::video {

namespace {

using Reloj = std::chrono::steady_clock;

// A damaged file must never hold a worker for long: the demuxer gives up past this.
constexpr auto kPlazo = std::chrono::seconds(15);
// Frames decoded after the seek while waiting for a whole picture (a keyframe).
constexpr int kMaxEsperaClave = 300;
constexpr int kMaxPaquetes = 3000;

int fInterrumpir(void* p)
{
    return Reloj::now() > *static_cast<Reloj::time_point*>(p) ? 1 : 0;
}

// The AVIOContext callbacks over a descriptor.
int readFromFd(void* opaco, uint8_t* buf, int n)
{
    const int fd = *static_cast<int*>(opaco);
    while (true) {
        const ssize_t r = ::read(fd, buf, size_t(n));
        if (r > 0)
            return int(r);
        if (r == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t seekInFd(void* opaco, int64_t off, int whence)
{
    const int fd = *static_cast<int*>(opaco);
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    const off_t r = ::lseek(fd, off_t(off), whence & ~AVSEEK_FORCE);
    return r < 0 ? AVERROR(errno) : int64_t(r);
}

constexpr int kTamBufferIo = 64 * 1024;

struct Recursos {
    AVIOContext* io = nullptr;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* ctx = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* sws = nullptr;
    ~Recursos()
    {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
        avformat_close_input(&fmt);
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

// Clockwise quarter turns the display matrix asks for (0..3).
int fGiro(const AVStream* st)
{
    const uint8_t* sd = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!sd)
        return 0;
    const double theta = -av_display_rotation_get(reinterpret_cast<const int32_t*>(sd));
    if (std::isnan(theta))
        return 0;
    const int cuartos = static_cast<int>(std::lround(theta / 90.0));
    return ((cuartos % 4) + 4) % 4;
}

// Reads packets of the stream until the decoder gives a frame. bolClave: only a whole picture will do
// for the first frames (right after a seek the decoder may start mid-group).
bool receiveFrame(Recursos& r, int si, bool bolClave)
{
    int sinClave = 0;
    bool fin = false;
    for (int paquetes = 0; paquetes < kMaxPaquetes;) {
        const int rr = avcodec_receive_frame(r.ctx, r.frame);
        if (rr == 0) {
            const bool entera = r.frame->key_frame || r.frame->pict_type == AV_PICTURE_TYPE_I;
            if (!bolClave || entera || ++sinClave > kMaxEsperaClave)
                return true;
            av_frame_unref(r.frame);
            continue;
        }
        if (rr == AVERROR_EOF)
            return false;
        if (rr != AVERROR(EAGAIN))
            return false;
        if (fin)
            return false;
        const int lr = av_read_frame(r.fmt, r.pkt);
        if (lr < 0) {
            fin = true;
            avcodec_send_packet(r.ctx, nullptr);
            continue;
        }
        if (r.pkt->stream_index == si) {
            ++paquetes;
            const int sr = avcodec_send_packet(r.ctx, r.pkt);
            if (sr < 0 && sr != AVERROR(EAGAIN) && sr != AVERROR_INVALIDDATA) {
                av_packet_unref(r.pkt);
                return false;
            }
        }
        av_packet_unref(r.pkt);
    }
    return false;
}

Frame decodeFrame(int fd, const QString& strRuta, QSize caja, bool bolAspecto)
{
    static std::once_flag silencio;
    std::call_once(silencio, [] { av_log_set_level(AV_LOG_QUIET); });

    Frame salida;
    Reloj::time_point plazo = Reloj::now() + kPlazo;
    Recursos r;
    r.fmt = avformat_alloc_context();
    if (!r.fmt)
        return salida;
    r.fmt->interrupt_callback.callback = fInterrumpir;
    r.fmt->interrupt_callback.opaque = &plazo;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kTamBufferIo));
    if (!buffer)
        return salida;
    r.io = avio_alloc_context(buffer, kTamBufferIo, 0, &fd, readFromFd, nullptr, seekInFd);
    if (!r.io) {
        av_free(buffer);
        return salida;
    }
    r.fmt->pb = r.io;
    r.fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    const QByteArray ruta = QFile::encodeName(strRuta);
    if (avformat_open_input(&r.fmt, ruta.constData(), nullptr, nullptr) < 0)
        return salida; // r.fmt is freed by the failed open
    if (avformat_find_stream_info(r.fmt, nullptr) < 0)
        return salida;
    const AVCodec* codec = nullptr;
    const int si = av_find_best_stream(r.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (si < 0 || !codec)
        return salida;
    AVStream* st = r.fmt->streams[si];
    for (unsigned i = 0; i < r.fmt->nb_streams; ++i)
        if (static_cast<int>(i) != si)
            r.fmt->streams[i]->discard = AVDISCARD_ALL;
    r.ctx = avcodec_alloc_context3(codec);
    if (!r.ctx || avcodec_parameters_to_context(r.ctx, st->codecpar) < 0)
        return salida;
    // The caller runs one job per core: frame threads of their own would only compete.
    r.ctx->thread_count = 1;
    if (avcodec_open2(r.ctx, codec, nullptr) < 0)
        return salida;
    r.pkt = av_packet_alloc();
    r.frame = av_frame_alloc();
    if (!r.pkt || !r.frame)
        return salida;

    salida.estado = FrameStatus::NoFrame;
    // A tenth of the duration, taken at the keyframe at or before it (what a file manager shows).
    int64_t objetivo = AV_NOPTS_VALUE;
    if (st->duration > 0 && st->duration != AV_NOPTS_VALUE) {
        objetivo = st->duration / 10;
        if (st->start_time != AV_NOPTS_VALUE)
            objetivo += st->start_time;
    } else if (r.fmt->duration > 0 && r.fmt->duration != AV_NOPTS_VALUE) {
        objetivo = av_rescale_q(r.fmt->duration / 10, AV_TIME_BASE_Q, st->time_base);
        if (st->start_time != AV_NOPTS_VALUE)
            objetivo += st->start_time;
    }
    bool hecho = false;
    if (objetivo != AV_NOPTS_VALUE && av_seek_frame(r.fmt, si, objetivo, AVSEEK_FLAG_BACKWARD) >= 0) {
        avcodec_flush_buffers(r.ctx);
        hecho = receiveFrame(r, si, true);
    }
    if (!hecho) {
        // No index, no duration or nothing after the seek: the first picture of the file.
        if (objetivo != AV_NOPTS_VALUE) {
            if (avformat_seek_file(r.fmt, si, INT64_MIN, 0, INT64_MAX, AVSEEK_FLAG_BACKWARD) < 0
                && av_seek_frame(r.fmt, si, 0, AVSEEK_FLAG_BYTE) < 0)
                return salida;
            avcodec_flush_buffers(r.ctx);
        }
        hecho = receiveFrame(r, si, false);
    }
    if (!hecho || r.frame->width <= 0 || r.frame->height <= 0)
        return salida;

    // Display size: the sample aspect ratio widens or narrows the stored pixels, the display matrix turns
    // them.
    const int w = r.frame->width;
    const int h = r.frame->height;
    AVRational sar = av_guess_sample_aspect_ratio(r.fmt, st, r.frame);
    double anchoVisto = w;
    if (sar.num > 0 && sar.den > 0)
        anchoVisto = w * av_q2d(sar);
    const int giro = fGiro(st);
    QSize visto(std::max(1, static_cast<int>(std::lround(anchoVisto))), h);
    if (giro % 2)
        visto.transpose();
    QSize destino = fitToBox(visto, caja, bolAspecto);
    if (giro % 2)
        destino.transpose(); // scaled before the turn

    r.sws = sws_getContext(w, h, static_cast<AVPixelFormat>(r.frame->format), destino.width(),
        destino.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!r.sws)
        return salida; // a pixel format nothing here converts: the file cannot be handled
    QImage imagen(destino, QImage::Format_RGB32);
    if (imagen.isNull()) {
        salida.estado = FrameStatus::NoPicture;
        return salida;
    }
    uint8_t* planos[4] = {imagen.bits(), nullptr, nullptr, nullptr};
    int pasos[4] = {static_cast<int>(imagen.bytesPerLine()), 0, 0, 0};
    if (sws_scale(r.sws, r.frame->data, r.frame->linesize, 0, h, planos, pasos) <= 0)
        return salida;
    if (giro)
        imagen = imagen.transformed(QTransform().rotate(90.0 * giro));
    salida.estado = FrameStatus::Ok;
    salida.imagen = std::move(imagen);
    return salida;
}

} // namespace

} // namespace lumetra::video

extern "C" __attribute__((visibility("default"))) void lumetra_video_grab_frame(
    int fd, const QString* strRuta, int intAncho, int intAlto, bool bolAspecto, lumetra::video::Frame* salida)
{
    *salida = lumetra::video::decodeFrame(fd, *strRuta, QSize(intAncho, intAlto), bolAspecto);
}
