// SPDX-License-Identifier: GPL-3.0-or-later
// The bare decode the full view of a HEIF photo is measured against: libheif reads the file, decodes
// its primary image with its transformations applied, to interleaved 8-bit RGB (RGBA with alpha) as
// the program asks for it, and drops the pixels.
//   heif_decode FILE
#include <libheif/heif.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: heif_decode FILE\n", stderr);
        return 2;
    }
    heif_init(NULL);
    struct heif_context* ctx = heif_context_alloc();
    struct heif_image_handle* handle = NULL;
    struct heif_image* img = NULL;
    int status = 1;
    if (heif_context_read_from_file(ctx, argv[1], NULL).code == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok) {
        struct heif_decoding_options* options = heif_decoding_options_alloc();
        options->ignore_transformations = 0;
        options->convert_hdr_to_8bit = 1;
        const int alpha = heif_image_handle_has_alpha_channel(handle);
        if (heif_decode_image(handle, &img, heif_colorspace_RGB,
                alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options)
                .code
            == heif_error_Ok)
            status = 0;
        heif_decoding_options_free(options);
    }
    if (img)
        heif_image_release(img);
    if (handle)
        heif_image_handle_release(handle);
    heif_context_free(ctx);
    heif_deinit();
    if (status != 0)
        fprintf(stderr, "heif_decode: %s: not decoded\n", argv[1]);
    return status;
}
