// Line, integer, byte and string reads on a file, against a model of what
// each must give. The first byte says how many of the next bytes are the
// reads to make (cycled); the rest is the file.
#include <algorithm>
#include <vector>

#include "platform/file.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t nops = std::min<size_t>(data[0] % 16, size - 1);
  const uint8_t* ops = data + 1;
  const uint8_t* file = data + 1 + nops;
  const size_t len = size - 1 - nops;
  fuzz::put("stream.bin", file, len);
  TStream s = OpenFileRead(U"stream.bin");
  fuzz::check(s != nullptr, "the file opens");
  fuzz::check(StreamSize(s) == static_cast<int>(len), "its size");
  size_t pos = 0;
  bool error = false;
  size_t past_end = 0;  // reads made at the end, each kind once or so
  for (size_t step = 0; step < 200000; ++step) {
    fuzz::check(Eof(s) == (pos >= len ? 1 : 0), "end of data where the model has it");
    fuzz::check(StreamError(s) == (error ? 1 : 0), "a read error where the model has one");
    if (pos >= len && ++past_end > nops + 1) break;
    const uint8_t op = nops ? ops[step % nops] : 0;
    switch (op % 4) {
      case 0: {  // a line: up to LF, a 0 byte or the end, CRs dropped
        std::u32string want;
        while (pos < len) {
          const uint8_t b = file[pos++];
          if (b == '\n' || b == 0) break;
          if (b != '\r') want.push_back(b);
        }
        fuzz::check(ReadLine(s) == want, "ReadLine");
        break;
      }
      case 1: {
        int want = 0;
        if (len - pos >= 4) {
          want = static_cast<int>(static_cast<uint32_t>(file[pos]) | (static_cast<uint32_t>(file[pos + 1]) << 8) |
                                  (static_cast<uint32_t>(file[pos + 2]) << 16) |
                                  (static_cast<uint32_t>(file[pos + 3]) << 24));
          pos += 4;
        } else {
          pos = len;
          error = true;
        }
        fuzz::check(ReadInt(s) == want, "ReadInt");
        break;
      }
      case 2: {
        int want = 0;
        if (pos < len) want = file[pos++];
        else error = true;
        fuzz::check(ReadByte(s) == want, "ReadByte");
        break;
      }
      default: {  // lengths 0..63, or one past the end
        const int n = (op & 0x80) ? static_cast<int>(len - pos + 1) : (op >> 2) % 64;
        std::u32string want;
        size_t take = static_cast<size_t>(n);
        if (take > len - pos) {
          take = len - pos;
          error = true;
        }
        for (size_t k = 0; k < take; ++k) want.push_back(file[pos + k]);
        pos += take;
        fuzz::check(ReadString(s, n) == want, "ReadString");
        break;
      }
    }
  }
  CloseStream(s);
  fuzz::check(s == nullptr && Eof(s) == 1 && ReadLine(s).empty() && ReadInt(s) == 0, "a closed stream reads nothing");
  return 0;
}
