/*
 * Writes a stereo 32-bit float WAV file. It first checks the channels and the rate, then builds
 * the RIFF header, fmt and fact chunks and the interleaved samples in one memory buffer. That
 * buffer goes to disk in a single write.
 */
#include "WavWriter.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace kelm::lv2
{
namespace
{
/** Collects the file in memory, every field little-endian whatever the machine. */
struct ByteWriter
{
    std::vector<char> bytes;

    // Copies exactly four characters, the chunk id, with no terminator.
    void text (const char* fourCC) { bytes.insert (bytes.end(), fourCC, fourCC + 4); }

    void u16 (uint32_t v)
    {
        for (int i = 0; i < 2; ++i)
            bytes.push_back (static_cast<char> ((v >> (8 * i)) & 0xffu));
    }

    void u32 (uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back (static_cast<char> ((v >> (8 * i)) & 0xffu));
    }

    void sample (float f)
    {
        uint32_t bits = 0;
        // The float's bit pattern goes through u32, so samples are little-endian on any machine.
        std::memcpy (&bits, &f, sizeof (bits));
        u32 (bits);
    }
};
} // namespace

bool writeStereoFloatWav (const std::string& path, const std::vector<float>& left,
                          const std::vector<float>& right, int sampleRate, std::string* error)
{
    const auto fail = [error] (const std::string& text)
    {
        if (error != nullptr)
            *error = text;
        return false;
    };
    if (left.size() != right.size())
        return fail ("channels differ in length");
    if (sampleRate <= 0)
        return fail ("invalid sample rate");

    constexpr uint32_t numChannels = 2, bytesPerSample = 4, floatFormat = 3;
    const auto numFrames = static_cast<uint32_t> (left.size());
    const uint32_t dataBytes = numFrames * numChannels * bytesPerSample;
    const auto rate = static_cast<uint32_t> (sampleRate);

    ByteWriter w;
    w.bytes.reserve (dataBytes + 64);
    w.text ("RIFF");
    // Counts everything after this field: "WAVE", the 18-byte fmt body, the 4-byte fact body and
    // the data, each chunk with its 8-byte header. 100 frames give 800 data bytes and 850 here.
    w.u32 (4 + (8 + 18) + (8 + 4) + (8 + dataBytes));
    w.text ("WAVE");
    w.text ("fmt ");
    w.u32 (18);
    // Tag 3 is IEEE float; a non-PCM WAV carries a fact chunk holding the frame count.
    w.u16 (floatFormat);
    w.u16 (numChannels);
    w.u32 (rate);
    w.u32 (rate * numChannels * bytesPerSample);
    w.u16 (numChannels * bytesPerSample);
    w.u16 (8 * bytesPerSample);
    w.u16 (0); // no extension bytes
    w.text ("fact");
    w.u32 (4);
    w.u32 (numFrames);
    w.text ("data");
    w.u32 (dataBytes);
    for (size_t i = 0; i < left.size(); ++i)
    {
        w.sample (left[i]);
        w.sample (right[i]);
    }

    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    if (! file)
        return fail ("cannot open " + path + " for writing");
    file.write (w.bytes.data(), static_cast<std::streamsize> (w.bytes.size()));
    if (! file)
        return fail ("cannot write " + path);
    return true;
}
} // namespace kelm::lv2
