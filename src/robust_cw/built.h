// What a factory returns: the piece it built, or a message that says why it could not build it.
// A piece that cannot work is never handed out half made.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace sv::robust {

template <class Piece>
class Built {
 public:
  Built(Piece piece) : piece_(std::move(piece)) {}
  static Built failure(std::string message) {
    Built built;
    built.error_ = std::move(message);
    return built;
  }

  bool ok() const { return piece_.has_value(); }
  // Empty when it was built.
  const std::string& error() const { return error_; }
  // Only when ok().
  Piece& piece() { return *piece_; }
  Piece take() && { return std::move(*piece_); }

 private:
  Built() = default;
  std::optional<Piece> piece_;
  std::string error_;
};

}  // namespace sv::robust
