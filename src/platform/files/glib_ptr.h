#pragma once
#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace tarnwick {

// Owners for what GLib hands over: each frees its object with the matching
// GLib call when it goes; a null one frees nothing.
template <auto Free> struct GDeleter {
  template <class T> void operator()(T* object) const { Free(object); }
};
template <class T, auto Free> using GOwned = std::unique_ptr<T, GDeleter<Free>>;

// A string (or other block) allocated by GLib.
using GCharPtr = GOwned<char, g_free>;
// An error reported through an out-parameter:
// `GError* e = nullptr; call(..., &e); GErrorPtr error(e);`
using GErrorPtr = GOwned<GError, g_error_free>;
using GUriPtr = GOwned<GUri, g_uri_unref>;
// One reference to a GObject.
template <class T> using GObjectPtr = GOwned<T, g_object_unref>;

}  // namespace tarnwick
