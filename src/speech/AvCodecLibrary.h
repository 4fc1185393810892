#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include "core/SharedLibrary.h"

// The few functions of libavcodec and libavutil that G.723.1 uses, from the
// sonames of the headers we were built against. Only a G.723.1 file loads
// them; every other run starts without the dozens of libraries they need.
class AvCodecLibrary {
    // Declared before the functions, which are looked up in them. libavutil
    // first: libavcodec needs it, and a missing libavutil is then named as such.
    SharedLibrary m_avutil;
    SharedLibrary m_avcodec;

public:
    // Opened and looked up on the first call; throws, naming the library,
    // when it cannot be loaded (a later call tries again).
    static const AvCodecLibrary& Get();

    decltype(&::av_log_set_level) av_log_set_level;
    decltype(&::av_frame_alloc) av_frame_alloc;
    decltype(&::av_frame_free) av_frame_free;
    decltype(&::av_frame_unref) av_frame_unref;
    decltype(&::av_frame_get_buffer) av_frame_get_buffer;
    decltype(&::av_channel_layout_default) av_channel_layout_default;
    decltype(&::av_channel_layout_copy) av_channel_layout_copy;
    decltype(&::avcodec_find_encoder) avcodec_find_encoder;
    decltype(&::avcodec_find_decoder) avcodec_find_decoder;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
    decltype(&::avcodec_free_context) avcodec_free_context;
    decltype(&::avcodec_open2) avcodec_open2;
    decltype(&::avcodec_send_frame) avcodec_send_frame;
    decltype(&::avcodec_receive_packet) avcodec_receive_packet;
    decltype(&::avcodec_send_packet) avcodec_send_packet;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame;
    decltype(&::av_packet_alloc) av_packet_alloc;
    decltype(&::av_packet_free) av_packet_free;
    decltype(&::av_packet_unref) av_packet_unref;

private:
    AvCodecLibrary();
};
