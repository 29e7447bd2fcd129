// The program's sound service: the interpreter's sound commands on TheSoundChannels.
#include "vm/ChannelSoundService.h"

#include "audio/GameSound.h"

namespace kestra {

ChannelSoundService& TheChannelSoundService() {
  static ChannelSoundService service(TheSoundChannels());
  return service;
}

}  // namespace kestra
