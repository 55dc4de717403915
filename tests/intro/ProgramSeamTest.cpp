// The program (intro/, graphics/, gus/ and the platform headers they include)
// is written as for the real PC: nothing it includes, however indirectly,
// is a header of the simulated machine or the platform's binding to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "host/BuildPaths.h"

namespace intro_test {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = host_test::SourceDir();

// The project's headers a file includes, as paths from the source root.
std::vector<std::string> ProjectIncludes(const std::string& file) {
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::ifstream in(kSource / file);
    std::vector<std::string> found;
    std::smatch match;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, match, kInclude) && fs::exists(kSource / match[1].str()))
            found.push_back(match[1].str());
    return found;
}

bool MachineSide(const std::string& header) {
    return header.starts_with("machine/") || header == "platform/MachineBinding.h" || header == "platform/RunProgram.h";
}

// Follows includes from `file`; `via` is the file each header was first
// reached from, the empty text for the file the walk began at.
void Follow(const std::string& file, std::map<std::string, std::string>& via) {
    for (const std::string& header : ProjectIncludes(file)) {
        if (via.contains(header)) continue;
        via[header] = file;
        if (!MachineSide(header)) Follow(header, via);
    }
}

std::string ChainTo(std::string header, const std::map<std::string, std::string>& via) {
    std::string chain = header;
    while (!via.at(header).empty()) chain = (header = via.at(header)) + " -> " + chain;
    return chain;
}

TEST(ProgramSeam, NoProgramFileReachesAMachineHeader) {
    std::size_t files = 0;
    for (const char* folder : {"intro", "graphics", "gus"}) {
        for (const auto& entry : fs::directory_iterator(kSource / folder)) {
            const std::string file = std::string(folder) + "/" + entry.path().filename().string();
            std::map<std::string, std::string> via{{file, ""}};
            Follow(file, via);
            for (const auto& [header, from] : via) EXPECT_FALSE(MachineSide(header)) << ChainTo(header, via);
            ++files;
        }
    }
    EXPECT_GT(files, 30u) << "the program's folders were not found under " << kSource;
}

}  // namespace
}  // namespace intro_test
