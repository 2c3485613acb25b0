/*
 * Calls each command's factory once and hands the caller a list that owns the new objects; a
 * command whose factory is not called here is not in that list.
 */
#include "cli/command.h"

namespace tarvex::cli {

std::vector<std::unique_ptr<Command>> AllCommands() {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(MakeTypesCommand());
  commands.push_back(MakeDetectCommand());
  commands.push_back(MakeShowCommand());
  commands.push_back(MakeConvertCommand());
  commands.push_back(MakeDiffCommand());
  commands.push_back(MakeUpdateCommand());
  commands.push_back(MakeMergeCommand());
  commands.push_back(MakeCheckCommand());
  commands.push_back(MakeCountryCommand());
  return commands;
}

}  // namespace tarvex::cli
