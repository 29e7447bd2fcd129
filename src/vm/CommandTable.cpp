// The handler table by opcode, built once from the command families.
#include "vm/CommandFamilies.h"

namespace kestra {

const HandlerEntry& HandlerFor(std::uint8_t opcode) {
  static const HandlerTable table = [] {
    HandlerTable t{};
    AddFlowCommands(t);
    AddFlagCommands(t);
    AddTextCommands(t);
    AddStageCommands(t);
    AddSoundCommands(t);
    AddMovieCommands(t);
    return t;
  }();
  return table[opcode];
}

}  // namespace kestra
