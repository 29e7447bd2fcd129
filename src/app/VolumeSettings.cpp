// The level-to-attenuation rule of the volume keys.
#include "app/VolumeSettings.h"

namespace kestra {

int AttenuationFromLevel(int level) {
  int attenuation = level * 50 - 5000;
  return attenuation <= -5000 ? -9999 : attenuation;
}

}  // namespace kestra
