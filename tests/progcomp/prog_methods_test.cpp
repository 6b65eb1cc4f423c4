/* Tests of method records: entries and runs of scalar pins, field formats, the interface variables and the listing. */
#include <gtest/gtest.h>

#include "comp_fixture.h"

namespace {

using ProgMethods = comptest::ProgramTest;

/* The formats of one side of method 0, freed. */
std::vector<std::string> formats(bool input, prog_data *prog) {
    int n = -1;
    char **list = input ? rux_inpdesc_of(0, &n, prog) : rux_outdesc_of(0, &n, prog);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        out.emplace_back(list[i]);
        free(list[i]);
    }
    free(list);
    return out;
}

TEST_F(ProgMethods, InterfaceVariablesBecomeFields) {
    ASSERT_TRUE(compile("Y = 1;", "i..O", 3, 0, 0, 5)) << error_text();
    EXPECT_STREQ(prog->interface, "i--O");
    EXPECT_EQ(formats(true, prog), std::vector<std::string>{"s3"});
    EXPECT_EQ(formats(false, prog), std::vector<std::string>{"f5"});
    EXPECT_EQ(prog->statics->type[var("X")], VAR_NOSAVE | VAR_ARRAY | VK_SCALAR);
    EXPECT_EQ(prog->statics->type[var("T")], VAR_NOSAVE | VAR_ARRAY);
    EXPECT_EQ(var("Z"), VAR_NOT_FOUND);
    testing::internal::CaptureStdout();
    print_interface(prog);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1 methods:\nmethod \"main\":\ninp_0:  s3\nout_0:  f5\n");
}

TEST_F(ProgMethods, SingleScalarsOfOneDeclarationFormARun) {
    fresh_record();
    const int x = declare("x", 1, 0), y = declare("y", 1, 0), z = declare("z", 1, 0);
    const int v = declare("v", 10, VAR_ARRAY), w = declare("w", 10, VAR_ARRAY);
    void **slot = nullptr;
    start_new_declaration();
    giStartNewField = 1 | (1 << 24); /* the first entry opens a field, once */
    for (int s : {x, y, z}) EXPECT_EQ(add_input_variable(1, "+", s, slot, nullptr), 1);
    start_new_declaration();
    EXPECT_EQ(add_input_variable(10, "f", v, slot, nullptr), 1);
    giStartNewField = 1;
    EXPECT_EQ(add_input_variable(10, "f", w, slot, nullptr), 1);
    giStartNewField = 0;
    const prog_method_t *m = prog->methods[0];
    ASSERT_EQ(m->n_inputs, 3);
    EXPECT_EQ(m->input_size[0], 3);
    EXPECT_EQ(m->input_pin[1], 3);
    EXPECT_EQ(m->input_pin[2], 0);
    int n = -1;
    EXPECT_EQ(formats(true, prog), (std::vector<std::string>{"s3f10", "f10"}));
    EXPECT_EQ(rux_outdesc_of(0, &n, prog), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(ProgMethods, TwentyEntriesPerSide) {
    fresh_record();
    const int v = declare("v", 2, VAR_ARRAY);
    start_new_declaration();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(add_output_variable(2, "f", v, nullptr), 1);
    EXPECT_EQ(add_output_variable(2, "f", v, nullptr), 0);
    resize_all_methods(prog);
    EXPECT_EQ(prog->methods[0]->n_outputs, 20);
    EXPECT_EQ(prog->methods[0]->input_size, nullptr); /* an empty table is cut away */
}

TEST_F(ProgMethods, OperandFunctionsMarkTheMethod) {
    ASSERT_TRUE(compile("n = exec_opnds(); adapt_container_opnds();")) << error_text();
    EXPECT_EQ(prog->methods[0]->flags, 3);
    EXPECT_EQ(listing(),
              "const int 1 | exec_opnds | stor n | pop | const int 1 | "
              "adapt_container_opnds | pop");
}

} // namespace
