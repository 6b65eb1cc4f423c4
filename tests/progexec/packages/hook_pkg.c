/* A script package whose _init and _fini hooks log each unit id and leave a user object. */
#include <stdlib.h>

const char *NAMESPACE_hookpkg = "hk";

const char *FUNCTIONS_hookpkg[] = {
    "hk_:",
    "int _init(int id)",
    "int _fini(int id)",
    "float alpha(float x)",
    "float beta(float x)",
    "GAMMA",
    0,
};

/* +id for each _init, -id for each _fini, in call order. */
int hook_log[32];
int hook_log_count;
/* User objects released so far, by the value they held. */
int hook_released[32];
int hook_released_count;

void *rux_prog_def_userobj(void *object, void (*free_function)(void *object));

static void release(void *object) {
    if (hook_released_count < 32) hook_released[hook_released_count++] = *(int *)object;
    free(object);
}

int hk__init(int id) {
    int *object = malloc(sizeof *object);
    *object = id;
    rux_prog_def_userobj(object, release);
    if (hook_log_count < 32) hook_log[hook_log_count++] = id;
    return 0;
}

int hk__fini(int id) {
    if (hook_log_count < 32) hook_log[hook_log_count++] = -id;
    return 0;
}

void hk_alpha(void) {}
void hk_beta(void) {}
float hk_GAMMA = 2.5f;
