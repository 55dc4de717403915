/*
 * Keeps one state object, built on first use, reset in place.
 */
#include "graphics/LibraryState.h"

namespace graphics {

LibraryState& Library() {
    static LibraryState state;
    return state;
}

void ResetGraphicsLibrary() { Library() = LibraryState{}; }

}  // namespace graphics
