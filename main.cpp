// The intro on Linux: see host/native/runs/Main.h.
#include "host/native/runs/Main.h"

int main(int argc, char** argv) { return host::Main(argc, argv); }
