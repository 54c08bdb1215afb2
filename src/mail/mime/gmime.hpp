#pragma once

#include <gmime/gmime.h>

#include <string>
#include <string_view>

#include "base/handle.hpp"

// For the sources that call GMime; no other header includes this one.
namespace plivet::mime {

inline constexpr const char* embedded_mail_subtypes[] = {"rfc822", "rfc2822", "global", "news"};

// Must come before any other call to GMime. Only the first call does anything.
void initialise_gmime();

template <class T>
using Object = Handle<T, g_object_unref>;
using OwnedText = Handle<char, g_free>;
using DateTime = Handle<GDateTime, g_date_time_unref>;

// Holds its own copy of the bytes.
Object<GMimeStream> stream_of(std::string_view bytes);

// A message or a part as it would travel.
std::string to_bytes(GMimeObject* object, GMimeNewLineFormat line_ending);

}  // namespace plivet::mime
