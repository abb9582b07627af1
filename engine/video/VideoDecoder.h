#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// Decodes the video stream of a clip held in memory (FFmpeg's libavformat and libavcodec) and
// converts its frames to RGBA (libswscale), rows from the bottom as textures take them. One
// thread, no sound. Buffers are made at Open and reused, so stepping through frames allocates
// nothing of ours once open.
class VideoDecoder {
 public:
  enum class Result { Frame, End, Error };

  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Largest picture side accepted.
  static constexpr int kMaxSide = 4096;

  // False with the reason in `error`; the decoder is then closed.
  bool Open(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::string& error);
  void Close();
  bool IsOpen() const;

  int width() const;
  int height() const;
  double frameRate() const;  // frames a second (a default when the file gives none)
  double duration() const;   // seconds of the stream; 0 when the file gives none

  // Decodes the next frame; `pts` is its start in seconds from the stream's first frame. End
  // after the last frame; Error (reason in `error`) for data that does not decode.
  Result Next(double& pts, std::string& error);
  // Converts the frame Next gave into pixels(); false (with `error`) when it cannot.
  bool Convert(std::string& error);
  // Back to the first frame.
  bool Rewind(std::string& error);

  // width() x height() x 4 bytes once a frame was converted.
  const std::vector<std::uint8_t>& pixels() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
