/*
 * Inflates gzip data held in memory into a string, 64 KiB of output at a time, going on to the
 * next member when one ends with input left; damaged, short or oversized data raises SourceError,
 * so no partial text is returned.
 */
#include "Gzip.h"

#include <zlib.h>

#include "Item.h"

namespace exchange {

std::string Gunzip(std::string_view packed, std::size_t limit) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw SourceError("cannot start unpacking");
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    // Inputs beyond 4 GiB are taken in pieces, as zlib's counters are 32 bits.
    std::size_t left = packed.size();
    char chunk[1 << 16];
    for (;;) {
        if (z.avail_in == 0 && left > 0) {
            z.avail_in = uInt(std::min<std::size_t>(left, 1u << 30));
            left -= z.avail_in;
        }
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        const int r = inflate(&z, Z_NO_FLUSH);
        const std::size_t got = sizeof chunk - z.avail_out;
        // Checked before the append, so the string never grows past the limit, however far a small
        // input expands.
        if (out.size() + got > limit)
            throw SourceError("the dictionary unpacks to more than " + std::to_string(limit >> 20) +
                              " MiB");
        out.append(chunk, got);
        if (r == Z_STREAM_END) {
            if (z.avail_in == 0 && left == 0) return out;
            // The reset keeps next_in and avail_in, so the next member starts at the byte after
            // this one. Trailing bytes that are no gzip member raise SourceError.
            if (inflateReset(&z) != Z_OK) throw SourceError("the packed dictionary is damaged");
            continue;
        }
        if (r == Z_BUF_ERROR && z.avail_in == 0 && left == 0)
            throw SourceError("the packed dictionary is cut short");
        if (r != Z_OK && r != Z_BUF_ERROR) throw SourceError("the packed dictionary is damaged");
    }
}

}  // namespace exchange
