// A fuzz target as a plain program: the empty input first (as libFuzzer starts), then every input
// named on the command line once: a file, or every file under a folder in name order. A crash ends
// the program as it would end the fuzzer. A path that cannot be read fails the run, so a seed
// folder that went missing does not pass for a clean one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool le(const std::filesystem::path& arquivo, std::vector<char>* bytes) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> entradas;
    for (int i = 1; i < argc; ++i) {
        const fs::path p(argv[i]);
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            std::vector<fs::path> daPasta;
            for (fs::recursive_directory_iterator it(p, ec), fim; !ec && it != fim; it.increment(ec))
                if (it->is_regular_file(ec)) daPasta.push_back(it->path());
            if (ec) {
                std::fprintf(stderr, "%s: %s\n", argv[i], ec.message().c_str());
                return 2;
            }
            std::sort(daPasta.begin(), daPasta.end());
            entradas.insert(entradas.end(), daPasta.begin(), daPasta.end());
        } else if (fs::is_regular_file(p, ec)) {
            entradas.push_back(p);
        } else {
            std::fprintf(stderr, "%s: não é um arquivo nem uma pasta\n", argv[i]);
            return 2;
        }
    }
    static const uint8_t vazio = 0;
    LLVMFuzzerTestOneInput(&vazio, 0);
    std::vector<char> bytes;
    for (const fs::path& p : entradas) {
        if (!le(p, &bytes)) {
            std::fprintf(stderr, "%s: não pôde ser lido\n", p.c_str());
            return 2;
        }
        // A buffer of the input's own size, as the fuzzer gives it.
        const std::unique_ptr<uint8_t[]> dados(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
        std::copy(bytes.begin(), bytes.end(), dados.get());
        std::printf("%s\n", p.c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(dados.get(), bytes.size());
    }
    std::printf("%zu entradas\n", entradas.size() + 1);
    return 0;
}
