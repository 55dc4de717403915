#include "host/native/inspector/ImGuiPanel.h"

#include <backends/imgui_impl_sdlrenderer.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace host {

std::unique_ptr<ImGuiPanel> ImGuiPanel::Create(std::string& error) {
    IMGUI_CHECKVERSION();
    ImGuiContext* context = ImGui::CreateContext();
    if (!context) {
        error = "Dear ImGui cannot make its context";
        return nullptr;
    }
    std::unique_ptr<ImGuiPanel> panel(new ImGuiPanel(context));
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini in the working folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 0;
    ImGui::GetStyle().WindowBorderSize = 0;
    if (!panel->fitTo(kPictureHeight)) {
        error = std::string("SDL's software renderer cannot draw the panel: ") + SDL_GetError();
        return nullptr;
    }
    return panel;
}

ImGuiPanel::~ImGuiPanel() {
    ImGui::SetCurrentContext(context_);
    release();
    ImGui::DestroyContext(context_);
}

void ImGuiPanel::release() {
    if (renderer_) {
        ImGui_ImplSDLRenderer_Shutdown();
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
}

bool ImGuiPanel::fitTo(int height) {
    if (surface_ && surface_->h == height) return true;
    release();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, height, 32, SDL_PIXELFORMAT_RGB888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!renderer_ || !ImGui_ImplSDLRenderer_Init(renderer_)) {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        release();
        return false;
    }
    return true;
}

const WindowCapture& ImGuiPanel::draw(const InspectorView* frame, int height, const PictureRect& picture,
                                      std::optional<Pointer> pointer, const HeardVoices& heard) {
    ImGui::SetCurrentContext(context_);
    // At a height SDL cannot draw, the panel keeps its last picture.
    if (!fitTo(std::max(height, 1))) return drawn_;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(kWidth), static_cast<float>(surface_->h));
    io.DeltaTime = 1.0f / 60;
    io.MousePos =
        pointer ? ImVec2(static_cast<float>(pointer->x), static_cast<float>(pointer->y)) : ImVec2(-FLT_MAX, -FLT_MAX);
    // A tooltip shows from the second frame that asks for it (ImGui sizes it in the first).
    for (int pass = pointer ? 0 : 1; pass < 2; ++pass) {
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui::NewFrame();
        rows_.rows.clear();
        ShowPanels(frame, picture, heard, rows_);
        ImGui::Render();
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderPresent(renderer_);

    drawn_.width = surface_->w;
    drawn_.height = surface_->h;
    drawn_.pixels.resize(static_cast<std::size_t>(drawn_.width) * static_cast<std::size_t>(drawn_.height));
    for (int y = 0; y < surface_->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface_->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * surface_->pitch);
        std::transform(row, row + surface_->w, drawn_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * surface_->w,
                       [](std::uint32_t pixel) { return pixel & 0x00FFFFFF; });
    }
    return drawn_;
}

std::optional<int> ImGuiPanel::voiceAt(Pointer at) const {
    if (at.x < 0 || at.x >= kWidth) return std::nullopt;
    const auto y = static_cast<float>(at.y);
    for (const VoiceRows::Row& row : rows_.rows)
        if (y >= row.top && y < row.bottom) return row.voice;
    return std::nullopt;
}

}  // namespace host
