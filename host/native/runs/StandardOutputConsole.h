#pragma once
// The PC's text screen on the host: what the program writes through DOS (the
// runtime error report, the graphics error message, "^C") goes to standard
// output at once.

#include "machine/Sinks.h"

namespace host {

class StandardOutputConsole final : public machine::ConsoleSink {
public:
    void written(std::string_view text) override;
};

}  // namespace host
