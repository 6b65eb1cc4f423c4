/* Tests of script structs and class variables: element limits, compile-time construction, methods, assignments, templates and pins, on a fixture package whose special functions count their calls. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "comp_fixture.h"
#include "progcomp/class_internal.h"

namespace {

/* Calls of the fixture's special functions. */
struct Counts {
    // SetUp sets these to zero before each test. They keep running across all programs a test
    // compiles, so a later check also includes instances released along with an earlier program.
    int frees, copies, saves, loads, restores;
} gCounts;

// Instance data of the class vec. Both the struct and its element block come from calloc, so
// cv_FREE_vec can give them back with two plain free calls.
struct Vec {
    float *v;
    int n;
};

Vec *new_vec(int n, float x) {
    auto *p = static_cast<Vec *>(calloc(1, sizeof(Vec)));
    p->n = n;
    // At least one float is allocated even when n is 0, so an empty vector does not depend on what
    // calloc returns for size zero.
    p->v = static_cast<float *>(calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(float)));
    for (int i = 0; i < n; ++i) p->v[i] = x;
    return p;
}

} // namespace

/* The package "clsfix": a class "vec" with every special function, and a
 * template class "box" of one parameter. */
extern "C" {
// An entry ending in a colon sets the C name prefix for the entries after it. Two constructors can
// thus share the name vec: the one taking a count and a value is cv_vec, and after cw_: the one
// taking a string is cw_vec. The destructor entry pairs with cv_FREE_vec and the dyn entry with
// cv_DYN_v. A null pointer ends the list.
static const char *vec_class[] = {"cv_:",          "vec(int n, float x)",
                                  "~vec()",        "COPY_vec()",
                                  "SAVE_vec()",    "LOAD_vec()",
                                  "RESTORE_vec()", "dyn float *v",
                                  "float sum()",   "float dot(class vec o)",
                                  "RESIZE_vec",    "class vec scaled(float f)",
                                  "float *values()", "cw_:",          "vec(char *why)",
                                  nullptr};
// Unlike vec, this class lists no COPY_ function. PinsOfInstances relies on that: an INP box
// compiles but gets no pin.
static const char *box_class[] = {
    "TEMPLATE<T0>",    "cb_:",     "box()", "~box()", "float same(class box o)", "float put(T0 x)",
    "void keep(T0 x)", "T0 get()", nullptr};
RUX_API const char **CLASSES_clsfix[] = {vec_class, box_class, nullptr};
RUX_API const char *FUNCTIONS_clsfix[] = {
    "cf_:", "float twice3(float x)", "class vec makevec(int n)", "float total(float *x)", nullptr};
// A plain int, where the other special entries of vec are backed by functions. Its entry in
// vec_class accordingly has no parentheses.
RUX_API int cv_RESIZE_vec = 0;
// Every element is 1, so the sum of a vector made here equals its count: makevec(4) sums to 4.
// Numeric arguments arrive as addresses, hence the cast and dereference of a[0].
RUX_API void *cf_makevec(int *, void **a) { return new_vec(*static_cast<int *>(a[0]), 1); }
RUX_API float cf_twice3(int *, void **a) { return 2 * *static_cast<float *>(a[0]); }
// dims[0] is the length of the array passed as the first argument. A null array gives 0 instead of
// being read.
RUX_API float cf_total(int *dims, void **a) {
    float s = 0;
    for (int i = 0; a[0] != nullptr && i < dims[0]; ++i) s += static_cast<float *>(a[0])[i];
    return s;
}

RUX_API void *cv_vec(int *, void **a) {
    return new_vec(*static_cast<int *>(a[0]), *static_cast<float *>(a[1]));
}
// Throws on every call, to exercise the failure path of a constructor. The string argument is a[0]
// itself, not the address of a pointer, unlike the numbers in cv_vec.
RUX_API void *cw_vec(int *, void **a) {
    prog_throw("badarg:vec", "refused: %s", static_cast<const char *>(a[0]));
    return nullptr;
}
// Frees the elements first, since their address is lost once the struct is gone. The count lets
// tests prove that a shared instance is released once, and not while a reference remains.
RUX_API void cv_FREE_vec(void *data) {
    auto *p = static_cast<Vec *>(data);
    ++gCounts.frees;
    free(p->v);
    free(p);
}
// A non-null old instance is released here through cv_FREE_vec, so frees rises together with
// copies. The caller must use the returned pointer from then on. The new vector takes its length
// from the source, not from the old instance.
RUX_API void *cv_COPY_vec(void *old, void *src) {
    ++gCounts.copies;
    const auto *s = static_cast<const Vec *>(src);
    if (old != nullptr) cv_FREE_vec(old);
    Vec *p = new_vec(s->n, 0);
    memcpy(p->v, s->v, static_cast<size_t>(s->n) * sizeof(float));
    return p;
}
// Writes the count and then the values, separated by blanks: a vector of two threes becomes "2 3
// 3". %g keeps six significant digits, so the small whole numbers used in the tests read back
// exactly. cv_LOAD_vec and cv_RESTORE_vec parse this same layout.
RUX_API void cv_SAVE_vec(FILE *f, void *data) {
    ++gCounts.saves;
    const auto *p = static_cast<const Vec *>(data);
    fprintf(f, "%d", p->n);
    for (int i = 0; i < p->n; ++i) fprintf(f, " %g", static_cast<double>(p->v[i]));
}
// Overwrites the values of an existing instance without changing its length. Surplus values in the
// file are read and dropped. If the file holds too few, the remaining elements keep what they had.
RUX_API void cv_LOAD_vec(FILE *f, void *data) {
    ++gCounts.loads;
    auto *p = static_cast<Vec *>(data);
    int n = 0;
    if (fscanf(f, "%d", &n) != 1 || n < 0) prog_throw("badfile", "no count");
    for (int i = 0; i < n; ++i) {
        float x = 0;
        if (fscanf(f, "%f", &x) != 1) break;
        if (i < p->n) p->v[i] = x;
    }
}
// The caller passes the address of the data pointer, so this function can supply an instance where
// there is none. An existing one keeps its length: reading "2 7 8" into a vector of one element
// stores only the 7, while an empty place receives a new vector of two.
RUX_API void cv_RESTORE_vec(FILE *f, void **place) {
    ++gCounts.restores;
    int n = 0;
    // The count is checked before it is used as an allocation size. Anything that is not a number,
    // is negative or exceeds 1000 is thrown as an error and leaves *place untouched.
    if (fscanf(f, "%d", &n) != 1 || n < 0 || n > 1000) prog_throw("badfile", "no count");
    /* an instance there takes the values, else a new one is made */
    auto *p = static_cast<Vec *>(*place);
    if (p == nullptr) *place = p = new_vec(n, 0);
    for (int i = 0; i < n; ++i) {
        float x = 0;
        if (fscanf(f, "%f", &x) != 1) break;
        if (i < p->n) p->v[i] = x;
    }
}
// Hands out the addresses of the count and of the element pointer, not their values. The caller
// thus sees later changes of either, but both addresses are valid only while the instance lives.
RUX_API void **cv_DYN_v(int **count, void *data) {
    auto *p = static_cast<Vec *>(data);
    *count = &p->n;
    return reinterpret_cast<void **>(&p->v);
}
RUX_API float cv_sum(int *, void **, void *self) {
    const auto *p = static_cast<const Vec *>(self);
    float s = 0;
    for (int i = 0; i < p->n; ++i) s += p->v[i];
    return s;
}
// Stops at the end of the shorter vector, so lengths may differ. An instance argument arrives as
// its data pointer in a[0], without the extra level of address that numbers have.
RUX_API float cv_dot(int *, void **a, void *self) {
    const auto *p = static_cast<const Vec *>(self);
    const auto *q = static_cast<const Vec *>(a[0]);
    float s = 0;
    for (int i = 0; i < p->n && i < q->n; ++i) s += p->v[i] * q->v[i];
    return s;
}
// Leaves self unchanged and returns a fresh instance that the receiver must release.
// ClassValuedMethodMakesANewInstance counts these releases.
RUX_API void *cv_scaled(int *, void **a, void *self) {
    const auto *s = static_cast<const Vec *>(self);
    Vec *p = new_vec(s->n, 0);
    for (int i = 0; i < s->n; ++i) p->v[i] = s->v[i] * *static_cast<float *>(a[0]);
    return p;
}
/* a copy of the elements, the whole-array tests' array result */
RUX_API float *cv_values(int *dims, void **, void *self) {
    const auto *s = static_cast<const Vec *>(self);
    auto *out = static_cast<float *>(calloc(static_cast<size_t>(s->n > 0 ? s->n : 1), sizeof(float)));
    if (s->n > 0) memcpy(out, s->v, static_cast<size_t>(s->n) * sizeof(float));
    // The length of a returned array goes into the slot just before the argument dimensions. The
    // program's dimof(q) depends on it.
    dims[-1] = s->n;
    return out;
}
/* a box keeps one value of its parameter by reference */
RUX_API void *cb_box(int *, void **) { return calloc(1, sizeof(prog_object_t *)); }
// The box gives up its own reference to the kept object before its cell is freed. The cell is
// still null from calloc if keep was not called.
RUX_API void cb_FREE_box(void *data) {
    FREE_T(*static_cast<prog_object_t **>(data));
    free(data);
}
// same and put return the fixed values 1 and 2 and ignore their arguments. A test that reads 2
// therefore knows that put was the method that ran.
RUX_API float cb_same(int *, void **, void *) { return 1; }
RUX_API float cb_put(int *, void **, void *) { return 2; }
// The handle already held is passed along with the new one, and the result replaces it in the
// cell. The box then counts as one more holder of the instance, besides the variable it came from.
RUX_API void cb_keep(int *, void **a, void *self) {
    auto **kept = static_cast<prog_object_t **>(self);
    *kept = BY_REF_COPY_T(*kept, static_cast<prog_object_t *>(a[0]));
}
// Returns the kept handle itself, without making a copy or adding a reference here. The result is
// null when nothing was kept, which leaves the assigned variable empty.
RUX_API void *cb_get(int *, void **, void *self) { return *static_cast<prog_object_t **>(self); }
}

namespace {

class ClassVariables : public comptest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        rux_prog_def_builtin_lib("clsfix");
        gCounts = Counts{};
    }
    // Compiles the source with the import line put in front and gives "ok" or the compiler's
    // message, so one comparison covers both. prog then refers to the new program, and the
    // instances of the previous one are released, which later checks of gCounts.frees must allow
    // for.
    std::string outcome(const std::string &source) {
        return compile(("#import clsfix\n" + source).c_str()) ? "ok" : message();
    }
    // Runs the main program once and then reads a global variable. Calling it again would execute
    // the statements a second time on the values left behind.
    float run_value(const char *name) {
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return value(name);
    }
};

// Builds a struct with elements e0 to e(n-1). The names differ, so the limit test cannot fail on a
// duplicate name instead of on the count.
std::string struct_of(int n) {
    std::string s = "struct S {";
    for (int i = 0; i < n; ++i) s += " float e" + std::to_string(i) + ";";
    return s + " } s; float x; x = 1;";
}

TEST_F(ClassVariables, StructElementsLimitsAndNames) {
    // 25 elements is the last size that compiles, and 26 is the first one refused.
    EXPECT_EQ(outcome(struct_of(25)), "ok");
    EXPECT_EQ(outcome(struct_of(26)), "max. nr of element variables (25) in struct exceeded!");
    EXPECT_EQ(outcome("struct S { float a; int a; } s; float x; x = 1;"),
              "illegal multiple use of element name!");
    EXPECT_EQ(outcome("struct S { char c; } s; float x; x = 1;"),
              "byte or char elements must be array!");
}

TEST_F(ClassVariables, StructMembersAreReadAndWritten) {
    ASSERT_EQ(outcome("struct P { float x = 2; int k[3] = {1, 2, 3}; } p; float r; "
                      "p.x = p.x + 5; r = p.x + p.k[2];"),
              "ok")
        << error_text();
    // p.x starts at its initializer 2 and becomes 7; adding p.k[2], which is 3, gives 10.
    EXPECT_EQ(run_value("r"), 10.0f);
}

TEST_F(ClassVariables, StructWithFixedArrayRefusesReferenceAssignmentButCopies) {
    EXPECT_EQ(outcome("struct P { float a[2]; } p, q; p = q;"),
              " reference assignment not allowed for struct that\n  has array members (use copy "
              "assignment ':=' instead!) ");
    ASSERT_EQ(outcome("struct P { float a[2] = {1, 2}; } p, q; float r; q.a[0] = 7; p := q; "
                      "r = p.a[0] + p.a[1];"),
              "ok")
        << error_text();
    // q.a holds 7 and its initial 2 when it is copied, so the sum is 9. Had p kept its own values,
    // the result would be 3.
    EXPECT_EQ(run_value("r"), 9.0f);
}

TEST_F(ClassVariables, ClassVariableIsConstructedWhileCompiling) {
    ASSERT_EQ(outcome("class vec v(3, 2); float r; r = v.sum() + v.v[1];"), "ok") << error_text();
    // The symbol's adr_loc entry points to a slot, and that slot holds the handle, hence the
    // dereference before the cast. No instruction has run yet, so non-null data shows that the
    // constructor was called by the compiler.
    const class_var_t *h = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("v")]);
    ASSERT_NE(h->data, nullptr);
    EXPECT_EQ(*h->refs, 1);
    /* no instructions of the constructor call stay in the program */
    EXPECT_EQ(listing().find("vec"), std::string::npos);
    // Three elements of 2 sum to 6, and v.v[1] adds 2.
    EXPECT_EQ(run_value("r"), 8.0f);
    free_prog_data(prog);
    // The pointer is cleared because the program it named is gone. The free count is checked only
    // afterwards, since v holds its instance until the program is released.
    prog = nullptr;
    EXPECT_EQ(gCounts.frees, 1);
}

// The string argument selects the cw_vec constructor. The expected text joins the compiler's
// sentence with the error name and the formatted message given to prog_throw.
TEST_F(ClassVariables, ThrowingConstructorReportsAndLeavesNothing) {
    EXPECT_EQ(outcome("class vec v(\"because\"); float r; r = 1;"),
              "could not initialize instance v of class vec:\nbadarg:vec refused: because");
}

TEST_F(ClassVariables, ClassDeclarationErrors) {
    // Each source breaks one rule and must give exactly the message beside it. The case with INP
    // float n follows from constructors running during compilation: their arguments need a value
    // at that time.
    const struct {
        const char *source;
        const char *message;
    } cases[] = {
        {"INP class vec v; float r; r = 1;",
         "parameter list expected!\n(INP or OUT class variables must not remain uninstantiated!)"},
        {"class vec #v(1, 2); float r; r = 1;", "'#' only before INP or OUT class variable!"},
        {"class vec a[3]; a = resize(5);",
         " this is not a resizeable class array! \n [declare with void dimension \"[]\" for "
         "resizeability]"},
        {"class box<nosuch> b; float r; r = 1;", "illegal template parameter: no such class!\n"},
        {"INP float n; class vec v(n, 1); float r; r = 1;",
         "argument in initializer must not be input variable!\n"},
        {"class vec v(1, 2); class vec w(1, 2); v := NULL;",
         "illegal operation! (copy needs a class variable)"},
        {"class vec a[2], b[2]; a[0] = b[1].v;",
         "sorry, this type of assignment is not yet implemented!\n[use an unindexed auxiliary "
         "variable instead]"},
        {"class vec a[2], b[2]; a[0] := b[1].v;",
         "sorry, this type of assignment is not yet implemented!\n[use an unindexed auxiliary "
         "variable instead]"},
    };
    for (const auto &c : cases) EXPECT_EQ(outcome(c.source), c.message) << c.source;
}

// A class that cannot be found does not give a message of its own. It is collected in the list of
// unresolved names, so only parts of the message are compared.
TEST_F(ClassVariables, UnknownClassIsListedAsUnresolved) {
    const std::string m = outcome("class Foo f; float r; r = 1;");
    EXPECT_NE(m.find("unresolved"), std::string::npos) << m;
    EXPECT_NE(m.find("class Foo,"), std::string::npos) << m;
}

// After w = v both variables hold one instance with two references. Setting v to NULL takes one
// away, so the instance lives on in w and is freed only with the program.
TEST_F(ClassVariables, ReferenceAssignmentSharesAndNullReleases) {
    ASSERT_EQ(outcome("class vec v(2, 1), w; w = v; v = NULL;"), "ok") << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    const class_var_t *w = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("w")]);
    const class_var_t *v = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("v")]);
    EXPECT_EQ(v->data, nullptr);
    ASSERT_NE(w->refs, nullptr);
    EXPECT_EQ(*w->refs, 1);
    EXPECT_EQ(gCounts.frees, 0);
    free_prog_data(prog);
    prog = nullptr;
    EXPECT_EQ(gCounts.frees, 1);
}

TEST_F(ClassVariables, OpenArrayResizesAndElementMethodsRun) {
    ASSERT_EQ(outcome("class vec a[]; float r; a = resize(5); a[2] = vec(2, 3); "
                      "r = 0; a[2].sum();"),
              "ok")
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    const class_var_t *a = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("a")]);
    EXPECT_EQ(a->dim, 5);
    ASSERT_NE(a->elements[2].data, nullptr);
}

TEST_F(ClassVariables, MethodWithInstanceArgument) {
    ASSERT_EQ(outcome("class vec v(3, 2), w(3, 4); float r; r = v.dot(w);"), "ok") << error_text();
    // Three products of 2 and 4 give 24.
    EXPECT_EQ(run_value("r"), 24.0f);
}

// Variables with equal bindings point to the same type record, and its count of 2 stands for a and
// b. The unbound box<*> is a different type, so passing c to a method of a is refused although
// both are boxes.
TEST_F(ClassVariables, EqualTemplateBindingsShareOneRecord) {
    ASSERT_EQ(outcome("class box<vec> a(), b(); class box<*> c(); float r; r = a.same(b);"), "ok")
        << error_text();
    const auto *a = static_cast<type_info_t *>(
        reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("a")])->template_info);
    const auto *b = static_cast<type_info_t *>(
        reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("b")])->template_info);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(*a->refs, 2);
    EXPECT_STREQ(a->name, "box<vec>");
    EXPECT_EQ(outcome("class box<vec> a(); class box<*> c(); float r; r = a.same(c);"),
              "type mismatch of arg #1: has type \n   class box <> \nwhile caller's instance has "
              "type\n   class box <vec> \n(template bindings must not differ!) \n");
}

TEST_F(ClassVariables, LookAlikeRecordsAreNumbered) {
    ASSERT_EQ(outcome("float r; r = 1;"), "ok");
    // A class definition built by hand, with only the name and the parameter count set, is enough
    // for creating type records directly.
    class_def_t c{};
    char name[] = "grid";
    c.name = name;
    c.n_template_params = 1;
    char *none[1] = {nullptr};
    // The two records differ in the second argument but would show the same name. Both therefore
    // get a number, and the number is dropped again once only one of them is left.
    type_info_t *t1 = CreateTypeInfo(none, 0, &c);
    type_info_t *t2 = CreateTypeInfo(none, 1, &c);
    EXPECT_STREQ(t1->name, "grid<> #1  ");
    EXPECT_STREQ(t2->name, "grid<> #2  ");
    FreeTypeInfo(t2);
    EXPECT_STREQ(t1->name, "grid<>");
    FreeTypeInfo(t1);
    /* a long binding is cut to the record's room */
    std::string longname(300, 'q');
    char *bound[1] = {&longname[0]};
    type_info_t *t3 = CreateTypeInfo(bound, 0, &c);
    // The binding alone has 300 letters, so the name must have been cut at 103 characters rather
    // than written past its room.
    EXPECT_EQ(strlen(t3->name), 103u);
    FreeTypeInfo(t3);
}

TEST_F(ClassVariables, PinsOfInstances) {
    ASSERT_EQ(outcome("struct P { float x; int k[2]; }; OUT struct P p; float r; r = 1;"), "ok")
        << error_text();
    const prog_method_t *m = prog->methods[0];
    // The float x and the array k make one output each, so the array counts as a single pin
    // whatever its length.
    EXPECT_EQ(m->n_outputs, 2);
    EXPECT_EQ(m->n_output_fields, 1); /* one new field of element pins */
    /* an INP struct needs no argument list: its pins are its elements */
    EXPECT_EQ(outcome("struct P { float x; float y; }; INP struct P p; float r; r = p.x;"), "ok");
    EXPECT_EQ(prog->methods[0]->n_inputs, 2);
    /* a class with a copy function is a pin data type: one opaque pin */
    EXPECT_EQ(outcome("INP class vec v(1, 2); float r; r = 1;"), "ok");
    EXPECT_EQ(prog->methods[0]->n_inputs, 1);
    EXPECT_STREQ(prog->methods[0]->input_type[0], "<clsfix.vec>");
    /* "#": the element variables are the pins */
    EXPECT_EQ(outcome("INP class vec #v(1, 2); float r; r = 1;"), "ok");
    // The only element variable that vec declares is the dynamic float array v, so this form gives
    // one pin of type f instead of the opaque one.
    EXPECT_EQ(prog->methods[0]->n_inputs, 1);
    EXPECT_STREQ(prog->methods[0]->input_type[0], "f");
    // Clears earlier diagnostics, so the text found below can only come from the next compilation.
    clear_diag();
    EXPECT_EQ(outcome("INP class box<vec> b(); float r; r = 1;"), "ok");
    EXPECT_EQ(prog->methods[0]->n_inputs, 0);
    EXPECT_NE(diag().find("could not make INP pin for instance!"), std::string::npos);
}

TEST_F(ClassVariables, OutputDeclarationsOfMembers) {
    ASSERT_EQ(outcome("struct P { float x; int k[3]; } p; OUT float p.x; OUT int p.k[]; "
                      "class vec v(2, 3); OUT float *v.v; float r; r = 1;"),
              "ok")
        << error_text();
    const prog_method_t *m = prog->methods[0];
    // Pins follow the order of the OUT declarations: p.x, p.k, v.v. The assertion stops the test
    // here if one is absent, before the arrays are indexed. The empty brackets of p.k[] take the
    // length 3 from the struct.
    ASSERT_EQ(m->n_outputs, 3);
    EXPECT_STREQ(m->output_type[0], "s");
    EXPECT_EQ(m->output_size[0], 1);
    EXPECT_STREQ(m->output_type[1], "i");
    EXPECT_EQ(m->output_size[1], 3);
    EXPECT_STREQ(m->output_type[2], "<F>");
    EXPECT_NE(prog->statics->type[var("v.v")] & VAR_EXTERN, 0);
    EXPECT_NE(prog->statics->type[var("p.k")] & VAR_OUT_ARRAY_MEMBER, 0);
    /* the pin keeps the instance's block: the instance stays */
    EXPECT_EQ(outcome("class vec v(2, 3); OUT float *v.v; v = NULL;"),
              "this class instance may not be re-assigned!\n(has element variable(s) that are "
              "OUT pins)\n");

    // These cases use the struct's fixed array and the class's dynamic one, which follow different
    // rules. A fixed array member needs brackets, while the dynamic member must be declared as a
    // pointer.
    const struct {
        const char *source;
        const char *message;
    } cases[] = {
        {"class vec v(2, 3); OUT float v.w;", "undefined member variable!\n"},
        {"class vec v(2, 3); OUT int *v.v;",
         "incompatible redefinition of class member variable!\n"},
        {"class vec v(2, 3); INP float *v.v;", "class member var cannot be INP variable!\n"},
        {"class vec v(2, 3); float *v.v;", "unknown error!\n"},
        {"struct P { int k[3]; } p; OUT int p.k;", "'[' expected!\n"},
        {"struct P { int k[3]; } p; OUT int p.k[;", "']' expected!\n"},
        /* the class may resize the member under the pin */
        {"class vec v(2, 3); OUT float v.v[];",
         "cannot declare this element var as OUT array!\n(element var might become "
         "redimensioned: \n use pointer '*var' instead of array 'var[]'!)\n"},
    };
    for (const auto &c : cases) EXPECT_EQ(outcome(c.source), c.message) << c.source;
}

/* The saved variables text of prog, and prog reading text back. */
std::string saved_text(prog_data *p) {
    FILE *f = tmpfile();
    prog_save_variables(f, p);
    // A C stream needs a repositioning call between writing and reading, and the text has to be
    // read from its start.
    rewind(f);
    std::string text;
    // c is an int so that EOF stays distinct from every character value.
    for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
    fclose(f);
    return text;
}

// Returns the result of prog_load_variables. The tests expect 1 even when a single entry could not
// be loaded, so it does not show that every variable was read.
int load_text(prog_data *p, const std::string &text) {
    FILE *f = tmpfile();
    fputs(text.c_str(), f);
    rewind(f);
    const int r = prog_load_variables(f, p);
    fclose(f);
    return r;
}

// v and w share one instance, so the text has one entry, under v, and w has none. The reference
// count must be 2 again after saving, because a mark left in it would upset later releases.
TEST_F(ClassVariables, SharedInstanceIsSavedOnceAndMarksAreCleared) {
    ASSERT_EQ(outcome("static class vec v(2, 3), w; w = v;"), "ok") << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    const std::string text = saved_text(prog);
    EXPECT_EQ(text,
              "global program\ninstance v of vec bgn:data{\n2 3 3\ninstance:v:of:vec:end:data}\n\n"
              "end data\n");
    const class_var_t *v = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("v")]);
    EXPECT_EQ(*v->refs, 2);
    EXPECT_EQ(gCounts.saves, 1);

    /* read back: RESTORE_ makes the values; a vanished variable is skipped */
    const std::string back =
        "global program\ninstance gone of vec bgn:data{\n1 5\ninstance:gone:of:vec:end:data}\n\n"
        "instance v of vec bgn:data{\n2 7 8\ninstance:v:of:vec:end:data}\n\nend data\n";
    EXPECT_EQ(load_text(prog, back), 1);
    // One restore for two entries: the one for the unknown name gone was passed over without
    // calling the class.
    EXPECT_EQ(gCounts.restores, 1);
    // The data pointer is fetched after loading, since a restore is allowed to put a new instance
    // in place.
    const auto *data = static_cast<const Vec *>(v->data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->v[1], 8.0f);
}

TEST_F(ClassVariables, ClassArrayEntriesAndResizeOnLoad) {
    ASSERT_EQ(outcome("static class vec a[3]; a[0] = vec(1, 1); a[2] = vec(1, 2);"), "ok")
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    const std::string text = saved_text(prog);
    // The element without an instance still gets a line of its own, so the indexes of those after
    // it stay right when the text is read.
    EXPECT_NE(
        text.find("\nclass_array a[3] of vec bgn:data{\n\nELEMENT 0:\n1 1\n\n[VOID_ELEMENT 1]\n"
                  "\nELEMENT 2:\n1 2\n\nclass_array:a:of:vec:end:data}\n\n"),
        std::string::npos)
        << text;
    // This program declares five elements but the saved text says three. Loading adopts the saved
    // dimension, so a->dim becomes 3.
    ASSERT_EQ(outcome("static class vec a[5]; float r; r = 1;"), "ok") << error_text();
    EXPECT_EQ(load_text(prog, text), 1);
    const class_var_t *a = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("a")]);
    EXPECT_EQ(a->dim, 3);
    ASSERT_NE(a->elements[2].data, nullptr);
    EXPECT_EQ(static_cast<const Vec *>(a->elements[2].data)->v[0], 2.0f);
}

// f(2) stores a vector holding 7 in a[2], then f(1) stores one holding 6 in a[1]. Inside a
// function only the element used last is saved, as a plain instance rather than as a class array.
TEST_F(ClassVariables, FunctionClassArrayIsSavedAsItsElementLastUsed) {
    const char *source =
        "float f(int i) { static class vec a[3]; if (i > 0) { a[i] = vec(1, i + 5); } "
        "return 0; } float r; r = f(2); r = f(1);";
    ASSERT_EQ(outcome(source), "ok") << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    const std::string text = saved_text(prog);
    EXPECT_EQ(text,
              "function f\ninstance a of vec bgn:data{\n1 6\ninstance:a:of:vec:end:data}\n\n"
              "end data\n");
    // The name a is known only in the function's own symbol table, but the index found there is
    // used with the storage table of the whole program.
    const int v = find_symbol("a", prog->functions[0]->statics);
    const class_var_t *a = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[v]);
    EXPECT_EQ(*a->elements[1].refs, 1); /* the save mark is gone */

    /* read back into the element last used: its instance takes the values */
    EXPECT_EQ(load_text(prog,
                        "function f\ninstance a of vec bgn:data{\n1 9\n"
                        "instance:a:of:vec:end:data}\n\nend data\n"),
              1);
    EXPECT_EQ(static_cast<const Vec *>(a->elements[1].data)->v[0], 9.0f);
    EXPECT_EQ(static_cast<const Vec *>(a->elements[2].data)->v[0], 7.0f);

    /* a fresh program: element 0, still empty, receives a new instance */
    ASSERT_EQ(outcome(source), "ok") << error_text();
    // This program has not run, so no element was selected and the saved vector goes into element
    // 0.
    EXPECT_EQ(load_text(prog, text), 1);
    const int w = find_symbol("a", prog->functions[0]->statics);
    const class_var_t *b = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[w]);
    ASSERT_NE(b->elements[0].data, nullptr);
    EXPECT_EQ(static_cast<const Vec *>(b->elements[0].data)->v[0], 6.0f);
    EXPECT_EQ(*b->elements[0].refs, 1);
    EXPECT_EQ(b->elements[1].data, nullptr);
    free_prog_data(prog);
    prog = nullptr;
    EXPECT_EQ(gCounts.frees, 3); /* the first program's two and the restored one */
}

TEST_F(ClassVariables, StructParameterIsBorrowed) {
    ASSERT_EQ(outcome("struct P { float x = 2; } p; float get(struct P q) { return q.x * 3; } "
                      "float r; p.x = 5; r = get(p);"),
              "ok")
        << error_text();
    EXPECT_EQ(run_value("r"), 15.0f);
    const class_var_t *p = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("p")]);
    // During the call q refers to the same struct as p. A count other than 1 here would mean that
    // the call leaked a reference or released one too many.
    EXPECT_EQ(*p->refs, 1); /* the call's reference is given back */
    EXPECT_EQ(outcome("struct P { float x; } p; void f(struct P q) { q = p; } f(p);"),
              "not allowed for struct that is function parameter!");
}

TEST_F(ClassVariables, ThrowingLoadIsReportedAndReadingGoesOn) {
    // The entry for v has no leading number, so the fixture throws "no count". The entry for w
    // must still be read, and the load as a whole still returns 1.
    ASSERT_EQ(outcome("static class vec v(2, 3), w(1, 0);"), "ok") << error_text();
    const std::string text =
        "global program\ninstance v of vec bgn:data{\nbad\ninstance:v:of:vec:end:data}\n\n"
        "instance w of vec bgn:data{\n1 9\ninstance:w:of:vec:end:data}\n\nend data\n";
    // Capturing covers only the load, so the compared text holds no output from compiling.
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_text(prog, text), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\aError when trying to load data for class variable v:\n   no count   "
                       "[data ignored]\n"),
              std::string::npos)
        << err;
    const class_var_t *w = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("w")]);
    EXPECT_EQ(static_cast<const Vec *>(w->data)->v[0], 9.0f);
}

TEST_F(ClassVariables, ElementsOfInstanceArraysInExpressions) {
    ASSERT_EQ(outcome("class vec a[3]; float r, s; a[1] = vec(2, 4); r = a[1].sum() + 1; "
                      "s = a[1].v[0] * 2; a[1].v[1] = 6; r = r + a[1].sum();"),
              "ok")
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    // The first sum is 8, and adding 1 makes 9. Changing one element to 6 raises the second sum to
    // 10, so r ends as 19.
    EXPECT_EQ(value("r"), 19.0f);
    EXPECT_EQ(value("s"), 8.0f);
    /* the index and use_obj run right before the call, after the arguments */
    ASSERT_EQ(outcome("class vec a[3], w(2, 1); float r, i; r = a[i].dot(w);"), "ok");
    const std::string l = listing();
    EXPECT_NE(l.find("const float 0 | loads i | use_obj a | ins#321"), std::string::npos) << l;
}

/* Members and methods of instances as package arguments, each instance
 * with its own values: the sums are those of the instances named. */
TEST_F(ClassVariables, MembersAndMethodsOfInstancesAsPackageArguments) {
    // The factor 100 keeps the two results apart. In the first case the right instances give 12 *
    // 100 + 20 = 1220, while mixing them up would give 2012.
    struct Case {
        const char *program;
        float expected;
    } cases[] = {
        {"class vec a[2]; float r; a[0] = vec(3, 2); a[1] = vec(2, 5);"
         " r = twice3(a[0].sum()) * 100 + twice3(a[1].sum());",
         2 * 6 * 100 + 2 * 10},
        {"class vec d(3, 2), e(2, 5); float r; d.v[1] = 4; r = total(d.v) * 100 + total(e.v);",
         (2 + 4 + 2) * 100 + 10},
        {"class vec d(3, 2); float r; d.v[2] = 7; r = total(d.v + 1);", 2 + 7},
        {"class vec a[2]; float r; a[0] = vec(3, 2); a[1] = vec(2, 5);"
         " r = total(a[0].v) * 100 + total(a[1].v);",
         6 * 100 + 10},
        /* a pointer takes the vector a method of an element returns */
        {"class vec a[2]; float r; float *q; a[0] = vec(3, 2); a[1] = vec(2, 5);"
         " q = a[1].values(); r = q[0] + q[1] * 10 + dimof(q) * 100;",
         5 + 50 + 200},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(outcome(c.program), "ok") << c.program << "\n" << error_text();
        EXPECT_EQ(run_value("r"), c.expected) << c.program;
    }
}

TEST_F(ClassVariables, TemplateMethodCarriesItsResolvedSignature) {
    ASSERT_EQ(outcome("class vec v(1, 1); class box<vec> b(); float r; r = b.put(v);"), "ok")
        << error_text();
    const prog_instruction *call = nullptr;
    // Walks to the end marker and keeps the last package call. The constructors have run during
    // compilation and left no calls, so this is the call of put.
    for (const prog_instruction *p = prog->instructions + 7; p->kind != OP_END; ++p)
        if (p->kind >= OP_PACKAGE_CALL) call = p;
    ASSERT_NE(call, nullptr);
    ASSERT_NE(call->c.p, nullptr);
    EXPECT_STREQ(static_cast<const char *>(call->c.p), "\xA7");
    EXPECT_EQ(run_value("r"), 2.0f);
    /* the report shows the method with the instance's binding */
    const std::string m = outcome("class box<vec> b(); float r; r = b.put(3);");
    EXPECT_EQ(m,
              "improper argument types:\n   b.put(int) \nPossible functions would be:\n   "
              "put(class vec) ");
    /* an unbound parameter leaves the method out */
    EXPECT_NE(outcome("class vec v(1, 1); class box<*> b(); float r; r = b.put(v);"), "ok");
}

// One instance passes from v through the box to w and a[1] without being copied. The second w =
// b.get() takes what w already holds, so releasing the old reference must neither end the instance
// nor count it twice. Two elements of 3 give 6 for each sum, 12 together.
TEST_F(ClassVariables, MethodResultOfATemplateParameterSharesTheKeptInstance) {
    ASSERT_EQ(outcome("class vec v(2, 3), w, a[2]; class box<vec> b(); float r; b.keep(v); "
                      "w = b.get(); a[1] = b.get(); w = b.get(); r = w.sum() + a[1].sum();"),
              "ok")
        << error_text();
    const std::string l = listing();
    EXPECT_NE(l.find("ins_template_free w"), std::string::npos) << l;
    EXPECT_NE(l.find("ins_template_new w"), std::string::npos) << l;
    EXPECT_EQ(run_value("r"), 12.0f);
    const class_var_t *v = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("v")]);
    const class_var_t *w = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("w")]);
    const class_var_t *a = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("a")]);
    EXPECT_EQ(w->data, v->data);
    EXPECT_EQ(a->elements[1].data, v->data);
    /* v, the box's handle, w (taken twice, counted once) and a[1] */
    EXPECT_EQ(*v->refs, 4);
    free_prog_data(prog);
    prog = nullptr;
    EXPECT_EQ(gCounts.frees, 1);

    /* nothing kept: the target lets go of its instance and stays empty */
    ASSERT_EQ(outcome("class vec w(1, 1); class box<vec> b(); w = b.get();"), "ok");
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("w")])->data, nullptr);
    // One release belongs to the shared instance of the first program. The other is w's initial
    // vector, dropped when the null result was assigned.
    EXPECT_EQ(gCounts.frees, 2);

    // The result type of get is taken from the box's binding, so a struct target or an unbound box
    // cannot match. A method returning a float is refused with a different message.
    const struct {
        const char *source;
        const char *message;
    } cases[] = {
        {"struct P { float x; } p; class box<vec> b(); p = b.get();",
         "type mismatch in class assignment!"},
        {"class vec w; class box<*> b(); w = b.get();", "type mismatch in class assignment!"},
        {"class vec w; class box<vec> b(); w = b.same(b);",
         "mismatch between class types of return value and variable!"},
        {"class vec w; class box<vec> b(); w = b.nosuch();", "unknown function!"},
    };
    for (const auto &c : cases) EXPECT_EQ(outcome(c.source), c.message) << c.source;
}

TEST_F(ClassVariables, ClassValuedMethodMakesANewInstance) {
    ASSERT_EQ(outcome("class vec v(2, 3), w, a[2]; float r; w = v.scaled(2); a[0] = w.scaled(3); "
                      "r = w.sum() + a[0].sum();"),
              "ok")
        << error_text();
    // v is scaled to two sixes, sum 12, and these to two eighteens, sum 36. Each scaled call made
    // a separate instance, so with v there are three to free.
    EXPECT_EQ(run_value("r"), 48.0f);
    free_prog_data(prog);
    prog = nullptr;
    EXPECT_EQ(gCounts.frees, 3);
}

// The method is reported by variable and name with empty parentheses; the argument 1 does not
// appear.
TEST_F(ClassVariables, CallsOnThePlaceholderAreUnresolved) {
    const std::string m = outcome("class Foo f; f.g(1);");
    EXPECT_NE(m.find("class Foo,"), std::string::npos) << m;
    EXPECT_NE(m.find("f.g()"), std::string::npos) << m;
}

// A declaration without an argument list leaves v empty. This is accepted by the compiler, which
// emits a check instruction, and the error arises only when the member is used at run time.
TEST_F(ClassVariables, MembersOfAMissingInstanceRaiseAnException) {
    ASSERT_EQ(outcome("class vec v; float r; r = v.v[0];"), "ok") << error_text();
    EXPECT_NE(listing().find("check v"), std::string::npos) << listing();
    testing::internal::CaptureStderr();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    // Ends the capture that was started above. The returned text is not needed, because the error
    // is checked through the status and rux_prog_errtext.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(prog->status, RUX_RC_THROWN);
    EXPECT_NE(std::string(rux_prog_errtext()).find("uninstantiated"), std::string::npos);
}

TEST_F(ClassVariables, CopyAssignmentAndLocalDeclarations) {
    ASSERT_EQ(outcome("class vec v(2, 3), w(1, 0); float r; w := v; r = w.sum();"), "ok")
        << error_text();
    // w begins with a single zero. A result of 6 shows that the copy brought over the length as
    // well as the values.
    EXPECT_EQ(run_value("r"), 6.0f);
    EXPECT_EQ(gCounts.copies, 1);
    ASSERT_EQ(outcome("float f() { class vec u(2, 5); return u.sum(); } float r; r = f();"), "ok")
        << error_text();
    EXPECT_EQ(run_value("r"), 10.0f);
}

TEST_F(ClassVariables, ElementAssignmentsAndClassValuedFunctions) {
    ASSERT_EQ(outcome("class vec v(2, 1), a[3]; float r; a[0] = v; a[1] := v; a[2] = makevec(4); "
                      "v = makevec(5); r = a[0].sum() + a[1].sum() + a[2].sum() + v.sum(); "
                      "a[0] = NULL;"),
              "ok")
        << error_text();
    // a[0] still holds the first vector after v receives another one, so the sum is 2 + 2 + 4 + 5
    // = 13. Only the := assignment calls the copy function.
    EXPECT_EQ(run_value("r"), 13.0f);
    const class_var_t *a = reinterpret_cast<class_var_t *>(*prog->statics->adr_loc[var("a")]);
    EXPECT_EQ(a->elements[0].data, nullptr);
    EXPECT_EQ(gCounts.copies, 1);
    free_prog_data(prog);
    prog = nullptr;
    EXPECT_EQ(gCounts.frees, 4); /* the first v, the copy, a[2] and the second v */
}

TEST_F(ClassVariables, StructWithAClassElement) {
    // The class element w is empty in both structs here, so the copy must accept an element
    // without an instance.
    ASSERT_EQ(outcome("struct S { float x = 1; class vec w; } s, t; float r; t := s; r = t.x;"),
              "ok")
        << error_text();
    EXPECT_EQ(run_value("r"), 1.0f);
    /* the element is a class variable of its own: constructed and called */
    ASSERT_EQ(outcome("struct S { float x = 1; class vec w; } s; float r; s.w = vec(2, 3); "
                      "r = s.x + s.w.sum();"),
              "ok")
        << error_text();
    // The float element gives 1 and the two threes in s.w give 6.
    EXPECT_EQ(run_value("r"), 7.0f);
}

// Most sources break off in the middle of a declaration or statement, so the parser meets the end
// of the text where it expects more. Only failure is required, not a certain message, and all
// sources run in one process, so a crash on one would end the test.
TEST_F(ClassVariables, MalformedDeclarationsFailCleanly) {
    const char *const sources[] = {"class",
                                   "class vec",
                                   "class vec v(",
                                   "class vec v(1,",
                                   "class vec v(1, 2",
                                   "struct",
                                   "struct S {",
                                   "struct S { float",
                                   "struct S { float a",
                                   "class box<",
                                   "class box<vec",
                                   "class box<vec,vec> b();",
                                   "class vec a[",
                                   "class vec a[0];",
                                   "class vec a[]; a[",
                                   "class vec a[]; a = resize(",
                                   "class vec v(1, 2); v = ",
                                   "class vec v(1, 2); v := ",
                                   "class vec v(1, 2); float r; r = v.",
                                   "struct S { class vec w(1, 2); } s;",
                                   "struct S { float x; } s; s = ",
                                   "class vec a[2]; a[0] = ",
                                   "class vec a[2]; a[0].",
                                   "class vec a[2]; float r; r = a[0].nosuch();",
                                   "class vec v(1, 2); v = 3;",
                                   "struct S { float x; }; struct S",
                                   "class Foo<",
                                   "struct S { int k[2] = {1, 2, 3}; } s;",
                                   "class vec v(1, 2), v(1, 2);",
                                   "struct S { float x; } s; struct S { float y; } t;"};
    for (const char *source : sources) EXPECT_NE(outcome(source), "ok") << source;
}

} // namespace
