#include "speech/AvCodecLibrary.h"

#include <string>

namespace {

std::string Soname(const char* library, int major)
{
    return "lib" + std::string(library) + ".so." + std::to_string(major);
}

}  // namespace

// Each member takes the function of its own name, typed by the header's
// declaration, so a name and its signature cannot drift apart.
#define QVX_BIND(library, function) function(library.Function<decltype(&::function)>(#function))

AvCodecLibrary::AvCodecLibrary()
    : m_avutil(Soname("avutil", LIBAVUTIL_VERSION_MAJOR)),
      m_avcodec(Soname("avcodec", LIBAVCODEC_VERSION_MAJOR)),
      QVX_BIND(m_avutil, av_log_set_level),
      QVX_BIND(m_avutil, av_frame_alloc),
      QVX_BIND(m_avutil, av_frame_free),
      QVX_BIND(m_avutil, av_frame_unref),
      QVX_BIND(m_avutil, av_frame_get_buffer),
      QVX_BIND(m_avutil, av_channel_layout_default),
      QVX_BIND(m_avutil, av_channel_layout_copy),
      QVX_BIND(m_avcodec, avcodec_find_encoder),
      QVX_BIND(m_avcodec, avcodec_find_decoder),
      QVX_BIND(m_avcodec, avcodec_alloc_context3),
      QVX_BIND(m_avcodec, avcodec_free_context),
      QVX_BIND(m_avcodec, avcodec_open2),
      QVX_BIND(m_avcodec, avcodec_send_frame),
      QVX_BIND(m_avcodec, avcodec_receive_packet),
      QVX_BIND(m_avcodec, avcodec_send_packet),
      QVX_BIND(m_avcodec, avcodec_receive_frame),
      QVX_BIND(m_avcodec, av_packet_alloc),
      QVX_BIND(m_avcodec, av_packet_free),
      QVX_BIND(m_avcodec, av_packet_unref)
{
}

#undef QVX_BIND

const AvCodecLibrary& AvCodecLibrary::Get()
{
    static const AvCodecLibrary library;
    return library;
}
