// The FFmpeg decoder behind MovieDecoder, built as the module kestra-movie.so: FFmpeg and the
// many libraries it brings are loaded with the first movie, not at every start of the program.
#include "platform/MovieCodec.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace kestra {
namespace {

constexpr int kIoBufferBytes = 32 * 1024;
constexpr int kMaxOutputSide = 8192;
// A damaged header can claim any picture size; the decoder refuses frames beyond this.
constexpr std::int64_t kMaxSourcePixels = 4096 * 4096;
// Sound outside these bounds is taken for damage and left out: the resampler's set-up grows with
// the ratio of the rates, and a rate of a billion took seconds and gigabytes to prepare.
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 384000;
constexpr int kMaxSoundChannels = 16;

bool IsPlausibleSound(int rate, int channels) {
  return rate >= kMinSoundRate && rate <= kMaxSoundRate && channels >= 1 &&
         channels <= kMaxSoundChannels;
}

void QuietLibraries() {
  static std::once_flag once;
  // Damaged files would otherwise fill stderr; failures reach the engine as result codes.
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

int ReadPacketBytes(void* opaque, std::uint8_t* buffer, int size) {
  const int got = static_cast<MovieByteSource*>(opaque)->Read(buffer, size);
  if (got < 0) return AVERROR(EIO);
  return got == 0 ? AVERROR_EOF : got;
}

std::int64_t SeekBytes(void* opaque, std::int64_t offset, int whence) {
  auto* source = static_cast<MovieByteSource*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return source->Size() >= 0 ? source->Size() : AVERROR(ENOSYS);
  std::int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = source->Position();
  } else if (whence == SEEK_END) {
    if (source->Size() < 0) return AVERROR(ENOSYS);
    base = source->Size();
  } else if (whence != SEEK_SET) {
    return AVERROR(EINVAL);
  }
  if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset)) {
    return AVERROR(EINVAL);
  }
  const std::int64_t to = base + offset;
  if (!source->SeekTo(to)) return AVERROR(EINVAL);
  return to;
}

struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

CodecPtr OpenCodec(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  CodecPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx) return nullptr;
  if (avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) return nullptr;
  // One thread: no frame delay, no threads of our own, and the same output every run.
  ctx->thread_count = 1;
  ctx->max_pixels = kMaxSourcePixels;
  ctx->pkt_timebase = stream->time_base;
  if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
  return ctx;
}

}  // namespace

struct FfmpegCodec final : public MovieCodec {
  std::unique_ptr<MovieByteSource> source;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  CodecPtr video;
  CodecPtr audio;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  int resamplerRate = 0;  // the input the resampler was made for
  int resamplerFormat = -1;
  AVChannelLayout resamplerLayout{};
  MovieAudioSink* sink = nullptr;
  PacketPtr packet{av_packet_alloc()};
  FramePtr decoded{av_frame_alloc()};  // scratch for receive
  FramePtr latest{av_frame_alloc()};   // newest picture due, not yet converted
  FramePtr pending{av_frame_alloc()};  // next picture, not yet due
  FramePtr sound{av_frame_alloc()};
  bool havePending = false;
  bool haveLatest = false;
  std::int64_t pendingMs = 0;
  bool readEnded = false;  // no more packets
  bool videoEnded = false;
  std::int64_t originMs = 0;
  std::int64_t frameMs = 40;  // one picture's length when the stream does not say
  std::int64_t videoEndMs = 0;
  std::int64_t audioEndMs = 0;
  std::int64_t lastVideoMs = -1;
  int framesShown = 0;
  int outWidth = 0;
  int outHeight = 0;
  PixelFormat outFormat = PixelFormat::XRGB32;
  std::vector<std::uint8_t> picture;
  int picturePitch = 0;
  bool havePicture = false;
  std::vector<std::int16_t> pcm;

  ~FfmpegCodec() override {
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_channel_layout_uninit(&resamplerLayout);
    video.reset();
    audio.reset();
    avformat_close_input(&format);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }

  std::int64_t ToMs(std::int64_t ts, AVRational base) const {
    if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
    return av_rescale_q(ts, base, AVRational{1, 1000}) - originMs;
  }

  MovieResult OpenStreams() {
    io = avio_alloc_context(static_cast<unsigned char*>(av_malloc(kIoBufferBytes)), kIoBufferBytes,
                            0, source.get(), ReadPacketBytes, nullptr, SeekBytes);
    if (!io || !io->buffer) return kMovieOutOfMemory;
    format = avformat_alloc_context();
    if (!format) return kMovieOutOfMemory;
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) {
      format = nullptr;  // freed by the failed open
      return kMovieUnknownFormat;
    }
    if (avformat_find_stream_info(format, nullptr) < 0) return kMovieUnknownFormat;
    videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) return kMovieNoVideo;
    AVStream* vs = format->streams[videoIndex];
    video = OpenCodec(vs);
    if (!video || video->width <= 0 || video->height <= 0) return kMovieNoVideo;
    audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    if (audioIndex >= 0) {
      audio = OpenCodec(format->streams[audioIndex]);
      // A movie whose sound cannot be decoded still plays, silently.
      if (!audio || !IsPlausibleSound(audio->sample_rate, audio->ch_layout.nb_channels)) {
        audio.reset();
        audioIndex = -1;
      }
    }
    if (format->start_time != AV_NOPTS_VALUE && format->start_time > 0) {
      originMs = av_rescale_q(format->start_time, AV_TIME_BASE_Q, AVRational{1, 1000});
    }
    AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
      frameMs = std::clamp<std::int64_t>(av_rescale(1000, rate.den, rate.num), 1, 10000);
    }
    outWidth = video->width;
    outHeight = video->height;
    if (!packet || !decoded || !latest || !pending || !sound) return kMovieOutOfMemory;
    return kMovieOk;
  }

  // Sound frames are resampled as they come and go to the sink straight away.
  void TakeSound(AVFrame* frame) {
    const std::int64_t ms =
        ToMs(frame->best_effort_timestamp, format->streams[audioIndex]->time_base);
    if (frame->sample_rate > 0 && ms != AV_NOPTS_VALUE) {
      audioEndMs = std::max<std::int64_t>(
          audioEndMs, ms + std::int64_t{frame->nb_samples} * 1000 / frame->sample_rate);
    }
    if (!sink || frame->nb_samples <= 0) return;
    if (!IsPlausibleSound(frame->sample_rate, frame->ch_layout.nb_channels)) return;
    if (resampler && (frame->sample_rate != resamplerRate || frame->format != resamplerFormat ||
                      av_channel_layout_compare(&frame->ch_layout, &resamplerLayout) != 0)) {
      // The stream changed its layout part way (damage, or a spliced file): start anew.
      swr_free(&resampler);
    }
    if (!resampler) {
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, MovieAudioSink::kRate,
                              &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                              frame->sample_rate, 0, nullptr) < 0 ||
          swr_init(resampler) < 0) {
        swr_free(&resampler);
        sink = nullptr;  // this movie stays silent rather than failing
        return;
      }
      resamplerRate = frame->sample_rate;
      resamplerFormat = frame->format;
      av_channel_layout_uninit(&resamplerLayout);
      av_channel_layout_copy(&resamplerLayout, &frame->ch_layout);
    }
    const int room = swr_get_out_samples(resampler, frame->nb_samples);
    if (room <= 0) return;
    pcm.resize(static_cast<std::size_t>(room) * MovieAudioSink::kChannels);
    auto* out = reinterpret_cast<std::uint8_t*>(pcm.data());
    const int made =
        swr_convert(resampler, &out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                    frame->nb_samples);
    if (made > 0) sink->Push(pcm.data(), static_cast<std::size_t>(made));
  }

  void DrainSound(const AVPacket* pkt) {
    if (!audio) return;
    if (avcodec_send_packet(audio.get(), pkt) < 0 && pkt) return;
    while (avcodec_receive_frame(audio.get(), sound.get()) >= 0) {
      TakeSound(sound.get());
      av_frame_unref(sound.get());
    }
  }

  // Reads one packet and feeds it to its decoder. False once the container has no more.
  bool FeedOne() {
    if (readEnded) return false;
    const int r = av_read_frame(format, packet.get());
    if (r < 0) {
      // The end, or damage we cannot read past: flush the decoders either way.
      readEnded = true;
      avcodec_send_packet(video.get(), nullptr);
      DrainSound(nullptr);
      return false;
    }
    if (packet->stream_index == videoIndex) {
      avcodec_send_packet(video.get(), packet.get());
    } else if (packet->stream_index == audioIndex) {
      DrainSound(packet.get());
    }
    av_packet_unref(packet.get());
    return true;
  }

  // The next decoded picture into `pending`. False when the video has ended.
  bool NextPicture() {
    while (!videoEnded) {
      const int r = avcodec_receive_frame(video.get(), decoded.get());
      if (r >= 0) {
        std::int64_t ms =
            ToMs(decoded->best_effort_timestamp, format->streams[videoIndex]->time_base);
        if (ms == AV_NOPTS_VALUE) ms = lastVideoMs < 0 ? 0 : lastVideoMs + frameMs;
        lastVideoMs = ms;
        std::int64_t length =
            decoded->pkt_duration > 0
                ? av_rescale_q(decoded->pkt_duration, format->streams[videoIndex]->time_base,
                               AVRational{1, 1000})
                : frameMs;
        if (length <= 0) length = frameMs;
        videoEndMs = std::max(videoEndMs, ms + length);
        av_frame_unref(pending.get());
        av_frame_move_ref(pending.get(), decoded.get());
        pendingMs = ms;
        havePending = true;
        return true;
      }
      if (r == AVERROR(EAGAIN)) {
        // Once the flush has been sent the decoder must end with AVERROR_EOF; a decoder that
        // still asks for input then is treated as ended instead of being asked forever.
        const bool flushed = readEnded;
        if (!FeedOne() && flushed) videoEnded = true;
        continue;
      }
      videoEnded = true;  // AVERROR_EOF or a decoder error
    }
    return false;
  }

  bool Convert(const AVFrame* frame) {
    if (frame->width <= 0 || frame->height <= 0) return false;
    const AVPixelFormat out =
        outFormat == PixelFormat::XRGB32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_RGB555LE;
    scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                  static_cast<AVPixelFormat>(frame->format), outWidth, outHeight,
                                  out, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    const int bytes = outFormat == PixelFormat::XRGB32 ? 4 : 2;
    picturePitch = outWidth * bytes;
    picture.resize(static_cast<std::size_t>(picturePitch) * outHeight);
    std::uint8_t* planes[4] = {picture.data(), nullptr, nullptr, nullptr};
    int pitches[4] = {picturePitch, 0, 0, 0};
    if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches) <= 0) {
      return false;
    }
    havePicture = true;
    return true;
  }

  bool AdvanceTo(std::int64_t ms) {
    while (true) {
      if (!havePending && !NextPicture()) break;
      // The first picture is shown as soon as the movie starts, even when its stream begins a
      // little after the sound's: a movie never opens on an empty rectangle.
      if (pendingMs > ms && (framesShown > 0 || haveLatest)) break;
      if (pendingMs > ms) {
        av_frame_unref(latest.get());
        av_frame_move_ref(latest.get(), pending.get());
        havePending = false;
        haveLatest = true;
        break;
      }
      // Due: it replaces any earlier picture that was due but never shown.
      av_frame_unref(latest.get());
      av_frame_move_ref(latest.get(), pending.get());
      havePending = false;
      haveLatest = true;
    }
    // Only the newest due picture is scaled: pictures a slow caller missed cost no conversion.
    if (!haveLatest) return false;
    haveLatest = false;
    const bool ok = Convert(latest.get());
    av_frame_unref(latest.get());
    if (ok) ++framesShown;
    return ok;
  }

  MovieResult Rewind() {
    const std::int64_t target = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
    if (avformat_seek_file(format, -1, std::numeric_limits<std::int64_t>::min(), target, target,
                           0) < 0 &&
        av_seek_frame(format, -1, target, AVSEEK_FLAG_BACKWARD) < 0) {
      return kMovieFail;
    }
    avcodec_flush_buffers(video.get());
    if (audio) avcodec_flush_buffers(audio.get());
    if (resampler) swr_free(&resampler);
    if (sink) sink->Flush();
    av_frame_unref(pending.get());
    av_frame_unref(latest.get());
    havePending = haveLatest = false;
    readEnded = videoEnded = false;
    lastVideoMs = -1;
    videoEndMs = audioEndMs = 0;
    framesShown = 0;
    return kMovieOk;
  }

  // MovieCodec.
  int SourceWidth() const override { return video->width; }
  int SourceHeight() const override { return video->height; }
  bool HasAudio() const override { return audio != nullptr; }
  std::int64_t DurationMs() const override {
    if (format->duration == AV_NOPTS_VALUE || format->duration < 0) return -1;
    return av_rescale_q(format->duration, AV_TIME_BASE_Q, AVRational{1, 1000});
  }
  MovieResult SetOutput(int width, int height, PixelFormat pixelFormat) override {
    if (width < 1 || height < 1 || width > kMaxOutputSide || height > kMaxOutputSide) {
      return kMovieInvalidArg;
    }
    outWidth = width;
    outHeight = height;
    outFormat = pixelFormat;
    havePicture = false;
    return kMovieOk;
  }
  void SetAudioSink(MovieAudioSink* newSink) override {
    sink = newSink;
    swr_free(&resampler);
  }
  bool Advance(std::int64_t ms) override { return AdvanceTo(ms); }
  PixelView Frame() const override {
    PixelView view;
    if (!havePicture) return view;
    view.pixels = picture.data();
    view.width = outWidth;
    view.height = outHeight;
    view.pitch = picturePitch;
    view.format = outFormat;
    return view;
  }
  bool Finished() const override { return videoEnded && !havePending; }
  std::int64_t EndMs() const override { return std::max(videoEndMs, audioEndMs); }
  int FramesShown() const override { return framesShown; }
  MovieResult Restart() override { return Rewind(); }
};

}  // namespace kestra

// The module's entry points, looked up by name when it is loaded (MovieCodecLoader).
extern "C" int KestraMovieCodecVersion() { return kestra::kMovieCodecVersion; }

extern "C" kestra::MovieCodec* KestraOpenMovieCodec(kestra::MovieByteSource* source,
                                                    std::int32_t* result) {
  using namespace kestra;
  std::unique_ptr<MovieByteSource> owned(source);
  *result = kMovieOk;
  QuietLibraries();
  auto codec = std::make_unique<FfmpegCodec>();
  codec->source = std::move(owned);
  *result = codec->OpenStreams();
  if (*result != kMovieOk) return nullptr;
  return codec.release();
}
