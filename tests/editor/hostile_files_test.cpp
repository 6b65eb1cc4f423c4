/* Damaged and hostile circuit files run by the vyr program itself: each is
 * refused or read with its message, quickly, without allocating what a
 * count in it claims, and the run's status says that something was wrong. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "vyr_child.h"
#include "vyr_process.h"

namespace {

using ruxtest::TempDir;
using vyrtest::run_vyr;
using vyrtest::VyrChild;
using vyrtest::VyrRun;

std::string display() { return ruxtest::XvfbServer::of_process(24).display(); }

std::string demo(const char *name) { return ruxtest::read_file(std::string(RUX_DEMO_DIR) + "/" + name); }

std::string replaced(std::string text, const std::string &from, const std::string &to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

/* A circuit of one container with the given interface text. */
std::string container_with(const std::string &interface_text) {
    return replaced(ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/one_container.RUX"),
                    "INTERFACE:   {}{}", "INTERFACE:   " + interface_text);
}

size_t occurrences(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

/* Runs vyr on a file as a batch run of one step; where no address
 * sanitizer reserves its shadow memory, under an address-space limit of
 * 4 GB (the software GL driver alone reserves near 2 GB at start), so that
 * an allocation of what a count claims (8 GB and more) ends the run. */
VyrRun run_on(const TempDir &dir, const std::string &file) {
    rlimit kept{};
    getrlimit(RLIMIT_AS, &kept);
    if (!kAddressSanitizer) {
        rlimit lower = kept;
        lower.rlim_cur = 4ull << 30;
        setrlimit(RLIMIT_AS, &lower);
    }
    VyrRun r = run_vyr({"-hide", "-x", "1", "-i", file}, dir.path(), display());
    setrlimit(RLIMIT_AS, &kept);
    return r;
}

TEST(HostileFiles, HugeCountsAreRefusedWithOneMessageAtOnce) {
    const struct {
        const char *interface_text, *report;
    } cases[] = {
        {"{s2000000000}{<F>:<F>}",
         "vyr: count 2000000000 over the limit of 1048576 in line \"INTERFACE:   {s2000000000}{<F>:<F>}\""},
        {"{f2000000000}{}", "vyr: count 2000000000 over the limit of 134217728 in line"},
        {"{s1:t99999999999999999999}{}", "vyr: count 99999999999999999999 over the limit of 134217728"},
        {"{}{<F>:*2000000000s1}", "vyr: count 2000000000 over the limit of 1048576"},
    };
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.interface_text);
        dir.write("c.RUX", container_with(c.interface_text));
        const auto start = std::chrono::steady_clock::now();
        const VyrRun r = run_on(dir, "c.RUX");
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.report), std::string::npos) << r.err;
        EXPECT_EQ(occurrences(r.err, "over the limit"), 1u) << r.err;
        EXPECT_LT(r.err.size(), 16000u) << r.err;
        EXPECT_LT(took, std::chrono::seconds(kAddressSanitizer ? 10 : 3));
    }
}

TEST(HostileFiles, AMissingConfigurationSectionIsAnErrorAtItsLine) {
    /* the container's section is cut out: the next block is not read as
     * its configuration */
    const std::string circuit = replaced(demo("som.RUX"),
                                         "#\n# CONFIGURE WITH:\n#\n@0    =  \"epoch\"\n"
                                         "@1    =  0\n@2    =  0\n------\n",
                                         "");
    ASSERT_NE(circuit, demo("som.RUX"));
    TempDir dir;
    dir.write("c.RUX", circuit);
    const VyrRun r = run_on(dir, "c.RUX");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("vyr: missing \"CONFIGURE WITH\" section at line \"BEGIN prog_unit { %250,250"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("could find no matching widget"), std::string::npos) << r.err;
}

TEST(HostileFiles, AnEmptyConfigurationSectionKeepsTheRestOfTheCircuit) {
    /* a file may hold a configuration section, only its closing line, for a
     * unit whose configuration dialog has no fields: the units, wires and
     * notes after it load too */
    const std::string examples = std::string(RUX_SOURCE_DIR) + "/man/examples/";
    const std::string tcl = ruxtest::read_file(examples + "tcl/rux_tcl_prog.RUX");
    const std::string fixture =
        ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/empty_configuration.RUX");
    const std::string for_op_output = ruxtest::read_file(examples + "stdr/for_op.expected");
    const std::string fieldless_dialog =
        replaced(fixture, "noadapt steps=0 }\n",
                 "noadapt steps=0 }\n#\n#  USE DIALOG:\n#\n\" a circuit without fields %h\"\n"
                 "#\n#  USE VARIABLES:\n#\n------\n");
    ASSERT_NE(fieldless_dialog, fixture);
    const struct {
        const char *name;
        std::string circuit, output;
        const char *warning;
    } cases[] = {
        {"for_op", fixture, for_op_output, nullptr},
        {"tcl",
         replaced(tcl, "@2    =  0\n------\nENDOF tcl }",
                  "@2    =  0\n------\n\n#\n# CONFIGURE WITH:\n#\n------\nENDOF tcl }"),
         ruxtest::read_file(examples + "tcl/rux_tcl_prog.expected"), nullptr},
        /* an entry for a field the dialog does not have is named and passed */
        {"stray entry",
         replaced(fixture, "# CONFIGURE WITH:\n#\n------", "# CONFIGURE WITH:\n#\n@0 = 1\n------"),
         for_op_output, "variable \"@0\": could find no matching widget!"},
        /* the circuit's own dialog without fields: its variables block is
         * only the closing line */
        {"fieldless circuit dialog", fieldless_dialog, for_op_output, nullptr},
    };
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.circuit.find("# CONFIGURE WITH:\n#\n------\nENDOF") != std::string::npos ||
                    c.circuit.find("# CONFIGURE WITH:\n#\n@0 = 1\n------\nENDOF") !=
                        std::string::npos);
        dir.write("c.RUX", c.circuit);
        const VyrRun r = run_vyr(
            {"-hide", "-x", "1", "-i", "c.RUX"}, dir.path(), display(),
            {"RUX_LD_LIBRARY_PATH=" RUX_BUILD_DIR "/folders"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.output) << r.err;
        EXPECT_EQ(r.err.find("no successor to iterate"), std::string::npos) << r.err;
        if (c.warning) {
            EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
        }
    }
}

/* The data file beside the circuit holds another circuit's sections: no
 * unit takes one, so nothing was loaded, and the run says so and fails
 * instead of running a fresh circuit under the name of the loaded one. */
TEST(HostileFiles, ADataFileWhoseSectionsMatchNoUnitFailsTheRun) {
    TempDir dir;
    dir.write("c.RUX",
              ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/empty_configuration.RUX"));
    dir.write("c.rux", "\n\n!BeginOfUnit: stranger#[1] {\nwhatever it holds\n"
                       "\n#EndOfUnit:stranger#[1]}DoNotEdit!#\n"
                       "\n\n!BeginOfUnit: other#[2] {\n\n#EndOfUnit:other#[2]}DoNotEdit!#\n");
    const VyrRun r = run_vyr(
        {"-hide", "-x", "1", "-i", "c"}, dir.path(), display());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("load: no data section matches a unit of the circuit (first section "
                         "\"stranger#[1]\")"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("unable to load circuit"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("turn"), std::string::npos) << r.out;

    /* the same circuit with no data file beside it runs */
    std::filesystem::remove(dir / "c.rux");
    const VyrRun fresh = run_vyr(
        {"-hide", "-x", "1", "-i", "c"}, dir.path(), display());
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_NE(fresh.out.find("turn 3"), std::string::npos) << fresh.out << fresh.err;
}

TEST(HostileFiles, ANamedUnitThatNamesItsOwnContainerIsRefusedNamingBoth) {
    TempDir dir;
    dir.write("c.RUX",
              ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/named_own_container.RUX"));
    const auto start = std::chrono::steady_clock::now();
    const VyrRun r = run_on(dir, "c.RUX");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "no recursion";
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("referenced unit \"outer\" contains the referring unit \"use_named_unit#"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("(reference refused)!"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("unable to load circuit \"c.RUX\""), std::string::npos) << r.err;
}

/* A long-running circuit whose folder section names a shared object and
 * which holds one icon of that folder. */
std::string circuit_naming(const std::string &object) {
    std::string text = ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/loops.RUX");
    text = replaced(text, "steps=0", "steps=100000000");
    text = replaced(text, "{status", "{folders}\n  +probe  " + object + "\n{end}\n{status");
    return replaced(text, "##_____END_OF_CIRCUIT_____",
                    "BEGIN probe_a { %100,100 #\nINTERFACE:   {s1}{s1}\nLABEL:       probe\n------\n"
                    "ENDOF probe_a }\n\n##_____END_OF_CIRCUIT_____");
}

TEST(HostileFiles, AFolderObjectOutsideTheAllowedDirectoriesIsNotOpened) {
    /* the object lies in a directory of its own: neither the circuit's, nor
     * the search path, nor the installation directory (the build tree) */
    TempDir dir, elsewhere;
    const std::string outside = elsewhere / "vyr_probe.so";
    std::filesystem::copy_file(VYR_PROBE_OBJECT, outside);
    dir.write("c.RUX", circuit_naming(outside));
    {
        VyrChild vyr(dir.path(), {"-hide", "-x", "100000000", "-i", "c.RUX"}, display(),
                     {"RUX_LD_LIBRARY_PATH=" + dir.path() + "/lib"});
        ASSERT_TRUE(vyr.wait_catching(SIGQUIT));
        vyrtest::sleep_ms(300);
        /* the recovery write saves the circuit as it was read */
        vyr.signal(SIGTERM);
        EXPECT_EQ(vyr.wait_end(), 255) << vyr.err();
        EXPECT_NE(vyr.err().find(std::string("shared library \"") + outside +
                                 "\" named by circuit file"),
                  std::string::npos)
            << vyr.err();
        EXPECT_NE(vyr.err().find("not opened"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "PROBE_RAN")) << "the object's code ran";
    const std::string saved = ruxtest::read_file(dir / "VYRRECOVER.RUX");
    EXPECT_NE(saved.find(std::string("{folders}\n  +probe  ") + outside + "\n{end}\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("BEGIN probe_a {"), std::string::npos) << "the dummy icon is kept";

    /* the same object in the circuit's own directory and in the folder
     * search path is opened */
    for (const std::string &place : {std::string("."), std::string("lib")}) {
        SCOPED_TRACE(place);
        std::filesystem::create_directories(dir / place);
        std::filesystem::copy_file(VYR_PROBE_OBJECT, dir / (place + "/vyr_probe.so"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(dir / "PROBE_RAN");
        dir.write("c.RUX", circuit_naming(place == "." ? dir / "vyr_probe.so" : "vyr_probe.so"));
        const VyrRun r = run_vyr({"-hide", "-x", "1", "-i", "c.RUX"}, dir.path(), display(),
                                 {"RUX_LD_LIBRARY_PATH=" + dir.path() + "/lib"});
        EXPECT_TRUE(std::filesystem::exists(dir / "PROBE_RAN")) << r.err;
        EXPECT_EQ(r.err.find("not opened"), std::string::npos) << r.err;
    }
}

} // namespace
