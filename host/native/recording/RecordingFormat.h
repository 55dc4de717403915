#pragma once
// The kind of a recording, told by its file name's extension in any case:
// .mp4 or .mkv; any other name is none.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

namespace host {

enum class RecordingFormat { Mp4, Mkv };

inline std::optional<RecordingFormat> RecordingFormatOf(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".mp4") return RecordingFormat::Mp4;
    if (extension == ".mkv") return RecordingFormat::Mkv;
    return std::nullopt;
}

}  // namespace host
