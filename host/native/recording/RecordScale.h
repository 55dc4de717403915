#pragma once
// How many times the display's size an .mp4 recording is: scaled up by
// nearest neighbour, by an even factor unless asked otherwise, so that each
// chroma sample of its 4:2:0 picture covers one display pixel. An .mkv is
// always at the display's size.

namespace host {

inline constexpr int kDefaultMp4Scale = 2;
inline constexpr int kSmallestMp4Scale = 1;
inline constexpr int kLargestMp4Scale = 6;

}  // namespace host
