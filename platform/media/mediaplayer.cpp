/*
 * Plays sound and movie files through GStreamer's playbin, with the GStreamer functions reached
 * through a table of pointers filled at run time, while GLib is called directly. A player's state
 * is a shared record: GStreamer's streaming threads copy each readable picture into it under a
 * lock and queue an idle call, and the main loop then tells the owner, who fetches the picture.
 * Pipeline control, looping and the end of a file belong to the main-loop side and take no lock.
 * StartGStreamer has to succeed before the table is used, and closing a player stops the streaming
 * threads before the pipeline is released. A separate function grabs a movie's first picture with
 * a short-lived pipeline and needs no main loop.
 */
#include "platform/media/mediaplayer.h"

#include "platform/base/dynsymbol.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace {

// GStreamer is loaded the first time a sound or a movie is asked for, by
// its libraries' fixed system names: programs that never play one (the print
// roads, the viewer until a show meets a movie) neither load it nor the
// libraries it needs. Without it nothing plays and no movie has a picture.
struct GstApi
{
    // decltype takes the exact type from the GStreamer header without evaluating the name, so no
    // link-time reference to the library arises. A function added here also needs its line in
    // LoadGStreamer, or its pointer stays null.
    decltype(&::gst_init_check) gst_init_check = nullptr;
    decltype(&::gst_deinit) gst_deinit = nullptr;
    decltype(&::gst_element_factory_find) gst_element_factory_find = nullptr;
    decltype(&::gst_element_factory_make) gst_element_factory_make = nullptr;
    decltype(&::gst_object_unref) gst_object_unref = nullptr;
    decltype(&::gst_object_ref) gst_object_ref = nullptr;
    decltype(&::gst_object_ref_sink) gst_object_ref_sink = nullptr;
    decltype(&::gst_parse_bin_from_description) gst_parse_bin_from_description = nullptr;
    decltype(&::gst_caps_new_simple) gst_caps_new_simple = nullptr;
    decltype(&::gst_mini_object_unref) gst_mini_object_unref = nullptr;
    decltype(&::gst_sample_get_caps) gst_sample_get_caps = nullptr;
    decltype(&::gst_sample_get_buffer) gst_sample_get_buffer = nullptr;
    decltype(&::gst_buffer_map) gst_buffer_map = nullptr;
    decltype(&::gst_buffer_unmap) gst_buffer_unmap = nullptr;
    decltype(&::gst_filename_to_uri) gst_filename_to_uri = nullptr;
    decltype(&::gst_element_seek_simple) gst_element_seek_simple = nullptr;
    decltype(&::gst_element_get_bus) gst_element_get_bus = nullptr;
    decltype(&::gst_bus_add_watch) gst_bus_add_watch = nullptr;
    decltype(&::gst_element_set_state) gst_element_set_state = nullptr;
    decltype(&::gst_element_get_state) gst_element_get_state = nullptr;
    decltype(&::gst_app_sink_pull_sample) gst_app_sink_pull_sample = nullptr;
    decltype(&::gst_app_sink_pull_preroll) gst_app_sink_pull_preroll = nullptr;
    decltype(&::gst_app_sink_set_callbacks) gst_app_sink_set_callbacks = nullptr;
    decltype(&::gst_app_sink_try_pull_preroll) gst_app_sink_try_pull_preroll = nullptr;
    decltype(&::gst_video_info_from_caps) gst_video_info_from_caps = nullptr;
};

// Filled in one assignment after every symbol was found, so it holds either all the pointers or
// none.
GstApi g_api;

const GstApi& Gst()
{
    return g_api;
}

// The libraries stay loaded for the rest of the run once they all load.
bool LoadGStreamer()
{
    // RTLD_LOCAL keeps the libraries' symbols out of the global scope, so they are reached through
    // their handles. Each library is tried only if the one before it loaded.
    void* core = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
    void* app = core ? ::dlopen("libgstapp-1.0.so.0", RTLD_NOW | RTLD_LOCAL) : nullptr;
    void* video = app ? ::dlopen("libgstvideo-1.0.so.0", RTLD_NOW | RTLD_LOCAL) : nullptr;
    // The symbols go into a local table first; a failure halfway leaves g_api untouched.
    GstApi api;
    const bool complete =
        video && QelLoadSymbol(core, "gst_init_check", api.gst_init_check) &&
        QelLoadSymbol(core, "gst_deinit", api.gst_deinit) &&
        QelLoadSymbol(core, "gst_element_factory_find", api.gst_element_factory_find) &&
        QelLoadSymbol(core, "gst_element_factory_make", api.gst_element_factory_make) &&
        QelLoadSymbol(core, "gst_object_unref", api.gst_object_unref) &&
        QelLoadSymbol(core, "gst_object_ref", api.gst_object_ref) &&
        QelLoadSymbol(core, "gst_object_ref_sink", api.gst_object_ref_sink) &&
        QelLoadSymbol(core, "gst_parse_bin_from_description", api.gst_parse_bin_from_description) &&
        QelLoadSymbol(core, "gst_caps_new_simple", api.gst_caps_new_simple) &&
        QelLoadSymbol(core, "gst_mini_object_unref", api.gst_mini_object_unref) &&
        QelLoadSymbol(core, "gst_sample_get_caps", api.gst_sample_get_caps) &&
        QelLoadSymbol(core, "gst_sample_get_buffer", api.gst_sample_get_buffer) &&
        QelLoadSymbol(core, "gst_buffer_map", api.gst_buffer_map) &&
        QelLoadSymbol(core, "gst_buffer_unmap", api.gst_buffer_unmap) &&
        QelLoadSymbol(core, "gst_filename_to_uri", api.gst_filename_to_uri) &&
        QelLoadSymbol(core, "gst_element_seek_simple", api.gst_element_seek_simple) &&
        QelLoadSymbol(core, "gst_element_get_bus", api.gst_element_get_bus) &&
        QelLoadSymbol(core, "gst_bus_add_watch", api.gst_bus_add_watch) &&
        QelLoadSymbol(core, "gst_element_set_state", api.gst_element_set_state) &&
        QelLoadSymbol(core, "gst_element_get_state", api.gst_element_get_state) &&
        QelLoadSymbol(app, "gst_app_sink_pull_sample", api.gst_app_sink_pull_sample) &&
        QelLoadSymbol(app, "gst_app_sink_pull_preroll", api.gst_app_sink_pull_preroll) &&
        QelLoadSymbol(app, "gst_app_sink_set_callbacks", api.gst_app_sink_set_callbacks) &&
        QelLoadSymbol(app, "gst_app_sink_try_pull_preroll", api.gst_app_sink_try_pull_preroll) &&
        QelLoadSymbol(video, "gst_video_info_from_caps", api.gst_video_info_from_caps);
    if (!complete) {
        // Closed in the reverse of the load order; the handles that were not opened are null and
        // skipped.
        for (void* module : {video, app, core})
            if (module) ::dlclose(module);
        return false;
    }
    g_api = api;
    return true;
}

// Has the plain signature std::atexit wants. It is registered only after a successful start, so
// the pointer it calls is set.
void StopGStreamer()
{
    Gst().gst_deinit();
}

} // namespace

namespace QelMediaPlayerImpl {

// Loads and initialises GStreamer on the first call and remembers the answer, failure included: a
// later call does not try again. The initialisation of a function-local static is thread-safe, so
// callers racing here wait for one attempt.
bool StartGStreamer()
{
    static const bool started = [] {
        if (!LoadGStreamer()) return false;
        GError* error = nullptr;
        if (!Gst().gst_init_check(nullptr, nullptr, &error)) {
            if (error) g_error_free(error);
            return false;
        }
        // The core library can be present without the plugin that supplies playbin, so the factory
        // is looked up now rather than letting each Open fail. The lookup returns a reference,
        // which is given back at once.
        GstElementFactory* factory = Gst().gst_element_factory_find("playbin");
        if (!factory) return false;
        Gst().gst_object_unref(factory);
        // GStreamer's own state goes at exit, after the players (made
        // later, so gone earlier).
        std::atexit(&StopGStreamer);
        return true;
    }();
    return started;
}

// The audio output a player uses: the element GST_AUDIO_SINK names (or the
// chain of elements it describes, "wavenc ! filesink location=..."), else
// playbin's own choice (null). A single element that can play by the clock
// is made to, so that a sound lasts as long as on a real output.
GstElement* MakeAudioSink()
{
    const char* name = std::getenv("GST_AUDIO_SINK");
    if (!name || !*name) return nullptr;
    // An exclamation mark links elements in a pipeline description, so its presence tells a chain
    // from a single element name. TRUE gives the bin ghost pads for its unlinked ends, without
    // which playbin could not connect to it.
    if (std::strchr(name, '!')) {
        GError* error = nullptr;
        GstElement* bin = Gst().gst_parse_bin_from_description(name, TRUE, &error);
        if (error) g_error_free(error);
        return bin;
    }
    GstElement* sink = Gst().gst_element_factory_make(name, nullptr);
    // Setting a property an object lacks makes GLib print a warning, so the class is asked first.
    if (sink && g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "sync"))
        g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

// Makes the app sink that receives a movie's pictures; null when the element is missing. With sync
// the pictures come at their time on the clock, without it as soon as they are decoded. The result
// carries a floating reference that the pipeline takes over.
GstElement* MakeFrameSink(bool sync)
{
    GstElement* sink = Gst().gst_element_factory_make("appsink", nullptr);
    if (!sink) return nullptr;
    // BGRx puts blue in the first byte, so on a little-endian machine a pixel read as a 32-bit
    // word has blue lowest, as QelVideoFrame wants. playbin converts other formats to it.
    GstCaps* caps = Gst().gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    // One buffer with drop on replaces an unfetched picture by the newer one instead of blocking
    // the streaming thread.
    g_object_set(sink, "caps", caps, "sync", sync ? TRUE : FALSE, "max-buffers", 1u, "drop", TRUE, nullptr);
    // The sink's property holds its own reference to the caps. The unref goes through the table
    // because gst_caps_unref would need the library at link time.
    Gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(caps));
    return sink;
}

// The picture of a sample; false for a sample without a readable picture.
bool CopySample(GstSample* sample, QelVideoFrame& frame)
{
    if (!sample) return false;
    GstCaps* caps = Gst().gst_sample_get_caps(sample);
    GstBuffer* buffer = Gst().gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !Gst().gst_video_info_from_caps(&info, caps)) return false;
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    // The bounds keep the arithmetic below in range: width * 4 is at most 65536. A negative
    // stride, meaning rows stored bottom up, fails the last test as well.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || stride < width * 4) return false;
    GstMapInfo map;
    if (!Gst().gst_buffer_map(buffer, &map, GST_MAP_READ)) return false;
    const size_t offset = GST_VIDEO_INFO_PLANE_OFFSET(&info, 0);
    // The last row counts without its padding, since a buffer may end right after its pixels. With
    // width 2, height 3, stride 12 and offset 0 this is 24 + 8 = 32 bytes, not 36.
    const size_t need = offset + size_t(stride) * size_t(height - 1) + size_t(width) * 4;
    const bool fits = map.size >= need;
    if (fits) {
        frame.width = width;
        frame.height = height;
        frame.pixels.resize(size_t(width) * size_t(height));
        // Copied row by row because the source rows may be padded to the stride while the frame's
        // rows are packed.
        for (int row = 0; row < height; ++row)
            std::memcpy(frame.pixels.data() + size_t(row) * size_t(width),
                        map.data + offset + size_t(row) * size_t(stride), size_t(width) * 4);
    }
    // Reached whether or not the picture fitted, so each successful map has its unmap. When it did
    // not fit, the frame is unchanged.
    Gst().gst_buffer_unmap(buffer, &map);
    return fits;
}

// Turns a path into the escaped file URI playbin asks for; an empty string means the conversion
// failed. The C string from GLib is copied and freed here.
std::string FileUri(const std::string& path)
{
    GError* error = nullptr;
    gchar* uri = Gst().gst_filename_to_uri(path.c_str(), &error);
    if (error) g_error_free(error);
    if (!uri) return std::string();
    std::string text(uri);
    g_free(uri);
    return text;
}

} // namespace QelMediaPlayerImpl

// What the streaming threads and the main loop share with the player.
struct CQelMediaPlayer::State
{
    // Guards the picture, its serial, the two flags and the callback with its context. Code that
    // holds it must not call the owner or wait for the streaming threads, as either may want the
    // same lock.
    mutable std::mutex lock;
    QelVideoFrame frame;
    unsigned serial = 0;
    bool hasFrame = false;
    // True from queuing an idle call until that call starts, so at most one waits at a time and a
    // slow main loop does not collect a backlog.
    bool idlePending = false;
    CQelMediaPlayer::FrameCallback callback = nullptr;
    void* context = nullptr;

    // Main-loop side only.
    GstElement* pipeline = nullptr;
    // The stereo placement of the sound (audiopanorama; null when GStreamer
    // has no such element) and the balance it is to have, -1 left to 1
    // right.
    GstElement* panorama = nullptr;
    double balance = 0.0;
    // Id of the main-loop source that delivers bus messages; 0 when there is none.
    guint busWatch = 0;
    bool loop = false;
    bool ended = false;

    static GstFlowReturn OnSample(GstAppSink* sink, gpointer data);
    static GstFlowReturn OnPreroll(GstAppSink* sink, gpointer data);
    static gboolean OnIdle(gpointer data);
    static void FreeIdle(gpointer data);
    static gboolean OnBus(GstBus* bus, GstMessage* message, gpointer data);
    void Take(GstSample* sample, const std::shared_ptr<State>& self);
};

namespace QelMediaPlayerImpl {

// The app sink's callbacks hold the state through this record, freed with
// the sink.
struct SinkLink
{
    // Weak, because the state holds the pipeline, the pipeline the sink and the sink this record:
    // a shared pointer would close that ring. A callback that finds the state gone drops its
    // sample.
    std::weak_ptr<CQelMediaPlayer::State> state;
};

void FreeSinkLink(gpointer data)
{
    delete static_cast<SinkLink*>(data);
}

} // namespace QelMediaPlayerImpl

// Runs on a streaming thread. The caller passes the shared pointer as well, since the idle call
// needs a weak pointer made from it.
void CQelMediaPlayer::State::Take(GstSample* sample, const std::shared_ptr<State>& self)
{
    // The pixels are copied before the lock is taken, so the main loop does not wait for a whole
    // picture's copy; under the lock the buffer is only moved.
    QelVideoFrame copy;
    const bool ok = QelMediaPlayerImpl::CopySample(sample, copy);
    std::lock_guard<std::mutex> guard(lock);
    if (!ok) return;
    frame = std::move(copy);
    hasFrame = true;
    ++serial;
    // The picture is stored even when nothing is queued: a waiting idle call will find the newest
    // one, and SetFrameCallback announces one that came before there was a callback.
    if (idlePending || !callback) return;
    idlePending = true;
    // The idle source owns the weak pointer, and GLib calls FreeIdle when the source goes, whether
    // it ran or not. The priority is that of ordinary events rather than the lower idle one, so
    // pictures are not held back behind them.
    g_idle_add_full(G_PRIORITY_DEFAULT, &State::OnIdle, new std::weak_ptr<State>(self), &State::FreeIdle);
}

GstFlowReturn CQelMediaPlayer::State::OnSample(GstAppSink* sink, gpointer data)
{
    GstSample* sample = Gst().gst_app_sink_pull_sample(sink);
    // No sample means the sink has stopped or reached the end, so the stream is told to end.
    if (!sample) return GST_FLOW_EOS;
    if (auto state = static_cast<QelMediaPlayerImpl::SinkLink*>(data)->state.lock())
        state->Take(sample, state);
    Gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(sample));
    return GST_FLOW_OK;
}

// Handles the picture that arrives while the pipeline is getting ready in the paused state, which
// gives an opened movie a picture before Play.
GstFlowReturn CQelMediaPlayer::State::OnPreroll(GstAppSink* sink, gpointer data)
{
    GstSample* sample = Gst().gst_app_sink_pull_preroll(sink);
    if (!sample) return GST_FLOW_OK;
    if (auto state = static_cast<QelMediaPlayerImpl::SinkLink*>(data)->state.lock())
        state->Take(sample, state);
    Gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(sample));
    return GST_FLOW_OK;
}

gboolean CQelMediaPlayer::State::OnIdle(gpointer data)
{
    // The strong pointer keeps the state alive to the end of this function, even if the callback
    // destroys the player.
    std::shared_ptr<State> state = static_cast<std::weak_ptr<State>*>(data)->lock();
    if (!state) return G_SOURCE_REMOVE;
    CQelMediaPlayer::FrameCallback callback = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        // Cleared before the callback runs, so a picture arriving meanwhile queues a new call
        // instead of being passed over.
        state->idlePending = false;
        callback = state->callback;
        context = state->context;
    }
    // Called with the lock released, because the callback will usually call GetFrame, which takes
    // the same non-recursive mutex.
    if (callback) callback(context);
    return G_SOURCE_REMOVE;
}

void CQelMediaPlayer::State::FreeIdle(gpointer data)
{
    delete static_cast<std::weak_ptr<State>*>(data);
}

gboolean CQelMediaPlayer::State::OnBus(GstBus*, GstMessage* message, gpointer data)
{
    // A raw pointer is enough here: Close removes this watch before the player lets go of the
    // state.
    auto* state = static_cast<State*>(data);
    if (!state->pipeline) return G_SOURCE_CONTINUE;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        // A flushing seek to 0 clears the end-of-stream condition and playback goes on. If the
        // seek fails, the file counts as ended although looping is on.
        if (state->loop &&
            Gst().gst_element_seek_simple(state->pipeline, GST_FORMAT_TIME,
                                          GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0))
            break;
        state->ended = true;
        break;
    case GST_MESSAGE_ERROR:
        state->ended = true;
        break;
    default:
        break;
    }
    // Keeps the watch installed after an end or an error, so the id in busWatch stays valid for
    // Close to remove.
    return G_SOURCE_CONTINUE;
}

bool QelMediaIsAvailable()
{
    return QelMediaPlayerImpl::StartGStreamer();
}

CQelMediaPlayer::CQelMediaPlayer() : m_state(std::make_shared<State>()) {}

CQelMediaPlayer::~CQelMediaPlayer()
{
    Close();
}

bool CQelMediaPlayer::Open(const std::string& path, bool video, int timeoutMs)
{
    using namespace QelMediaPlayerImpl;
    // StartGStreamer comes last in this test, so an empty path or a second Open does not load the
    // libraries; it must still precede FileUri, which uses the table.
    if (m_state->pipeline || path.empty() || !StartGStreamer()) return false;
    const std::string uri = FileUri(path);
    if (uri.empty() || !g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return false;
    GstElement* pipeline = Gst().gst_element_factory_make("playbin", nullptr);
    if (!pipeline) return false;
    g_object_set(pipeline, "uri", uri.c_str(), nullptr);
    if (GstElement* audio = MakeAudioSink()) g_object_set(pipeline, "audio-sink", audio, nullptr);
    // The balance is set on a panorama filter in front of the output.
    if (GstElement* panorama = Gst().gst_element_factory_make("audiopanorama", nullptr)) {
        // The balance may have been set before any file was open, so the stored value is applied
        // to the new element. The cast matters: the property is a float, and the value passes
        // through a variable argument list.
        g_object_set(panorama, "panorama", gfloat(m_state->balance), nullptr);
        g_object_set(pipeline, "audio-filter", panorama, nullptr);
        m_state->panorama = panorama;
    }
    // Without video a fakesink swallows the pictures; playbin's own choice would show them in a
    // window.
    GstElement* pictures = video ? MakeFrameSink(true) : Gst().gst_element_factory_make("fakesink", nullptr);
    if (!pictures) {
        Gst().gst_object_unref(pipeline);
        return false;
    }
    if (video) {
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &State::OnSample;
        callbacks.new_preroll = &State::OnPreroll;
        // The sink owns the SinkLink from here on and frees it through FreeSinkLink. A plain cast
        // is used because the GST_APP_SINK macro calls a type function that is not in the table.
        Gst().gst_app_sink_set_callbacks(reinterpret_cast<GstAppSink*>(pictures), &callbacks,
                                         new SinkLink{m_state}, &FreeSinkLink);
    }
    g_object_set(pipeline, "video-sink", pictures, nullptr);
    m_state->pipeline = pipeline;
    m_state->ended = false;
    GstBus* bus = Gst().gst_element_get_bus(pipeline);
    // The watch holds its own reference to the bus, so the one from gst_element_get_bus is dropped
    // next.
    m_state->busWatch = Gst().gst_bus_add_watch(bus, &State::OnBus, m_state.get());
    Gst().gst_object_unref(bus);

    // Pausing makes playbin open and decode up to the first data, which is how an unplayable file
    // shows itself. The change usually goes on in other threads and returns ASYNC, so its outcome
    // is awaited; the timeout is in nanoseconds, 5000 ms becoming 5,000,000,000.
    GstStateChangeReturn result = Gst().gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (result == GST_STATE_CHANGE_ASYNC)
        result =
            Gst().gst_element_get_state(pipeline, nullptr, nullptr, GstClockTime(timeoutMs) * GST_MSECOND);
    // ASYNC after the wait means the time ran out. Close then releases the half-opened pipeline
    // and also removes the frame callback, which the owner has to set again.
    if (result == GST_STATE_CHANGE_FAILURE || result == GST_STATE_CHANGE_ASYNC) {
        Close();
        return false;
    }
    return true;
}

bool CQelMediaPlayer::IsOpen() const
{
    return m_state->pipeline != nullptr;
}

bool CQelMediaPlayer::Play()
{
    State& state = *m_state;
    if (!state.pipeline) return false;
    // At its end the pipeline would stay there when set to play, so it is first sent back to 0.
    if (state.ended) {
        state.ended = false;
        Gst().gst_element_seek_simple(state.pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
    }
    // An ASYNC answer counts as success, so true means the change was accepted, not that playback
    // has begun.
    return Gst().gst_element_set_state(state.pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool CQelMediaPlayer::Pause()
{
    if (!m_state->pipeline) return false;
    return Gst().gst_element_set_state(m_state->pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool CQelMediaPlayer::Stop()
{
    State& state = *m_state;
    if (!state.pipeline) return false;
    // READY gives up the stream and its position, so the next Play starts from the beginning.
    if (Gst().gst_element_set_state(state.pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE)
        return false;
    // Cleared so that Play does not seek: in READY there is no stream to seek in, and none is
    // needed.
    state.ended = false;
    return true;
}

// May be called repeatedly or with nothing open; the callback is removed in either case. An idle
// call still queued then finds a null callback and does nothing.
void CQelMediaPlayer::Close()
{
    State& state = *m_state;
    {
        // The lock is released before the state change below. That change waits for the streaming
        // threads, and one of them may be in Take waiting for this lock, so holding it would hang
        // both.
        std::lock_guard<std::mutex> guard(state.lock);
        state.callback = nullptr;
        state.context = nullptr;
    }
    if (!state.pipeline) return;
    // An element must be in the NULL state before its last reference goes; this also ends the
    // sample callbacks.
    Gst().gst_element_set_state(state.pipeline, GST_STATE_NULL);
    if (state.busWatch) g_source_remove(state.busWatch);
    state.busWatch = 0;
    Gst().gst_object_unref(state.pipeline);
    state.pipeline = nullptr;
    // The pointer was borrowed from the pipeline, with no reference of its own, so it is dropped
    // together with it.
    state.panorama = nullptr;
    state.ended = false;
}

void CQelMediaPlayer::SetLoop(bool loop)
{
    m_state->loop = loop;
}

bool CQelMediaPlayer::IsLooping() const
{
    return m_state->loop;
}

bool CQelMediaPlayer::IsEnded() const
{
    return m_state->ended;
}

// Values outside 0 to 1 are clamped, 1.5 becoming 1.0. The volume lives in the pipeline: without
// an open file nothing is stored and the answer is false.
bool CQelMediaPlayer::SetVolume(double volume)
{
    if (!m_state->pipeline) return false;
    g_object_set(m_state->pipeline, "volume", volume < 0.0 ? 0.0 : volume > 1.0 ? 1.0 : volume, nullptr);
    return true;
}

double CQelMediaPlayer::GetVolume() const
{
    double volume = 0.0;
    if (m_state->pipeline) g_object_get(m_state->pipeline, "volume", &volume, nullptr);
    return volume;
}

bool CQelMediaPlayer::SetBalance(double balance)
{
    // Stored before the element is looked for, so a false answer still leaves the value for the
    // next Open.
    m_state->balance = balance < -1.0 ? -1.0 : balance > 1.0 ? 1.0 : balance;
    if (!m_state->panorama) return false;
    g_object_set(m_state->panorama, "panorama", gfloat(m_state->balance), nullptr);
    return true;
}

double CQelMediaPlayer::GetBalance() const
{
    // Both ways pass through a float, so 0.1 comes back as about 0.100000001; compare with a
    // tolerance.
    gfloat balance = gfloat(m_state->balance);
    if (m_state->panorama) g_object_get(m_state->panorama, "panorama", &balance, nullptr);
    return double(balance);
}

bool CQelMediaPlayer::CanSetBalance() const
{
    return m_state->panorama != nullptr;
}

void CQelMediaPlayer::SetFrameCallback(FrameCallback callback, void* context)
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->callback = callback;
    m_state->context = context;
    // A picture that came before the callback is announced too.
    if (callback && m_state->hasFrame && !m_state->idlePending) {
        m_state->idlePending = true;
        g_idle_add_full(G_PRIORITY_DEFAULT, &State::OnIdle, new std::weak_ptr<State>(m_state),
                        &State::FreeIdle);
    }
}

bool CQelMediaPlayer::GetFrame(QelVideoFrame& frame) const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (!m_state->hasFrame) return false;
    // Copies the pixels under the lock, so the caller's frame is its own and later pictures do not
    // change it.
    frame = m_state->frame;
    return true;
}

// Lets an owner see whether a new picture came without copying it. The counter wraps around, so
// compare for difference, not for order.
unsigned CQelMediaPlayer::GetFrameSerial() const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->serial;
}

bool QelGrabFirstVideoFrame(const std::string& path, int timeoutMs, QelVideoFrame& frame)
{
    using namespace QelMediaPlayerImpl;
    if (path.empty() || !StartGStreamer() || !g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return false;
    const std::string uri = FileUri(path);
    if (uri.empty()) return false;
    GstElement* pipeline = Gst().gst_element_factory_make("playbin", nullptr);
    // Without the clock, since the picture is wanted as soon as it is decoded.
    GstElement* sink = MakeFrameSink(false);
    GstElement* silence = Gst().gst_element_factory_make("fakesink", nullptr);
    if (!pipeline || !sink || !silence) {
        for (GstElement* element : {pipeline, sink, silence})
            if (element) Gst().gst_object_unref(Gst().gst_object_ref_sink(element));
        return false;
    }
    // An extra reference, because playbin takes over the floating one and the sink is still read
    // from below.
    Gst().gst_object_ref(sink);
    g_object_set(pipeline, "uri", uri.c_str(), "video-sink", sink, "audio-sink", silence, nullptr);
    bool grabbed = false;
    GstStateChangeReturn result = Gst().gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (result == GST_STATE_CHANGE_ASYNC)
        result =
            Gst().gst_element_get_state(pipeline, nullptr, nullptr, GstClockTime(timeoutMs) * GST_MSECOND);
    // NO_PREROLL is what live sources answer and counts as paused too. After a timeout the result
    // is still ASYNC, and the pull is skipped.
    if (result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL) {
        // The wait is already over, so a timeout of 0 suffices: the picture is there, or the file
        // has none and null comes back at once.
        if (GstSample* sample = Gst().gst_app_sink_try_pull_preroll(reinterpret_cast<GstAppSink*>(sink), 0)) {
            grabbed = CopySample(sample, frame);
            Gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(sample));
        }
    }
    // Success and failure both come through here: the pipeline is stopped first, then the extra
    // sink reference and the pipeline are released.
    Gst().gst_element_set_state(pipeline, GST_STATE_NULL);
    Gst().gst_object_unref(sink);
    Gst().gst_object_unref(pipeline);
    return grabbed;
}
