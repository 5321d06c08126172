// Decoding of the window's background photograph with libjpeg.
#pragma once

class QByteArray;
class QImage;

namespace gearspan {

// Larger pictures are refused before any pixel memory is taken.
inline constexpr int kMaxPictureSide = 8192;

// Decodes a JPEG held in memory into an RGB888 image. A picture that does not decode
// cleanly (libjpeg reports an error, or a warning such as data ending early) gives a null
// QImage: the window then shows no picture, and nothing else depends on it.
QImage DecodeJpeg(const QByteArray& bytes);

}  // namespace gearspan
