// Decoding of the window's background photograph with libjpeg.
#pragma once

class QByteArray;
class QImage;
class QSize;

namespace gearspan {

// Larger pictures are refused before any pixel memory is taken.
inline constexpr int kMaxPictureSide = 8192;

// Decodes a JPEG held in memory into an RGB888 image. A picture that does not decode
// cleanly (libjpeg reports an error, or a warning such as data ending early) gives a null
// QImage: the window then shows no picture, and nothing else depends on it.
QImage DecodeJpeg(const QByteArray& bytes);

// The top-left size × size part of the same picture in the screen's pixel format
// (QImage::Format_RGB32), pixel for pixel what
//     DecodeJpeg(bytes).copy(QRect(QPoint(0, 0), size)).convertToFormat(QImage::Format_RGB32)
// gives, black where the part reaches beyond the picture, null where that is null (the
// whole file is still checked). Only the kept columns and rows are converted from the
// picture's colour space; the rows below them are only read through. An empty size gives
// a null image.
QImage DecodeJpegTopLeft(const QByteArray& bytes, const QSize& size);

}  // namespace gearspan
