/* The option-file generator: turns the option definitions of a generated source into the C code that declares its parameters and reads them from the command line.
 *
 * Usage: vyr_optgen SOURCE.c OUT.opt. A definition is a line
 * "-NAME  VAR{VALUE} ... #" (the "#" may stand on the next line); VALUE
 * is an integer for "i" variables, a number for "f" ones and one string
 * literal for "t" ones. Anything else is refused, and then no output file
 * is left. Besides the parameters, the option file declares the run's
 * settings: -n STEPS, -a, -trace, -noadapt, -load FILE and -save FILE.
 * A program runs as the editor's batch run of its circuit does: each step
 * executes the circuit, and adapts it only with -a (-noadapt, the default,
 * is kept for the command lines that name it). */
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_LINE 65536 /* one definition line: a text parameter's literal */

typedef struct option_def {
    char name[64];  /* the option without its "-"            */
    char var[64];   /* the C variable                        */
    char type;      /* 'i', 'f' or 't'                       */
    char *value;    /* the initialiser as it stands          */
} option_def;

static int is_identifier(const char *s) {
    if (!isalpha((unsigned char)*s)) return 0;
    for (; *s; ++s)
        if (!isalnum((unsigned char)*s)) return 0;
    return 1;
}

/* One string literal, escapes allowed, nothing after it. */
static int is_one_literal(const char *s) {
    size_t n = strlen(s), i;
    if (n < 2 || s[0] != '"' || s[n - 1] != '"') return 0;
    for (i = 1; i + 1 < n; ++i) {
        if (s[i] == '\\') {
            if (i + 2 >= n) return 0;
            ++i;
        } else if (s[i] == '"' || s[i] == '\n') {
            return 0;
        }
    }
    return 1;
}

static int is_number(const char *s, char type) {
    char *end = NULL;
    errno = 0;
    if (type == 'i') (void)strtol(s, &end, 10);
    else (void)strtod(s, &end);
    return *s && end && *end == '\0' && errno == 0;
}

/* A definition line into d: 1, 0 for no definition, -1 for a bad one. */
static int parse(const char *line, option_def *d) {
    const char *p = line, *open, *close;
    size_t n;
    if (line[0] != '-' || !strchr("ift", line[1]) || strncmp(line + 2, "Arg", 3) != 0) return 0;
    ++p;
    n = strcspn(p, " ");
    if (n == 0 || n >= sizeof d->name) return -1;
    memcpy(d->name, p, n);
    d->name[n] = '\0';
    p += n;
    while (*p == ' ') ++p;
    open = strchr(p, '{');
    close = strrchr(p, '}');
    if (!open || !close || close < open) return -1;
    n = (size_t)(open - p);
    if (n == 0 || n >= sizeof d->var) return -1;
    memcpy(d->var, p, n);
    d->var[n] = '\0';
    for (p = close + 1; *p == ' '; ++p) {}
    if (*p != '\0' && *p != '#') return -1;
    if (!is_identifier(d->name) || !is_identifier(d->var)) return -1;
    d->type = d->var[0];
    if (!strchr("ift", d->type) || strncmp(d->var + 1, "Arg", 3) != 0) return -1;
    n = (size_t)(close - open - 1);
    d->value = malloc(n + 1);
    if (!d->value) return -1;
    memcpy(d->value, open + 1, n);
    d->value[n] = '\0';
    if (d->type == 't' ? !is_one_literal(d->value) : !is_number(d->value, d->type)) {
        free(d->value);
        d->value = NULL;
        return -1;
    }
    return 1;
}

static void write_options(FILE *out, const option_def *defs, int n) {
    int k;
    static const char *const type_names[] = {"int", "float", "char *"};
    for (k = 0; k < n; ++k) {
        const char *t = type_names[defs[k].type == 'i' ? 0 : defs[k].type == 'f' ? 1 : 2];
        fprintf(out, "   %s %s = %s;\n", t, defs[k].var, defs[k].value);
    }
    fputs("   int iNumSteps = 1, bTrace = 0, bNoAdapt = 1;\n"
          "   char tLoadFile[80] = \"\", tSaveFile[80] = \"\";\n"
          "   {\n"
          "      int iOpt;\n"
          "      for (iOpt = 1; iOpt < argc; iOpt++) {\n"
          "         const char *pcOpt = argv[iOpt];\n"
          "         const int bValue = iOpt + 1 < argc;\n"
          "         if (!strcmp(pcOpt, \"-trace\")) bTrace = 1;\n"
          "         else if (!strcmp(pcOpt, \"-a\")) bNoAdapt = 0;\n"
          "         else if (!strcmp(pcOpt, \"-noadapt\")) bNoAdapt = 1;\n"
          "         else if (!strcmp(pcOpt, \"-n\") && bValue) iNumSteps = atoi(argv[++iOpt]);\n"
          "         else if ((!strcmp(pcOpt, \"-load\") || !strcmp(pcOpt, \"-save\")) && bValue) {\n"
          "            /* a cut name would name another file */\n"
          "            const int bLoad = !strcmp(pcOpt, \"-load\");\n"
          "            char *pcFile = bLoad ? tLoadFile : tSaveFile;\n"
          "            const size_t nSize = bLoad ? sizeof tLoadFile : sizeof tSaveFile;\n"
          "            if (strlen(argv[++iOpt]) >= nSize) {\n"
          "               fprintf(stderr, \"%s: file name longer than %d characters: %s\\n\", argv[0],\n"
          "                       (int) nSize - 1, argv[iOpt]);\n"
          "               return 2;\n"
          "            }\n"
          "            strcpy(pcFile, argv[iOpt]);\n"
          "         }\n",
          out);
    for (k = 0; k < n; ++k) {
        const char *conversion = defs[k].type == 'i' ? "atoi(argv[++iOpt])"
                                 : defs[k].type == 'f' ? "(float) atof(argv[++iOpt])"
                                                       : "argv[++iOpt]";
        fprintf(out, "         else if (!strcmp(pcOpt, \"-%s\") && bValue) %s = %s;\n", defs[k].name,
                defs[k].var, conversion);
    }
    fputs("         else {\n"
          "            fprintf(stderr, \"%s: unknown option or missing value: %s\\n\", argv[0], pcOpt);\n"
          "            fprintf(stderr, \"usage: %s [-n steps] [-a] [-trace] [-noadapt] [-load file] [-save file]",
          out);
    for (k = 0; k < n; ++k) fprintf(out, " [-%s value]", defs[k].name);
    fputs("\\n\", argv[0]);\n"
          "            return 2;\n"
          "         }\n"
          "      }\n"
          "   }\n",
          out);
}

int main(int argc, char **argv) {
    FILE *in, *out;
    char *line;
    option_def *defs = NULL;
    int n = 0, number = 0, failed = 0, k;
    char *temp;
    if (argc != 3) {
        fprintf(stderr, "usage: vyr_optgen SOURCE.c OUT.opt\n");
        return 2;
    }
    in = fopen(argv[1], "r");
    if (!in) {
        fprintf(stderr, "vyr_optgen: cannot read %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    line = malloc(MAX_LINE);
    if (!line) return 1;
    while (fgets(line, MAX_LINE, in)) {
        option_def d;
        size_t len = strlen(line);
        int r;
        ++number;
        if (len + 1 == MAX_LINE && line[len - 1] != '\n') {
            fprintf(stderr, "vyr_optgen: %s:%d: line too long\n", argv[1], number);
            failed = 1;
            break;
        }
        while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
        memset(&d, 0, sizeof d);
        r = parse(line, &d);
        if (r == 0) continue;
        if (r < 0) {
            fprintf(stderr, "vyr_optgen: %s:%d: not an option definition: %s\n", argv[1], number, line);
            failed = 1;
            continue;
        }
        for (k = 0; k < n; ++k)
            if (!strcmp(defs[k].name, d.name) || !strcmp(defs[k].var, d.var)) break;
        if (k < n) {
            fprintf(stderr, "vyr_optgen: %s:%d: option %s defined twice\n", argv[1], number, d.name);
            free(d.value);
            failed = 1;
            continue;
        }
        {
            option_def *grown = realloc(defs, (size_t)(n + 1) * sizeof *defs);
            if (!grown) {
                free(d.value);
                failed = 1;
                break;
            }
            defs = grown;
            defs[n++] = d;
        }
    }
    fclose(in);
    free(line);
    if (failed) return 1;
    temp = malloc(strlen(argv[2]) + 5);
    if (!temp) return 1;
    sprintf(temp, "%s.new", argv[2]);
    out = fopen(temp, "w");
    if (!out) {
        fprintf(stderr, "vyr_optgen: cannot write %s: %s\n", temp, strerror(errno));
        return 1;
    }
    fprintf(out, "   /* option file of %s: written by vyr_optgen */\n", "the program");
    write_options(out, defs, n);
    if (fclose(out) != 0 || rename(temp, argv[2]) != 0) {
        fprintf(stderr, "vyr_optgen: cannot write %s: %s\n", argv[2], strerror(errno));
        remove(temp);
        return 1;
    }
    for (k = 0; k < n; ++k) free(defs[k].value);
    free(defs);
    free(temp);
    return 0;
}
