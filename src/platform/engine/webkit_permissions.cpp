// A page's requests for the location, notifications, the camera or the
// microphone: a Yes/No question naming its site, asked one at a time, whose
// answer holds for that site and that request until the session ends.
#include "platform/engine/webkit_control.h"

#include "platform/engine/webkit_session.h"

#include <glibmm/main.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <utility>

namespace tarnwick {

using webkit::Session;

namespace {

// What a permission request asks for; none for requests never put to the
// user (pointer lock, clipboard, device lists, media keys, ...).
std::optional<PermissionKind> KindOf(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return PermissionKind::Location;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return PermissionKind::Notifications;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return std::nullopt;
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video) return PermissionKind::CameraAndMicrophone;
    if (video) return PermissionKind::Camera;
    if (audio) return PermissionKind::Microphone;
  }
  return std::nullopt;
}

SitePermissions& Answers() { return Session().answers; }

void Decide(WebKitPermissionRequest* request, bool allowed) {
  if (allowed) webkit_permission_request_allow(request);
  else webkit_permission_request_deny(request);
}

}  // namespace

void WebKitControl::ConnectPermissions() {
  g_signal_connect(view_, "permission-request",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, gpointer self) -> gboolean {
                     OnPermissionRequest(static_cast<WebKitControl*>(self), request);
                     return TRUE;
                   }),
                   this);
}

void WebKitControl::DenyWaitingPermissions() {
  ask_permissions_.disconnect();
  for (PendingPermission& waiting : permissions_waiting_) webkit_permission_request_deny(waiting.request.get());
  permissions_waiting_.clear();
}

void WebKitControl::OnPermissionRequest(WebKitControl* self, WebKitPermissionRequest* request) {
  const std::optional<PermissionKind> kind = KindOf(request);
  if (!kind || !self->boxes_) {
    webkit_permission_request_deny(request);
    return;
  }
  const std::string site = SiteOf(self->LocationURL());
  if (const std::optional<bool> answer = Answers().Find(site, *kind)) {
    Decide(request, *answer);
    return;
  }
  // Asked on the next turn of the loop, outside the engine's signal.
  g_object_ref(request);
  self->permissions_waiting_.push_back({GObjectPtr<WebKitPermissionRequest>(request), site, *kind});
  if (!self->ask_permissions_.connected())
    self->ask_permissions_ = Glib::signal_idle().connect([self] {
      self->AskPermissions();
      return false;
    });
}

void WebKitControl::AskPermissions() {
  const std::weak_ptr<bool> alive = alive_;
  MessageBoxes* boxes = boxes_;
  while (!permissions_waiting_.empty()) {
    PendingPermission next = std::move(permissions_waiting_.front());
    permissions_waiting_.pop_front();
    // A question answered a moment ago may have answered this one too.
    std::optional<bool> answer = Answers().Find(next.site, next.kind);
    if (!answer) {
      answer = boxes->Show(*widget_, PermissionQuestion(next.site, next.kind), MsgIcon::Information,
                           MsgButtons::YesNoDefaultNo) == MsgAnswer::Yes;
      Answers().Remember(next.site, next.kind, *answer);
    }
    Decide(next.request.get(), *answer);
    if (alive.expired()) return;  // the control went while the box was up
  }
}

}  // namespace tarnwick
