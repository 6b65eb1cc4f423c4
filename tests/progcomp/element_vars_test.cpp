/* Tests of element variables: "name.member" statics defined for a class variable and bound to its instance. */
#include <gtest/gtest.h>

#include "comp_fixture.h"
#include "../progexec/member_class.h"
#include "progexec/object_internal.h"

namespace {

using progtest::location_of;
using progtest::Shape;
using progtest::values_of;

using ElementVars = comptest::CompTest;

// The hand-made class has three functions, of which two are members: values is read through a
// plain accessor and loc through a location accessor. The constructor has no accessor and must not
// become a variable.
TEST_F(ElementVars, MembersAreDefinedAndBoundToTheInstance) {
    function_def_t ctor{}, values{}, located{};
    char ctor_name[] = "shape", values_name[] = "values", located_name[] = "loc";
    ctor.name = ctor_name;
    values.name = values_name;
    values.result_type = PKG_T_FLOATS | PKG_T_MEMBER;
    values.accessor = values_of;
    located.name = located_name;
    located.result_type = PKG_T_FLOATS | PKG_T_MEMBER | PKG_T_DYN;
    located.location_accessor = location_of;
    function_def_t *defs[] = {&ctor, &values, &located};
    pkg_accessor_t plain[] = {values_of};
    pkg_location_accessor_t locations[] = {location_of};
    // One entry per member, in the order of the functions: 0 goes with values and the plain table,
    // 1 with loc and the location table.
    unsigned char kinds[] = {0, 1};
    class_def_t c{};
    // The constructor counts here but not in n_members.
    c.n_functions = 3;
    c.functions = defs;
    c.n_members = 2;
    c.n_accessors = 1;
    c.n_location_accessors = 1;
    c.accessors = plain;
    c.location_accessors = locations;
    c.member_kinds = kinds;

    int error = 0;
    explicit_static_define("s", 1, VK_CLASS, &error, nullptr);
    // The index belongs to the latest definition, so it is fetched before anything else is
    // defined.
    const int v = index_of_previous_static_define();
    float a[] = {1, 2, 3}, b[] = {4, 5};
    Shape shape{a, 3, b, 2};
    class_var_t h{};
    h.class_def = &c;
    h.data = &shape;
    *gpppfStaticVar[v] = reinterpret_cast<float *>(&h);

    const int first = RegisterElementVarsFor("s", 0, v);
    // Indices run downwards: the first member takes v - 1 and the second v - 2.
    ASSERT_EQ(first, v - 1);
    // The instance keeps the index of its first member, from which the others follow.
    EXPECT_EQ(h.first_member, first);
    EXPECT_EQ(index_of_symbol("s.values", nullptr), first);
    EXPECT_EQ(index_of_symbol("s.loc", nullptr), first - 1);
    EXPECT_EQ(index_of_symbol("s.shape", nullptr), VAR_NOT_FOUND); /* no accessor: no member */
    // The variable points at the instance's own array; the values are not copied.
    EXPECT_EQ(*gpppfStaticVar[first], a);
    EXPECT_EQ(*gppiStaticDim[first], 3);
    EXPECT_EQ(*gpppfStaticVar[first - 1], b);
    EXPECT_EQ(*gppiStaticDim[first - 1], 2);

    /* a new instance: the executor's re-read without a name */
    float a2[] = {7};
    Shape other{a2, 1, nullptr, 0};
    h.data = &other;
    // Without a name nothing new is defined: the members keep their indices, and just their
    // addresses and dimensions are read again from the changed instance.
    EXPECT_EQ(RegisterElementVarsFor(nullptr, 0, v), first);
    EXPECT_EQ(*gpppfStaticVar[first], a2);
    EXPECT_EQ(*gppiStaticDim[first], 1);
    // A member without data is bound as a null pointer; the address of the former instance must
    // not remain.
    EXPECT_EQ(*gpppfStaticVar[first - 1], nullptr);

    /* names for a variable without an instance */
    const int names = RegisterElementVarNames("t", &c);
    EXPECT_EQ(index_of_symbol("t.values", nullptr), names);
    EXPECT_EQ(index_of_symbol("t.loc", nullptr), names - 1);
    // With no instance to ask, the names exist with dimension 0.
    EXPECT_EQ(*gppiStaticDim[names], 0);
}

// An array member that is to be a pin needs a location accessor. This class has a plain one, so
// registration fails as long as the connector flag is set and works once it is cleared.
TEST_F(ElementVars, PinsNeedALocationAccessorForArrayMembers) {
    function_def_t values{};
    char values_name[] = "values";
    values.name = values_name;
    values.result_type = PKG_T_FLOATS | PKG_T_MEMBER;
    values.accessor = values_of;
    function_def_t *defs[] = {&values};
    pkg_accessor_t plain[] = {values_of};
    unsigned char kinds[] = {0};
    char package_name[] = "shapes";
    loadlib_t package{};
    package.name = package_name;
    class_def_t c{};
    // The package is set because the message names it as the source of the class.
    c.package = &package;
    c.n_functions = 1;
    c.functions = defs;
    c.n_members = 1;
    c.n_accessors = 1;
    c.accessors = plain;
    c.member_kinds = kinds;

    int error = 0;
    explicit_static_define("s", 1, VK_CLASS, &error, nullptr);
    const int v = index_of_previous_static_define();
    float a[] = {1, 2};
    Shape shape{a, 2, nullptr, 0};
    class_var_t h{};
    h.class_def = &c;
    h.data = &shape;
    h.connector = 1; /* the members are to be pins */
    *gpppfStaticVar[v] = reinterpret_cast<float *>(&h);

    EXPECT_EQ(RegisterElementVarsFor("s", 0, v), VAR_NOT_FOUND);
    // The missing function's name is built from the member's name and "_INIT".
    EXPECT_NE(diag().find("#import library shapes: missing function \"values_INIT()\" \n"),
              std::string::npos)
        << diag();
    // A refused registration must not leave a half-made member behind in the symbol table.
    EXPECT_EQ(index_of_symbol("s.values", nullptr), VAR_NOT_FOUND);

    /* a struct names itself */
    clear_diag();
    struct_def def{};
    char struct_name[] = "P";
    def.name = struct_name;
    // The package is still set, so this also shows that a struct definition takes precedence over
    // it in the message.
    c.struct_def = &def;
    EXPECT_EQ(RegisterElementVarsFor("s", 0, v), VAR_NOT_FOUND);
    EXPECT_NE(diag().find("struct P: missing function \"values_INIT()\" \n"), std::string::npos)
        << diag();

    /* without pins the plain accessor serves */
    c.struct_def = nullptr;
    h.connector = 0;
    // The two refusals leave the class variable usable: the same call now succeeds.
    const int first = RegisterElementVarsFor("s", 0, v);
    // The index is used to read the table on the next line, so a failed registration has to stop
    // the test.
    ASSERT_NE(first, VAR_NOT_FOUND);
    EXPECT_EQ(*gpppfStaticVar[first], a);
}

} // namespace
