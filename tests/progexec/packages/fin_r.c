/* A script package for finalization whose constant EOF differs from finp's. */
const char *FUNCTIONS_finr[] = {"fr_:", "EOF", 0};
float fr_EOF = 7.0f;
