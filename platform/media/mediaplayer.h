// Sounds and movies on GStreamer: one CQelMediaPlayer plays one file through
// playbin. A sound plays to the audio output (the element named by the
// GST_AUDIO_SINK environment variable when it is set: "fakesink" for a
// machine without sound, or a chain such as "wavenc ! filesink
// location=..."; else the desktop's default output); a movie's
// pictures are not shown by GStreamer but kept, the newest one at a time,
// for the owner to paint where it wants. The owner hears of a new picture
// through a callback that runs on the GLib main loop of the process (the
// user-interface thread), never on GStreamer's threads. The end of a file is
// noticed there too: a looping player starts again from the beginning, any
// other one stays at its end.
//
// Everything but the picture hand-over is called on the user-interface
// thread. Paths are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One picture of a movie: 32-bit pixels with the colour in the low 24 bits
// (blue lowest) and the top byte unused, rows of width words.
struct QelVideoFrame
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// GStreamer could be started and has playbin; the same answer for the whole
// process.
bool QelMediaIsAvailable();

class CQelMediaPlayer
{
public:
    using FrameCallback = void (*)(void* context);

    CQelMediaPlayer();
    ~CQelMediaPlayer();
    CQelMediaPlayer(const CQelMediaPlayer&) = delete;
    CQelMediaPlayer& operator=(const CQelMediaPlayer&) = delete;

    // Opens the file paused at its start, with its pictures kept (video) or
    // without pictures (a sound, or a movie heard only). False when the
    // file cannot be played (missing, not media, no decoder), when a file
    // is already open or when GStreamer is not available; waits at most
    // timeoutMs for the file's first moment to be ready.
    bool Open(const std::string& path, bool video, int timeoutMs = 5000);
    bool IsOpen() const;
    // Plays from where it stands (from the start again after the end).
    bool Play();
    bool Pause();
    // Stops and goes back to the start.
    bool Stop();
    // Releases the file; the player can open another one.
    void Close();
    // Starts again from the beginning at the end of the file.
    void SetLoop(bool loop);
    bool IsLooping() const;
    // The file played to its end (and does not loop) or failed while
    // playing.
    bool IsEnded() const;
    // 0 silent .. 1 full.
    bool SetVolume(double volume);
    double GetVolume() const;
    // The sound's place between the speakers: -1 left, 0 both, 1 right.
    // Kept for the next file as well; false when the open file's sound
    // cannot be placed (no file, or GStreamer lacks its audiopanorama
    // element).
    bool SetBalance(double balance);
    double GetBalance() const;
    bool CanSetBalance() const;

    // The callback runs on the main loop after a new picture arrived (once
    // for several that arrive before it runs); null removes it.
    void SetFrameCallback(FrameCallback callback, void* context);
    // A copy of the newest picture; false when none arrived yet.
    bool GetFrame(QelVideoFrame& frame) const;
    // Counts the pictures that arrived (0 before the first).
    unsigned GetFrameSerial() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// The first picture of a movie file: false when the file cannot be opened,
// shows no picture, or its first picture is not ready within timeoutMs.
bool QelGrabFirstVideoFrame(const std::string& path, int timeoutMs, QelVideoFrame& frame);
