#include "stream.hpp"

#include <algorithm>

namespace clarid::testserver {

void StreamHub::Serve(boost::asio::ip::tcp::socket socket,
                      const testsupport::UpgradeRequest& request) {
  auto session = std::make_shared<testsupport::PlainWebSocketSession>(std::move(socket));
  // Registered before the upgrade is answered: every message created after the subscriber
  // saw the answer reaches it (frames wait in the session's loop until it is open).
  {
    std::lock_guard lock(mutex_);
    open_.push_back(session);
  }
  if (session->Accept(request)) session->Run(settings_.ping_interval);
  remove(session.get());
}

void StreamHub::Publish(const std::string& message_json) {
  std::lock_guard lock(mutex_);
  ++published_;
  const bool drop = settings_.drop_after > 0 && published_ % settings_.drop_after == 0;
  for (const auto& session : open_) {
    session->PostText(message_json);
    if (drop) session->PostDrop();
  }
}

void StreamHub::remove(const testsupport::PlainWebSocketSession* session) {
  std::lock_guard lock(mutex_);
  std::erase_if(open_, [session](const auto& open) { return open.get() == session; });
}

}  // namespace clarid::testserver
