// The intro on Linux: see host/Main.h.
#include "host/Main.h"

int main(int argc, char** argv) { return host::Main(argc, argv); }
