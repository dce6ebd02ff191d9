#include "platform/media/mediaplayer.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace QelMediaPlayerImpl {

bool StartGStreamer()
{
    static const bool started = [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            if (error) g_error_free(error);
            return false;
        }
        GstElementFactory* factory = gst_element_factory_find("playbin");
        if (!factory) return false;
        gst_object_unref(factory);
        // GStreamer's own state goes at exit, after the players (made
        // later, so gone earlier).
        std::atexit(&gst_deinit);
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
    if (std::strchr(name, '!')) {
        GError* error = nullptr;
        GstElement* bin = gst_parse_bin_from_description(name, TRUE, &error);
        if (error) g_error_free(error);
        return bin;
    }
    GstElement* sink = gst_element_factory_make(name, nullptr);
    if (sink && g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "sync"))
        g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

GstElement* MakeFrameSink(bool sync)
{
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!sink) return nullptr;
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    g_object_set(sink, "caps", caps, "sync", sync ? TRUE : FALSE, "max-buffers", 1u, "drop", TRUE, nullptr);
    gst_caps_unref(caps);
    return sink;
}

// The picture of a sample; false for a sample without a readable picture.
bool CopySample(GstSample* sample, QelVideoFrame& frame)
{
    if (!sample) return false;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return false;
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || stride < width * 4) return false;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return false;
    const size_t offset = GST_VIDEO_INFO_PLANE_OFFSET(&info, 0);
    const size_t need = offset + size_t(stride) * size_t(height - 1) + size_t(width) * 4;
    const bool fits = map.size >= need;
    if (fits) {
        frame.width = width;
        frame.height = height;
        frame.pixels.resize(size_t(width) * size_t(height));
        for (int row = 0; row < height; ++row)
            std::memcpy(frame.pixels.data() + size_t(row) * size_t(width),
                        map.data + offset + size_t(row) * size_t(stride), size_t(width) * 4);
    }
    gst_buffer_unmap(buffer, &map);
    return fits;
}

std::string FileUri(const std::string& path)
{
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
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
    mutable std::mutex lock;
    QelVideoFrame frame;
    unsigned serial = 0;
    bool hasFrame = false;
    bool idlePending = false;
    CQelMediaPlayer::FrameCallback callback = nullptr;
    void* context = nullptr;

    // Main-loop side only.
    GstElement* pipeline = nullptr;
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
    std::weak_ptr<CQelMediaPlayer::State> state;
};

void FreeSinkLink(gpointer data)
{
    delete static_cast<SinkLink*>(data);
}

} // namespace QelMediaPlayerImpl

void CQelMediaPlayer::State::Take(GstSample* sample, const std::shared_ptr<State>& self)
{
    QelVideoFrame copy;
    const bool ok = QelMediaPlayerImpl::CopySample(sample, copy);
    std::lock_guard<std::mutex> guard(lock);
    if (!ok) return;
    frame = std::move(copy);
    hasFrame = true;
    ++serial;
    if (idlePending || !callback) return;
    idlePending = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &State::OnIdle, new std::weak_ptr<State>(self), &State::FreeIdle);
}

GstFlowReturn CQelMediaPlayer::State::OnSample(GstAppSink* sink, gpointer data)
{
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_EOS;
    if (auto state = static_cast<QelMediaPlayerImpl::SinkLink*>(data)->state.lock())
        state->Take(sample, state);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstFlowReturn CQelMediaPlayer::State::OnPreroll(GstAppSink* sink, gpointer data)
{
    GstSample* sample = gst_app_sink_pull_preroll(sink);
    if (!sample) return GST_FLOW_OK;
    if (auto state = static_cast<QelMediaPlayerImpl::SinkLink*>(data)->state.lock())
        state->Take(sample, state);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

gboolean CQelMediaPlayer::State::OnIdle(gpointer data)
{
    std::shared_ptr<State> state = static_cast<std::weak_ptr<State>*>(data)->lock();
    if (!state) return G_SOURCE_REMOVE;
    CQelMediaPlayer::FrameCallback callback = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->idlePending = false;
        callback = state->callback;
        context = state->context;
    }
    if (callback) callback(context);
    return G_SOURCE_REMOVE;
}

void CQelMediaPlayer::State::FreeIdle(gpointer data)
{
    delete static_cast<std::weak_ptr<State>*>(data);
}

gboolean CQelMediaPlayer::State::OnBus(GstBus*, GstMessage* message, gpointer data)
{
    auto* state = static_cast<State*>(data);
    if (!state->pipeline) return G_SOURCE_CONTINUE;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        if (state->loop &&
            gst_element_seek_simple(state->pipeline, GST_FORMAT_TIME,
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
    if (m_state->pipeline || path.empty() || !StartGStreamer()) return false;
    const std::string uri = FileUri(path);
    if (uri.empty() || !g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return false;
    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline) return false;
    g_object_set(pipeline, "uri", uri.c_str(), nullptr);
    if (GstElement* audio = MakeAudioSink()) g_object_set(pipeline, "audio-sink", audio, nullptr);
    GstElement* pictures = video ? MakeFrameSink(true) : gst_element_factory_make("fakesink", nullptr);
    if (!pictures) {
        gst_object_unref(pipeline);
        return false;
    }
    if (video) {
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &State::OnSample;
        callbacks.new_preroll = &State::OnPreroll;
        gst_app_sink_set_callbacks(GST_APP_SINK(pictures), &callbacks, new SinkLink{m_state}, &FreeSinkLink);
    }
    g_object_set(pipeline, "video-sink", pictures, nullptr);
    m_state->pipeline = pipeline;
    m_state->ended = false;
    GstBus* bus = gst_element_get_bus(pipeline);
    m_state->busWatch = gst_bus_add_watch(bus, &State::OnBus, m_state.get());
    gst_object_unref(bus);

    GstStateChangeReturn result = gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (result == GST_STATE_CHANGE_ASYNC)
        result = gst_element_get_state(pipeline, nullptr, nullptr, GstClockTime(timeoutMs) * GST_MSECOND);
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
    if (state.ended) {
        state.ended = false;
        gst_element_seek_simple(state.pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
    }
    return gst_element_set_state(state.pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool CQelMediaPlayer::Pause()
{
    if (!m_state->pipeline) return false;
    return gst_element_set_state(m_state->pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool CQelMediaPlayer::Stop()
{
    State& state = *m_state;
    if (!state.pipeline) return false;
    if (gst_element_set_state(state.pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) return false;
    state.ended = false;
    return true;
}

void CQelMediaPlayer::Close()
{
    State& state = *m_state;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.callback = nullptr;
        state.context = nullptr;
    }
    if (!state.pipeline) return;
    gst_element_set_state(state.pipeline, GST_STATE_NULL);
    if (state.busWatch) g_source_remove(state.busWatch);
    state.busWatch = 0;
    gst_object_unref(state.pipeline);
    state.pipeline = nullptr;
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
    frame = m_state->frame;
    return true;
}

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
    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = MakeFrameSink(false);
    GstElement* silence = gst_element_factory_make("fakesink", nullptr);
    if (!pipeline || !sink || !silence) {
        for (GstElement* element : {pipeline, sink, silence})
            if (element) gst_object_unref(gst_object_ref_sink(element));
        return false;
    }
    gst_object_ref(sink);
    g_object_set(pipeline, "uri", uri.c_str(), "video-sink", sink, "audio-sink", silence, nullptr);
    bool grabbed = false;
    GstStateChangeReturn result = gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (result == GST_STATE_CHANGE_ASYNC)
        result = gst_element_get_state(pipeline, nullptr, nullptr, GstClockTime(timeoutMs) * GST_MSECOND);
    if (result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL) {
        if (GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), 0)) {
            grabbed = CopySample(sample, frame);
            gst_sample_unref(sample);
        }
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return grabbed;
}
