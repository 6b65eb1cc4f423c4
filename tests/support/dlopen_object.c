/* A tiny shared object that the dynamic-loading tests open and call by name. */
static int calls;

void ruxdltest_function(void) { ++calls; }

int ruxdltest_calls(void) { return calls; }
