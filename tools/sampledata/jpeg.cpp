// JPEG encoding through libjpeg, into memory: the one encoder of the
// generator (and of the tests' fixture pictures).
#include <cstdio>
#include <cstdlib>
// After <cstdio>: the header uses FILE and size_t.
#include <jpeglib.h>

#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

// Rows are tightly packed, w * components bytes each, and in_space is a J_COLOR_SPACE value passed
// as int. A size or component count of zero or less, or too few samples, gives an empty result;
// surplus samples are ignored.
std::vector<uint8_t> encode_jpeg_samples(int w, int h, int components, int in_space,
                                         const std::vector<uint8_t>& samples,
                                         const std::function<void(jpeg_compress_struct&)>& configure) {
  if (w <= 0 || h <= 0 || components <= 0 || samples.size() < static_cast<size_t>(w) * h * components) return {};
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // With the standard handler a fatal libjpeg error prints its message and exits the process, so
  // it never comes back as an empty result.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and may replace it as it grows; pointer and size are final only
  // after jpeg_finish_compress, and freeing it is left to this function.
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = static_cast<J_COLOR_SPACE>(in_space);
  jpeg_set_defaults(&c);
  // Must follow jpeg_set_defaults, which would overwrite these settings, and precede
  // jpeg_start_compress, which fixes them.
  if (configure) configure(c);
  jpeg_start_compress(&c, TRUE);
  const size_t stride = static_cast<size_t>(w) * components;
  while (c.next_scanline < c.image_height) {
    // libjpeg's row type is not const, but the encoder only reads the row. Writing it advances
    // next_scanline, which ends the loop.
    JSAMPROW row = const_cast<uint8_t*>(&samples[c.next_scanline * stride]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return bytes;
}

std::vector<uint8_t> encode_jpeg(int w, int h, const std::vector<uint8_t>& rgb, const JpegOptions& options) {
  return encode_jpeg_samples(w, h, 3, JCS_RGB, rgb, [&options](jpeg_compress_struct& c) {
    jpeg_set_quality(&c, options.quality, TRUE);
    // The defaults for RGB input store chroma at half resolution both ways; factors of 1 for every
    // component keep it full.
    if (options.full_chroma)
      for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    if (options.fast_dct) c.dct_method = JDCT_IFAST;
  });
}

// Alpha is dropped without blending, so a clear pixel (255, 0, 0, 0) becomes solid red. Pixel 2
// reads bytes 8..10 and writes 6..8.
std::vector<uint8_t> encode_jpeg(const Picture& pic, const JpegOptions& options) {
  std::vector<uint8_t> rgb(static_cast<size_t>(pic.width) * pic.height * 3);
  for (size_t p = 0; p < static_cast<size_t>(pic.width) * pic.height; ++p)
    for (int k = 0; k < 3; ++k) rgb[p * 3 + k] = pic.rgba[p * 4 + k];
  return encode_jpeg(pic.width, pic.height, rgb, options);
}

bool write_jpeg(const std::filesystem::path& file, int w, int h, const std::vector<uint8_t>& rgb,
                const JpegOptions& options) {
  const std::vector<uint8_t> bytes = encode_jpeg(w, h, rgb, options);
  if (bytes.empty()) {
    std::printf("sampledata: cannot encode %s\n", file.string().c_str());
    return false;
  }
  return write_bytes(file, bytes);
}

bool write_jpeg(const std::filesystem::path& file, const Picture& pic, const JpegOptions& options) {
  const std::vector<uint8_t> bytes = encode_jpeg(pic, options);
  if (bytes.empty()) {
    std::printf("sampledata: cannot encode %s\n", file.string().c_str());
    return false;
  }
  return write_bytes(file, bytes);
}

}  // namespace sampledata
