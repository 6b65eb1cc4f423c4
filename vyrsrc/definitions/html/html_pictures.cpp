/* The picture page of an icon: screenshots of the circuit window or of the unit's dialogs written as PNG files, with image maps that link the icons and notes shown, and the notes page of a container.
 *
 * The window layer reads a window's pixels bottom row first; the PNG rows
 * are handed to libpng from the last to the first, so the file holds the
 * top row first as PNG wants. */
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "html/html_doc.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"

namespace {

// Indexed by the window number that dialog_of takes; the text serves both as the anchor name in
// the page and as the ending of the PNG file's base name.
const char *const kDialogKinds[] = {"dialog", "dialog1", "dialog2"};

// This is a printf format whose one argument is the background colour, so a literal percent sign
// added to it must be doubled. Its TwoFrames function is what the links made by two_frames call.
const char *const kWrapperHead =
    "<html>\n<head>\n<title>Circuit</title>\n<script type=\"text/javascript\">\n<!--\n"
    "function TwoFrames(URI1,F1,URI2,F2) {\n  Frame1=eval(\"parent.\"+F1);\n"
    "  Frame2=eval(\"parent.\"+F2);\n  Frame1.location.href = URI1;\n  Frame2.location.href = URI2;\n}\n"
    "//-->\n</script>\n</head>\n<body bgcolor=\"%s\">\n";

// The pictures lie in the same "auto" directory as the wrapper page, which can therefore name them
// without a path.
std::string png_path(const char *dir, const char *base, const char *kind) {
    return std::string(dir) + "/auto/" + base + "-" + kind + ".png";
}

/* The dialog unit behind window number which of the icon, or null. */
unitptr dialog_of(int which, unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return nullptr;
    switch (which) {
        case 0: return r->define_window ? r->define_window : r->creation_dialog;
        // The creation dialog counts as window 1 only when a define window has already taken
        // number 0. If there is no define window, number 0 yields the creation dialog itself and
        // number 1 yields null, so the same dialog is not pictured twice.
        case 1: return !isContainer(r->unit) && r->define_window ? r->creation_dialog : nullptr;
        case 2: return r->config_dialog;
        default: return nullptr;
    }
}

// Covers the whole picture, so it has to be written after the icon areas: where areas of an image
// map overlap, the first one in the page wins.
void add_background_area_tag(FILE *f, int width, int height, const char *base) {
    std::fprintf(f, "<AREA COORDS=\"0,0, %d,%d\" HREF=\"%s-%s.html\" TARGET=\"LOWER\">\n", width, height, base,
                 "main");
}

/* The areas of the icons inside a container (each covers 80 by 80 circuit
 * units) and of its notes. */
void add_area_tags(FILE *f, int height, const char *base, unitptr icon) {
    const float sx = gfVyrXScale, sy = gfVyrYScale;
    for (unitptr u = icon->first; u; u = u->succ) {
        if (VyrIsAnnotationUnit(u)) {
            const std::string notes = std::string(base) + "-notes.html";
            VyrAddAreaTagsForAnnotation(f, height, notes.c_str(), u);
            continue;
        }
        if (!isIconUnit(u) || isDummyIcon(u)) continue;
        char sub[200];
        BaseNameForIcon(sub, '-', u);
        // The name goes unescaped into the link, so an icon whose base is unfit for a file name
        // gets no area.
        if (!vyr::html::safe_base(sub)) continue;
        const float x = VyrIconX(u), y = VyrIconY(u);
        // Circuit y grows upward but image map y grows downward, so y is subtracted from the
        // height and the icon's upper edge, y + 80, gives the smaller coordinate. With height 600,
        // both scales 1 and an icon at 100,200 the area is 100,320, 180,400.
        std::fprintf(f, "<AREA COORDS=\"%d,%d, %d,%d\" HREF=\"%s\">\n", static_cast<int>(x * sx),
                     static_cast<int>(static_cast<float>(height) - (y + 80) * sy), static_cast<int>((x + 80) * sx),
                     static_cast<int>(static_cast<float>(height) - y * sy), vyr::html::two_frames(sub).c_str());
    }
}

} // namespace

extern "C" {

// Expects 3 * width * height bytes without padding between rows. Returns 1 only when the file was
// written and closed without an error.
int write_pngfile(const char *path, int width, int height, const unsigned char *rgb) {
    if (!path || width <= 0 || height <= 0 || !rgb) return 0;
    FILE *f = std::fopen(path, "wb");
    if (!f) return 0;
    // With null handlers libpng uses its own error handling, which prints a message and jumps to
    // the setjmp point below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Reached also when png itself is null, which libpng's destroy function accepts.
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return 0;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const size_t stride = 3 * static_cast<size_t>(width);
    // For a height of 3, row 0 points at offset 2 * stride and row 2 at offset 0. Only pointers
    // are turned round; no pixels are copied, so rgb must stay valid until the image is written.
    for (int k = 0; k < height; ++k)
        rows[static_cast<size_t>(k)] = const_cast<png_bytep>(rgb + stride * static_cast<size_t>(height - 1 - k));
    // A libpng error in a later call returns here with a nonzero value. The setjmp must therefore
    // come before the first writing call, and the row vector is built ahead of it so that no jump
    // passes over its construction.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return 0;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Tells readers that all 8 bits of each colour are significant; it must be set before
    // png_write_info writes the header chunks.
    png_color_8 bits{};
    bits.red = bits.green = bits.blue = 8;
    png_set_sBIT(png, info, &bits);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered rest, so a full disk may show only here; that is why its result
    // decides the return value.
    return std::fclose(f) == 0 ? 1 : 0;
}

// Gives 0 only for the id -999. A window whose pixels cannot be read is reported on stderr and
// still gives 1, so GenerateImageFiles goes on with the page.
int SaveCurrentWindowToFile(int window, const char *path) {
    if (window == -999) return 0;
    rux_winset(window);
    int width = 0, height = 0;
    rux_getsize(&width, &height);
    rux_XSync0();
    // Three bytes per pixel, so 100 by 50 needs 15000. A negative size counts as 0, and the empty
    // buffer then takes the same path as a failed read.
    std::vector<unsigned char> rgb(3 * static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)));
    if (rgb.empty() || rux_read_rgb_rect(rgb.data()) == 0)
        rux_fprintf(stderr,
                     "Vyr:Html: could not generate image file \"%s\"\n          [window did not fit on screen - omitted!]\n",
                     path);
    else
        write_pngfile(path, width, height, rgb.data());
    return 1;
}

// Leaves the dialog open and its window current; the caller closes it with W_CLOSE on the unit
// that dialog_of gives for the same number.
int OpenDialogWindow(int which, unitptr icon) {
    unitptr dialog = dialog_of(which, icon);
    window_t *w = dialog ? rux_window_record(dialog) : nullptr;
    if (!w) return -999;
    ctrl_unit(W_OPEN, dialog);
    // The id is read only after W_OPEN, and a negative one means that no window came up.
    const int id = w->window;
    if (id < 0) return -999;
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    rux_winset(id);
    // Placed relative to the circuit window, with y kept from going below 0: a circuit y of 30
    // gives 0, not -20.
    rux_winmove(circuit.x, std::max(circuit.y - 50, 0));
    ctrl_unit(W_REDRAW, dialog);
    return id;
}

// A primitive unit is pictured by its dialog 0, a container or class container by its circuit
// window; the remaining dialogs follow below on the same page. A primitive without a dialog gives
// 1 with no page written and *height left as it was, so the caller should set *height beforehand.
int GenerateImageFiles(const char *dir, const char *base, const char *bg, int *height, unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    const bool klass = vyr::html::is_class_container(icon);
    const bool primitive = !isContainer(unit) && !klass;
    int window = -999, first_dialog = 0;
    const char *kind = nullptr;
    if (primitive) {
        window = OpenDialogWindow(0, icon);
        if (window == -999) return 1;
        kind = "dialog";
        // Dialog 0 is already the main picture here, so the loop below starts at 1; for containers
        // it starts at 0.
        first_dialog = 1;
    } else {
        VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
        if (circuit.window >= 0) rux_winset(circuit.window);
        /* a container inside a by-reference icon is shown as one that
         * cannot be changed */
        if (!klass) VyrMakeCircuitUnmodifyable(VyrCircuitIsModifyable(icon) ? 0 : 1);
        VyrOpenCircuit(icon);
        // The row is held by reference, so this reads the window id as it stands after
        // VyrOpenCircuit.
        window = circuit.window;
        kind = klass ? "methods" : "circuit";
    }
    SaveCurrentWindowToFile(window, png_path(dir, base, kind).c_str());
    int width = 0, h = 0;
    // The size must be asked for before the dialog is closed; it gives the map coordinates and
    // *height.
    if (window >= 0) rux_window_size(&width, &h, window);
    if (primitive) ctrl_unit(W_CLOSE, dialog_of(0, icon));
    const std::string page = vyr::html::page_path(dir, "auto", base, "wrapper");
    FILE *f = std::fopen(page.c_str(), "w");
    if (!f) {
        rux_error("could not open file \"%s\" for writing!\n", page.c_str());
        rux_error("error when writing file for unit %s\n", base);
        return 0;
    }
    std::fprintf(f, kWrapperHead, bg);
    // The map stays open here: the areas follow, and its end tag is written either ahead of the
    // next dialog's picture or at the end of the page.
    std::fprintf(f, "<a name=\"%s\"><img SRC=\"%s-%s.png\" USEMAP=\"#%s\"></a>\n<map name=\"%s\">\n", kind, base, kind,
                 base, base);
    *height = h;
    // The picture of a class container gets only the background area, with no links to single
    // icons.
    if (!klass) add_area_tags(f, h, base, icon);
    add_background_area_tag(f, width, h, base);
    for (int k = first_dialog; k <= 2; ++k) {
        const int w = OpenDialogWindow(k, icon);
        if (w == -999) continue;
        // The first tag ends the map before this one. The dialog number in the map name keeps it
        // apart from the main map, which is named by the base alone.
        std::fprintf(f, "</map>\n<p><a NAME=\"%s\"><img SRC=\"%s-%s.png\" USEMAP=\"#%s-%d\"></a>\n", kDialogKinds[k],
                     base, kDialogKinds[k], base, k);
        std::fprintf(f, "<map name=\"%s-%d\">\n", base, k);
        add_background_area_tag(f, width, h, base);
        const int saved = SaveCurrentWindowToFile(w, png_path(dir, base, kDialogKinds[k]).c_str());
        // Each dialog is opened at the same spot, so it is closed before the next one is pictured.
        ctrl_unit(W_CLOSE, dialog_of(k, icon));
        if (!saved) {
            std::fclose(f);
            return 0;
        }
    }
    std::fputs("</map>\n</body>\n</html>\n", f);
    std::fclose(f);
    return 1;
}

// Returns 1 in every case: an icon without notes needs no page, and a file that cannot be opened
// is only reported.
int GenerateDocumentationFromAnnotations(const char *dir, const char *base, const char *bg, unitptr icon) {
    unitptr notes = VyrAnnotationUnitOf(icon);
    if (!notes) return 1;
    // The name must match the "-notes.html" link that add_area_tags puts on the notes in the
    // picture.
    const std::string path = std::string(dir) + "/auto/" + base + "-notes.html";
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f) {
        rux_error("could not open file %s for writing!\n", path.c_str());
        return 1;
    }
    VyrHTMLDocAnnotationUnit(f, bg, notes);
    std::fclose(f);
    return 1;
}

} // extern "C"
