#pragma once
// The intro as a program: what DOS would load and start.

namespace intro {

// The program's entry: its state as loaded, then RunIntro, which ends it.
void ProgramMain();

}  // namespace intro
