// One command of tarvex-cli on a small base: its name and line of
// description, the options and arguments it declares on its own
// subcommand, and what it does once they are parsed. Every command is
// registered in one list (AllCommands), which the program's parser and its
// --help are made from.
#ifndef TARVEX_CLI_COMMAND_H_
#define TARVEX_CLI_COMMAND_H_

#include <CLI/CLI.hpp>
#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "engine/country_rules.h"

namespace tarvex::cli {

// What a parsed command runs with.
struct CommandContext {
  const CountryRules& rules;
  const CountryStatus& country;   // where the rules came from
  const std::atomic<bool>& stop;  // set by a signal: end the run between records
  std::ostream& out;
  std::ostream& err;
  bool outIsTerminal = false;  // standard output is a terminal
  bool errIsTerminal = false;  // standard error is one
};

class Command {
 public:
  Command(std::string name, std::string description)
      : m_name(std::move(name)), m_description(std::move(description)) {}
  virtual ~Command() = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  const std::string& Name() const { return m_name; }
  const std::string& Description() const { return m_description; }

  // Declares the command's options and arguments on `command`, its own
  // subcommand; the values given are kept in the command object. `rules`
  // check the values that depend on the country (type ids, column titles).
  virtual void AddOptions(CLI::App& command, const CountryRules& rules) = 0;
  // Runs the command with the values parsed; returns the exit status.
  virtual int Execute(const CommandContext& context) = 0;

 private:
  std::string m_name;
  std::string m_description;
};

std::unique_ptr<Command> MakeTypesCommand();
std::unique_ptr<Command> MakeDetectCommand();
std::unique_ptr<Command> MakeShowCommand();
std::unique_ptr<Command> MakeConvertCommand();
std::unique_ptr<Command> MakeDiffCommand();
std::unique_ptr<Command> MakeUpdateCommand();
std::unique_ptr<Command> MakeMergeCommand();
std::unique_ptr<Command> MakeCheckCommand();
std::unique_ptr<Command> MakeCountryCommand();

// Every command, in the order --help lists them.
std::vector<std::unique_ptr<Command>> AllCommands();

}  // namespace tarvex::cli

#endif  // TARVEX_CLI_COMMAND_H_
