// Movie sound through the engine's mixer: a looping ring buffer fed with the decoder's PCM.
#pragma once

#include <memory>

#include "platform/MovieDecoder.h"

namespace kestra {

class Mixer;

// A sink that plays what the decoder pushes through one looping mixer buffer of a few seconds,
// the way a stream is played: the write position runs ahead of the play cursor, and the space
// behind the written sound is kept silent, so a movie whose sound ends early, or a decoder that
// falls behind, is heard as silence and never as old sound coming round again. Sound that would
// overrun what is not yet heard is dropped. nullptr when the mixer cannot make the buffer.
std::unique_ptr<MovieAudioSink> MakeMixerMovieSink(Mixer* mixer);

}  // namespace kestra
