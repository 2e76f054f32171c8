#pragma once
// The subcommands of veltrik-cli. Each takes the arguments from its own name
// on (argv[0] is the subcommand's name) and returns the exit status:
// 0 success, 1 a generation (or read) failed, 2 bad input or usage.

namespace veltrik::cli {

// The usage lines printed for a missing or unknown command.
const char* UsageText();

int RunGenerate(int argc, char** argv);

} // namespace veltrik::cli

// veltrik-cli read ... (ReadCommand.cpp; without it a stub reports "read: not available").
int RunRead(int argc, char** argv);
