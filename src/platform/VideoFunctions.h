/*
 * Lists once, as an X-macro, the FFmpeg functions that are looked up at run time, each tagged with
 * the index of the library that holds it, and builds a struct of typed pointers from that list.
 * The loader expands the same list again to look up each name in the matching library handle, so
 * one added entry gives both a field and its lookup. The headers are included as C, so the names
 * are the unmangled symbols that dlsym finds. Every pointer starts null and holds a function only
 * after a load has succeeded.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

#include "platform/VideoLibrary.h"

namespace platform {

// The FFmpeg functions the video players call, each with the library that
// holds it: 0 libavutil, 1 libswscale, 2 libavcodec, 3 libavformat (the
// order of VideoLibraryNames).
#define RS_VIDEO_FUNCTIONS(X)                                                                                \
    X(0, av_strerror)                                                                                        \
    X(0, av_frame_alloc)                                                                                     \
    X(0, av_frame_free)                                                                                      \
    X(0, av_frame_unref)                                                                                     \
    X(0, av_frame_move_ref)                                                                                  \
    X(0, av_sample_fmt_is_planar)                                                                            \
    X(0, av_get_packed_sample_fmt)                                                                           \
    X(0, av_rescale_q)                                                                                       \
    X(1, sws_getCachedContext)                                                                               \
    X(1, sws_scale)                                                                                          \
    X(1, sws_freeContext)                                                                                    \
    X(2, avcodec_alloc_context3)                                                                             \
    X(2, avcodec_parameters_to_context)                                                                      \
    X(2, avcodec_open2)                                                                                      \
    X(2, avcodec_free_context)                                                                               \
    X(2, avcodec_flush_buffers)                                                                              \
    X(2, avcodec_send_packet)                                                                                \
    X(2, avcodec_receive_frame)                                                                              \
    X(2, av_packet_alloc)                                                                                    \
    X(2, av_packet_free)                                                                                     \
    X(2, av_packet_unref)                                                                                    \
    X(3, avformat_open_input)                                                                                \
    X(3, avformat_find_stream_info)                                                                          \
    X(3, avformat_close_input)                                                                               \
    X(3, av_find_best_stream)                                                                                \
    X(3, av_read_frame)                                                                                      \
    X(3, av_seek_frame)

// Typed as the headers declare them, so a call that does not match its
// function does not compile.
struct VideoFunctions {
// For example, X(0, av_strerror) becomes decltype(&::av_strerror) av_strerror = nullptr;. The
// library index is not used here, and the field has exactly the declared signature.
#define RS_VIDEO_FUNCTION_FIELD(library, name) decltype(&::name) name = nullptr;
    // One field for each entry, in the order of the list.
    RS_VIDEO_FUNCTIONS(RS_VIDEO_FUNCTION_FIELD)
#undef RS_VIDEO_FUNCTION_FIELD
};

} // namespace platform
