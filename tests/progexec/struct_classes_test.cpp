/* Tests of script structs as classes: class definitions, instances from initial values, struct arguments, saving and restoring. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "prog_builder.h"
#include "progexec/object_internal.h"
#include "progexec/package_call_internal.h"

using progtest::Program;

namespace {

constexpr int kFloat = VAR_STRUCT_ELEMENT;
constexpr int kInt = VAR_STRUCT_ELEMENT | VK_INT;
constexpr int kText = VAR_STRUCT_ELEMENT | VAR_RESIZABLE | 0x108008;
constexpr int kFloats = VAR_STRUCT_ELEMENT | 0x48000;

struct Member {
    const char *name;
    int type;
    int dim;
    std::vector<float> values;
};

/* A struct definition made as the compiler makes it (heap blocks). */
struct_def *make_struct(const char *name, const std::vector<Member> &members) {
    auto *d = static_cast<struct_def *>(calloc(1, sizeof(struct_def)));
    d->name = strdup(name);
    d->n = static_cast<int>(members.size());
    const size_t n = members.size() + 1;
    d->names = static_cast<char **>(calloc(n, sizeof(char *)));
    d->types = static_cast<int *>(calloc(n, sizeof(int)));
    d->dims = static_cast<int *>(calloc(n, sizeof(int)));
    d->values = static_cast<float **>(calloc(n, sizeof(float *)));
    d->classes = static_cast<class_var_t **>(calloc(n, sizeof(class_var_t *)));
    for (size_t i = 0; i < members.size(); ++i) {
        const Member &m = members[i];
        d->names[i] = strdup(m.name);
        d->types[i] = m.type;
        d->dims[i] = m.dim;
        if (!m.values.empty()) {
            d->values[i] = static_cast<float *>(malloc(m.values.size() * sizeof(float)));
            memcpy(d->values[i], m.values.data(), m.values.size() * sizeof(float));
        }
    }
    d->refs = static_cast<int *>(calloc(1, sizeof(int)));
    d->copy_ok = 1;
    return d;
}

/* The text "hi" as initial values of a char member. */
std::vector<float> text_values(const char *s) {
    std::vector<float> v;
    for (const char *c = s; *c != '\0'; ++c) v.push_back(static_cast<float>(*c));
    v.push_back(0);
    return v;
}

float float_member(void *s, int i) { return *static_cast<float *>(AdrOfStructMember(i, s)); }

class Structs : public ruxtest::RuxTest {
protected:
    void TearDown() override {
        giException = 0;
        gpCurrentClassVar = nullptr;
        RuxTest::TearDown();
    }
    /* A program whose imports hold the struct's class. */
    class_def_t *import(Program &p, struct_def *d) {
        prog_data *prog = p.prog();
        class_def_t *c = AddStructDefToImport(d);
        classes_.push_back(c);
        prog_ = prog;
        return c;
    }
    void release_imports() {
        if (prog_ == nullptr) return;
        for (int i = 0; i < prog_->imports.n_classes; ++i) free(prog_->imports.class_names[i]);
        free(prog_->imports.classes);
        free(prog_->imports.class_names);
        prog_->imports = prog_imports_t{};
        for (class_def_t *c : classes_) {
            auto *d = static_cast<struct_def *>(c->struct_def);
            free_class_def(c);
            if (--*d->refs <= 0) free_struct_def(d);
        }
        classes_.clear();
    }
    std::vector<class_def_t *> classes_;
    prog_data *prog_ = nullptr;
};

TEST_F(Structs, StructWithoutMembersMakesNoClass) {
    struct_def *d = make_struct("empty", {});
    EXPECT_EQ(CreateClassDefFromStructDef(d), nullptr);
    free_struct_def(d);
}

TEST_F(Structs, ClassOfAStructHasItsConstructorMembersAndSpecialFunctions) {
    Program p;
    struct_def *d = make_struct("pt", {{"x", kFloat, 1, {1}}, {"v", kFloats, 3, {}}});
    class_def_t *c = import(p, d);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(d->letter, 'a');
    EXPECT_EQ(FindClassDefFromArgChar('a'), c);
    EXPECT_EQ(FindClassDefFromArgChar('b'), nullptr);
    EXPECT_EQ(FindClassDefFromName("pt"), c);
    ASSERT_EQ(c->n_functions, 3);
    EXPECT_EQ(c->functions[0]->kind, PKG_STRUCT_CONSTR);
    EXPECT_EQ(c->functions[0]->result_type, PKG_T_CLASS);
    EXPECT_STREQ(c->functions[0]->result_class, "pt");
    EXPECT_STREQ(c->functions[2]->name, "v");
    EXPECT_EQ(c->functions[2]->result_type, kFloats | VAR_NOSAVE);
    EXPECT_EQ(c->n_members, 2);
    EXPECT_EQ(c->n_location_accessors, 2);
    EXPECT_EQ(c->member_kinds[1], 1);
    EXPECT_EQ(c->free_fn, FreeStruct);
    EXPECT_EQ(c->copy_fn, CopyStruct);
    EXPECT_EQ(c->struct_def, d);

    void *s = CreateStructInstance(d, 0);
    auto *inst = static_cast<struct_instance_t *>(s);
    int *count = nullptr;
    void **slot = c->location_accessors[1](&count, s);
    EXPECT_EQ(slot, &inst->data[1]);
    EXPECT_EQ(count, &inst->dims[1]);
    EXPECT_EQ(*count, 3);
    EXPECT_EQ(float_member(s, 0), 1.0f);

    void *copy = CopyStruct(nullptr, s);
    *static_cast<float *>(AdrOfStructMember(0, s)) = 5;
    EXPECT_EQ(float_member(copy, 0), 1.0f) << "a copy owns its blocks";
    FreeStruct(copy);
    FreeStruct(s);
    release_imports();
}

TEST_F(Structs, OnlyTheFirst1024InitialValuesAreCopied) {
    std::vector<float> values(2000, 7.0f);
    struct_def *d = make_struct("big", {{"v", kFloats, 2000, values}});
    ++*d->refs; /* held by the test */
    void *s = CreateStructInstance(d, 0);
    const auto *v = static_cast<const float *>(AdrOfStructMember(0, s));
    EXPECT_EQ(static_cast<struct_instance_t *>(s)->dims[0], 2000);
    EXPECT_EQ(v[1023], 7.0f);
    EXPECT_EQ(v[1024], 0.0f);
    EXPECT_EQ(v[1999], 0.0f);
    FreeStruct(s);
    if (--*d->refs <= 0) free_struct_def(d);
}

std::string saved_text(void *s) {
    FILE *f = tmpfile();
    SaveStruct(f, s);
    rewind(f);
    std::string text;
    for (int c; (c = fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    fclose(f);
    return text;
}

/* Restores text into *place; the stream is a temporary file. */
void restore_from(const std::string &text, void **place) {
    FILE *f = tmpfile();
    fputs(text.c_str(), f);
    rewind(f);
    RestoreStruct(f, place);
    fclose(f);
}

TEST_F(Structs, SavedStructRestoresTheSameValues) {
    Program p;
    struct_def *d = make_struct("rec", {{"x", kFloat, 1, {1.5f}},
                                        {"k", kInt, 1, {3}},
                                        {"name", kText, 3, text_values("hi")},
                                        {"v", kFloats, 3, {1, 2, 3}}});
    import(p, d);
    void *s = CreateStructInstance(d, 0);
    const std::string text = saved_text(s);
    EXPECT_EQ(text.rfind("struct rec {\n   float x = 1.5\n   int k = 3\n   char *name  ", 0), 0u)
        << text;
    EXPECT_EQ(text.back(), '}');

    void *restored = nullptr;
    restore_from(text, &restored);
    ASSERT_NE(restored, nullptr) << diag();
    auto *r = static_cast<struct_instance_t *>(restored);
    EXPECT_EQ(float_member(restored, 0), 1.5f);
    EXPECT_EQ(progexec::word_int(AdrOfStructMember(1, restored)), 3);
    EXPECT_STREQ(static_cast<const char *>(AdrOfStructMember(2, restored)), "hi");
    EXPECT_EQ(r->dims[2], 3);
    EXPECT_EQ(r->dims[3], 3);
    EXPECT_EQ(static_cast<const float *>(AdrOfStructMember(3, restored))[2], 3.0f);
    EXPECT_EQ(giException, 0);
    EXPECT_EQ(diag(), "");
    FreeStruct(restored);
    FreeStruct(s);
    release_imports();
}

TEST_F(Structs, RestoringResizesArraysAndChecksCounts) {
    Program p;
    struct_def *d = make_struct("rec", {{"v", kFloats, 5, {1, 2, 3, 4, 5}}});
    import(p, d);
    struct Case {
        const char *text;
        int dim;             /* the member's count afterwards */
        const char *message; /* reported, or nullptr */
    } cases[] = {
        {"struct rec {\n   float v[3]  7 8 9\n}", 3, nullptr},
        {"struct rec {\n   float v[5]  7 8 9\n}", 5,
         "badop:file: read nr of items (3) differs from expected nr (5)\n"},
        {"struct rec {\n   float v[-2]  7 8 9\n}", 5, "badop:file: "},
        {"struct rec {\n   float v[2000000000]  1 2\n}", 5,
         "read nr of items (2) differs from expected nr (2000000000)\n"},
    };
    for (const Case &c : cases) {
        clear_diag();
        void *s = CreateStructInstance(d, 0);
        restore_from(c.text, &s);
        EXPECT_EQ(static_cast<struct_instance_t *>(s)->dims[0], c.dim) << c.text;
        if (c.message == nullptr) {
            EXPECT_EQ(diag(), "");
            EXPECT_EQ(static_cast<const float *>(AdrOfStructMember(0, s))[2], 9.0f);
        } else {
            EXPECT_NE(diag().find(c.message), std::string::npos) << diag();
        }
        FreeStruct(s);
    }

    /* a long member, read over many growth steps, keeps each value */
    {
        constexpr int kLong = 100000;
        std::string text = "struct rec {\n   float v[" + std::to_string(kLong) + "] ";
        for (int k = 0; k < kLong; ++k) text += " " + std::to_string(k % 1000);
        text += "\n}";
        clear_diag();
        void *s = CreateStructInstance(d, 0);
        restore_from(text, &s);
        ASSERT_EQ(static_cast<struct_instance_t *>(s)->dims[0], kLong) << diag();
        const auto *v = static_cast<const float *>(AdrOfStructMember(0, s));
        int wrong = 0;
        for (int k = 0; k < kLong; ++k) wrong += v[k] != static_cast<float>(k % 1000);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(diag(), "");
        FreeStruct(s);
    }

    clear_diag();
    void *unknown = nullptr;
    restore_from("struct nope {\n}", &unknown);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_NE(diag().find("badop:file: unknown struct type in file: \"nope\"\n"), std::string::npos)
        << diag();
    release_imports();
}

/* f(struct pt s) { s.x = 7; }: the callee's borrowed holder is static b, its
 * member x static b - 1. */
TEST_F(Structs, StructArgumentIsBorrowedForTheCall) {
    Program p;
    const int caller = p.add_static(0, VK_CLASS);
    p.add_static(0, kFloat); /* the caller's member x */
    const int borrowed = p.add_static(0, VK_CLASS | VAR_BORROWED);
    const int member = p.add_static(0, kFloat);
    const int f = p.function("f", "a", PROG_FUN_VOID);
    p.fn(f)->first_static = borrowed;
    p.begin(f);
    p.emit(OP_RET);
    prog_data *prog = p.prog();
    struct_def *d = make_struct("pt", {{"x", kFloat, 1, {1}}});
    class_def_t *c = AddStructDefToImport(d);
    classes_.push_back(c);
    prog_ = prog;

    class_var_t held{}, callee{};
    held.class_def = c;
    held.first_member = caller - 1;
    held.data = CreateStructInstance(d, 0);
    held.refs = first_obj_ref();
    callee.class_def = c;
    callee.first_member = member;
    *gpppfStaticVar[caller] = reinterpret_cast<float *>(&held);
    *gpppfStaticVar[borrowed] = reinterpret_cast<float *>(&callee);

    float *top = afVarStack + 50;
    *top = static_cast<float>(caller);
    prog_instruction call{};
    call.kind = OP_CALL;
    call.b.i = f;
    CallFunction(top, 0, 1, &call);
    EXPECT_EQ(*held.refs, 2) << "a reference for the duration of the call";
    EXPECT_EQ(callee.data, held.data);
    **gpppfStaticVar[member] = 7; /* the callee writes s.x */
    EXPECT_EQ(float_member(held.data, 0), 7.0f);
    pop_current_context();
    EXPECT_EQ(*held.refs, 1);
    ASSERT_NE(held.data, nullptr) << "the caller still holds it";
    FreeStruct(held.data);
    free(held.refs);
    release_imports();
}

} // namespace

namespace {

/* struct pt { float x; float v[2]; } as a variable and as an array of two:
 * the holder at static h, its members x and v at h - 1 and h - 2. */
TEST_F(Structs, InstantiatedStructsBindTheirMembersToTheirInstances) {
    for (int dim : {0, 2}) {
        Program p;
        const int h = p.add_static(0, VK_CLASS);
        const int x = p.add_static(0, kFloat);
        const int v = p.add_static(0, kFloats);
        struct_def *d = make_struct("pt", {{"x", kFloat, 1, {4}}, {"v", kFloats, 2, {5, 6}}});
        class_def_t *c = import(p, d);
        class_array_el_t elements[2] = {};
        class_var_t holder{};
        holder.class_def = c;
        holder.first_member = x;
        holder.dim = dim;
        holder.elements = dim > 0 ? elements : nullptr;
        *gpppfStaticVar[h] = reinterpret_cast<float *>(&holder);
        EXPECT_EQ(InstantiateStruct(h), 1);
        ASSERT_NE(holder.data, nullptr);
        EXPECT_EQ(*holder.refs, 1);
        EXPECT_EQ(**gpppfStaticVar[x], 4.0f);
        EXPECT_EQ(*gppiStaticDim[v], 2);
        EXPECT_EQ((*gpppfStaticVar[v])[1], 6.0f);
        **gpppfStaticVar[x] = 8; /* the member variable is the instance's field */
        EXPECT_EQ(float_member(holder.data, 0), 8.0f);
        for (int i = 0; i < dim; ++i) {
            auto *s = static_cast<struct_instance_t *>(elements[i].data);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(elements[i].value_slots[0], reinterpret_cast<float **>(&s->data[1]))
                << "entry 0 belongs to the last member";
            EXPECT_EQ(elements[i].dim_slots[1], &s->dims[0]);
            EXPECT_NE(elements[i].data, i > 0 ? elements[0].data : nullptr);
        }
        EXPECT_EQ(holder.data, dim > 0 ? elements[0].data : holder.data);
        if (dim > 0) {
            for (class_array_el_t &el : elements) {
                FreeStruct(el.data);
                free(el.refs);
                free(el.values);
                free(el.dims);
                free(el.value_slots);
                free(el.dim_slots);
            }
        } else {
            FreeStruct(holder.data);
            free(holder.refs);
        }
        release_imports();
    }
}

TEST_F(Structs, StructConstructorCallGivesTheHolderANewInstance) {
    Program p;
    const int h = p.add_static(0, VK_CLASS);
    struct_def *d = make_struct("pt", {{"x", kFloat, 1, {4}}});
    class_def_t *c = import(p, d);
    class_var_t holder{};
    holder.class_def = c;
    *gpppfStaticVar[h] = reinterpret_cast<float *>(&holder);
    prog_instruction code[2] = {};
    code[0].kind = OP_PACKAGE_CALL;
    code[0].a.i = h;
    code[0].b.p = c->functions[0];
    prog_instruction *ip = code;
    float *top = afVarStack + 20;
    EXPECT_EQ(CallImportedFunction(&ip, &top), 0);
    EXPECT_EQ(top, afVarStack + 20) << "nothing pushed";
    ASSERT_NE(holder.data, nullptr);
    EXPECT_EQ(gpReturnedClassObj, holder.data);
    EXPECT_EQ(*holder.refs, 1);
    EXPECT_EQ(float_member(holder.data, 0), 4.0f);
    FreeStruct(holder.data);
    free(holder.refs);
    release_imports();
}

} // namespace
