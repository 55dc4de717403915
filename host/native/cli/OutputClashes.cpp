#include "host/native/cli/OutputClashes.h"

#include <sys/stat.h>

#include <vector>

#include "graphics/DriverLoader.h"
#include "host/native/files/HostDrive.h"
#include "intro/Program.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// What makes two paths one file: its device and inode when it exists, else
// the path with every link and ".." resolved.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    fs::path resolved;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return {info.st_dev, info.st_ino, {}};
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    return {0, 0, error ? path : resolved};
}

struct NamedPath {
    std::string name;  // "--wav", or the DOS name of an input
    fs::path path;
};

std::vector<NamedPath> OutputsOf(const Options& options) {
    std::vector<NamedPath> outputs;
    const auto add = [&](const char* option, const std::optional<fs::path>& path) {
        if (path) outputs.push_back({option, *path});
    };
    add("--trace", options.traceFile);
    add("--wav", options.wavFile);
    add("--record", options.recordFile);
    add("--storyboard", options.storyboardFile);
    add("--frames", options.framesFolder);
    return outputs;
}

// The host files the program would read, where they exist.
std::vector<NamedPath> InputsOf(const HostDrive& drive) {
    const std::string driverFile(graphics::kDriverFileName);
    std::vector<NamedPath> inputs;
    for (const std::string& dosName : {std::string(intro::kDriverFolder) + "\\" + driverFile, driverFile,
                                       std::string(intro::kSampleFile)}) {
        fs::path hostPath;
        if (drive.resolve(dosName, hostPath) == 0) inputs.push_back({dosName, hostPath});
    }
    return inputs;
}

}  // namespace

std::optional<std::string> FindOutputClash(const Options& options) {
    const std::vector<NamedPath> outputs = OutputsOf(options);
    const std::vector<NamedPath> inputs = InputsOf(HostDrive(options.dosDirectory, options.driveC));
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const NamedPath& output = outputs[i];
        const FileIdentity identity = IdentityOf(output.path);
        for (std::size_t j = 0; j < i; ++j)
            if (IdentityOf(outputs[j].path) == identity)
                return outputs[j].name + " " + outputs[j].path.string() + " and " + output.name + " " +
                       output.path.string() + " are the same file; give each output its own";
        for (const NamedPath& input : inputs)
            if (IdentityOf(input.path) == identity)
                return output.name + " " + output.path.string() + " would overwrite " + input.path.string() +
                       ", the program's " + input.name + "; choose another path";
    }
    return std::nullopt;
}

}  // namespace host
