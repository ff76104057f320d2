// SPDX-License-Identifier: GPL-3.0-or-later
// The HEIF decoder module: libheif and the codecs it brings are loaded with it, on the first HEIF
// picture asked for, so that the window starts without them.
#include "imaging/HeifImage.h"

#include "base/FileIo.h"
#include "imaging/ImageLimits.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace lumetra::heif {

namespace {

// libheif reads the file through these, with pread on the descriptor already opened. (libheif 1.15
// reads the data of every item when it opens the file, the coded primary image among them, even when
// only the thumbnail item is then decoded: nothing in its reading interface avoids that.)
struct FdInput {
    int fd = -1;
    int64_t size = 0;
    int64_t pos = 0;
};

int64_t fPosicion(void* u)
{
    return static_cast<FdInput*>(u)->pos;
}

int fLeer(void* data, size_t size, void* u)
{
    FdInput& in = *static_cast<FdInput*>(u);
    const Result<size_t> got = fileio::preadAll(in.fd, data, size, static_cast<off_t>(in.pos), {});
    if (!got || *got != size)
        return 1;
    in.pos += int64_t(size);
    return 0;
}

int fBuscar(int64_t position, void* u)
{
    FdInput& in = *static_cast<FdInput*>(u);
    if (position < 0 || position > in.size)
        return 1;
    in.pos = position;
    return 0;
}

heif_reader_grow_status fEsperar(int64_t target, void* u)
{
    return target > static_cast<FdInput*>(u)->size ? heif_reader_grow_status_size_beyond_eof
                                                   : heif_reader_grow_status_size_reached;
}

const heif_reader kLector = {1, fPosicion, fLeer, fBuscar, fEsperar};

void fIniciar()
{
    static std::once_flag una;
    std::call_once(una, [] { heif_init(nullptr); });
}

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;

// A file read as far as its primary image's handle.
struct Opened {
    FdInput input;
    Context context;
    Handle primary;
};

bool fAbrir(int fd, Opened& o)
{
    fIniciar();
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    o.input = {fd, int64_t(st.st_size), 0};
    o.context.reset(heif_context_alloc());
    if (!o.context)
        return false;
    if (heif_context_read_from_reader(o.context.get(), &kLector, &o.input, nullptr).code != heif_error_Ok)
        return false;
    heif_image_handle* h = nullptr;
    if (heif_context_get_primary_image_handle(o.context.get(), &h).code != heif_error_Ok || !h)
        return false;
    o.primary.reset(h);
    return true;
}

QSize fTamano(const heif_image_handle* h)
{
    return QSize(heif_image_handle_get_width(h), heif_image_handle_get_height(h));
}

// One image of the file decoded to interleaved 8-bit RGB(A), its transformations applied. The picture
// keeps libheif's own buffer: no copy is made of it. With cuatroBytes a picture without alpha comes at
// four bytes a pixel too (RGBX), the layout Qt scales directly: a three-byte one it would scale
// through a painter and a converted copy.
Picture fDecodificar(heif_image_handle* h, DecodeBudget& budget, bool cuatroBytes = false)
{
    Picture p;
    const QSize tam = fTamano(h);
    if (tam.isEmpty())
        return p;
    const bool alfa = heif_image_handle_has_alpha_channel(h) != 0;
    const int bits = std::max(8, heif_image_handle_get_luma_bits_per_pixel(h));
    const std::int64_t necesario = estimateHeifDecodeBytes(tam, bits, alfa);
    // The image-size limit of every other picture (32-bit pixels): libheif has no reduced decode to
    // fall back on, so a larger one gets no picture.
    if (std::int64_t(tam.width()) * tam.height() * 4 > std::int64_t(kImageAllocationLimitMb) * 1024 * 1024) {
        p.status = Status::NoMemory;
        return p;
    }
    DecodeBudget::Lease turno(budget, necesario);
    if (!turno.ok()) {
        p.status = Status::NoMemory;
        return p;
    }
    std::unique_ptr<heif_decoding_options, OptionsFree> opciones(heif_decoding_options_alloc());
    if (!opciones) {
        p.status = Status::NoMemory;
        return p;
    }
    opciones->ignore_transformations = 0;
    opciones->convert_hdr_to_8bit = 1;
    heif_image* img = nullptr;
    const heif_error e = heif_decode_image(h, &img, heif_colorspace_RGB,
        alfa || cuatroBytes ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, opciones.get());
    if (e.code != heif_error_Ok || !img) {
        if (img)
            heif_image_release(img);
        p.status = e.code == heif_error_Memory_allocation_error ? Status::NoMemory : Status::Refused;
        return p;
    }
    int stride = 0;
    uint8_t* datos = heif_image_get_plane(img, heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(img, heif_channel_interleaved);
    const int hh = heif_image_get_height(img, heif_channel_interleaved);
    if (!datos || w <= 0 || hh <= 0 || stride <= 0) {
        heif_image_release(img);
        return p;
    }
    const QImage::Format formato = !alfa ? (cuatroBytes ? QImage::Format_RGBX8888 : QImage::Format_RGB888)
        : heif_image_handle_is_premultiplied_alpha(h) ? QImage::Format_RGBA8888_Premultiplied
                                                      : QImage::Format_RGBA8888;
    p.image = QImage(
        datos, w, hh, stride, formato, [](void* i) { heif_image_release(static_cast<heif_image*>(i)); }, img);
    if (p.image.isNull()) {
        heif_image_release(img);
        p.status = Status::NoMemory;
        return p;
    }
    p.status = Status::Ok;
    return p;
}

Picture fPrimaria(int fd, DecodeBudget& budget)
{
    Opened o;
    if (!fAbrir(fd, o))
        return {};
    Picture p = fDecodificar(o.primary.get(), budget);
    p.primary = fTamano(o.primary.get());
    return p;
}

Picture fMiniatura(int fd, QSize box, DecodeBudget& budget)
{
    Opened o;
    if (!fAbrir(fd, o))
        return {};
    const QSize primaria = fTamano(o.primary.get());
    const QSize need = primaria.width() > box.width() || primaria.height() > box.height()
        ? primaria.scaled(box, Qt::KeepAspectRatio)
        : primaria;
    Handle elegida;
    QSize tamElegida;
    const int n = heif_image_handle_get_number_of_thumbnails(o.primary.get());
    if (n > 0 && !primaria.isEmpty()) {
        std::vector<heif_item_id> ids(static_cast<size_t>(n));
        const int m = heif_image_handle_get_list_of_thumbnail_IDs(o.primary.get(), ids.data(), n);
        for (int i = 0; i < m; ++i) {
            heif_image_handle* t = nullptr;
            if (heif_image_handle_get_thumbnail(o.primary.get(), ids[size_t(i)], &t).code != heif_error_Ok
                || !t)
                continue;
            Handle th(t);
            const QSize tam = fTamano(t);
            // The whole picture, upright as the primary image is (within 2 %), and large enough.
            const std::int64_t a = std::int64_t(tam.width()) * primaria.height();
            const std::int64_t b = std::int64_t(tam.height()) * primaria.width();
            const bool proporcion = std::abs(a - b) * 50 <= std::max(a, b);
            if (!proporcion || tam.width() < need.width() || tam.height() < need.height())
                continue;
            if (!elegida
                || std::int64_t(tam.width()) * tam.height()
                    < std::int64_t(tamElegida.width()) * tamElegida.height()) {
                elegida = std::move(th);
                tamElegida = tam;
            }
        }
    }
    Picture p;
    if (elegida) {
        p = fDecodificar(elegida.get(), budget, true);
        p.fromThumbnail = p.status == Status::Ok;
    }
    // A thumbnail item libheif cannot read leaves the primary image to try.
    if (!p.fromThumbnail)
        p = fDecodificar(o.primary.get(), budget, true);
    p.primary = primaria;
    return p;
}

} // namespace

} // namespace lumetra::heif

// The module's one entry: the picture for a thumbnail of box (box empty: the primary image), its
// memory held in the caller's budget while it decodes.
extern "C" __attribute__((visibility("default"))) void lumetra_heif_decode(
    int fd, int boxWidth, int boxHeight, lumetra::DecodeBudget* budget, lumetra::heif::Picture* out)
{
    const QSize box(boxWidth, boxHeight);
    *out
        = box.isEmpty() ? lumetra::heif::fPrimaria(fd, *budget) : lumetra::heif::fMiniatura(fd, box, *budget);
}
