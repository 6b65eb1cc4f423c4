/* Tests of the whole-array compiler: the records of ":=" and "::=" statements and its refusals. */
#include <gtest/gtest.h>

#include <cstring>

#include "comp_fixture.h"
#include "file_fixtures.h"
#include "progcomp/native_compile.h"

namespace {

using VectorAssignments = comptest::ProgramTest;

/* Records of the statement after the declarations: the listing from the
 * first record that names one of the kinds of whole arrays, or of the
 * scalar code before it (marked by the word in front). */
std::string from(const std::string &records, const std::string &first) {
    const size_t at = records.find(first);
    return at == std::string::npos ? records : records.substr(at);
}

std::string sign_text(float f) { return f < 0 ? " -1" : " +1"; }

class VectorListing : public VectorAssignments {
protected:
    /* The listing with vector signs and variable names shown. */
    std::string records() const {
        std::string out;
        for (int i = 7; prog->instructions[i].kind != OP_END; ++i) {
            const prog_instruction &r = prog->instructions[i];
            if (!out.empty()) out += " | ";
            switch (r.kind) {
                case OP_ADD_VEC:
                case OP_ADD_SCALAR:
                case OP_MULT_ADD_VEC:
                case OP_LDIV_ADD_VEC:
                case OP_RDIV_ADD_VEC:
                    out += std::string(gapcKindName[r.kind]) + sign_text(r.b.f);
                    break;
                case OP_COPY_VEC:
                    out += std::string("copy_vec ") + name_of_var(static_cast<int>(r.a.i), prog) +
                           " " + name_of_var(static_cast<int>(r.b.i), prog);
                    break;
                case OP_APPLY_FUNCTION:
                    out += std::string("apply function ") +
                           (gapcKindName[r.b.i] != nullptr ? gapcKindName[r.b.i] : "?");
                    break;
                default:
                    out += record_text(prog, r);
            }
        }
        return out;
    }
};

TEST_F(VectorListing, RecordsOfTheStatements) {
    const char *decl = "float A[4], B[4], C[4], u[2]; s = 2; ";
    const struct {
        const char *statement;
        const char *first; /* the listing is compared from this record on */
        const char *records;
    } cases[] = {
        {"C := A;", "copy_vec", "copy_vec A C"},
        {"C ::= A;", "copy_vec", "copy_vec A C"},
        {"C := 2*A - B';", "bgn_stor_vec",
         "bgn_stor_vec C | const int 2 | ins_vector A | const float 1 | add_vec +1 | "
         "const float 1 | ins_vector B | transpose_vec | const float 1 | add_vec -1 | "
         "end_stor_vec C"},
        {"C ::= A*B*s;", "bgn_stor_vec0",
         "bgn_stor_vec0 C | const float 1 | ins_vector A | const float 1 | ins_vector B | "
         "const float 1 | loads s | mul | mult_add_vec +1 | end_stor_vec C"},
        {"C := A/s + 1;", "bgn_stor_vec",
         "bgn_stor_vec C | const float 1 | ins_vector A | loads s | recip | add_vec +1 | "
         "const int 1 | add_scalar +1 | end_stor_vec C"},
        {"x := |A|[1];", "load_vec",
         "load_vec A | const float 1 | const int 1 | abs_vec | stor x | pop"},
        {"C := rect(A, 0, 0, 2, 2);", "bgn_stor_vec",
         "bgn_stor_vec C | const float 1 | const int 0 | const int 0 | const int 2 | const int 2 | "
         "const float 0 | load_rect A | const float 1 | add_vec +1 | end_stor_vec C"},
        {"C := sin(A*2);", "bgn_stor_vec",
         "bgn_stor_vec C | const float 1 | load_vec A | const float 1 | const int 2 | mul | "
         "apply function sin | const float 1 | add_vec +1 | end_stor_vec C"},
        {"C := 2*s*A;", "bgn_stor_vec",
         "bgn_stor_vec C | const int 2 | loads s | mul | ins_vector A | const float 1 | add_vec +1 "
         "| "
         "end_stor_vec C"},
        {"C := A*2*s;", "bgn_stor_vec",
         "bgn_stor_vec C | const float 1 | ins_vector A | const int 2 | loads s | mul | "
         "add_vec +1 | end_stor_vec C"},
        {"C := A \\ B;", "bgn_stor_vec",
         "bgn_stor_vec C | const float 1 | ins_vector A | const float 1 | ins_vector B | "
         "const float 1 | ldiv_add_vec +1 | end_stor_vec C"},
        {"C := -A^2 + 1;", "bgn_stor_vec",
         "bgn_stor_vec C | const float 1 | ins_vector A | const int 2 | pow_vec | const float 1 | "
         "add_vec -1 | const int 1 | add_scalar +1 | end_stor_vec C"},
        {"C := (A + B)*s;", "bgn_stor_vec",
         "bgn_stor_vec C | const float 1 | load_vec A | const float 1 | const float 1 | ins_vector "
         "B | "
         "const float 1 | add_vec +1 | pop_fac2 | loads s | add_vec +1 | end_stor_vec C"},
        {"C[3..0] ::= A;", "const int 3",
         "const int 3 | const int 0 | bgn_stor_subvec0 C | const float 1 | ins_vector A | "
         "const float 1 | add_vec +1 | end_stor_subvec C"},
        {"row(C, 1, 2) := u;", "const int 1",
         "const int 1 | const int 2 | bgn_stor_row C | const float 1 | ins_vector u | "
         "const float 1 | add_vec +1 | end_stor_rect C"},
        {"x := u*u;", "bgn_vec_to_scalar",
         "bgn_vec_to_scalar x | const float 1 | ins_vector u | const float 1 | ins_vector u | "
         "const float 1 | mult_add_vec +1 | end_vec_to_scalar x | pop"},
    };
    for (const auto &c : cases) {
        const std::string source = std::string(decl) + c.statement;
        ASSERT_TRUE(compile(source.c_str())) << c.statement << "\n" << error_text();
        EXPECT_EQ(from(records(), c.first), c.records) << c.statement;
    }
}

TEST_F(VectorAssignments, RefusedStatements) {
    /* the class "vec" of the package "clsfix" (the class-variable tests) */
    rux_prog_def_builtin_lib("clsfix");
    const char *decl = "#import clsfix\nfloat A[4], B[4], C[4], D[4]; "
                       "struct S { float a[4]; float s; class vec w; } ss[2]; class vec vs[2]; class vec v(4, 1); ";
    const struct {
        const char *statement;
        const char *message;
    } cases[] = {
        {"C := 2\\A;", "left factor of '\\' must not be scalar!"},
        {"C := A\\2;", "'\\' not followed by vector!"},
        {"C := A*B*D;", "scalar expected!"},
        {"C := (A*B);", "scalar expected!"},
        {"col = 3;", "'(' expected!"},
        {"C := col(A, 1);", "wrong nr of arguments (3 expected A,iCol,iColsOfA)!"},
        {"C := row(A, 1, 2, 3);", "wrong nr of arguments (3 expected: A,iRow,iColsOfA)!"},
        {"C := rect(A, 1, 2);",
         "wrong nr of arguments (6 expected: A,iFirstCol,iFirstRow,iDx,iDy,iColsOfA)!"},
        {"C := col(x, 1, 2);", "array id expected!"},
        {"C := rect(A, 1, 2, 2, 2;", "')' expected!"},
        {"C := ;", "vector term expected!"},
        {"C := A^;", "no exponent after '^'!"},
        {"C := A*;", "malformed operand!"},
        {"C := (A + B;", "missing ')'!"},
        {"C := 2/A;", "scalar value expected!!"},
        {"C := 2/ss[0].a;", "scalar value expected!"},
        {"C := 2/ss[1].w;", "class valued variable illegal here!"},
        {"C := 2/vs[0].values();", "scalar function value expected!"},
        {"C := A + ss[0].w;", "class valued variable illegal here!"},
        {"C := v.nosuch();", "unknown class member!"},
        {"C :: A;", "'=' expected!"},
        {"C[1..] := A;", "illegal index expression!"},
        {"C[1..2 := A;", "']' expected!"},
        {"C[1..2] = A;", "':=' or '::=' expected!"},
        {"x = |A;", "matching '|' expected!"},
    };
    for (const auto &c : cases) {
        const std::string source = std::string(decl) + c.statement;
        EXPECT_FALSE(compile(source.c_str())) << c.statement;
        const std::string got = message();
        const size_t at = got.find(c.message);
        EXPECT_NE(at, std::string::npos) << c.statement << "\n" << error_text();
        /* "scalar value expected!" must not be the text with "!!" */
        if (at != std::string::npos) {
            EXPECT_NE(got[at + strlen(c.message)], '!') << c.statement << ": " << got;
        }
    }
    /* a complete target without the assignment fails to compile */
    EXPECT_FALSE(compile("float A[4]; col(A, 1, 2);"));
}

/* A method's array result is a vector factor, of a global instance and of
 * one local to a function. */
TEST_F(VectorAssignments, MethodArrayResultsAreVectors) {
    rux_prog_def_builtin_lib("clsfix");
    ASSERT_TRUE(compile("#import clsfix\nfloat C[3], D[3]; "
                        "float g(float y) { class vec w(3, 1); D := w.values() + y; return y; } "
                        "class vec v(3, 2); C := v.values()*2 + 1; x = g(3); r = C[2]; s = D[1];"))
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_FLOAT_EQ(value("r"), 5);
    EXPECT_FLOAT_EQ(value("s"), 4);
}

TEST_F(VectorAssignments, CompiledFunctionsRefuseWholeArrayStatements) {
    ruxtest::TempDir dir;
    ruxtest::ScopedEnv env("RUX_LD_LIBRARY_PATH", dir.path().c_str());
    ForgetCompilationDirectory();
    EXPECT_FALSE(compile("compiled float f(float y) { float E[2]; E := E; return y; } x = 1;"));
    EXPECT_EQ(message(), "inside compiled function: no matrix algebra expression permitted!\n");
    ForgetCompilationDirectory();
}

} // namespace
