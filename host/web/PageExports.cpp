// The web host's entry points, called by the page's script (page/page.js):
// the machine's parameters, seed and files first, then one run at a time,
// during which the page takes frames, pauses, seeks, presses keys and reads
// the machine time; and what the page shows that the host knows: the scenes
// and their moments, the keys' table, the volume, the title, whether it is
// embedded, a link to the frame shown, the monitor look and the inspector.
// They are all here, one table. Numbers are the page's currency: a control
// or a page action is its value, a time is in seconds.

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/ExitCodes.h"
#include "host/web/PageInspector.h"
#include "host/web/PageKeys.h"
#include "host/web/PageLook.h"
#include "host/web/PageRun.h"

namespace {

using host::PlayerControl;
using host::web::PageAction;
using host::web::PageRun;
using host::web::ThePageRun;

machine::MachineTime FromSeconds(double seconds) {
    return static_cast<machine::MachineTime>(std::max(0.0, seconds) * machine::kSecond);
}
double ToSeconds(machine::MachineTime t) { return static_cast<double>(t) / machine::kSecond; }

// The text handed to the page last; valid until the next.
const char* Handed(std::string text) {
    static std::string handed;
    handed = std::move(text);
    return handed.c_str();
}

int Replies(host::Player::Reply reply) {
    return static_cast<int>(reply == host::Player::Reply::RunAgain ? PageAction::Replay : PageAction::None);
}

// What a player control does to the page's run: the page's action that follows it.
int PageActionAfter(PlayerControl control) {
    const host::Player::Reply reply = ThePageRun().player().ask(control);
    switch (control) {
        case PlayerControl::ToggleMute:
        case PlayerControl::VolumeUp:
        case PlayerControl::VolumeDown: return static_cast<int>(PageAction::ShowVolume);
        default: return Replies(reply);
    }
}

}  // namespace

extern "C" {

// ---- before the run

// Reads the page's URL query; null, or the message for the first bad parameter.
EMSCRIPTEN_KEEPALIVE const char* intro_read_parameters(const char* query) {
    const std::optional<std::string> problem = ThePageRun().readParameters(query);
    return problem ? Handed(*problem) : nullptr;
}
EMSCRIPTEN_KEEPALIVE int intro_usage_exit_code() { return host::kExitUsage; }
EMSCRIPTEN_KEEPALIVE int intro_autostart() { return ThePageRun().setup().parameters().autostart ? 1 : 0; }
// 1 fill, 0 whole pixels, -1 not given: the device's own.
EMSCRIPTEN_KEEPALIVE int intro_fills() {
    const std::optional<host::PictureScale>& scale = ThePageRun().setup().parameters().scale;
    return scale ? *scale == host::PictureScale::Fill : -1;
}
EMSCRIPTEN_KEEPALIVE int intro_runs_to() { return ThePageRun().setup().parameters().runTo ? 1 : 0; }
// Seconds of sound to keep for the tests, or -1.
EMSCRIPTEN_KEEPALIVE double intro_record_audio_seconds() {
    const std::optional<machine::MachineTime>& seconds = ThePageRun().setup().parameters().recordAudio;
    return seconds ? ToSeconds(*seconds) : -1;
}

// The run's seed: the local time of day, unless the parameters gave one.
EMSCRIPTEN_KEEPALIVE void intro_prepare(int hour, int minute, int second, int hundredths) {
    ThePageRun().setup().prepare({static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                                  static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(hundredths)});
}

// Puts a file the page fetched onto the machine's drive, under its DOS name.
EMSCRIPTEN_KEEPALIVE void intro_put_file(const char* dosName, const std::uint8_t* bytes, int size) {
    ThePageRun().setup().putFile(dosName, std::vector<std::uint8_t>(bytes, bytes + size));
}

// ---- the runs

// Runs the intro and returns its exit code: from start-at the first time,
// then from the start, or from where a seek after the end asked.
EMSCRIPTEN_KEEPALIVE int intro_run(double outputRateHz) { return ThePageRun().run(outputRateHz); }

// The whole run unseen, for its scenes' moments; returns its end in seconds.
EMSCRIPTEN_KEEPALIVE double intro_learn() { return ToSeconds(ThePageRun().learn()); }
// The run's length, learnt by the page (in a worker): the end and its tenths can be sought.
EMSCRIPTEN_KEEPALIVE void intro_set_length(double seconds) { ThePageRun().player().setRunLength(FromSeconds(seconds)); }

EMSCRIPTEN_KEEPALIVE void intro_set_paused(int paused) { ThePageRun().player().setPaused(paused != 0); }
EMSCRIPTEN_KEEPALIVE int intro_paused() { return ThePageRun().player().paused() ? 1 : 0; }
// A seek to a moment or a scene; after the end, where the next run starts (the page then replays).
EMSCRIPTEN_KEEPALIVE void intro_seek_to(double seconds) { ThePageRun().player().seekTo(FromSeconds(seconds)); }
EMSCRIPTEN_KEEPALIVE void intro_seek_to_scene(int scene) {
    ThePageRun().player().seekTo(host::SceneStartTarget{static_cast<std::size_t>(scene)});
}
// Where the next seek goes from, in seconds: the seek asked before it, while
// that one is not yet shown, so the page's own seeks in quick succession add up.
EMSCRIPTEN_KEEPALIVE double intro_seek_base() {
    const PageRun& run = ThePageRun();
    const host::SeekTarget base = run.player().seekBase();
    if (const auto* moment = std::get_if<machine::MachineTime>(&base)) return ToSeconds(*moment);
    const std::optional<machine::MachineTime> start =
        run.scenes().startOf(std::get<host::SceneStartTarget>(base).scene);
    return ToSeconds(start ? *start : run.player().shownMoment());
}

// A key pressed on the page: -1 when the page leaves it to the browser, else
// the PageAction for the page to do (None when the run took it, or it does
// nothing now). The page says whether the player's controls and the break
// keys act in its present state.
EMSCRIPTEN_KEEPALIVE int intro_key(const char* key, int ctrl, int repeated, int controlsAct, int breaksAct) {
    const host::web::PageKey* row = host::web::KeyFor(key, ctrl != 0);
    if (!row || !row->effect) return -1;
    const host::web::KeyEffect effect = host::web::EffectOf(*row, key);
    const auto none = static_cast<int>(PageAction::None);
    if (const auto* control = std::get_if<PlayerControl>(&effect)) {
        // A held key seeks once. The inspector is a view of the page: it opens in any state.
        if (*control == PlayerControl::ToggleInspector) return repeated ? none : static_cast<int>(PageAction::Inspect);
        if (!controlsAct || (repeated && host::Seeks(*control))) return none;
        return PageActionAfter(*control);
    }
    if (const auto* breakKey = std::get_if<host::web::BreakKey>(&effect)) {
        if (breaksAct) ThePageRun().pressBreak(*breakKey);
        return none;
    }
    return static_cast<int>(std::get<PageAction>(effect));
}

// The machine time of what the page shows, in seconds.
EMSCRIPTEN_KEEPALIVE double intro_machine_seconds() { return ToSeconds(ThePageRun().momentOnPage()); }

// The newest frame due on the canvas (640x480 RGBA), or null. The sound
// reaches the ear `outputLatencySeconds` after the audio clock, and so does
// the picture; a paused run holds its frame.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* intro_take_frame(double outputLatencySeconds) {
    return ThePageRun().takeFrame(FromSeconds(outputLatencySeconds));
}
// The number of the frame on the canvas, -1 before the first.
EMSCRIPTEN_KEEPALIVE double intro_shown_frame() {
    const std::optional<std::uint64_t> number = ThePageRun().shownFrame();
    return number ? static_cast<double>(*number) : -1;
}

// ---- what the page shows

EMSCRIPTEN_KEEPALIVE const char* intro_title() { return Handed(ThePageRun().player().title()); }

EMSCRIPTEN_KEEPALIVE int intro_scene_count() { return static_cast<int>(host::Scenes().size()); }
EMSCRIPTEN_KEEPALIVE const char* intro_scene_name(int scene) {
    return Handed(std::string(host::Scenes()[static_cast<std::size_t>(scene)].name));
}
EMSCRIPTEN_KEEPALIVE const char* intro_scene_title(int scene) {
    return Handed(std::string(host::Scenes()[static_cast<std::size_t>(scene)].title));
}
// The moment the scene began, in seconds, once a run has reached it; else -1.
EMSCRIPTEN_KEEPALIVE double intro_scene_start(int scene) {
    const std::optional<machine::MachineTime> start = ThePageRun().scenes().startOf(static_cast<std::size_t>(scene));
    return start ? ToSeconds(*start) : -1;
}
// The scene in progress where the page shows, or -1 before the first.
EMSCRIPTEN_KEEPALIVE int intro_current_scene() {
    const std::optional<std::size_t> scene = ThePageRun().scenes().current();
    return scene ? static_cast<int>(*scene) : -1;
}

// The key table for the help: a row a line, the keys and what they do separated by a tab.
EMSCRIPTEN_KEEPALIVE const char* intro_key_help() {
    std::string rows;
    for (const host::web::PageKey& key : host::web::PageKeys())
        if (!key.shown.empty()) rows.append(key.shown).append("\t").append(key.does).append("\n");
    return Handed(std::move(rows));
}

// The listener's level in dB (0 the card's own), and the gain it stands for.
EMSCRIPTEN_KEEPALIVE int intro_volume_db() { return ThePageRun().player().volume().levelDb(); }
EMSCRIPTEN_KEEPALIVE int intro_volume_lowest_db() { return host::Volume::kLowestDb; }
EMSCRIPTEN_KEEPALIVE int intro_volume_step_db() { return host::Volume::kStepDb; }
EMSCRIPTEN_KEEPALIVE int intro_muted() { return ThePageRun().player().volume().muted() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE double intro_volume_gain() { return ThePageRun().player().volume().gain(); }
EMSCRIPTEN_KEEPALIVE void intro_set_volume_db(int db) {
    host::Player& player = ThePageRun().player();
    player.volume().setLevelDb(db);
    player.volumeSet();
}
EMSCRIPTEN_KEEPALIVE void intro_set_muted(int muted) {
    host::Player& player = ThePageRun().player();
    if (player.volume().muted() != (muted != 0)) player.ask(PlayerControl::ToggleMute);
}

// Whether the page is inside another: a compact bar, and its events told to that page.
EMSCRIPTEN_KEEPALIVE int intro_embeds() { return ThePageRun().setup().parameters().embed ? 1 : 0; }

// The query of a link that opens the page on the frame shown, with every
// parameter that is not the default. `fill`: 1 fill, 0 whole pixels, -1 the
// device's own.
EMSCRIPTEN_KEEPALIVE const char* intro_link_query(int fill, int inspecting) {
    std::optional<host::PictureScale> scale;
    if (fill >= 0) scale = fill ? host::PictureScale::Fill : host::PictureScale::Whole;
    const PageRun& run = ThePageRun();
    return Handed(run.linkQuery({scale, run.player().volume().muted(), inspecting != 0, host::web::ShownLook()}));
}

// ---- the monitor look

// The look of the page's `look` parameter, as the parameter reads ("exact" without one).
EMSCRIPTEN_KEEPALIVE const char* intro_look_asked() {
    return Handed(host::LookText(ThePageRun().setup().parameters().look));
}
// The page shows the asked look (monitor 1) or the exact picture (0).
EMSCRIPTEN_KEEPALIVE void intro_set_look(int monitor) {
    host::web::ShowLook(monitor != 0, ThePageRun().setup().parameters().look);
}

// ---- the inspector

// Whether the page opens with the inspector (the parameter inspect).
EMSCRIPTEN_KEEPALIVE int intro_inspects() { return ThePageRun().setup().parameters().inspect ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void intro_set_inspecting(int open) { host::web::SetInspecting(open != 0); }
// The state of the frame on the canvas as bytes (InspectedStateBytes), for the
// page's models module to compute its view from (PageModels), or null when it
// is not kept (the inspector was closed when it was made); its size in bytes.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* intro_inspector_state() {
    const std::span<const std::uint8_t> state = host::web::ShownStateBytes();
    return state.empty() ? nullptr : state.data();
}
EMSCRIPTEN_KEEPALIVE int intro_inspector_state_size() { return static_cast<int>(host::web::ShownStateBytes().size()); }
// The card's memory as its mixer reads it (machine::Gf1Memory, 1 MiB), for the
// voices' waveforms; null without a card.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* intro_card_memory() { return host::web::CardMemory(); }
// The output the card mixed over the frame on the canvas: left and right
// 16-bit samples in turn, at the mixing rate; null when there is none. The
// page's tests read it to check the meters.
EMSCRIPTEN_KEEPALIVE const machine::StereoSample* intro_inspector_output() {
    const std::span<const machine::StereoSample> output = host::web::ShownOutput();
    return output.empty() ? nullptr : output.data();
}
EMSCRIPTEN_KEEPALIVE int intro_inspector_output_samples() { return static_cast<int>(host::web::ShownOutput().size()); }

// The voices the listener hears, a bit each, voice 0 the lowest (HeardVoices):
// the inspector's voices choose them; the run in progress mixes them from its
// next sample, and every run after it too.
EMSCRIPTEN_KEEPALIVE std::uint32_t intro_heard_voices() { return ThePageRun().player().heardVoices().voices(); }
EMSCRIPTEN_KEEPALIVE void intro_solo_voice(int voice) {
    ThePageRun().player().heardVoices().solo(voice);
    ThePageRun().player().heardVoicesSet();
}
EMSCRIPTEN_KEEPALIVE void intro_mute_voice(int voice) {
    ThePageRun().player().heardVoices().toggleMute(voice);
    ThePageRun().player().heardVoicesSet();
}
EMSCRIPTEN_KEEPALIVE void intro_hear_every_voice() {
    ThePageRun().player().heardVoices().hearEvery();
    ThePageRun().player().heardVoicesSet();
}

}  // extern "C"
