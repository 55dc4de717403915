#pragma once
// The intro's background music: the sample "Lame.Snd" looped by the sound
// card on two voices, hard left and hard right, the right one 20 ms behind.

namespace intro {

// Finds and resets the card, copies the sample into its memory and starts the
// two voices, silent for the first second and then at half level. A file error
// ends the program with the runtime error report.
void StartMusic();
// Stops both voices.
void StopMusic();

}  // namespace intro
