// Media files the media tests make for themselves: a silent WAV sound of a
// length and a small movie of one colour encoded with GStreamer's own test
// source. Nothing is fetched.
#pragma once

#include "platform/media/mediaplayer.h"

#include <gst/gst.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace QelTestMedia {

// 8 kHz, 16-bit mono PCM silence, or a square wave of 400 Hz at a tenth of
// full scale.
inline bool WriteWav(const std::string& path, int milliseconds, bool tone = false)
{
    const uint32_t samples = uint32_t(8 * milliseconds);
    const uint32_t dataSize = samples * 2;
    std::vector<uint8_t> bytes;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    put32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(16000);
    put16(2);
    put16(16);
    tag("data");
    put32(dataSize);
    for (uint32_t i = 0; i < samples; ++i)
        put16(tone ? uint16_t((i / 10) % 2 ? 3277 : -3277) : 0);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// A 32 x 24 movie of the frame count at 10 frames a second, every picture
// in the test source's pattern ("red", "green" ...), JPEG pictures in AVI.
inline bool WriteMovie(const std::string& path, int frames, const char* pattern = "red")
{
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) return false;
    const std::string description = "videotestsrc num-buffers=" + std::to_string(frames) +
                                    " pattern=" + pattern +
                                    " ! video/x-raw,width=32,height=24,framerate=10/1 ! jpegenc ! avimux ! "
                                    "filesink location=\"" +
                                    path + "\"";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) g_error_free(error);
    if (!pipeline) return false;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

// Plays the movie's first picture once without the one second a poster
// waits: the first decoding of a process loads the media framework's
// plug-ins, which on a busy machine can take longer than that.
inline void WarmUpDecoding(const std::string& path)
{
    QelVideoFrame frame;
    (void)QelGrabFirstVideoFrame(path, 60000, frame);
}

} // namespace QelTestMedia
