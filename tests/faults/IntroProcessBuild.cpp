// The real-process runner of the host tests, built into this suite as well:
// the fault tests start the intro the same way. (Each test area is one
// executable made of its own folder, so the shared source comes in here.)
#include "host/IntroProcess.cpp"
