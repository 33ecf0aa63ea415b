#pragma once

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

namespace quorvel::test {

// A photo of one pixel that carries megabytes of text, colour profile or metadata, most of them compressed
// into a few kilobytes: each under the image loader's bound of 8 MB. Its one pixel is red, but for the
// transparent one.
struct MetadataPhoto {
    std::string name;
    QByteArray bytes;
};

// One of each kind, in every raster format a photo comes in but WebP, which Qt reads only with a plugin of
// its own.
std::vector<MetadataPhoto> metadataPhotos();

// A PNG of one red pixel whose pixel data goes on past its row with `mebibytes` MiB of zeros, in about a kB
// of file each.
QByteArray onePixelPngWithZerosPastItsRow(int mebibytes);

// A PNG chunk with its length and CRC.
QByteArray pngChunk(const char* type, const QByteArray& data);

// A WebP file of these chunks, each padded to an even length, under its header.
QByteArray webpFile(const std::vector<std::pair<QByteArray, QByteArray>>& chunks);

} // namespace quorvel::test
