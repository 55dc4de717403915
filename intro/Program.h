#pragma once
// The intro as a program: what DOS would load and start.

#include <string_view>

namespace intro {

// The DOS files the program reads, as it names them: the graphics driver file
// is sought in kDriverFolder, then in the current directory; the sample lies
// in the current directory.
inline constexpr std::string_view kDriverFolder = "C:\\KQ\\Graph";
inline constexpr std::string_view kSampleFile = "Lame.Snd";

// The program's entry: its state as loaded, then RunIntro, which ends it.
void ProgramMain();

}  // namespace intro
