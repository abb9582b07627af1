/*
 * Turns a compressed clip held in memory into RGBA pixels through FFmpeg. Open gives the demuxer a
 * custom I/O context whose callbacks walk the shared byte vector, picks a video stream and opens
 * its decoder. Next feeds packets until the decoder yields a frame, which stays in the shared Impl
 * in its native format; Convert then writes that frame into the pixel buffer, so it has to run
 * before the following Next. Rewind restarts the stream without reopening it. A failed Open ends
 * in Close, which leaves the object ready for another Open.
 */
#include "engine/video/VideoDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace Engine {

namespace {

constexpr int kIoBufferSize = 32 * 1024;
constexpr double kDefaultFrameRate = 30.0;
// Containers a clip may come in: none of them opens other files or addresses.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi";

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// Holds the FFmpeg objects as raw pointers, so they are freed by Close and not by a destructor of
// its own. FFmpeg keeps this struct's address for the I/O callbacks, so it must not move while a
// clip is open.
struct VideoDecoder::Impl {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::int64_t readPos = 0;
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* sws = nullptr;
  int stream = -1;
  int width = 0, height = 0;
  double frameRate = kDefaultFrameRate;
  double duration = 0;
  double timeBase = 0;
  std::int64_t startPts = 0;
  std::int64_t framesOut = 0;  // frames given since the last rewind
  bool draining = false;
  std::vector<std::uint8_t> pixels;

  // Copies the smaller of what is asked for and what is left: with 100 bytes remaining and a
  // request for 32768 it gives 100, and the next call reports the end. FFmpeg wants AVERROR_EOF
  // there, not 0.
  static int Read(void* opaque, std::uint8_t* buffer, int size) {
    auto* self = static_cast<Impl*>(opaque);
    const auto total = static_cast<std::int64_t>(self->bytes->size());
    const std::int64_t left = total - self->readPos;
    if (left <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<std::int64_t>(left, size));
    std::memcpy(buffer, self->bytes->data() + self->readPos, static_cast<std::size_t>(n));
    self->readPos += n;
    return n;
  }

  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<Impl*>(opaque);
    const auto total = static_cast<std::int64_t>(self->bytes->size());
    if (whence & AVSEEK_SIZE) return total;
    std::int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: base = 0; break;
      case SEEK_CUR: base = self->readPos; break;
      case SEEK_END: base = total; break;
      default: return -1;
    }
    // The sum can overflow only for a positive offset, since base is never negative, and it must
    // be tested before adding.
    if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset)) return -1;
    const std::int64_t to = base + offset;
    if (to < 0 || to > total) return -1;
    self->readPos = to;
    return to;
  }

  // Also cleans up after a half-finished Open, as the FFmpeg free functions used here accept null.
  // The format context goes before io and bytes because closing it may still use them. pixels is
  // kept, so a pointer to its data outlives Close; the next Open may reallocate it.
  void Close() {
    sws_freeContext(sws);
    sws = nullptr;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format) avformat_close_input(&format);  // also frees a context that never opened
    if (io) {
      // libavformat may have replaced the buffer it was given, so the one to free is the context's
      // current one. Closing the format context does not free custom I/O.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    bytes.reset();
    readPos = 0;
    stream = -1;
    width = height = 0;
    frameRate = kDefaultFrameRate;
    duration = 0;
    framesOut = 0;
    draining = false;
  }
};

VideoDecoder::VideoDecoder() : impl_(std::make_unique<Impl>()) {}
VideoDecoder::~VideoDecoder() { impl_->Close(); }

bool VideoDecoder::IsOpen() const { return impl_->codec != nullptr; }
int VideoDecoder::width() const { return impl_->width; }
int VideoDecoder::height() const { return impl_->height; }
double VideoDecoder::frameRate() const { return impl_->frameRate; }
double VideoDecoder::duration() const { return impl_->duration; }
const std::vector<std::uint8_t>& VideoDecoder::pixels() const { return impl_->pixels; }

void VideoDecoder::Close() { impl_->Close(); }

bool VideoDecoder::Open(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::string& error) {
  // The libraries' own console lines stay quiet: each failure comes back as `error`.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
  Impl& d = *impl_;
  // Runs before the new bytes are checked, so a null or empty clip still closes the old one.
  d.Close();
  if (!bytes || bytes->empty()) {
    error = "no data";
    return false;
  }
  d.bytes = std::move(bytes);
  auto fail = [&](std::string why) {
    error = std::move(why);
    d.Close();
    return false;
  };
  // Has to come from av_malloc, as libavformat may free or reallocate it. Until the I/O context
  // exists it belongs to this function, hence the av_free below.
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) return fail("out of memory");
  d.io = avio_alloc_context(buffer, kIoBufferSize, 0, &d, &Impl::Read, nullptr, &Impl::Seek);
  if (!d.io) {
    av_free(buffer);
    return fail("out of memory");
  }
  d.format = avformat_alloc_context();
  if (!d.format) return fail("out of memory");
  d.format->pb = d.io;
  d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  d.format->format_whitelist = av_strdup(kFormats);
  d.format->protocol_whitelist = av_strdup("none");
  if (int rc = avformat_open_input(&d.format, nullptr, nullptr, nullptr); rc < 0) {
    d.format = nullptr;  // freed by the failed open
    return fail("not a video (" + AvError(rc) + ")");
  }
  if (int rc = avformat_find_stream_info(d.format, nullptr); rc < 0) return fail("no stream info (" + AvError(rc) + ")");
  const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) return fail("no video stream");
  const AVStream* st = d.format->streams[stream];
  const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
  if (!decoder) return fail(std::string("no decoder for ") + avcodec_get_name(st->codecpar->codec_id));
  const int w = st->codecpar->width, h = st->codecpar->height;
  // Checked before the decoder is opened and pixels is sized. At the limit that buffer takes 4096
  // x 4096 x 4 = 67108864 bytes.
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
    return fail("picture " + std::to_string(w) + "x" + std::to_string(h) + " outside 1.." + std::to_string(kMaxSide));
  d.codec = avcodec_alloc_context3(decoder);
  if (!d.codec) return fail("out of memory");
  if (int rc = avcodec_parameters_to_context(d.codec, st->codecpar); rc < 0) return fail(AvError(rc));
  d.codec->thread_count = 1;
  if (int rc = avcodec_open2(d.codec, decoder, nullptr); rc < 0) return fail("decoder does not open (" + AvError(rc) + ")");
  d.packet = av_packet_alloc();
  d.frame = av_frame_alloc();
  if (!d.packet || !d.frame) return fail("out of memory");
  d.stream = stream;
  d.width = w;
  d.height = h;
  d.timeBase = av_q2d(st->time_base);
  d.startPts = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
  const AVRational rate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) d.frameRate = std::clamp(av_q2d(rate), 1.0, 1000.0);
  // The stream counts in its own ticks, the container in AV_TIME_BASE units: 270000 ticks of
  // 1/90000 are 3 seconds, and so are 3000000 container units.
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0) d.duration = static_cast<double>(st->duration) * d.timeBase;
  else if (d.format->duration > 0) d.duration = static_cast<double>(d.format->duration) / AV_TIME_BASE;
  d.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
  return true;
}

// Asks the decoder first and feeds it a packet only when it wants more, since one packet may give
// no frame or several. The loop runs until a frame, the end or an error turns up.
VideoDecoder::Result VideoDecoder::Next(double& pts, std::string& error) {
  Impl& d = *impl_;
  if (!d.codec) {
    error = "not open";
    return Result::Error;
  }
  for (;;) {
    const int got = avcodec_receive_frame(d.codec, d.frame);
    if (got == 0) {
      const std::int64_t stamp = d.frame->best_effort_timestamp;
      // With a time base of 1/90000, a start of 180000 and a stamp of 183000 give 3000 / 90000,
      // about 0.033 seconds. Without a stamp the count decides: 45 frames given at 30 a second put
      // this one at 1.5.
      pts = stamp == AV_NOPTS_VALUE || d.timeBase <= 0
                ? static_cast<double>(d.framesOut) / d.frameRate
                : static_cast<double>(stamp - d.startPts) * d.timeBase;
      // Written as a negation so that NaN becomes 0 as well as negative times.
      if (!(pts >= 0)) pts = 0;
      ++d.framesOut;
      return Result::Frame;
    }
    if (got == AVERROR_EOF) return Result::End;
    if (got != AVERROR(EAGAIN)) {
      error = "frame does not decode (" + AvError(got) + ")";
      return Result::Error;
    }
    // No packet can follow once draining has begun, so a decoder still asking for input must not
    // keep the loop running.
    if (d.draining) return Result::End;
    const int read = av_read_frame(d.format, d.packet);
    if (read < 0) {
      // End of the data (or data that ends early): let the decoder give what it holds.
      d.draining = true;
      avcodec_send_packet(d.codec, nullptr);
      continue;
    }
    if (d.packet->stream_index == d.stream) {
      const int sent = avcodec_send_packet(d.codec, d.packet);
      av_packet_unref(d.packet);
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        error = "packet does not decode (" + AvError(sent) + ")";
        return Result::Error;
      }
    } else {
      av_packet_unref(d.packet);
    }
  }
}

bool VideoDecoder::Convert(std::string& error) {
  Impl& d = *impl_;
  if (!d.codec || !d.frame->data[0]) {
    error = "no frame";
    return false;
  }
  // pixels and the scaler are laid out for the size found at Open; another size could run past a
  // buffer.
  if (d.frame->width != d.width || d.frame->height != d.height) {
    error = "frame size changed to " + std::to_string(d.frame->width) + "x" + std::to_string(d.frame->height);
    return false;
  }
  d.sws = sws_getCachedContext(d.sws, d.width, d.height, static_cast<AVPixelFormat>(d.frame->format), d.width, d.height,
                               AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d.sws) {
    error = "no conversion from pixel format " + std::to_string(d.frame->format);
    return false;
  }
  // Written bottom row first: the last row of the picture's buffer is its top.
  const int stride = d.width * 4;
  // For a picture 4 wide and 3 high the stride is 16: the top row goes to offset 32, the next to
  // 16 and the bottom one to 0.
  std::uint8_t* rows[4] = {d.pixels.data() + static_cast<std::size_t>(d.height - 1) * stride, nullptr, nullptr, nullptr};
  const int strides[4] = {-stride, 0, 0, 0};
  if (sws_scale(d.sws, d.frame->data, d.frame->linesize, 0, d.height, rows, strides) != d.height) {
    error = "conversion failed";
    return false;
  }
  return true;
}

bool VideoDecoder::Rewind(std::string& error) {
  Impl& d = *impl_;
  if (!d.codec) {
    error = "not open";
    return false;
  }
  const int rc = av_seek_frame(d.format, d.stream, d.startPts, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) {
    error = "cannot seek to the start (" + AvError(rc) + ")";
    return false;
  }
  // Drops what the decoder holds from before the seek, and lets a drained decoder take packets
  // again.
  avcodec_flush_buffers(d.codec);
  d.draining = false;
  d.framesOut = 0;
  return true;
}

}  // namespace Engine
