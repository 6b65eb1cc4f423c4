/* Stand-in for libFuzzer where clang is missing: runs a fuzz target over its seed files and over mutations of them. */
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Calls one target's entry point in this process, so a crash or abort in the target ends the whole
// run at that input. Each seed runs unchanged first. Every later round edits a fresh copy of a
// randomly picked seed, and mutants are not kept as new seeds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::vector<std::string> read_seeds(int argc, char **argv) {
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(p)) {
            // Subdirectories are not entered. The iteration order is unspecified, and it decides
            // which seed a random index picks.
            for (const auto &e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (std::filesystem::is_regular_file(p)) {
            files.push_back(p);
        }
        for (const auto &f : files) {
            std::ifstream in(f, std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    // One empty seed keeps the modulo by seeds.size() in main from dividing by zero.
    if (seeds.empty()) seeds.emplace_back();
    return seeds;
}

void run(const std::string &s) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(s.data()), s.size());
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> seeds = read_seeds(argc, argv);
    for (const std::string &s : seeds) run(s);

    // Fixed seed: a failure reproduces on the next run.
    std::mt19937 rng(12345);
    const std::string alphabet = "0123456789.eE+-*/^%()!&|<>=x: \n{}[]?\\\"@abs";
    for (int iter = 0; iter < 20000; ++iter) {
        std::string s = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size: for "abc" it is 0 to 3, where 3 makes an insertion
            // append and an erase or overwrite do nothing.
            const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
            switch (rng() % 4) {
                case 0:
                    s.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
                case 1:
                    if (at < s.size()) s.erase(at, 1);
                    break;
                case 2:
                    if (at < s.size()) s[at] = alphabet[rng() % alphabet.size()];
                    break;
                default:
                    // Duplicates a run of 1 to 8 bytes, cut short at the end: "abcdef" from 4 with
                    // length 5 gives "ef".
                    if (!s.empty()) s.insert(at, s.substr(rng() % s.size(), 1 + rng() % 8));
                    break;
            }
        }
        run(s);
    }
    std::printf("%zu seeds and 20000 mutations ran\n", seeds.size());
    return 0;
}
