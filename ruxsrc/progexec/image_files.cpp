/* Image files of the package "file": PNM and JPEG images read into byte arrays with rows bottom-up, image sizes, and byte planes written as binary PGM or PPM.
 *
 * Every refusal is raised only after the file is closed, the decoder
 * released and the expanded name and any new array freed: raising leaves
 * the package call without unwinding, so no C++ object may be alive then.
 * The JPEG error exit jumps back into a frame that holds only plain data. */
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include <jpeglib.h>

#include "kernel/pipe_signals.h"
#include "progexec/file_package_internal.h"
#include "rux_kernel.h"
#include "rux_prog.h"
#include "rux_windows.h"

extern "C" {
int __I_MONO = 0;
int __I_RGB = 1;
int __I_YUV = 2;
}

namespace {

constexpr int kJpeg = 1;
constexpr int kPnm = 2;

/* A refusal waiting to be raised. */
struct ImageFailure {
    const char *type;
    char text[600];
};

void fail(ImageFailure *f, const char *type, const char *format, const char *a = nullptr,
          const char *b = nullptr) {
    f->type = type;
    std::snprintf(f->text, sizeof f->text, format, a, b);
}

/* 1 JPEG, 2 PNM, 0 refused (f filled). */
int get_imagetype_from_suffix(const char *name, const char *function, ImageFailure *f) {
    const char *dot = std::strrchr(name, '.');
    if (dot == nullptr || dot[1] == '\0') {
        f->type = "badarg:value";
        std::snprintf(f->text, sizeof f->text, "%s(): file name %s has no suffix!\n", function,
                      name);
        return 0;
    }
    const char *s = dot + 1;
    if (strcasecmp(s, "jpg") == 0 || strcasecmp(s, "jpeg") == 0) return kJpeg;
    if (strcasecmp(s, "ppm") == 0 || strcasecmp(s, "pnm") == 0 || strcasecmp(s, "pgm") == 0)
        return kPnm;
    f->type = "badarg:value";
    std::snprintf(f->text, sizeof f->text, "%s(): unsupported file suffix: \"%s\"!\n", function,
                  dot);
    return 0;
}

/* PNM header: false on a header error. Width × height × 3 must fit an int. */
bool bgn_read_PNM_file(FILE *fp, int colorspace, int *w, int *h, int *file_bpp) {
    skip_comments(fp, '#');
    char magic[20] = {0};
    if (std::fscanf(fp, "%19s", magic) != 1) return false;
    skip_comments(fp, '#');
    int maxval = 0;
    if (std::fscanf(fp, "%d %d %d", w, h, &maxval) != 3) return false;
    if (std::fgetc(fp) != '\n') return false;
    (void)colorspace;
    if (std::strcmp(magic, "P5") == 0)
        *file_bpp = 1;
    else if (std::strcmp(magic, "P6") == 0)
        *file_bpp = 3;
    else
        return false;
    if (*w <= 0 || *h <= 0 || maxval <= 0 || maxval > 255) return false;
    return static_cast<long long>(*w) * *h * 3 <= INT32_MAX;
}

/* Pixels of a PNM file into dst (rows bottom-up); false when the file
 * ends before its last pixel. */
bool end_read_PNM_file(FILE *fp, int colorspace, int w, int h, int file_bpp, unsigned char *dst) {
    const int out_bpp = colorspace == 0 ? 1 : 3;
    unsigned char px[3];
    for (int y = 0; y < h; ++y) {
        unsigned char *row = dst + static_cast<size_t>(h - 1 - y) * w * out_bpp;
        for (int x = 0; x < w; ++x) {
            if (std::fread(px, 1, static_cast<size_t>(file_bpp), fp) !=
                static_cast<size_t>(file_bpp))
                return false;
            unsigned char *out = row + static_cast<size_t>(x) * out_bpp;
            if (file_bpp == 1) {
                for (int k = 0; k < out_bpp; ++k) out[k] = px[0];
            } else if (out_bpp == 1) {
                out[0] = static_cast<unsigned char>((px[0] + px[1] + px[2]) * 0.333333333);
            } else {
                out[0] = px[0], out[1] = px[1], out[2] = px[2];
            }
        }
    }
    return true;
}

/* ---- JPEG: one process-wide decompressor ---- */

struct JpegReader {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jmp_buf back;
};
JpegReader gsJpeg;
bool gbJpegMade = false;

void imi_error_exit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(gsJpeg.back, 1);
}

void jpeg_ready() {
    if (gbJpegMade) return;
    gsJpeg.cinfo.err = jpeg_std_error(&gsJpeg.err);
    gsJpeg.err.error_exit = imi_error_exit;
    jpeg_create_decompress(&gsJpeg.cinfo);
    gbJpegMade = true;
}

/* Pixels of an image read from a file: beyond any picture a unit works
 * on, and a bound on what a damaged header can make the reader allocate. */
constexpr long long kMaxImagePixels = 1LL << 28;

/* Whether the size in a JPEG header can be the image of the file: within
 * the pixel limit and, for Huffman coding, whose every 8x8 block of the
 * first component takes at least one bit, no more blocks than the file
 * has bits. Checked before decompression allocates for the image. */
bool jpeg_size_possible(FILE *fp, const jpeg_decompress_struct &cinfo) {
    const long long w = cinfo.image_width, h = cinfo.image_height;
    if (w * h > kMaxImagePixels) {
        rux_warning("jpeg image of %lld x %lld pixels: over the limit of %lld pixels\n", w, h,
                    kMaxImagePixels);
        return false;
    }
    struct stat st {};
    if (cinfo.arith_code || ::fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    const long long blocks = ((w + 7) / 8) * ((h + 7) / 8);
    if (blocks > 8LL * st.st_size) {
        rux_warning("jpeg image of %lld x %lld pixels: more than its %lld bytes can hold\n", w, h,
                    static_cast<long long>(st.st_size));
        return false;
    }
    return true;
}

/* JPEG header and start of decompression; false on a library error. */
bool bgn_read_JPEG_file(FILE *fp, int colorspace, int *w, int *h, int *bpp) {
    jpeg_ready();
    if (setjmp(gsJpeg.back) != 0) {
        jpeg_abort_decompress(&gsJpeg.cinfo);
        return false;
    }
    jpeg_stdio_src(&gsJpeg.cinfo, fp);
    jpeg_read_header(&gsJpeg.cinfo, TRUE);
    if (!jpeg_size_possible(fp, gsJpeg.cinfo)) {
        jpeg_abort_decompress(&gsJpeg.cinfo);
        return false;
    }
    gsJpeg.cinfo.out_color_space = colorspace == 0   ? JCS_GRAYSCALE
                                   : colorspace == 1 ? JCS_RGB
                                                     : JCS_YCbCr;
    jpeg_start_decompress(&gsJpeg.cinfo);
    *w = static_cast<int>(gsJpeg.cinfo.output_width);
    *h = static_cast<int>(gsJpeg.cinfo.output_height);
    *bpp = gsJpeg.cinfo.output_components;
    if (static_cast<long long>(*w) * *h * *bpp > INT32_MAX) {
        jpeg_abort_decompress(&gsJpeg.cinfo);
        return false;
    }
    return true;
}

bool end_read_JPEG_file(int w, int h, int bpp, unsigned char *dst) {
    if (setjmp(gsJpeg.back) != 0) {
        jpeg_abort_decompress(&gsJpeg.cinfo);
        return false;
    }
    while (gsJpeg.cinfo.output_scanline < gsJpeg.cinfo.output_height) {
        const int y = static_cast<int>(gsJpeg.cinfo.output_scanline);
        JSAMPROW row = dst + static_cast<size_t>(h - 1 - y) * w * bpp;
        jpeg_read_scanlines(&gsJpeg.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&gsJpeg.cinfo);
    return true;
}

/* Both forms of read_image; the new array or null. buffer_arg is null for
 * the new-array form. */
unsigned char *read_image(int *dims, void **args, bool buffer_form, ImageFailure *f) {
    f->type = nullptr;
    const std::string file_text = filepkg::text_of(args[0], dims[0]);
    const char *file = file_text.c_str();
    const int cs_index = buffer_form ? 2 : 1;
    if (args[0] == nullptr || dims[0] <= 0) {
        fail(f, "badarg:value", "read_image(): illegal NULL value for arg#1 (file name)!\n");
        return nullptr;
    }
    const int type = get_imagetype_from_suffix(file, "read_image", f);
    if (type == 0) return nullptr;
    const int colorspace = *static_cast<int *>(args[cs_index]);
    if (colorspace < 0 || colorspace > 2) {
        f->type = "badarg:value";
        std::snprintf(f->text, sizeof f->text, "read_image(): arg#%d: illegal colorspace (%d) \n",
                      cs_index + 1, colorspace);
        return nullptr;
    }
    char *expanded = rux_expand_file_name(nullptr, file);
    FILE *fp = expanded != nullptr ? std::fopen(expanded, "rb") : nullptr;
    if (fp == nullptr) {
        std::free(expanded);
        fail(f, "badarg:nofile", "read_image(): can't access file %s\n", file);
        return nullptr;
    }
    int w = 0, h = 0, bpp = 0;
    const bool header = type == kJpeg ? bgn_read_JPEG_file(fp, colorspace, &w, &h, &bpp)
                                      : bgn_read_PNM_file(fp, colorspace, &w, &h, &bpp);
    if (!header) {
        std::fclose(fp);
        std::free(expanded);
        fail(f, "badop",
             type == kJpeg ? "read_image(): jpeg read error on file %s\n"
                           : "read_image(): error in file header of file %s\n",
             file);
        return nullptr;
    }
    const int out_bpp = type == kJpeg ? bpp : (colorspace == 0 ? 1 : 3);
    const int n = w * h * out_bpp;
    unsigned char *dst = nullptr;
    unsigned char *fresh = nullptr;
    if (buffer_form) {
        if (dims[1] < n && rux_redimension(&args[1], n) == 0) {
            if (type == kJpeg) jpeg_abort_decompress(&gsJpeg.cinfo);
            std::fclose(fp);
            std::free(expanded);
            fail(f, "badarg:array:dim", "read_image(): cannot resize destination array (arg #2)\n");
            return nullptr;
        }
        dst = static_cast<unsigned char *>(args[1]);
    } else {
        fresh = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(n), 1));
        dst = fresh;
    }
    const bool body =
        dst != nullptr && (type == kJpeg ? end_read_JPEG_file(w, h, bpp, dst)
                                         : end_read_PNM_file(fp, colorspace, w, h, bpp, dst));
    std::fclose(fp);
    std::free(expanded);
    if (!body) {
        if (type == kJpeg && dst == nullptr) jpeg_abort_decompress(&gsJpeg.cinfo);
        std::free(fresh);
        fail(f, "badop", "read_image(): read error on file %s\n", file);
        return nullptr;
    }
    if (!buffer_form) dims[-1] = n;
    return fresh;
}

/* peek_image: width and height into its int arrays; f filled on failure. */
void peek_image(int *dims, void **args, ImageFailure *f) {
    const std::string file_text = filepkg::text_of(args[0], dims[0]);
    const char *file = file_text.c_str();
    if (args[0] == nullptr || dims[0] <= 0) {
        fail(f, "badarg:value", "peek_image(): illegal NULL value for arg#1 (file name)!\n");
        return;
    }
    const int type = get_imagetype_from_suffix(file, "peek_image", f);
    if (type == 0) return;
    char *expanded = rux_expand_file_name(nullptr, file);
    FILE *fp = expanded != nullptr ? std::fopen(expanded, "rb") : nullptr;
    std::free(expanded);
    if (fp == nullptr) {
        fail(f, "badarg:nofile", "peek_image(): can't access file %s\n", file);
        return;
    }
    int w = 0, h = 0, bpp = 0;
    bool ok;
    if (type == kJpeg) {
        ok = bgn_read_JPEG_file(fp, 0, &w, &h, &bpp);
        if (ok) jpeg_abort_decompress(&gsJpeg.cinfo);
    } else {
        ok = bgn_read_PNM_file(fp, 0, &w, &h, &bpp);
    }
    std::fclose(fp);
    if (!ok) {
        fail(f, "badop",
             type == kJpeg ? "peek_image(): jpeg read error on file %s\n"
                           : "peek_image(): read error in header of file %s\n",
             file);
        return;
    }
    if (args[1] != nullptr && dims[1] > 0) *static_cast<int *>(args[1]) = w;
    if (args[2] != nullptr && dims[2] > 0) *static_cast<int *>(args[2]) = h;
}

} // namespace

extern "C" {

void __peek_image(int *dims, void **args) {
    ImageFailure f{nullptr, {0}};
    peek_image(dims, args, &f);
    if (f.type != nullptr) prog_throw(f.type, "%s", f.text);
}

unsigned char *_1_read_image(int *dims, void **args) {
    ImageFailure f{nullptr, {0}};
    unsigned char *r = read_image(dims, args, true, &f);
    dims[-1] = 0;
    if (f.type != nullptr) prog_throw(f.type, "%s", f.text);
    return r;
}

unsigned char *_2_read_image(int *dims, void **args) {
    ImageFailure f{nullptr, {0}};
    unsigned char *r = read_image(dims, args, false, &f);
    if (f.type != nullptr) prog_throw(f.type, "%s", f.text);
    return r;
}

} // extern "C"

namespace {

/* The plane check and the writer; false with f filled. The planes are
 * checked before anything is written. */
bool check_planes(int *dims, void **args, int dx, int dy, ImageFailure *f, bool *gray) {
    const long long n = static_cast<long long>(dx) * dy;
    *gray = dims[3] >= n && dims[4] == 0 && dims[5] == 0;
    if (*gray) return args[3] != nullptr || n == 0;
    for (int i = 3; i <= 5; ++i)
        if (dims[i] < n || (args[i] == nullptr && n > 0)) {
            f->type = "badarg:dim";
            std::snprintf(f->text, sizeof f->text,
                          "arg%d: dimension (%d) less than nr of image pixels (%dx%d)\n", i + 1,
                          dims[i], dx, dy);
            return false;
        }
    return true;
}

int write_planes(FILE *fp, int *dims, void **args, int dx, int dy, bool gray) {
    char comment[1024] = {0};
    const char *c = nullptr;
    if (args[6] != nullptr && dims[6] > 0) {
        const std::string text = filepkg::text_of(args[6], dims[6]);
        std::snprintf(comment, sizeof comment, "%s", text.c_str());
        c = comment;
    }
    const auto *r = static_cast<const unsigned char *>(args[3]);
    if (gray) return rux_fprint_byte_pgm(fp, c, r, dx, dy);
    return rux_fprint_byte_ppm(fp, c, r, static_cast<const unsigned char *>(args[4]),
                               static_cast<const unsigned char *>(args[5]), dx, dy);
}

/* The absolute value of an int argument; the smallest int, whose absolute
 * value no int holds, gives the largest. */
int abs_arg(void *arg) {
    const int v = *static_cast<int *>(arg);
    return v == INT_MIN ? INT_MAX : v < 0 ? -v : v;
}

} // namespace

namespace {

/* write_pnm_file by name; f filled on failure. */
void write_named(int *dims, void **args, ImageFailure *f) {
    const bool has_name = args[0] != nullptr && dims[0] > 0;
    const std::string name_text = has_name ? filepkg::text_of(args[0], dims[0]) : "(null)";
    const char *name = name_text.c_str();
    const int dx = abs_arg(args[1]), dy = abs_arg(args[2]);
    bool gray = false;
    /* the size and the planes are checked first, so a refused call leaves an
     * existing file whole */
    if (dx < 1 || dy < 1) {
        f->type = "badarg:value";
        std::snprintf(f->text, sizeof f->text,
                      "write_pnm_file(): invalid image size %d x %d (nothing written)!\n", dx, dy);
        return;
    }
    if (check_planes(dims, args, dx, dy, f, &gray)) {
        FILE *fp = has_name ? rux_fopen(name, "w") : nullptr;
        if (fp == nullptr) {
            fail(f, "badop", "write_pnm_file(): cannot open file \"%s\" for writing!\n", name);
        } else {
            rux::PipeSignalGuard guard; /* a FIFO without reader fails the write */
            const int r = write_planes(fp, dims, args, dx, dy, gray);
            if (rux_fclose(fp) != 0 || r < 0)
                fail(f, "badop", "write_pnm_file(): error when writing file \"%s\"!\n", name);
        }
    }
}

} // namespace

extern "C" {

float _1_write_pnm_file(int *dims, void **args) {
    ImageFailure f{nullptr, {0}};
    FILE *fp = filepkg::fp_from_id(static_cast<float>(*static_cast<int *>(args[0])));
    const int dx = abs_arg(args[1]), dy = abs_arg(args[2]);
    bool gray = false;
    if (fp == nullptr)
        fail(&f, "badop", "write_pnm_file(): arg1 specifies illegal file pointer!\n");
    else if (check_planes(dims, args, dx, dy, &f, &gray)) {
        int written;
        {
            rux::PipeSignalGuard guard; /* a FIFO without reader fails the write */
            written = write_planes(fp, dims, args, dx, dy, gray);
        }
        if (written < 0) fail(&f, "badop", "write_pnm_file(): error when writing data!\n");
    }
    if (f.type != nullptr) prog_throw(f.type, "%s", f.text);
    return 0;
}

float _2_write_pnm_file(int *dims, void **args) {
    ImageFailure f{nullptr, {0}};
    write_named(dims, args, &f);
    if (f.type != nullptr) prog_throw(f.type, "%s", f.text);
    return 0;
}

} // extern "C"
