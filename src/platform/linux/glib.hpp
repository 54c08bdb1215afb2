#pragma once

#include <gio/gio.h>

#include "base/error.hpp"
#include "base/handle.hpp"

namespace plivet::platform {

template <class T>
using Object = Handle<T, g_object_unref>;
using OwnedText = Handle<char, g_free>;
using Variant = Handle<GVariant, g_variant_unref>;

// Throws what a call reported through a GError, if it reported anything, and frees it.
inline void throw_if_reported(GError* reported) {
  if (Handle<GError, g_error_free> error{reported}) {
    g_dbus_error_strip_remote_error(error.get());
    throw Error(error->message);
  }
}

// Makes a call that reports through a GError, and throws what it reports.
template <class Function, class... Arguments>
auto checked(Function function, Arguments... arguments) {
  GError* reported = nullptr;
  auto result = function(arguments..., &reported);
  throw_if_reported(reported);
  return result;
}

}  // namespace plivet::platform
