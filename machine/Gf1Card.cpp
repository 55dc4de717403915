#include "machine/Gf1Card.h"

#include <algorithm>

namespace machine {
namespace {

// A sum of 40000 becomes 32767, where a plain cast would wrap to -25536.
std::int16_t Saturated(std::int32_t level) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(level, -32768, 32767));
}

// `count` samples of the mix, interleaved left and right, as the output takes them.
void SaturateInto(const std::int32_t* mix, std::size_t count, StereoSample* out) {
    for (std::size_t i = 0; i < count; ++i) out[i] = StereoSample{Saturated(mix[2 * i]), Saturated(mix[2 * i + 1])};
}

}  // namespace

Gf1Card::Gf1Card(AudioSink* audio, std::uint32_t memoryKiB, AudioSink* heard)
    : audio_(audio), memory_(memoryKiB), heard_(heard), mix_(2 * kBlockSamples), voiceMix_(2 * kBlockSamples) {
    block_.reserve(kBlockSamples);
    if (heard_) heardBlock_.reserve(kBlockSamples);
}

// With base 0x220 the status port is 0x226 and the memory data port 0x327.
void Gf1Card::attach(PortBus& bus, std::uint16_t base) {
    auto mapPorts = [&](Gf1Port first, Gf1Port last) {
        bus.map(static_cast<std::uint16_t>(base + static_cast<std::uint16_t>(first)),
                static_cast<std::uint16_t>(base + static_cast<std::uint16_t>(last)), *this, base);
    };
    mapPorts(Gf1Port::IrqStatus, Gf1Port::IrqStatus);
    mapPorts(Gf1Port::VoiceSelect, Gf1Port::DataHigh);
    mapPorts(Gf1Port::DramData, Gf1Port::DramData);
}

std::uint8_t Gf1Card::read8(std::uint16_t offset, MachineTime at) {
    ++portAccesses_;
    syncTo(at);
    return readPort(offset);
}

void Gf1Card::write8(std::uint16_t offset, std::uint8_t value, MachineTime at) {
    ++portAccesses_;
    syncTo(at);
    writePort(offset, value);
}

std::uint16_t Gf1Card::read16(std::uint16_t offset, MachineTime at) {
    ++portAccesses_;
    syncTo(at);
    if (offset == static_cast<std::uint16_t>(Gf1Port::DataLow)) return readData(DataLane::Both);
    // Elsewhere two byte accesses, low byte first.
    const std::uint8_t low = readPort(offset);
    return static_cast<std::uint16_t>(low | readPort(static_cast<std::uint16_t>(offset + 1)) << 8);
}

void Gf1Card::write16(std::uint16_t offset, std::uint16_t value, MachineTime at) {
    ++portAccesses_;
    syncTo(at);
    // Split into bytes, a 16-bit register would briefly hold half of the new value.
    if (offset == static_cast<std::uint16_t>(Gf1Port::DataLow)) return writeData(DataLane::Both, value);
    // A word written at the voice select port sets both selections: 0x0903 picks voice 3, then
    // register 9.
    writePort(offset, static_cast<std::uint8_t>(value));
    writePort(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t Gf1Card::readPort(std::uint16_t offset) const {
    switch (static_cast<Gf1Port>(offset)) {
        case Gf1Port::IrqStatus: return 0;  // no interrupt is ever pending
        case Gf1Port::VoiceSelect: return voiceSelect_;
        case Gf1Port::RegisterSelect: return registerSelect_;
        case Gf1Port::DataLow: return static_cast<std::uint8_t>(readData(DataLane::Low));
        case Gf1Port::DataHigh: return static_cast<std::uint8_t>(readData(DataLane::High));
        case Gf1Port::DramData: return memory_.read(dramAddress());
    }
    // Reached by the second half of a 16-bit read whose next port is not one of the card's, such
    // as the one after the status port.
    return 0xFF;
}

void Gf1Card::writePort(std::uint16_t offset, std::uint8_t value) {
    switch (static_cast<Gf1Port>(offset)) {
        case Gf1Port::IrqStatus: break;  // the mix control register: nothing it switches is simulated
        // The whole byte is kept for reading back; selectedVoice() uses only its low five bits.
        case Gf1Port::VoiceSelect: voiceSelect_ = value; break;
        case Gf1Port::RegisterSelect: registerSelect_ = value; break;
        case Gf1Port::DataLow: writeData(DataLane::Low, value); break;
        case Gf1Port::DataHigh: writeData(DataLane::High, value); break;
        case Gf1Port::DramData: memory_.write(dramAddress(), value); break;
    }
}

void Gf1Card::catchUp(MachineTime at) {
    syncTo(at);
    flushBlock();
}

void Gf1Card::mixUntil(MachineTime at) {
    const std::uint64_t end = clock_.samplesBefore(at);
    if (!audio_ && !heard_ && !kept_) {
        advanceVoices(end - nextIndex_);
        nextIndex_ = end;
    }
    while (nextIndex_ < end) {
        if (block_.empty()) blockStart_ = clock_.momentOf(nextIndex_);
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(end - nextIndex_, kBlockSamples - block_.size()));
        mixSamples(count);
        nextIndex_ += count;
        if (block_.size() == kBlockSamples) flushBlock();
    }
    nextMoment_ = clock_.momentOf(nextIndex_);
}

void Gf1Card::advanceVoices(std::uint64_t ticks) {
    if (!(reset_ & kRun)) return;  // held in reset: nothing moves
    // In runs of a block, so the voices' output pointer stays inside the mix buffer.
    while (ticks > 0) {
        const auto run = static_cast<std::uint32_t>(std::min<std::uint64_t>(ticks, kBlockSamples));
        for (Gf1Voice& voice : mixedVoices()) voice.run(mix_.data(), run, memory_.bytes(), VoiceOutput::Skipped);
        ticks -= run;
    }
}

void Gf1Card::mixSamples(std::size_t count) {
    const std::size_t first = block_.size();
    block_.resize(first + count);  // silence
    StereoSample* out = block_.data() + first;
    // Once a voice is left out of the listener's mix, the listener's block
    // goes apart from the card's until the block is handed on.
    const bool apart = heardApart();
    if (apart && !heardBlockApart_) {
        heardBlock_.assign(block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(first));
        heardBlockApart_ = true;
    }
    if (heardBlockApart_) heardBlock_.resize(first + count);  // silence
    if (!(reset_ & kRun)) {
        // Held in reset: nothing moves.
    } else if (!(reset_ & kOutputEnable)) {
        advanceVoices(count);  // the voices play, nothing is heard
    } else {
        std::fill_n(mix_.begin(), 2 * count, 0);
        if (apart) [[unlikely]] {
            // The voices heard first, then the others on top: integer sums,
            // so the card's mix is the same whatever the order.
            mixVoices(count, heardVoices_);
            SaturateInto(mix_.data(), count, heardBlock_.data() + first);
            mixVoices(count, ~heardVoices_);
        } else {
            mixVoices(count, kEveryVoice);
        }
        SaturateInto(mix_.data(), count, out);
        if (heardBlockApart_ && !apart) std::copy_n(out, count, heardBlock_.data() + first);
    }
    if (kept_) kept_->insert(kept_->end(), out, out + count);
}

void Gf1Card::mixVoices(std::size_t count, std::uint32_t which) {
    const std::span<Gf1Voice> voices = mixedVoices();
    const bool eachKept = kept_ && keptVoices_;
    for (std::size_t v = 0; v < voices.size(); ++v) {
        if (!(which >> v & 1)) continue;
        if (!eachKept) [[likely]] {
            voices[v].run(mix_.data(), static_cast<std::uint32_t>(count), memory_.bytes(), VoiceOutput::Mixed);
            continue;
        }
        // A voice whose ramp and sample both stand still adds nothing, and keeps nothing.
        if (!voices[v].playing() && !voices[v].ramping()) continue;
        std::fill_n(voiceMix_.begin(), 2 * count, 0);
        voices[v].run(voiceMix_.data(), static_cast<std::uint32_t>(count), memory_.bytes(), VoiceOutput::Mixed);
        std::vector<StereoSample>& own = (*keptVoices_)[v];
        for (std::size_t i = 0; i < 2 * count; i += 2) {
            mix_[i] += voiceMix_[i];
            mix_[i + 1] += voiceMix_[i + 1];
            own.push_back({Saturated(voiceMix_[i]), Saturated(voiceMix_[i + 1])});
        }
    }
}

void Gf1Card::flushBlock() {
    if (block_.empty()) return;
    if (audio_) audio_->audioMixed(blockStart_, clock_.rateHz(), block_);
    if (heard_) heard_->audioMixed(blockStart_, clock_.rateHz(), heardBlockApart_ ? heardBlock_ : block_);
    block_.clear();
    heardBlock_.clear();
    heardBlockApart_ = false;
}

void Gf1Card::setActiveVoices(std::uint8_t value) {
    // Stored before the early return, so the byte reads back as written even if the voice count
    // stays the same.
    activeVoices_ = value;
    const int voices = Gf1MixingClock::VoicesFor(value);
    if (voices == clock_.voices()) return;
    // A block carries one rate: what was mixed at the old one goes out first.
    flushBlock();
    // The clock needs the old index to place the change in time; only then can counting restart
    // from 0 at the new rate.
    clock_.changeVoices(voices, nextIndex_);
    nextIndex_ = 0;
    nextMoment_ = clock_.momentOf(0);
}

}  // namespace machine
