/* Notes in the HTML documentation: their areas in a container's picture, their page, and the note that describes a field of a container. */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "circuit_files/circuit_files.h"
#include "html/html_doc.h"
#include "icons/icons.h"

namespace {

// Null text, or a conversion that returns null, gives an empty string; the converter's buffer is
// freed here.
std::string html_of(const char *text) {
    char *e = VyrStrToHTMLStr(text ? text : "", 1);
    std::string out = e ? e : "";
    std::free(e);
    return out;
}

} // namespace

extern "C" {

// Circuit y grows upward and picture y downward, so the box is flipped: with height 400 and scale
// 1, y0 = 100 and y1 = 120 become rows 300 and 280. The fragment number is the note's index and
// must match the anchor names written by VyrHTMLDocAnnotationUnit.
void VyrAddAreaTagsForAnnotation(FILE *stream, int height, const char *page, unitptr unit) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    const float sx = gfVyrXScale, sy = gfVyrYScale, h = static_cast<float>(height);
    for (int i = 0; r && i < r->n; ++i) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        getAnnoteFrameOrBoundingBox(1, &x0, &y0, &x1, &y1, nullptr, i, r, nullptr);
        std::fprintf(stream, "<AREA COORDS=\"%d,%d, %d,%d\" HREF=\"%s#annotation-%d\" TARGET=\"LOWER\">\n",
                     static_cast<int>(x0 * sx), static_cast<int>(h - y1 * sy), static_cast<int>(x1 * sx),
                     static_cast<int>(h - y0 * sy), page, i);
    }
}

void VyrHTMLDocAnnotationUnit(FILE *stream, const char *colour, unitptr unit) {
    std::fprintf(stream,
                 "<html>\n<head>\n   <meta http-equiv=\"Content-Type\" content=\"text/html; "
                 "charset=iso-8859-1\">\n</head>\n<body bgcolor=\"%s\">\n",
                 colour);
    // A unit without a record still gives a complete, empty page.
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    for (int i = 0; r && i < r->n; ++i) {
        std::string comment = r->comment[i] ? r->comment[i] : "";
        while (!comment.empty() && (comment.back() == '\n' || comment.back() == '\r')) comment.pop_back();
        std::fputs("<p>\n", stream);
        std::fprintf(stream, "<p><b><A NAME=\"annotation-%d\"></A>\n%s</b>\n", i, html_of(r->text[i]).c_str());
        std::fprintf(stream, "<p>%s\n", html_of(comment.c_str()).c_str());
    }
    std::fputs("</body>\n</html>\n", stream);
}

// A note describes a field when its anchor lies on it; the first such note with the right index
// and direction wins. The result points into the record, so the caller must not free it, and it
// lasts only as long as that note's text. Null comes back when the circuit window is not the
// current one.
const char *VyrTitleOfAnnotationForField(int index, int output, unitptr container) {
    VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
    if (gpsCurrentIconWdw != &row || !isContainer(VyrUnitOfIcon(container))) return nullptr;
    VyrNoteRecord_ *r = VyrNoteRecordOf(VyrAnnotationUnitOf(container));
    if (!r) return nullptr;
    /* the fields lie where the circuit window draws them while it shows
     * the container, whichever icon it shows now */
    unitptr shown = row.icon;
    // Swapped only for the hit tests. Any return added before the old icon is put back would leave
    // the window on the wrong container.
    row.icon = container;
    const char *title = nullptr;
    for (int i = 0; i < r->n && !title; ++i) {
        field *f = nullptr;
        if (VyrSelectsBoxField(static_cast<float>(r->x[i]), static_cast<float>(r->y[i]), &f, container) && f &&
            id_of_f(f) == index && (is_out_f(f) == 1) == (output != 0))
            title = r->text[i];
    }
    row.icon = shown;
    return title;
}

} // extern "C"
