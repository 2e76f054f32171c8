#pragma once
// The subcommands of veltrik-cli. Each takes the arguments after its name
// (argv[0] is the subcommand's name) and returns the exit status:
// 0 success, 1 a generation or read failed, 2 bad input or usage.
namespace veltrik::cli {

int RunGenerate(int argc, char** argv);

} // namespace veltrik::cli

// veltrik-cli read ...
int RunRead(int argc, char** argv);
