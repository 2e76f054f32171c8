#pragma once
// Reading the JSON input of a subcommand.
#include <nlohmann/json.hpp>

#include <string>

namespace veltrik::cli {

// The whole of file ("-": standard input) as bytes; throws InputError naming
// the file when it cannot be read.
std::string ReadInput(const std::string& file);

// ReadInput parsed as JSON; throws InputError "<source>: not valid JSON: ..."
// with the line and column of the fault.
nlohmann::json ParseJsonInput(const std::string& file, const std::string& source);
// The same with a parser callback (see nlohmann::json::parse), which may take
// values as they complete and drop them from the result.
nlohmann::json ParseJsonInput(const std::string& file, const std::string& source,
                              const nlohmann::json::parser_callback_t& callback);

} // namespace veltrik::cli
