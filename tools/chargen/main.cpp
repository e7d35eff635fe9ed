// chargen — writes the runner's body templates, wings, animation clips and controllers.
//
//   chargen write RESOURCES   writes them under RESOURCES/Runner/ (the shipped files are made this way)
//   chargen check RESOURCES   exits 1, naming each file, when a file under RESOURCES/Runner/ differs
//                             from what the tool would write, is missing, or is not the tool's
//
// The output depends on nothing but this tool's code, so the same build always writes the same bytes.
// README.md beside this file lists the names the game relies on.
#include "Clips.h"
#include "Rig.h"
#include "Wings.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct File {
    std::string path; // resource path without extension
    std::string text;
};

std::vector<File> Generate() {
    using namespace chargen;
    std::vector<File> files;
    const auto& outfits = Outfits();
    for (std::size_t i = 0; i < outfits.size(); ++i)
        files.push_back({resource::Outfits + std::to_string(i), JsonText(BuildBody(outfits[i]))});
    auto wings = BuildWings();
    for (std::size_t i = 0; i < wings.size(); ++i)
        files.push_back({resource::Wings + std::to_string(i), JsonText(wings[i])});
    for (auto& [name, data] : BuildAnimations())
        files.push_back({resource::Animations + name, JsonText(data)});
    return files;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int Write(const fs::path& root, const std::vector<File>& files) {
    for (auto& f : files) {
        fs::path file = root / (f.path + ".json");
        fs::create_directories(file.parent_path());
        if (fs::exists(file) && ReadAll(file) == f.text)
            continue; // unchanged files keep their time stamps
        std::ofstream out(file, std::ios::binary);
        out << f.text;
        if (!out) {
            std::fprintf(stderr, "chargen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    std::printf("chargen: %zu files under %s\n", files.size(), (root / "Runner").string().c_str());
    return 0;
}

int Check(const fs::path& root, const std::vector<File>& files) {
    int problems = 0;
    std::set<fs::path> expected;
    for (auto& f : files) {
        fs::path file = root / (f.path + ".json");
        expected.insert(file.lexically_normal());
        if (!fs::exists(file)) {
            std::fprintf(stderr, "chargen: %s is missing\n", file.string().c_str());
            ++problems;
        } else if (ReadAll(file) != f.text) {
            std::fprintf(stderr, "chargen: %s differs from what the tool writes\n", file.string().c_str());
            ++problems;
        }
    }
    // Only the folders the tool writes are its own: other templates live beside them under "Runner".
    std::set<fs::path> folders;
    for (const fs::path& file : expected)
        folders.insert(file.parent_path());
    for (const fs::path& folder : folders) {
        std::error_code error;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            std::error_code entryError; // a link into itself is not a file, and not a reason to stop
            if (it->is_regular_file(entryError) && !expected.count(it->path().lexically_normal())) {
                std::fprintf(stderr, "chargen: %s is not written by the tool\n", it->path().string().c_str());
                ++problems;
            }
        }
    }
    if (problems)
        std::fprintf(stderr, "chargen: run `chargen write %s` and commit the result\n",
                     root.string().c_str());
    return problems ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "write" && std::string(argv[1]) != "check")) {
        std::fprintf(stderr, "usage: chargen write|check RESOURCES_DIR\n");
        return 2;
    }
    try {
        auto files = Generate();
        return std::string(argv[1]) == "write" ? Write(argv[2], files) : Check(argv[2], files);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chargen: %s\n", e.what());
        return 1;
    }
}
