#include "host/common/SceneTimeline.h"

#include <string>

namespace host {
namespace {

// What begins each scene: a caption's text, or a call of its own.
struct SceneStart {
    Scene scene;
    std::string_view caption;  // empty: begun by a call (below)
};

constexpr std::array<SceneStart, kSceneCount> kScenes{{
    {{"another-plomf-vix", R"(caption "another plomf vix...")"}, "another plomf vix..."},
    {{"by-the-one-and-only", R"(caption "by the one and only")"}, "by the one and only"},
    {{"zorblequim-vantrix", R"(caption "ZORBLEQUIM VANTRIX!")"}, "ZORBLEQUIM VANTRIX!"},
    {{"mirrored-lines", "mirrored lines"}, ""},
    {{"wheres-the-sound", R"(caption "where's the sound?")"}, "where's the sound?"},
    {{"dont-ask", R"(caption "don't ask!")"}, "don't ask!"},
    {{"spoke-wheels", "spoke wheels"}, ""},
    {{"triple-spoke-wheels", "triple spoke wheels"}, ""},
    {{"thats-all", R"(caption "that's all!")"}, "that's all!"},
}};
constexpr std::size_t kMirroredLines = 3;
constexpr std::size_t kSpokeWheels = 6;
constexpr std::size_t kTripleSpokeWheels = 7;

constexpr std::array<Scene, kSceneCount> SceneList() {
    std::array<Scene, kSceneCount> scenes{};
    for (std::size_t i = 0; i < kSceneCount; ++i) scenes[i] = kScenes[i].scene;
    return scenes;
}
constexpr std::array<Scene, kSceneCount> kSceneList = SceneList();

// The text of `OutTextXY x y "text"`, without its quotes.
std::string_view CaptionText(std::string_view call) {
    const std::size_t open = call.find('"');
    if (open == std::string_view::npos || call.size() < open + 2 || call.back() != '"') return {};
    return call.substr(open + 1, call.size() - open - 2);
}

}  // namespace

std::span<const Scene> Scenes() { return kSceneList; }

std::optional<std::size_t> SceneBegunBy(std::string_view call, std::optional<std::size_t> current) {
    if (call.starts_with("OutTextXY ")) {
        const std::string_view text = CaptionText(call);
        for (std::size_t i = 0; i < kSceneCount; ++i)
            if (!kScenes[i].caption.empty() && kScenes[i].caption == text) return i;
        return std::nullopt;
    }
    if (call.starts_with("SetLineStyle ")) return kMirroredLines;
    // The palette is re-pointed spoke by spoke: only the first begins the scene.
    if (call.starts_with("SetPalette ") && (!current || *current < kSpokeWheels)) return kSpokeWheels;
    if (call == "ClearDevice" && current == kSpokeWheels) return kTripleSpokeWheels;
    return std::nullopt;
}

void SceneTimeline::graphicsCalled(machine::MachineTime t, std::string_view call) {
    const std::optional<std::size_t> begun = SceneBegunBy(call, current_);
    if (!begun || begun == current_) return;
    current_ = begun;
    if (!starts_[*begun]) starts_[*begun] = t;
}

std::optional<std::size_t> SceneTimeline::sceneAt(machine::MachineTime t) const {
    std::optional<std::size_t> scene;
    for (std::size_t i = 0; i < kSceneCount; ++i)
        if (starts_[i] && *starts_[i] <= t) scene = i;
    return scene;
}

}  // namespace host
