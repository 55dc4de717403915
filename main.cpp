// The intro on Linux: see host/native/cli/Main.h.
#include "host/native/cli/Main.h"

int main(int argc, char** argv) { return host::Main(argc, argv); }
