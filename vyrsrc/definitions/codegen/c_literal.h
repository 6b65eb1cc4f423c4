/* Texts made safe for generated C source: string literals and comments. */
#ifndef VYR_C_LITERAL_H
#define VYR_C_LITERAL_H

#ifdef __cplusplus
extern "C" {
#endif

/* The body of a C string literal (without its quotes) that reads back as
 * text: a new text the caller frees, null for null. */
char *VyrCStringLiteral(const char *text);
/* The text for a generated C comment, with no comment end in it: a new
 * text the caller frees, null for null. */
char *VyrCCommentText(const char *text);

#ifdef __cplusplus
}
#endif

#endif
